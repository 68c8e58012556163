/*
 * Lays out five kinds of A4 exam documents in millimetres (room seating charts, sign-in sheets,
 * door notices, paper-bag labels and per-student exam notices) and writes the seating arrangement
 * to a workbook. layOutSeatDocuments goes through job.documents in order and appends every
 * document's pages to one LaidOutReport, then numbers the pages in the foot band. Charts, sign-in
 * sheets and notices are only split into pages up front: each page gets a drawLater closure
 * holding the measure, the list, indices and row ranges, and is drawn when it is painted. Door
 * notices and labels are drawn onto their pages at once. The Table helper draws ruled rows and
 * their frame.
 */
#include "SeatPrinting.h"

#include "PageWriter.h"
#include "Workbook.h"

#include <algorithm>
#include <optional>

namespace {

// Every font in the documents uses this one family; only size and weight vary.
const QString family = QStringLiteral("WenQuanYi Micro Hei");
const ReportFont titleFont{family, 16, true};
const ReportFont headFont{family, 10, false};
const ReportFont tableHeadFont{family, 8.5, true};
const ReportFont cellFont{family, 8.5, false};
const ReportFont smallFont{family, 7, false};

// A4 portrait with equal margins: contentWidth is 186, and footTop (280) is where the page-number
// band starts, so each layout keeps its content above it.
constexpr double pageWidth = 210, pageHeight = 297, margin = 12;
constexpr double contentWidth = pageWidth - 2 * margin;
constexpr double footTop = pageHeight - margin - 5;

// An empty kind prints as 补考 in the sign-in sheet's 补考/缓考 column.
QString kindOf(const QString& kind)
{
    return kind.isEmpty() ? QStringLiteral("补考") : kind;
}

QString seatText(int seat)
{
    // A seat of zero or below means no seat is assigned yet.
    return seat > 0 ? QString::number(seat) : QStringLiteral("未排");
}

QString roomLine(const SeatedRoomSheet& room)
{
    return QStringLiteral("考场：%1　　考试时间：%2　　考生 %3 人").arg(room.room, room.time).arg(room.candidates.size());
}

void title(PageWriter& w, const QString& text, double top = margin)
{
    w.text(QRectF(margin, top, contentWidth, 10), text, titleFont, Qt::AlignCenter);
}

// A table of fixed columns: a heading row, then rows, ruled.
struct Table {
    // Each table in this file has widths summing to contentWidth (186), which frame() relies on:
    // its top rule always spans contentWidth, whatever the widths.
    QStringList titles;
    QList<double> widths;
    double rowHeight = 7;

