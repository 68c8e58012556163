// Rare names beyond the Basic Multilingual Plane read back from the PDFs the
// reports write, and a PDF that cannot take their map left exactly as it was.
#include "PdfText.h"
#include "PdfTextLayer.h"
#include "ReportOutput.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

const ReportFont body{QStringLiteral("WenQuanYi Micro Hei"), 10, false};
const ReportFont large{QStringLiteral("WenQuanYi Micro Hei"), 16, true};
constexpr Qt::Alignment leftMiddle = Qt::AlignLeft | Qt::AlignVCenter;

// Rare names in two sizes among ordinary texts, a page's glyphs going out
// together, and one name too long for its box, which is drawn by itself.
LaidOutReport rareNames()
{
    LaidOutReport report;
    report.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    LaidOutPage first;
    first.texts = {{QRectF(20, 20, 120, 10), QStringLiteral("考生：欧阳䶮𪚥"), large, leftMiddle},
                   {QRectF(20, 40, 120, 8), QStringLiteral("𠀀明 20270001"), body, leftMiddle}};
    LaidOutPage second;
    second.texts = {{QRectF(20, 20, 120, 8), QStringLiteral("𪚥鑫 20270002"), body, leftMiddle},
                    {QRectF(20, 40, 12, 8), QStringLiteral("𫝀长长长长长长长长长长长长"), body, leftMiddle},
                    {QRectF(20, 60, 120, 10), QStringLiteral("𠀀明"), large, leftMiddle}};
    report.pages = {first, second};
    return report;
}

void writePdf(const LaidOutReport& report, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, report, toPdf(path), QStringLiteral("名单"));
    QCOMPARE(paintReport(report, printer, {}), PaintResult::Painted);
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The report as a PDF the way Qt's writer leaves it, before the map is added.
QByteArray writtenWithoutTheMap(const QString& path)
{
    writePdf(rareNames(), path);
    const QByteArray whole = contentsOf(path);
    const QByteArray written = whole.left(whole.indexOf("%%EOF") + 6);
    overwrite(path, written);
    return written;
}

// What is done to the written PDF before the map is added.
enum class Damage { None, CutShort, NotAPdf, TrailerWithoutRoot, ReadOnly };

// The characters the report above draws beyond the plane, per font.
const BeyondBmpCharacters drawn{{"BabelStoneHan", {U'𪚥', U'𠀀', U'𫝀'}}};

} // namespace

class TestPdfTextLayer : public QObject {
    Q_OBJECT

private slots:
    void rareNamesReadBackWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("names.pdf");
        writePdf(rareNames(), path);
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 2);
        QVERIFY2(compact(pages[0]).contains(QStringLiteral("考生：欧阳䶮𪚥")), qPrintable(pages[0]));
        QVERIFY2(compact(pages[0]).contains(QStringLiteral("𠀀明20270001")), qPrintable(pages[0]));
        QVERIFY2(compact(pages[1]).contains(QStringLiteral("𪚥鑫20270002")), qPrintable(pages[1]));
        QVERIFY2(compact(pages[1]).contains(QStringLiteral("𠀀明")), qPrintable(pages[1]));
        QVERIFY2(compact(pages[1]).contains(QStringLiteral("𫝀")), qPrintable(pages[1]));
        // The fonts stay embedded subsets, as the writer made them.
        QVERIFY2(pdfFonts(path).contains("BabelStoneHan"), qPrintable(pdfFonts(path)));
        QCOMPARE(pdfInfo(path, "Pages"), QStringLiteral("2"));
    }

    // Where the file is not what the writer makes, or the glyphs do not add
    // up to the characters, the file is left byte for byte.
    void fileThatDoesNotAddUpIsLeftAsItWas_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<BeyondBmpCharacters>("characters");
        QTest::newRow("one character fewer than the glyphs") << Damage::None << BeyondBmpCharacters{{"BabelStoneHan", {U'𪚥', U'𠀀'}}};
        QTest::newRow("a font the file does not hold")
            << Damage::None << BeyondBmpCharacters{{"BabelStoneHan", drawn.value("BabelStoneHan")}, {"NoSuchFont", {U'𪚥'}}};
        QTest::newRow("cut short") << Damage::CutShort << drawn;
        QTest::newRow("not a PDF") << Damage::NotAPdf << drawn;
        QTest::newRow("a trailer without its root") << Damage::TrailerWithoutRoot << drawn;
        QTest::newRow("read only") << Damage::ReadOnly << drawn;
    }
    void fileThatDoesNotAddUpIsLeftAsItWas()
    {
        QFETCH(Damage, damage);
        QFETCH(BeyondBmpCharacters, characters);
        QTemporaryDir dir;
        const QString path = dir.filePath("plain.pdf");
        QByteArray bytes = writtenWithoutTheMap(path);
        if (damage == Damage::CutShort)
            bytes.chop(400);
        if (damage == Damage::NotAPdf)
            bytes = "%PDF-1.4\nnot really\n";
        if (damage == Damage::TrailerWithoutRoot)
            bytes.replace(bytes.lastIndexOf("/Root"), 5, "/Roof");
        overwrite(path, bytes);
        QFile file(path);
        if (damage == Damage::ReadOnly)
            QVERIFY(file.setPermissions(QFile::ReadOwner));
        if (damage == Damage::ReadOnly && file.open(QIODevice::Append))
            QSKIP("running as a user who writes read-only files");
        QVERIFY(!mapBeyondBmpText(path, characters));
        QCOMPARE(contentsOf(path), bytes);
    }

    // A disk that fills up while the map is appended: what was appended is cut
    // off again, and the file reads as before.
    void fullDiskLeavesTheFileAsItWas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("full.pdf");
        const QByteArray bytes = writtenWithoutTheMap(path);

        // The process may write only a few bytes more than the file holds.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit small{rlim_t(bytes.size() + 16), limit.rlim_max};
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool mapped = mapBeyondBmpText(path, drawn);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);

        QVERIFY(!mapped);
        QCOMPARE(contentsOf(path), bytes);
        QVERIFY(mapBeyondBmpText(path, drawn));
        QVERIFY(compact(pdfPages(path).join(QString())).contains(QStringLiteral("𪚥鑫")));
    }
};

QTEST_MAIN(TestPdfTextLayer)
#include "tst_pdftextlayer.moc"
