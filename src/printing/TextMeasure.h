#pragma once

#include "Report.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <memory>

// Measures text in millimetres at a fixed 1200 dpi, whatever the output
// device, so a report breaks into the same pages on screen, paper and PDF.
// Copies share what they have measured: the pages of one job measure the
// same headings, courses and rooms over and over.
class TextMeasure {
public:
    TextMeasure();

    double lineHeight(const ReportFont& font) const;
    double width(const ReportFont& font, const QString& text) const;
    // The text broken into lines no wider than widthMm: after list separators
    // (",", "，", "、", ";", "；", "/") first, then at word boundaries where
    // there are any (Chinese breaks between any two characters).
    QStringList wrap(const ReportFont& font, const QString& text, double widthMm) const;
    // The text on one line, ending in "…" when it had to be cut short.
    QString elide(const ReportFont& font, const QString& text, double widthMm) const;

private:
    struct Known;

    QStringList wrapAnywhere(const ReportFont& font, const QString& text, double widthMm) const;
    // The metrics of the font, made once: a page measures hundreds of texts in a few fonts.
    const QFontMetricsF& metrics(const ReportFont& font) const;
    // The text's width in dots, measured once while it keeps recurring.
    double dots(const ReportFont& font, const QString& text) const;

    std::shared_ptr<Known> known;
};
