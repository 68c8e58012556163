#pragma once

#include "PdfTextLayer.h"
#include "RecentlyUsed.h"
#include "ReportLayout.h"

#include <QList>
#include <QRawFont>
#include <utility>
#include <vector>

class QPainter;

// Paints a job's placed texts where QPainter::drawText(rect, flags) would put
// them, from glyphs shaped once per text and font: a notice sheet of
// thousands of pages repeats its headings, courses, times and rooms
// everywhere. A page's glyphs go out together, one run per font; each text
// keeps its glyphs together in its own order, so a PDF reads back the same.
class TextPainter {
public:
    explicit TextPainter(QPainter& painter);

    // Takes a text of the page; dotsPerMm turns the layout's millimetres into device units.
    void add(const PlacedText& text, double dotsPerMm);
    // Paints what the page's texts have added.
    void paintPage();
    // The characters beyond the Basic Multilingual Plane painted so far, per
    // font, in the order they first went on a page.
    const BeyondBmpCharacters& beyondBmp() const { return beyondBmpPainted; }

private:
    // A glyph of a shaped text: which of the fonts, and where from the
    // top-left corner of the text's line (whole 64ths of a device unit, which
    // a float holds exactly).
    struct Glyph {
        quint32 index;
        quint32 font;
        float x;
        float y;
    };
    // A text as one line of glyphs and its extent, in device units.
    struct Shaped {
        std::vector<Glyph> glyphs;
        double naturalWidth = 0;
        double advance = 0;
        double height = 0;
    };
    using Key = std::pair<ReportFont, QString>;
    // A font the texts were shaped in, and its glyphs waiting to go on the
    // page, with the characters beyond the plane among them.
    struct Font {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        QList<char32_t> beyondBmp;
    };

    Shaped shape(const Key& key);
    void paintAlone(const PlacedText& text, const QRectF& rect);
    // Each character of the text beyond the plane, with the font of the
    // shaped text that has it: waiting with that font's glyphs, or painted.
    void noteBeyondBmp(const QString& text, const Shaped& shaped, bool painted);
    // Characters just painted in the font: each kept once, in that order.
    void notePainted(const QRawFont& font, const QList<char32_t>& characters);

    QPainter& painter;
    RecentlyUsed<Key, Shaped> shaped;
    QList<Font> fonts;
    BeyondBmpCharacters beyondBmpPainted;
};
