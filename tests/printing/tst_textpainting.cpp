// Texts painted from glyphs shaped once land where QPainter::drawText puts
// them, pixel for pixel; measured texts are shortened as elidedText
// shortens them.
#include "ReportLayout.h"
#include "TextMeasure.h"
#include "TextPainter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Every case uses this family; the rare characters come from a fallback font.
const QString family = QStringLiteral("WenQuanYi Micro Hei");

// A white page 210 mm by 60 mm at the given resolution (793 by 226 dots at 96 dpi, 2480 by 708 at
// 300); the dots per metre are set so that point sizes scale to this resolution.
QImage blankPage(int dotsPerInch)
{
    // A strip of A4 is room enough for every case.
    QImage page(int(210 / 25.4 * dotsPerInch), int(60 / 25.4 * dotsPerInch), QImage::Format_RGB32);
    page.setDotsPerMeterX(int(dotsPerInch / 0.0254));
    page.setDotsPerMeterY(int(dotsPerInch / 0.0254));
    page.fill(Qt::white);
    return page;
}

// The case's text, a heading in the same font (the glyphs of several texts
// go out in one run), and the text again lower down, from the glyphs kept.
QList<PlacedText> textsOf(const QString& text, const ReportFont& font, const QRectF& rect, Qt::Alignment align)
{
    // Rects are in millimetres and are scaled to dots only at paint time; the third text sits 20
    // mm below the first.
    return {PlacedText{rect, text, font, align},
            PlacedText{QRectF(10, 45, 100, 8), QStringLiteral("考试通知单"), font, Qt::AlignLeft | Qt::AlignVCenter},
            PlacedText{rect.translated(0, 20), text, font, align}};
}

} // namespace

class TestTextPainting : public QObject {
    Q_OBJECT

private slots:
    void textsSitWhereDrawTextPutsThem_data()
    {
        // The alignment column is an int, so each row passes its Qt::Alignment flags cast to int.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("pointSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("align");
        const int leftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
        QTest::newRow("Chinese, left") << "请携带本通知单和学生证" << 8.5 << false << QRectF(12, 10, 120, 6.5) << leftMiddle;
        QTest::newRow("digits, right") << "2027000123" << 8.5 << false << QRectF(12, 10, 60, 6.5)
                                       << int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("bold title, centred") << "考试通知单" << 13.0 << true << QRectF(12, 10, 186, 8) << int(Qt::AlignCenter);
        QTest::newRow("rare characters from the fallback font") << "欧阳䶮𪚥" << 10.0 << false << QRectF(12, 10, 60, 6) << leftMiddle;
        QTest::newRow("Latin with ligatures") << "Office fi ffi" << 8.5 << false << QRectF(12, 10, 60, 6.5)
                                              << int(Qt::AlignHCenter | Qt::AlignTop);
        QTest::newRow("at the foot of its box") << "座位号" << 8.5 << true << QRectF(12, 10, 16, 9)
                                                << int(Qt::AlignHCenter | Qt::AlignBottom);
        // drawText is called without TextDontClip, so it clips to its rectangle, and the glyph
        // painting has to clip the same way.
        QTest::newRow("wider than its box: clipped") << "马克思主义基本原理概论与中国特色社会主义理论体系概论" << 8.5 << false
                                                     << QRectF(12, 10, 40, 6.5) << leftMiddle;
        QTest::newRow("taller than its box: clipped") << "沿虚线剪开" << 12.0 << false << QRectF(12, 10, 30, 2.5)
                                                      << int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("spaces at both ends, centred") << "  王芳  " << 10.0 << false << QRectF(12, 10, 40, 6)
                                                      << int(Qt::AlignCenter);
        // With TextSingleLine, the tab and the line break are drawn as spaces on one line.
        QTest::newRow("a tab and a line break") << "学号\t2027\n王芳" << 10.0 << false << QRectF(12, 10, 80, 6) << leftMiddle;
        // Nothing is drawn for the empty text, so the not-blank check below is waived for this
        // row.
        QTest::newRow("empty") << "" << 10.0 << false << QRectF(12, 10, 40, 6) << leftMiddle;
    }

