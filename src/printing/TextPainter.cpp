#include "TextPainter.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {

// Shaped texts kept between turns: the headings, courses, times and rooms of
// many pages. Names and numbers, each printed once in a notice job, pass
// through and make room again; keeping more costs memory and gains little
// (pur-s-93's largest time: 1.35 s and 9.0 MB with 1,000; 1.27 s and 10.0 MB
// with 4,000).
constexpr qsizetype keptTexts = 1000;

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

bool hasBeyondBmp(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isHighSurrogate(); });
}

} // namespace

TextPainter::TextPainter(QPainter& painter) : painter(painter), shaped(keptTexts) { }

TextPainter::Shaped TextPainter::shape(const Key& key)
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
    Shaped shaped{{}, line.naturalTextWidth(), line.horizontalAdvance(), line.ascent() + line.descent()};
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        auto known = std::find_if(fonts.cbegin(), fonts.cend(), [&](const Font& f) { return f.font == font; });
        if (known == fonts.cend())
            known = fonts.insert(fonts.cend(), Font{font, {}, {}, {}});
        const auto indexes = run.glyphIndexes();
        const auto positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            shaped.glyphs.push_back(Glyph{indexes[i], quint32(known - fonts.cbegin()), float(positions[i].x()), float(positions[i].y())});
    }
    return shaped;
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
    if (hasBeyondBmp(text.text))
        noteBeyondBmp(text.text, s, false);
    const QPointF origin(rect.x() + left(s.advance), rect.y() + top);
    for (const Glyph& g : s.glyphs) {
        Font& font = fonts[g.font];
        font.glyphs.append(g.index);
        font.positions.append(origin + QPointF(g.x, g.y));
    }
}

void TextPainter::paintAlone(const PlacedText& text, const QRectF& rect)
{
    if (hasBeyondBmp(text.text))
        noteBeyondBmp(text.text, shaped.get({text.font, text.text}, [this](const Key& key) { return shape(key); }), true);
    painter.setFont(makeFont(text.font));
    painter.drawText(rect, int(text.alignment) | Qt::TextSingleLine, text.text);
}

void TextPainter::paintPage()
{
    for (Font& font : fonts) {
        if (font.glyphs.isEmpty())
            continue;
        {
            QGlyphRun run;
            run.setRawFont(font.font);
            run.setGlyphIndexes(font.glyphs);
            run.setPositions(font.positions);
            painter.drawGlyphRun(QPointF(), run);
        }
        if (!font.beyondBmp.isEmpty())
            notePainted(font.font, font.beyondBmp);
        font.beyondBmp.clear();
        // The run let go of them: the lists keep their room for the next page.
        font.glyphs.clear();
        font.positions.clear();
    }
}

void TextPainter::noteBeyondBmp(const QString& text, const Shaped& shaped, bool painted)
{
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::requiresSurrogates(c))
            continue;
        const auto has = std::find_if(shaped.glyphs.cbegin(), shaped.glyphs.cend(), [&](const Glyph& g) {
            return fonts[g.font].font.supportsCharacter(c);
        });
        if (has == shaped.glyphs.cend())
            continue;
        if (painted)
            notePainted(fonts[has->font].font, {c});
        else
            fonts[has->font].beyondBmp.append(c);
    }
}

void TextPainter::notePainted(const QRawFont& font, const QList<char32_t>& characters)
{
    QList<char32_t>& painted = beyondBmpPainted[pdfFontName(font)];
    for (const char32_t c : characters)
        if (!painted.contains(c))
            painted.append(c);
}