    // Draws one row of cells with a 1 mm inset on each side and a thin rule under it, and returns
    // the row's bottom edge as the next row's top. Columns narrower than 20 mm are centred and the
    // rest left-aligned. A value missing from `values` draws as an empty cell.
    double row(PageWriter& w, double y, const QStringList& values, const ReportFont& font) const
    {
        double x = margin;
        for (int i = 0; i < titles.size(); ++i) {
            const Qt::Alignment align = widths[i] < 20 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
            w.cell(QRectF(x + 1, y, widths[i] - 2, rowHeight), values.value(i), font, align);
            x += widths[i];
        }
        w.rule(margin, y + rowHeight, x, y + rowHeight, 0.15);
        return y + rowHeight;
    }
    // Draws the heavier top rule and one vertical rule per column edge, titles.size() + 1 in all,
    // the outer two heavier. The bottom edge is the last row's own rule, so `bottom` must be the
    // value row() last returned.
    void frame(PageWriter& w, double top, double bottom) const
    {
        double x = margin;
        w.rule(margin, top, margin + contentWidth, top, 0.3);
        for (int i = 0; i <= titles.size(); ++i) {
            w.rule(x, top, x, bottom, i == 0 || i == titles.size() ? 0.3 : 0.15);
            if (i < titles.size())
                x += widths[i];
        }
    }
};

// ---- 考场座位表 -------------------------------------------------------------

void seatBox(PageWriter& w, const QRectF& cell, const SeatedCandidate& c)
{
    // Boxes narrower than 18 mm get smaller fonts. For example, 10 columns leave (186 − 9 × 1.5) /
    // 10 = 17.25 mm per box.
    w.box(cell, 0.2);
    const ReportFont seatFont{family, cell.width() < 18 ? 7.0 : 8.5, true};
    const ReportFont textFont{family, cell.width() < 18 ? 5.5 : 6.5, false};
    const double line = w.measure.lineHeight(textFont);
    const QRectF inner = cell.adjusted(0.8, 0.6, -0.8, -0.6);
    const QString number = QStringLiteral("%1号").arg(c.seat);
    // Seat and 学号 on one line where they fit side by side.
    const double numberWidth = w.measure.width(seatFont, number) + 1;
    double y = inner.top();
    if (numberWidth + w.measure.width(textFont, c.student) <= inner.width()) {
        w.text(QRectF(inner.left(), y, numberWidth, line * 1.2), number, seatFont);
        w.text(QRectF(inner.left() + numberWidth, y, inner.width() - numberWidth, line * 1.2), c.student, textFont,
               Qt::AlignRight | Qt::AlignVCenter);
        y += line * 1.2;
    } else {
        w.text(QRectF(inner.left(), y, inner.width(), line * 1.2), number, seatFont);
        y += line * 1.2;
        w.text(QRectF(inner.left(), y, inner.width(), line), c.student, textFont);
        y += line;
    }
    w.text(QRectF(inner.left(), y, inner.width(), line), c.name, textFont);
    y += line;
    // The course as far as the box lets it: whole on two lines, else cut short.
    const QStringList course = w.measure.wrap(textFont, c.course, inner.width());
    // The number of text lines left under the name, never below one, so the course always gets at
    // least a line.
    const int room = std::max(1, int((inner.bottom() - y) / line));
    if (course.size() <= room) {
        w.lines(QRectF(inner.left(), y, inner.width(), inner.bottom() - y), course, textFont);
    } else {
        QStringList shown = course.mid(0, room - 1);
        shown.append(course.mid(room - 1).join(QString()));
        w.lines(QRectF(inner.left(), y, inner.width(), inner.bottom() - y), shown, textFont);
    }
}

// How a room's chart is laid: a box per seat, as many rows of them to a page as fit.
struct ChartLayout {
    int rows = 1;
    int columns = 1;
    double cellWidth = 0;
    double cellHeight = 0;
    int rowsPerPage = 1;
};

// chartTop (46) clears the title, the room line and the desk box drawn above the chart.
constexpr double chartGap = 1.5, chartTop = margin + 34;

ChartLayout chartLayout(const SeatedRoomSheet& room)
{
    ChartLayout c;
    c.rows = std::max(1, room.shape.rows);
    c.columns = std::max(1, room.shape.columns);
    // For example, 8 columns give (186 − 7 × 1.5) / 8 ≈ 21.9 mm per box.
    c.cellWidth = (contentWidth - chartGap * (c.columns - 1)) / c.columns;
    const double available = footTop - 3 - chartTop;
    // Boxes share the space between chartTop and the foot, but stay between 16 and 26 mm tall.
    // With available = 231: 8 rows give 27.4, clamped to 26, and 20 rows give 10.05, raised to 16.
    c.cellHeight = std::clamp(available / c.rows - chartGap, 16.0, 26.0);
    // Adding one gap lets the last row, which has no gap under it, still count. For example, 20
    // rows at 16 mm give int(232.5 / 17.5) = 13 rows per page, so the chart takes two pages: 13
    // rows, then 7.
    c.rowsPerPage = std::max(1, int((available + chartGap) / (c.cellHeight + chartGap)));
    return c;
}

// The page of the room's chart from row `first` (counted from 0).
void chartPage(LaidOutPage& page, const TextMeasure& measure, const SeatedRoomSheet& room, int first)
{
    const ChartLayout chart = chartLayout(room);
    const int last = std::min(chart.rows, first + chart.rowsPerPage);
    // A grid of the page's rows by columns. Places are counted from 1, so a candidate in row first
    // + 1 goes to grid row 0. Candidates outside this page's rows or the columns are skipped.
    // Where two share a place, the later one is drawn.
    std::vector<std::vector<const SeatedCandidate*>> at(last - first, std::vector<const SeatedCandidate*>(chart.columns, nullptr));
    for (const SeatedCandidate& c : room.candidates)
        if (c.place.row > first && c.place.row <= last && c.place.column >= 1 && c.place.column <= chart.columns)
            at[c.place.row - 1 - first][c.place.column - 1] = &c;
    PageWriter w(page, measure);
    title(w, first == 0 ? QStringLiteral("考场座位表") : QStringLiteral("考场座位表（续）"));
    w.text(QRectF(margin, margin + 12, contentWidth, 6), roomLine(room), headFont, Qt::AlignCenter);
    // A centred 60 mm box marks the 讲台 above the seats.
    const QRectF desk(pageWidth / 2 - 30, margin + 21, 60, 8);
    w.box(desk, 0.3);
    w.text(desk, QStringLiteral("讲　台"), headFont, Qt::AlignCenter);
    for (int r = 0; r < last - first; ++r) {
        const double y = chartTop + r * (chart.cellHeight + chartGap);
        for (int col = 0; col < chart.columns; ++col)
            if (at[r][col])
                seatBox(w, QRectF(margin + col * (chart.cellWidth + chartGap), y, chart.cellWidth, chart.cellHeight), *at[r][col]);
    }
}

// A large time's charts and sign-in sheets run to hundreds of pages: each
// page keeps only what draws it (the rooms' list is shared, not copied) and
// is drawn as it is painted, measuring with the job's measure.
void seatingChart(LaidOutReport& report, const TextMeasure& measure, const QList<SeatedRoomSheet>& rooms, qsizetype index)
{
    const ChartLayout chart = chartLayout(rooms[index]);
    // Adds one page for each block of rowsPerPage rows. chartPage works out the same layout again
    // from the same room when the page is drawn.
    for (int first = 0; first < chart.rows; first += chart.rowsPerPage)
        report.pages.emplaceBack().drawLater = [measure, rooms, index, first](LaidOutPage& page) {
            chartPage(page, measure, rooms[index], first);
        };
}

// ---- 考生签到表 -------------------------------------------------------------

const Table signInTable{{QStringLiteral("座位号"), QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("课程名称"),
                         QStringLiteral("试卷序号"), QStringLiteral("补考/缓考"), QStringLiteral("签名"),
                         QStringLiteral("备注（缺考/违纪）")},
                        {12, 26, 22, 46, 15, 16, 21, 28},
                        7.5};

// The table starts below the title and room line.
constexpr double signInTop = margin + 20;

// A page of the sign-in sheet: rows first..first+count-1, and the foot under them on the last page.
void signInPage(LaidOutPage& page, const TextMeasure& measure, const SeatedRoomSheet& room, int first, int count, bool last)
{
    PageWriter w(page, measure);
    title(w, QStringLiteral("考生签到表"));
    w.text(QRectF(margin, margin + 12, contentWidth, 6), roomLine(room), headFont, Qt::AlignCenter);
    double y = signInTable.row(w, signInTop, signInTable.titles, tableHeadFont);
    for (int i = first; i < first + count; ++i) {
        const SeatedCandidate& c = room.candidates[i];
        // The 签名 and 备注 columns stay blank to be filled in by hand.
        y = signInTable.row(w, y, {QString::number(c.seat), c.student, c.name, c.course, c.paper, kindOf(c.kind), {}, {}}, cellFont);
    }
    signInTable.frame(w, signInTop, y);
    if (!last)
        return;
    y += 5;
    w.text(QRectF(margin, y, contentWidth, 7),
           QStringLiteral("应考 %1 人　　　实考 ______ 人　　　缺考 ______ 人").arg(room.candidates.size()), headFont);
    y += 9;
    QStringList signatures;
    for (const QString& name : room.invigilators)
        signatures.append(QStringLiteral("%1　签名：__________").arg(name));
    // With no invigilators named, two blank signature slots are printed.
    if (signatures.isEmpty())
        signatures = {QStringLiteral("签名：__________"), QStringLiteral("签名：__________")};
    w.text(QRectF(margin, y, contentWidth, 7), QStringLiteral("监考教师：") + signatures.join(QStringLiteral("　　")), headFont);
}

void signInSheet(LaidOutReport& report, const TextMeasure& measure, const QList<SeatedRoomSheet>& rooms, qsizetype index)
{
    // Space kept under the last rows for the attendance line and the signatures.
    constexpr double footHeight = 26;
    // With signInTop 32 and 7.5 mm rows, after the heading row a full page holds int(238.5 / 7.5)
    // = 31 rows, and a page that also carries the foot holds int(212.5 / 7.5) = 28.
    const int perPage = int((footTop - 2 - signInTop - signInTable.rowHeight) / signInTable.rowHeight);
    const int lastPageRows = int((footTop - 2 - footHeight - signInTop - signInTable.rowHeight) / signInTable.rowHeight);
    const int total = int(rooms[index].candidates.size());
    int next = 0;
    while (true) {
        // The foot goes under the last rows, on a page of its own when they fill this one.
        const int remaining = total - next;
        // For example, 60 candidates give a page of 31 and then a page of 29. The 29 are too many
        // for a page with the foot, so one more page takes 0 rows and holds only the heading row
        // and the foot. An empty room gets that single page.
        const int take = remaining <= lastPageRows ? remaining : std::min(perPage, remaining);
        const bool last = remaining <= lastPageRows;
        report.pages.emplaceBack().drawLater = [measure, rooms, index, next, take, last](LaidOutPage& page) {
            signInPage(page, measure, rooms[index], next, take, last);
        };
        next += take;
        if (last)
            return;
    }
}

// ---- 考场门贴 ---------------------------------------------------------------

void doorNotice(LaidOutReport& report, const SeatedRoomSheet& room)
{
    const ReportFont roomFont{family, 60, true};
    const ReportFont timeFont{family, 20, true};
    const ReportFont paperFont{family, 14, false};
    const ReportFont paperHeadFont{family, 14, true};
    const Table papers{{QStringLiteral("课程名称"), QStringLiteral("试卷序号"), QStringLiteral("座位号"), QStringLiteral("人数")},
                       {104, 26, 30, 26},
                       11};
    int next = 0;
    while (true) {
        // Drawn at once rather than later; this PageWriter is given only the page.
        PageWriter w(report.pages.emplaceBack());
        w.text(QRectF(margin, margin + 4, contentWidth, 14), QStringLiteral("考　场"), timeFont, Qt::AlignCenter);
        w.text(QRectF(margin, margin + 18, contentWidth, 30), room.room, roomFont, Qt::AlignCenter);
        w.text(QRectF(margin, margin + 52, contentWidth, 12), room.time, timeFont, Qt::AlignCenter);
        const double top = margin + 72;
        double y = papers.row(w, top, papers.titles, paperHeadFont);
        // The last 40 mm above the foot band are kept for the total, the invigilators and the
        // instruction, which reach down to y + 40.
        const double bottom = footTop - 40;
        // Starting at 84 with an 11 mm heading row, a page takes 13 rows of papers. Remaining
        // papers start a new page with the room heading and table heading repeated, and only the
        // last page gets the lines below the table.
        while (next < room.papers.size() && y + papers.rowHeight <= bottom) {
            const RoomPaper& p = room.papers[next++];
            y = papers.row(w, y,
                           {p.courses.join(QStringLiteral("、")), p.paper, QStringLiteral("%1–%2").arg(p.firstSeat).arg(p.lastSeat),
                            QString::number(p.candidates)},
                           paperFont);
        }
        papers.frame(w, top, y);
        if (next < room.papers.size())
            continue;
        w.text(QRectF(margin, y + 6, contentWidth, 11), QStringLiteral("合计 %1 人").arg(room.candidates.size()), timeFont,
               Qt::AlignRight | Qt::AlignVCenter);
        w.text(QRectF(margin, y + 20, contentWidth, 10),
               QStringLiteral("监考教师：%1").arg(room.invigilators.isEmpty() ? QStringLiteral("＿＿＿＿＿＿") : room.invigilators.join(QStringLiteral("　"))),
               paperFont);
        w.text(QRectF(margin, y + 32, contentWidth, 8), QStringLiteral("请考生凭学生证和考试通知单按座位号就座"), headFont);
        return;
    }
}

// ---- 试卷袋标签 -------------------------------------------------------------

void paperLabels(LaidOutReport& report, const QList<SeatedRoomSheet>& rooms, int spares)
{
    constexpr int across = 2, down = 4;
    // Eight labels to a page, each 93 by 66.5 mm.
    const double width = contentWidth / across, height = (footTop - 2 - margin) / down;
    const ReportFont labelTitle{family, 12, true};
    const ReportFont courseFont{family, 11, true};
    const ReportFont lineFont{family, 9.5, false};
    // Starting at a full count makes the first label open a page. Labels run on across rooms, so a
    // page can hold labels from several rooms; with no papers at all, no page is added.
    int at = across * down;
    std::optional<PageWriter> w;
    for (const SeatedRoomSheet& room : rooms) {
        for (const RoomPaper& p : room.papers) {
            if (at == across * down) {
                w.emplace(report.pages.emplaceBack());
                at = 0;
            }
            const QRectF label(margin + (at % across) * width, margin + (at / across) * height, width, height);
            ++at;
            w->box(label.adjusted(2, 2, -2, -2), 0.3);
            const QRectF inner = label.adjusted(6, 5, -6, -5);
            double y = inner.top();
            w->text(QRectF(inner.left(), y, inner.width(), 7), QStringLiteral("试卷袋"), labelTitle, Qt::AlignCenter);
            y += 9;
            // Courses that need more than two lines lose the rest.
            const QStringList course = w->measure.wrap(courseFont, p.courses.join(QStringLiteral("、")), inner.width()).mid(0, 2);
            w->lines(QRectF(inner.left(), y, inner.width(), 12), course, courseFont);
            y += 13;
            const QStringList lines{QStringLiteral("试卷序号：%1").arg(p.paper), QStringLiteral("考场：%1").arg(room.room),
                                    QStringLiteral("考试时间：%1").arg(room.time), QStringLiteral("考生：%1 人").arg(p.candidates),
                                    QStringLiteral("应装试卷：%1 份（含备用 %2 份）").arg(p.candidates + spares).arg(spares)};
            w->lines(QRectF(inner.left(), y, inner.width(), inner.bottom() - y), lines, lineFont);
        }
    }
}

// ---- 考试通知单 -------------------------------------------------------------

const Table noticeTable{{QStringLiteral("课程名称"), QStringLiteral("试卷序号"), QStringLiteral("考试时间"), QStringLiteral("考场"),
                         QStringLiteral("座位号")},
                        {66, 16, 62, 26, 16},
                        6.5};

void cutLine(PageWriter& w, double y)
{
    // The dashed line runs 6 mm into each side margin, with its caption right-aligned just above
    // it.
    w.cutRule(margin - 6, y, pageWidth - margin + 6, y, 0.15);
    w.text(QRectF(pageWidth - margin - 20, y - 3.5, 20, 3.5), QStringLiteral("沿虚线剪开"), smallFont, Qt::AlignRight | Qt::AlignVCenter);
}

constexpr double noticeSpace = 7; // between two notices, the cut line in its middle

// Space for the title, the name line, the heading row, one row per paper and the closing
// instruction. For example, 3 papers give 32 + 6.5 × 4 = 58 mm.
double noticeHeight(const StudentNotice& s)
{
    return 32 + noticeTable.rowHeight * double(s.papers.size() + 1);
}

void notice(PageWriter& w, const StudentNotice& s, double y)
{
    w.text(QRectF(margin, y, contentWidth, 8), QStringLiteral("考试通知单"), {family, 13, true}, Qt::AlignCenter);
    w.text(QRectF(margin, y + 10, contentWidth, 6), QStringLiteral("姓名：%1　　　学号：%2").arg(s.name, s.student), headFont);
    const double top = y + 17;
    double row = noticeTable.row(w, top, noticeTable.titles, tableHeadFont);
    for (const NoticePaper& p : s.papers)
        row = noticeTable.row(w, row, {p.course, p.paper, p.time, p.room.isEmpty() ? QStringLiteral("未定") : p.room, seatText(p.seat)},
                              cellFont);
    noticeTable.frame(w, top, row);
    w.text(QRectF(margin, row + 1.5, contentWidth, 5), QStringLiteral("请携带本通知单和学生证，提前 15 分钟到达考场，按座位号就座。"),
           smallFont);
}

// A page of notices first..last-1, one under another with cut lines between.
void noticePage(LaidOutPage& page, const TextMeasure& measure, const QList<StudentNotice>& students, qsizetype first, qsizetype last)
{
    PageWriter w(page, measure);
    double y = margin;
    // The spacing here must follow the same arithmetic as examNotices, or notices would overrun
    // the pages it planned.
    for (qsizetype i = first; i < last; ++i) {
        if (i > first) {
            cutLine(w, y + noticeSpace / 2);
            y += noticeSpace;
        }
        notice(w, students[i], y);
        y += noticeHeight(students[i]);
    }
}

// A notice per student: thousands of pages for a large time, so the pages
// are broken by the notices' heights alone and each is drawn only as it is
// painted (the list and the measure are shared with the pages, not copied).
void examNotices(LaidOutReport& report, const TextMeasure& measure, const QList<StudentNotice>& students)
{
    const auto addPage = [&](qsizetype first, qsizetype last) {
        report.pages.emplaceBack().drawLater = [measure, students, first, last](LaidOutPage& page) {
            noticePage(page, measure, students, first, last);
        };
    };
    qsizetype first = 0;
    double y = margin;
    for (qsizetype i = 0; i < students.size(); ++i) {
        const double height = noticeHeight(students[i]);
        // A page's first notice is always taken, even one taller than the page. Each further
        // notice needs its gap and height to end by 278. For example, 58 mm notices end at 70,
        // 135, 200 and 265, and the fifth would end at 330, so four go on a page.
        if (i > first && y + noticeSpace + height > footTop - 2) {
            addPage(first, i);
            first = i;
            y = margin;
        } else if (i > first) {
            y += noticeSpace;
        }
        y += height;
    }
    // An empty student list adds no page.
    if (first < students.size())
        addPage(first, students.size());
}

} // namespace

