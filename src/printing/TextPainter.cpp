#include "TextPainter.h"

#include <QPainter>
#include <QTextLayout>

namespace {

// Shaped texts kept between turns: more than a large term's courses, papers
// and rooms together.
constexpr qsizetype keptTexts = 4000;

// A text QPainter::drawText sets as it stands: no line breaks, tabs or other
// controls, nothing at either end for trailing-space rules to weigh.
bool setAsItStands(const PlacedText& text)
{
    if (text.alignment & (Qt::AlignJustify | Qt::AlignAbsolute) || text.text != text.text.trimmed())
        return false;
    for (const QChar c : text.text)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

TextPainter::TextPainter(QPainter& painter) : painter(painter), shaped(keptTexts) { }

TextPainter::Shaped TextPainter::shape(const Key& key) const
{
    // Laid out as drawText lays out a single line: left to right, as wide as it runs.
    QTextLayout layout(key.second, makeFont(key.first), painter.device());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return {layout.glyphRuns(), line.naturalTextWidth(), line.horizontalAdvance(), line.ascent() + line.descent()};
}

void TextPainter::add(const PlacedText& text, double dotsPerMm)
{
    if (text.text.isEmpty())
        return;
    const QRectF rect(text.rect.x() * dotsPerMm, text.rect.y() * dotsPerMm, text.rect.width() * dotsPerMm,
                      text.rect.height() * dotsPerMm);
    if (!setAsItStands(text)) {
        paintAlone(text, rect);
        return;
    }
    const Shaped& s = shaped.get({text.font, text.text}, [this](const Key& key) { return shape(key); });
    const Qt::Alignment align = text.alignment;
    const double top = align & Qt::AlignBottom ? rect.height() - s.height
                       : align & Qt::AlignVCenter ? (rect.height() - s.height) / 2
                                                  : 0;
    const auto left = [&](double width) {
        return align & Qt::AlignRight ? rect.width() - width : align & Qt::AlignHCenter ? (rect.width() - width) / 2 : 0;
    };
    // drawText clips a text that overflows its box; such a text goes as drawText sets it.
    if (!rect.contains(QRectF(rect.x() + left(s.naturalWidth), rect.y() + top, s.naturalWidth, s.height))) {
        paintAlone(text, rect);
        return;
    }
    const QPointF origin(rect.x() + left(s.advance), rect.y() + top);
    for (const QGlyphRun& run : s.runs) {
        const QRawFont font = run.rawFont();
        auto into = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.font == font; });
        if (into == pending.end())
            into = pending.insert(pending.end(), Pending{font, {}, {}});
        into->glyphs += run.glyphIndexes();
        for (const QPointF& at : run.positions())
            into->positions.append(origin + at);
    }
}

void TextPainter::paintAlone(const PlacedText& text, const QRectF& rect)
{
    painter.setFont(makeFont(text.font));
    painter.drawText(rect, int(text.alignment) | Qt::TextSingleLine, text.text);
}

void TextPainter::paintPage()
{
    for (const Pending& p : pending) {
        QGlyphRun run;
        run.setRawFont(p.font);
        run.setGlyphIndexes(p.glyphs);
        run.setPositions(p.positions);
        painter.drawGlyphRun(QPointF(), run);
    }
    pending.clear();
}
