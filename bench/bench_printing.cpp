// "全部打印" to a PDF through the real printing window, against a reference
// that draws the same rows with QPainter on a QPdfWriter: the same page
// size, font, heading and ruled table, one room after another. Prints the
// ratio of the two and the commits the run made (each commit costs the same
// few syncs with the rollback journal and full sync), at 500, 2,000 and
// 10,000 candidates in rooms of 40.
#include "ComboBox.h"
#include "CommitCount.h"
#include "DataModule.h"
#include "RecordingDialogs.h"
#include "TestDatabase.h"
#include "Unit9.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

// Serves both as each room's seat count and as the number of candidates per paper, so every room
// but the last is filled exactly.
constexpr int seatsPerRoom = 40;
const QString examTime = QStringLiteral("2024-06-20 08:30-10:30");

// One paper per room, each with `seatsPerRoom` candidates, all at one time.
void placeCandidates(TestDatabase& db, int candidates)
{
    // Rounds up: 500 candidates give (500 + 39) / 40 = 13 rooms, the last holding 20; 2,000 give
    // 50 and 10,000 give 250.
    const int rooms = (candidates + seatsPerRoom - 1) / seatsPerRoom;
    // Every placement below refers to this single time '1', so the whole roster sits at
    // `examTime`.
    db.exec(QStringLiteral("INSERT INTO t_cc(cc,kssj) VALUES('1',?)"), {examTime});
    QList<QVariantList> roomRows, placements;
    for (int r = 1; r <= rooms; ++r) {
        roomRows.append({QStringLiteral("教%1").arg(r, 3, 10, QChar(u'0')), seatsPerRoom});
        // Paper r is placed in room id r, with both paper columns set to the same number.
        placements.append({QString::number(r), QString::number(r), r});
    }
    db.execEach(QStringLiteral("INSERT INTO t_js(jsm,rnrs) VALUES(?,?)"), roomRows);
    db.execEach(QStringLiteral("INSERT INTO t_kscs(cc,sjxh,sjxh1,jsid) VALUES('1',?,?,?)"), placements);
    QStringList rows;
    for (int n = 0; n < candidates; ++n) {
        // Candidates 0 to 39 take paper 1 and 40 to 79 paper 2, so the papers line up with the
        // rooms made above; for 500, candidate 499 takes paper 13.
        const int paper = n / seatsPerRoom + 1;
        // Each roster row is one '|'-joined line; every seventh candidate (n = 0, 7, 14, …)
        // carries a note, and odd and even candidates alternate between the two kinds of exam.
        rows << QStringList{QString::number(paper), QStringLiteral("K%1").arg(paper),
                            QStringLiteral("2023%1").arg(n, 8, 10, QChar(u'0')), QStringLiteral("王晓明"),
                            QStringLiteral("C%1").arg(paper), QStringLiteral("高等数学（上）"), QStringLiteral("周建国"),
                            QStringLiteral("计算机学院"), n % 7 ? QString() : QStringLiteral("因病缓考"),
                            n % 2 ? QStringLiteral("补考") : QStringLiteral("缓考")}
                    .join(u'|');
    }
    db.addRoster(rows);
}

// The rows of every room as the list shows them, room by room.
QList<QStringList> roomLists(TestDatabase& db)
{
    QList<QStringList> rooms;
    // One query per room, ordered as the list orders it; each returned row is a '|'-joined string
    // of seven fields.
    for (const QString& room : db.rows(QStringLiteral("SELECT DISTINCT jsm FROM hbkap ORDER BY jsm")))
        rooms << db.rows(QStringLiteral("SELECT xh,xm,sjxh,kcmc,skjs,hbk,bz FROM hbkap WHERE jsm=? ORDER BY sjxh,kcxh,xh"), {room});
    return rooms;
}