QString seatDocumentName(SeatDocument document)
{
    switch (document) {
    case SeatDocument::SeatingChart: return QStringLiteral("考场座位表");
    case SeatDocument::SignInSheet: return QStringLiteral("考生签到表");
    case SeatDocument::DoorNotice: return QStringLiteral("考场门贴");
    case SeatDocument::PaperLabels: return QStringLiteral("试卷袋标签");
    case SeatDocument::ExamNotices: return QStringLiteral("考试通知单");
    }
    // Reached only for a value outside the listed documents, which gets an empty name.
    return {};
}

LaidOutReport layOutSeatDocuments(const SeatDocumentJob& job)
{
    LaidOutReport report;
    // No margins: every layout here places its content from the paper's corner, margins included.
    report.pageLayout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    const TextMeasure measure;
    // Documents follow the order of job.documents, and within a document the order of the rooms.
    for (const SeatDocument document : job.documents) {
        switch (document) {
        case SeatDocument::SeatingChart:
            for (qsizetype i = 0; i < job.rooms.size(); ++i)
                seatingChart(report, measure, job.rooms, i);
            break;
        case SeatDocument::SignInSheet:
            for (qsizetype i = 0; i < job.rooms.size(); ++i)
                signInSheet(report, measure, job.rooms, i);
            break;
        case SeatDocument::DoorNotice:
            for (const SeatedRoomSheet& room : job.rooms)
                doorNotice(report, room);
            break;
        case SeatDocument::PaperLabels:
            paperLabels(report, job.rooms, job.spares);
            break;
        case SeatDocument::ExamNotices:
            examNotices(report, measure, job.students);
            break;
        }
    }
    // Called once every document has added its pages, with the band at footTop.
    numberPages(report, QRectF(margin, footTop, contentWidth, 5), smallFont);
    return report;
}

