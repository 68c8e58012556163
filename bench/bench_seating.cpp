// Seat numbers and the exam morning's documents on the largest Toronto set:
// pur-s-93 scheduled by first fit and roomed automatically in 300 generated
// rooms of 30 to 200 seats (as bench_rooms does), given exam times, then
// seated whole; each of the five documents of its largest time printed to
// PDF through the report engine, against a plain QPainter table on a
// QPdfWriter of the same rows made in the same run (the time's seats for
// the room documents; every paper of the time's students for the notices).
// Prints the times, the ratios and the peak memory above the resident size
// before each.
#include "RecordingDialogs.h"
#include "ScheduledToronto.h"
#include "SeatPrinting.h"
#include "rooms/RoomAssignment.h"
#include "rooms/SeatSheets.h"
#include "rooms/Seating.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <malloc.h>

namespace {

long statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// Starts the peak (VmHWM) anew from the current resident size.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0; // of the process: what a loaded machine's wall time hides
    double peakMb = 0;
};

template <typename Work>
Measured measure(Work work)
{
    // Freed memory of the step before goes back first, so that each step's
    // peak counts what it takes itself, not what it found lying free.
    malloc_trim(0);
    resetPeak();
    const long before = statusKb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            double(std::clock() - cpuStart) / CLOCKS_PER_SEC, (statusKb("VmHWM:") - before) / 1024.0};
}

// The reference: rows drawn as a ruled table, 36 rows to an A4 page under
// a heading, with nothing of the program's between the tables and the page.
void drawReference(const QStringList& rows, const QList<double>& widths, const QString& heading, const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(1200);
    QPainter painter(&writer);
    const double mm = writer.resolution() / 25.4;
    painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    const double rowHeight = 7 * mm, left = 12 * mm, top = 30 * mm;
    constexpr int perPage = 36;
    for (int start = 0; start < rows.size(); start += perPage) {
        if (start > 0)
            writer.newPage();
        painter.drawText(QRectF(left, 12 * mm, 186 * mm, 10 * mm), Qt::AlignCenter, heading);
        double y = top;
        for (int r = start; r < std::min<int>(start + perPage, int(rows.size())); ++r) {
            const QStringList values = rows[r].split(u'|');
            double x = left;
            for (int c = 0; c < widths.size(); ++c) {
                const QRectF cell(x, y, widths[c] * mm, rowHeight);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(mm, 0, -mm, 0), Qt::AlignVCenter | Qt::AlignLeft, values.value(c));
                x += widths[c] * mm;
            }
            y += rowHeight;
        }
    }
}

// The room documents show the time's seats.
QStringList seatRows(TestDatabase& db, const QString& time)
{
    return db.rows(QStringLiteral(
        "select r.jsm, z.zwh, b.xh, b.xm, b.kcmc, b.sjxh from t_zw z join t_bjgmd b on b.rid=z.rid join t_js r on r.jsid=z.jsid"
        " join t_cc c on c.cc=z.cc where c.kssj=? order by r.jsm, z.zwh"), {time});
}

