#include "TextMeasure.h"

#include "RecentlyUsed.h"
#include "ReportLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>
#include <utility>
#include <vector>

namespace {

constexpr double dotsPerMeter = 1200 / 0.0254;
constexpr double mmPerDot = 25.4 / 1200;

// Widths kept between turns: more than a large term's courses, papers and rooms together.
constexpr qsizetype keptWidths = 4000;

} // namespace

struct TextMeasure::Known {
    QImage device{4, 4, QImage::Format_RGB32};
    std::vector<std::pair<ReportFont, QFontMetricsF>> metrics;
    RecentlyUsed<std::pair<ReportFont, QString>, double> widths{keptWidths};
};

TextMeasure::TextMeasure() : known(std::make_shared<Known>())
{
    known->device.setDotsPerMeterX(int(dotsPerMeter));
    known->device.setDotsPerMeterY(int(dotsPerMeter));
}

const QFontMetricsF& TextMeasure::metrics(const ReportFont& font) const
{
    for (const auto& [knownFont, metrics] : known->metrics)
        if (knownFont == font)
            return metrics;
    return known->metrics.emplace_back(font, QFontMetricsF(makeFont(font), &known->device)).second;
}

double TextMeasure::dots(const ReportFont& font, const QString& text) const
{
    return known->widths.get({font, text}, [&](const auto&) { return metrics(font).horizontalAdvance(text); });
}

double TextMeasure::lineHeight(const ReportFont& font) const
{
    return metrics(font).lineSpacing() * mmPerDot;
}

double TextMeasure::width(const ReportFont& font, const QString& text) const
{
    return dots(font, text) * mmPerDot;
}

QStringList TextMeasure::wrap(const ReportFont& font, const QString& text, double widthMm) const
{
    // A list (two teachers, "武桂,袁涛辉") breaks after its separators before
    // it breaks inside a name.
    static const QRegularExpression afterSeparator(QStringLiteral("(?<=[,，、;；/])"));
    QStringList lines;
    QString line;
    for (const QString& part : text.split(afterSeparator, Qt::SkipEmptyParts)) {
        if (width(font, line + part) <= widthMm) {
            line += part;
            continue;
        }
        if (!line.isEmpty())
            lines << line.trimmed();
        QStringList pieces = wrapAnywhere(font, part, widthMm);
        line = pieces.takeLast();
        lines += pieces;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line.trimmed();
    return lines;
}

QStringList TextMeasure::wrapAnywhere(const ReportFont& font, const QString& text, double widthMm) const
{
    QTextLayout layout(text, makeFont(font), &known->device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthMm / mmPerDot);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

QString TextMeasure::elide(const ReportFont& font, const QString& text, double widthMm) const
{
    // What fits stands as it is, as elidedText would leave it (its widths are
    // whole 64ths of a dot, so comparing them unrounded decides the same);
    // a text of length variants goes to it whole.
    if (!text.contains(QChar(0x9c)) && dots(font, text) <= widthMm / mmPerDot)
        return text;
    return metrics(font).elidedText(text, Qt::ElideRight, widthMm / mmPerDot);
}
