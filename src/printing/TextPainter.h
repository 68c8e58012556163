#pragma once

#include "ReportLayout.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>

class QPainter;

// Paints a job's placed texts where QPainter::drawText(rect, flags) would put
// them, from glyphs shaped once per text and font: a notice sheet of
// thousands of pages repeats its headings, courses, times and rooms
// everywhere. A page's glyphs go out together, one run per font; each text
// keeps its glyphs together in its own order, so a PDF reads back the same.
class TextPainter {
public:
    explicit TextPainter(QPainter& painter) : painter(painter) { }

    // Takes a text of the page; dotsPerMm turns the layout's millimetres into device units.
    void add(const PlacedText& text, double dotsPerMm);
    // Paints what the page's texts have added.
    void paintPage();

private:
    // A text as one line of glyphs and its extent, in device units, relative
    // to the top-left corner of its line.
    struct Shaped {
        QList<QGlyphRun> runs;
        double naturalWidth = 0;
        double advance = 0;
        double height = 0;
    };
    struct Key {
        ReportFont font;
        QString text;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.font.family, key.font.pointSize, key.font.bold, key.text);
    }
    // The glyphs of one font waiting to go on the page.
    struct Pending {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    const Shaped& shaped(const ReportFont& font, const QString& text);
    void paintAlone(const PlacedText& text, const QRectF& rect);

    QPainter& painter;
    QHash<Key, Shaped> known;
    QList<Pending> pending;
};