void printSeatDocuments(const PrintSetup& setup, const SeatDocumentJob& job)
{
    // The layout runs inside the callback, when printLaidOut calls it.
    printLaidOut(setup, [&] { return layOutSeatDocuments(job); });
}

void exportSeatArrangement(const QList<SeatedRoomSheet>& rooms, const QString& path)
{
    Workbook book;
    Worksheet& sheet = book.firstSheet();
    const QStringList titles{QStringLiteral("考试时间"), QStringLiteral("考场"), QStringLiteral("座位号"), QStringLiteral("学号"),
                             QStringLiteral("姓名"), QStringLiteral("课程名称"), QStringLiteral("试卷序号")};
    // Row 1 holds the headings; candidates start at row 2, one row each, room after room.
    for (int c = 0; c < titles.size(); ++c)
        sheet.setCell(1, c + 1, titles[c]);
    int row = 2;
    for (const SeatedRoomSheet& room : rooms) {
        for (const SeatedCandidate& c : room.candidates) {
            const QStringList values{room.time, room.room, {}, c.student, c.name, c.course, c.paper};
            for (int col = 0; col < values.size(); ++col) {
                // The seat goes in as a number; every other column gets its number format first,
                // then its value as text, with empty values left as blank cells.
                if (col == 2) {
                    sheet.setCell(row, col + 1, CellValue::fromNumber(c.seat));
                    continue;
                }
                sheet.setNumberFormat(row, col + 1, QStringLiteral("@ "));
                sheet.setCell(row, col + 1, values[col].isEmpty() ? CellValue() : CellValue::fromText(values[col]));
            }
            ++row;
        }
    }
    book.saveAs(path);
}