// A notice lists every paper of a student who sits at the time, the
// student's other times too: several rows per student, not one.
QStringList noticeRows(TestDatabase& db, const QString& time)
{
    return db.rows(QStringLiteral(
        "select b.xh, b.xm, b.kcmc, b.sjxh, c.kssj, coalesce(r.jsm,''), coalesce(z.zwh,'')"
        " from t_bjgmd b join t_kscs k on k.sjxh=b.sjxh join t_cc c on c.cc=k.cc left join t_js r on r.jsid=k.jsid"
        " left join t_zw z on z.rid=b.rid and z.cc=k.cc and z.jsid=k.jsid"
        " where trim(b.xh) in (select trim(s.xh) from t_bjgmd s join t_kscs sk on sk.sjxh=s.sjxh join t_cc sc on sc.cc=sk.cc"
        " where sc.kssj=?) order by b.xh, c.kssj"), {time});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScheduledToronto term(QStringLiteral("pur-s-93"));
    if (!term.present) {
        std::fprintf(stderr, "the Toronto data is not present\n");
        return 1;
    }
    QRandomGenerator random(20240614);
    QList<QVariantList> rooms;
    for (int r = 1; r <= 300; ++r)
        rooms.append({QStringLiteral("R%1").arg(r, 3, 10, QChar(u'0')), 30 + int(random.bounded(171))});
    term.db.execEach(QStringLiteral("INSERT INTO t_js(jsm,rnrs) VALUES(?,?)"), rooms);
    QList<QVariantList> times;
    for (int p = 1; p <= term.firstFit.periods; ++p)
        times.append({QStringLiteral("2025-01-%1 %2")
                          .arg(1 + (p - 1) / 2, 2, 10, QChar(u'0'))
                          .arg(p % 2 ? QStringLiteral("08:30-10:30") : QStringLiteral("14:00-16:00")),
                      QString::number(p)});
    term.db.execEach(QStringLiteral("UPDATE t_cc SET kssj=? WHERE cc=?"), times);
    assignRooms(term.dm, std::nullopt);

    SeatingRun run;
    const Measured seating = measure([&] { run = arrangeSeats(term.dm, SeatingTerms{}); });
    std::printf("seating: %d candidates in %d rooms, %.3f s (cpu %.3f s), peak %.1f MB above before; %d rooms with neighbours on one paper\n",
                run.candidates, run.rooms, seating.seconds, seating.cpuSeconds, seating.peakMb, int(run.shared.size()));

    const QString time = term.db.scalar(QStringLiteral(
        "select c.kssj from t_zw z join t_cc c on c.cc=z.cc group by c.kssj order by count(*) desc limit 1"));
    const int candidates = term.db.scalar(
        QStringLiteral("select count(*) from t_zw z join t_cc c on c.cc=z.cc where c.kssj=?"), {time}).toInt();
    std::printf("largest time: %s, %d candidates\n", qPrintable(time), candidates);

    QTemporaryDir out;
    RecordingDialogs dialogs;
    const ReportSettings settings;
    const auto referenceOf = [&](const char* what, auto readRows, const QList<double>& widths) {
        const Measured m = measure([&] {
            drawReference(readRows(term.db, time), widths, QStringLiteral("考场座位 %1").arg(time), out.filePath(QStringLiteral("reference.pdf")));
        });
        std::printf("reference table of %s: %.3f s (cpu %.3f s), peak %.1f MB\n", what, m.seconds, m.cpuSeconds, m.peakMb);
        return m;
    };
    const Measured seatReference = referenceOf("the time's seats", seatRows, {30, 16, 30, 28, 60, 22});
    const Measured noticeReference = referenceOf("the notices' rows", noticeRows, {22, 20, 50, 14, 40, 22, 12});
    for (const SeatDocument document : {SeatDocument::SeatingChart, SeatDocument::SignInSheet, SeatDocument::DoorNotice,
                                        SeatDocument::PaperLabels, SeatDocument::ExamNotices}) {
        const std::optional<OutputOptions> pdf = [&] {
            OutputOptions o;
            o.destination = OutputOptions::Destination::PdfFile;
            o.pdfPath = out.filePath(QStringLiteral("document.pdf"));
            return o;
        }();
        const Measured program = measure([&] {
            SeatDocumentJob job;
            job.documents = {document};
            if (document == SeatDocument::ExamNotices)
                job.students = studentNotices(term.dm, time);
            else
                job.rooms = seatedRooms(term.dm, time);
            printSeatDocuments(PrintSetup{term.dm, dialogs, settings, pdf, nullptr}, job);
        });
        const Measured& reference = document == SeatDocument::ExamNotices ? noticeReference : seatReference;
        std::printf("%s: %.3f s (%.2fx the reference), cpu %.3f s (%.2fx), peak %.1f MB (%.2fx)%s\n",
                    qPrintable(seatDocumentName(document)), program.seconds, program.seconds / reference.seconds,
                    program.cpuSeconds, program.cpuSeconds / reference.cpuSeconds, program.peakMb,
                    program.peakMb / std::max(0.1, reference.peakMb), dialogs.boxes.isEmpty() ? "" : "  (the job said something)");
        if (document == SeatDocument::ExamNotices)
            std::printf("  (%.2fx the table of the time's seats, which has one row per candidate)\n",
                        program.seconds / seatReference.seconds);
    }
    return 0;
}
