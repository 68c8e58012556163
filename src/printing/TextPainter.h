#pragma once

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
    // A font the texts were shaped in, and its glyphs waiting to go on the page.
    struct Font {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    Shaped shape(const Key& key);
    void paintAlone(const PlacedText& text, const QRectF& rect);

    QPainter& painter;
    RecentlyUsed<Key, Shaped> shaped;
    QList<Font> fonts;
};