// The reference: title, header, headings, ruled rows and a footer per page.
void drawReference(const QList<QStringList>& rooms, const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    // Device units per millimetre at 300 dpi, about 11.81, so every size below can be given in
    // millimetres.
    const double mm = writer.resolution() / 25.4;
    const QFont body(QStringLiteral("WenQuanYi Micro Hei"), 9);
    const QFont title(QStringLiteral("WenQuanYi Micro Hei"), 18, QFont::Bold);
    // The nine widths add up to 180 mm, the same as the title and heading boxes; with the 15 mm
    // margin the table ends at 195 mm of the A4 page's 210.
    const QList<double> widths = {9, 24, 25, 14, 36, 21, 10, 23, 18};
    const double rowHeight = 7.2 * mm, left = 15 * mm, top = 14 * mm;
    // The rows start at 36 mm, and 30 rows of 7.2 mm end at 252 mm, clear of the footer at 280 mm.
    const int rowsPerPage = 30;
    bool first = true;
    for (const QStringList& room : rooms) {
        for (int start = 0; start < room.size(); start += rowsPerPage) {
            // A new QPdfWriter already has its first page, so a page is added only before every
            // later one; each room starts on its own page, and a 40-seat room takes two (30 rows,
            // then 10).
            if (!first)
                writer.newPage();
            first = false;
            painter.setFont(title);
            painter.drawText(QRectF(left, top, 180 * mm, 12 * mm), Qt::AlignCenter, QStringLiteral("缓补考考场名单"));
            painter.setFont(body);
            painter.drawText(QRectF(left, top + 14 * mm, 180 * mm, 6 * mm), Qt::AlignLeft,
                             QStringLiteral("考试时间：%1 考场：%2 应考人数：%3 人").arg(examTime).arg(room.size()));
            double y = top + 22 * mm;
            for (int r = start; r < qMin(start + rowsPerPage, int(room.size())); ++r) {
                // A sequence number goes in front of the seven fields and an empty cell at the
                // end, giving nine values for the nine widths.
                const QStringList values = QStringList{QString::number(r + 1)} + room[r].split(u'|') + QStringList{""};
                double x = left;
                for (int c = 0; c < widths.size(); ++c) {
                    const QRectF cell(x, y, widths[c] * mm, rowHeight);
                    painter.drawRect(cell);
                    painter.drawText(cell, Qt::AlignCenter, values.value(c));
                    x += widths[c] * mm;
                }
                y += rowHeight;
            }
            painter.drawText(QRectF(left, 280 * mm, 180 * mm, 6 * mm), Qt::AlignCenter,
                             QStringLiteral("第 %1 页").arg(start / rowsPerPage + 1));
        }
    }
}

double seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PrintAllRooms(benchmark::State& state)
{
    const int candidates = int(state.range(0));
    // Kept on disk so that each commit pays its real syncs.
    TestDatabase db(TestDatabase::Storage::Disk);
    QFile::copy(QStringLiteral(PAIKAO_SOURCE_DIR "/data/Project2.rav"), db.folder() + QStringLiteral("/data/Project2.rav"));
    placeCandidates(db, candidates);
    RecordingDialogs dialogs;
    DataModule dm;
    dm.reconfigure();
    TForm9 window(dm, dialogs);
    window.show();
    // The clerk chooses the time; without one the window first asks about every time.
    window.ComboBox1->setEditText(examTime);
    QTemporaryDir out;
    OutputOptions pdf;
    pdf.destination = OutputOptions::Destination::PdfFile;
    pdf.pdfPath = out.filePath(QStringLiteral("program.pdf"));
    // With an output set in advance, the printing goes straight to this PDF.
    window.presetOutput = pdf;
    // Read once, outside the timing, so the reference is timed on drawing alone.
    const QList<QStringList> rooms = roomLists(db);

    double program = 0, reference = 0;
    int commits = 0;
    for (auto _ : state) {
        // Made anew each iteration, so that `commits` counts only this click.
        const CommitCount count(dm.ADOConnection1.engineHandle());
        auto start = std::chrono::steady_clock::now();
        window.printAllButton->click();
        program = seconds(start);
        commits = count.commits();
        start = std::chrono::steady_clock::now();
        drawReference(rooms, out.filePath(QStringLiteral("reference.pdf")));
        reference = seconds(start);
        // Only the program's time is the iteration time; the reference time and the commit count
        // that get reported come from the last iteration.
        state.SetIterationTime(program);
    }
    // Any recorded message means the window stopped to tell the clerk something instead of
    // printing.
    if (!dialogs.takeTexts().isEmpty())
        state.SkipWithError("the window said something: the print did not run");
    state.counters["program_s"] = program;
    state.counters["reference_s"] = reference;
    // Above 1 means the window is slower than the plain QPainter drawing.
    state.counters["ratio"] = program / reference;
    state.counters["commits"] = commits;
    state.counters["rooms"] = double(rooms.size());
}

} // namespace

BENCHMARK(BM_PrintAllRooms)->Arg(500)->Arg(2000)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // Set before QApplication exists, so the window can be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