    void textsSitWhereDrawTextPutsThem()
    {
        QFETCH(QString, text);
        QFETCH(double, pointSize);
        QFETCH(bool, bold);
        QFETCH(QRectF, rect);
        QFETCH(int, align);
        const ReportFont font{family, pointSize, bold};
        const QList<PlacedText> texts = textsOf(text, font, rect, Qt::Alignment(align));
        // Each case runs at both a screen and a print resolution: 96 dpi gives about 3.78 dots per
        // mm and 300 dpi about 11.81.
        for (const int dotsPerInch : {96, 300}) {
            const double dotsPerMm = dotsPerInch / 25.4;
            QImage drawn = blankPage(dotsPerInch);
            {
                // The painter is scoped so that it ends before the image is compared.
                QPainter painter(&drawn);
                painter.setPen(Qt::black);
                painter.setFont(makeFont(font));
                for (const PlacedText& t : texts)
                    painter.drawText(QRectF(t.rect.topLeft() * dotsPerMm, t.rect.size() * dotsPerMm),
                                     int(t.alignment) | Qt::TextSingleLine, t.text);
            }
            QImage shaped = blankPage(dotsPerInch);
            {
                QPainter painter(&shaped);
                painter.setPen(Qt::black);
                // Texts are only collected by add; nothing reaches the image until paintPage.
                TextPainter painting(painter);
                for (const PlacedText& t : texts)
                    painting.add(t, dotsPerMm);
                painting.paintPage();
            }
            // Makes sure the reference actually shows ink, so the equality check below cannot pass
            // trivially.
            QVERIFY(drawn != blankPage(dotsPerInch) || text.isEmpty());
            QVERIFY2(shaped == drawn, qPrintable(QStringLiteral("%1 dpi").arg(dotsPerInch)));
        }
    }

    void whatFitsIsLeftAsElidedTextWouldLeaveIt_data()
    {
        QTest::addColumn<QString>("text");
        // A negative value makes the box narrower than the text by that many 1200-dpi dots.
        QTest::addColumn<double>("spareDots"); // the box's width less the text's
        QTest::newRow("fits with room") << "姓名：王芳　　　学号：2027000123" << 100.0;
        QTest::newRow("fits exactly") << "姓名：王芳　　　学号：2027000123" << 0.0;
        QTest::newRow("a 64th of a dot too wide") << "姓名：王芳　　　学号：2027000123" << -1.0 / 64;
        QTest::newRow("far too wide") << "马克思主义基本原理概论与中国特色社会主义理论体系概论" << -300.0;
        QTest::newRow("rare characters, exactly") << "欧阳䶮𪚥" << 0.0;
        QTest::newRow("length variants") << QStringLiteral("考试通知单%1通知单").arg(QChar(0x9c)) << -10.0;
        QTest::newRow("empty") << "" << 0.0;
    }

    void whatFitsIsLeftAsElidedTextWouldLeaveIt()
    {
        QFETCH(QString, text);
        QFETCH(double, spareDots);
        const ReportFont font{family, 10, false};
        // The 4 by 4 image serves only as a 1200-dpi device for the font metrics.
        QImage device(4, 4, QImage::Format_RGB32);
        device.setDotsPerMeterX(int(1200 / 0.0254));
        device.setDotsPerMeterY(int(1200 / 0.0254));
        const QFontMetricsF metrics(makeFont(font), &device);
        // Box width in dots, converted to millimetres for TextMeasure; an advance of 500 dots with
        // a spare of -1/64 gives 499.984 dots, about 10.583 mm.
        const double widthDots = metrics.horizontalAdvance(text) + spareDots;
        const double widthMm = widthDots * 25.4 / 1200;
        const TextMeasure measure;
        // Measured first, as a table cell is, then shortened from what was kept.
        measure.width(font, text);
        const QString elided = metrics.elidedText(text, Qt::ElideRight, widthMm / (25.4 / 1200));
        // The warmed measure and a fresh one must both shorten the text exactly as elidedText
        // does.
        QCOMPARE(measure.elide(font, text, widthMm), elided);
        QCOMPARE(TextMeasure().elide(font, text, widthMm), elided);
    }
};

QTEST_MAIN(TestTextPainting)
#include "tst_textpainting.moc"
