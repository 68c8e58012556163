/*
 * Reads the current placement of papers into periods as a conflict graph, searches that graph for
 * a colouring with fewer periods, and writes a chosen colouring back. readPlacedPapers merges
 * placement rows into vertices with a union-find, orders the periods and links vertices that share
 * a student. searchFewerPeriods passes the graph and the current colouring to fewerColours,
 * bounded by time, an iteration count and the caller's cancel flag. writePeriods renumbers the
 * colours in old-period order and rewrites t_kscs, t_jkap and t_cc in one transaction, checking
 * the result before it commits. Paper, period and student keys are all folded through asCompared
 * so that the in-memory lookups agree with one another.
 */
#include "periods/PeriodReduction.h"

#include "DataModule.h"
#include "people/Invigilation.h"
#include "periods/PeriodChange.h"
#include "rooms/RoomCapacity.h"
#include "SlotSteps.h"
#include "Transaction.h"

#include <QDeadlineTimer>
#include <QHash>
#include <map>
#include <climits>
#include <algorithm>
#include <numeric>

namespace {

// Text as the database compares it: letters A to Z without regard to case.
QString asCompared(const QString& text)
{
    // Only ASCII A to Z are lowered, by adding 32; every other character, full-width letters
    // included, stays as it is, so "P3a" and "p3A" both become "p3a".
    QString folded = text;
    for (QChar& ch : folded)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + 32);
    return folded;
}

// Period texts in period order: numbers by value, anything else after them.
bool periodBefore(const QString& a, const QString& b)
{
    // Numbers go before non-numbers: for "10" against "A", aNumber is true and bNumber false, so
    // "10" comes first. "2" goes before "10" by value, and two texts of equal value such as "3"
    // and " 3" fall back to a plain text comparison.
    bool aNumber = false, bNumber = false;
    const qlonglong x = a.trimmed().toLongLong(&aNumber), y = b.trimmed().toLongLong(&bNumber);
    if (aNumber != bNumber)
        return aNumber;
    if (aNumber && x != y)
        return x < y;
    return a < b;
}

// Find with path halving: each step repoints v to its grandparent, which keeps later lookups
// short.
int root(std::vector<int>& parent, int v)
{
    while (parent[v] != v)
        v = parent[v] = parent[parent[v]];
    return v;
}

} // namespace

PlacedPapers readPlacedPapers(DataModule& dm)
{
    QuerySlot& q = dm.ADOQuery13;
    // The first row of each paper number in this order is the one that paperIndex records, and its
    // period becomes the vertex's current period.
    openOn(q, "select sjxh,sjxh1,cc from t_kscs order by cc,sjxh,sjxh1");
    struct Row {
        QString paper, source, period;
    };
    std::vector<Row> rows;
    QHash<QString, int> paperIndex; // compared paper number -> first row
    for (int r = 0; r < q.RecordCount(); ++r) {
        rows.push_back({q.value(r, 0).toString(), q.value(r, 1).toString(), q.value(r, 2).toString()});
        // value(key, r) returns the index already stored when there is one, so re-inserting it
        // keeps the first row of each folded paper number.
        paperIndex.insert(asCompared(rows.back().paper), paperIndex.value(asCompared(rows.back().paper), r));
    }

    // Rows of one paper number stay together; so does a split-off paper that
    // is still in the period of the paper it came from.
    std::vector<int> parent(rows.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Joins every row to the first row of its own paper number, so all rows of one number end
        // in one set.
        parent[root(parent, int(r))] = root(parent, paperIndex.value(asCompared(rows[r].paper)));
        const QString source = asCompared(rows[r].source);
        // A row that names itself or an unplaced paper as its source has nothing more to join.
        if (source == asCompared(rows[r].paper) || !paperIndex.contains(source))
            continue;
        // Joins only with rows of the source paper in the same folded period; a split-off paper
        // that sits elsewhere stays a vertex of its own.
        for (std::size_t s = 0; s < rows.size(); ++s)
            if (asCompared(rows[s].paper) == source && asCompared(rows[s].period) == asCompared(rows[r].period))
                parent[root(parent, int(r))] = root(parent, int(s));
    }

    QStringList periodTexts;
    for (const Row& row : rows)
        if (!periodTexts.contains(row.period))
            periodTexts.append(row.period);
    // Periods are distinct by exact text here, so " 3" and "3" would count as two periods.
    std::sort(periodTexts.begin(), periodTexts.end(), periodBefore);

    PlacedPapers placed;
    placed.periods = int(periodTexts.size());
    placed.periodNumbers = periodTexts;
    QHash<int, int> vertexOfRoot;
    QHash<QString, int> vertexOfPaper;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int group = root(parent, int(r));
        if (!vertexOfRoot.contains(group)) {
            vertexOfRoot.insert(group, int(placed.papers.size()));
            placed.papers.append(QStringList());
            // If the rows of one vertex lie in several periods, the vertex takes the period of its
            // first row in query order.
            placed.current.push_back(int(periodTexts.indexOf(rows[r].period)));
        }
        const int v = vertexOfRoot.value(group);
        if (!placed.papers[v].contains(rows[r].paper))
            placed.papers[v].append(rows[r].paper);
        // Every row of one folded paper number has the same root, so each key maps to a single
        // vertex.
        vertexOfPaper.insert(asCompared(rows[r].paper), v);
    }

    // Two vertices conflict when a student (blanks around the number do not
    // make another student) sits a paper of each.
    openOn(q, "select sjxh,xh from t_bjgmd where sjxh in (select sjxh from t_kscs)");
    std::map<QString, std::vector<int>> papersOfStudent;
    QHash<QString, QString> writtenAs;
    for (int r = 0; r < q.RecordCount(); ++r) {
        // Roster rows whose paper matches no vertex by folded text are skipped.
        const int v = vertexOfPaper.value(asCompared(q.value(r, 0).toString()), -1);
        if (v < 0)
            continue;
        // The key is the trimmed and folded number; writtenAs keeps the first trimmed spelling
        // seen for display.
        const QString number = q.value(r, 1).toString().trimmed();
        papersOfStudent[asCompared(number)].push_back(v);
        if (!writtenAs.contains(asCompared(number)))
            writtenAs.insert(asCompared(number), number);
    }
    q.Close();
    placed.graph.assign(placed.papers.size(), {});
    // std::map iterates in key order, so students, and their numbers, come out sorted by folded
    // number.
    for (auto& [student, vertices] : papersOfStudent) {
        std::sort(vertices.begin(), vertices.end());
        // Deduplicating means that a student on two courses of one vertex counts once; a student
        // with a single vertex still gets an entry but adds no edge.
        vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
        // Edges go both ways for each pair; duplicates that several students add are removed
        // afterwards.
        for (int a : vertices)
            for (int b : vertices)
                if (a != b)
                    placed.graph[a].push_back(b);
        placed.students.push_back(std::move(vertices));
        placed.studentNumbers.append(writtenAs.value(student));
    }
    for (std::vector<int>& neighbours : placed.graph) {
        std::sort(neighbours.begin(), neighbours.end());
        neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
    }
    return placed;
}

bool periodsHaveTimes(DataModule& dm)
{
    // Stops at the first non-blank kssj; an empty t_cc gives false.
    openOn(dm.ADOQuery13, "select kssj from t_cc");
    bool timed = false;
    for (int r = 0; r < dm.ADOQuery13.RecordCount() && !timed; ++r)
        timed = !dm.ADOQuery13.value(r, 0).toString().trimmed().isEmpty();
    dm.ADOQuery13.Close();
    return timed;
}

Colouring searchFewerPeriods(const PlacedPapers& placed, const ReductionLimits& limits,
                             const std::function<void(int periods)>& improved,
                             const std::function<bool()>& cancelled)
{
    const QDeadlineTimer deadline(limits.milliseconds);
    ColourSearch search;
    search.iterations = limits.iterations;
    search.improved = improved;
    // The deadline starts at this call, and a null cancelled function is treated as never
    // cancelling; the lambda captures deadline by reference, which holds because fewerColours
    // returns before this function does.
    search.cancelled = [&] { return deadline.hasExpired() || (cancelled && cancelled()); };
    return fewerColours(placed.graph, placed.current, search);
}

namespace {

// One placement with a room, before the periods are written.
struct RoomedPaper {
    QString paper;
    QString period; // as compared
    QString room;   // jsid
    QString roomName;
    // The number of roster rows of the paper.
    int candidates = 0;
};

QList<RoomedPaper> roomedPapers(QuerySlot& q)
{
    // The inner join keeps only placements whose jsid names a room in t_js. Ordering by rowid
    // gives placement order, which the later stable sort keeps within each old period.
    openOn(q, "select t_kscs.sjxh,t_kscs.cc,t_kscs.jsid,t_js.jsm,"
              "(select count(*) from t_bjgmd where t_bjgmd.sjxh=t_kscs.sjxh)"
              " from t_kscs join t_js on t_js.jsid=t_kscs.jsid order by t_kscs.rowid");
    QList<RoomedPaper> papers;
    for (int r = 0; r < q.RecordCount(); ++r)
        papers.append({q.value(r, 0).toString(), asCompared(q.value(r, 1).toString().trimmed()), q.value(r, 2).toString(),
                       q.value(r, 3).toString(), q.value(r, 4).toInt()});
    q.Close();
    return papers;
}

// Each duty marked with the new period of its room's papers ("#3"), the
// period that takes most of the room's candidates; a duty whose room held
// no paper of its period goes. Returns how many went.
int markDutiesWithNewPeriods(DataModule& dm, const QList<RoomedPaper>& roomed, const QHash<QString, int>& newNumber)
{
    // Each paper adds its candidates plus one, so a paper without candidates still counts. For
    // example, papers of 30 candidates each, moving to new periods 1 and 3, give tallies of 31 and
    // 31, and the tie goes to the lower number, 1.
    QHash<QString, QHash<int, int>> moved; // old period|room: new period -> candidates
    for (const RoomedPaper& p : roomed)
        moved[p.period + u'|' + p.room][newNumber.value(asCompared(p.paper))] += p.candidates + 1;
    openOn(dm.ADOQuery13, "select rowid,cc,jsid from t_jkap");
    QList<QPair<QString, int>> marks; // duty rowid, its new period or 0
    for (int r = 0; r < dm.ADOQuery13.RecordCount(); ++r) {
        // A duty whose old period and room held no roomed paper gets an empty hash, so best stays
        // 0 and the duty is deleted.
        const QHash<int, int> to = moved.value(asCompared(dm.ADOQuery13.value(r, 1).toString().trimmed()) + u'|'
                                               + dm.ADOQuery13.value(r, 2).toString());
        int best = 0;
        // Key 0 comes from papers missing from newNumber and is never chosen.
        for (auto it = to.cbegin(); it != to.cend(); ++it)
            if (it.key() > 0 && (best == 0 || it.value() > to.value(best) || (it.value() == to.value(best) && it.key() < best)))
                best = it.key();
        marks.append({dm.ADOQuery13.value(r, 0).toString(), best});
    }
    int dropped = 0;
    // Every duty is read before any is changed, so the updates cannot disturb the rows being read.
    for (const auto& [id, number] : marks) {
        if (number == 0) {
            executeOn(dm.ADOQuery8, SqlText("delete from t_jkap where rowid='") + id + "'");
            ++dropped;
        } else {
            // The '#' prefix keeps a new number apart from an old period number of the same digits
            // until every paper has moved and the prefix is stripped.
            executeOn(dm.ADOQuery8, SqlText("update t_jkap set cc='#") + QString::number(number) + "' where rowid='" + id + "'");
        }
    }
    return dropped;
}

} // namespace

QString PeriodsWritten::doneText() const
{
    QString done = QStringLiteral("处理完毕");
    if (!roomsCleared.isEmpty())
        done += QStringLiteral("\n以下试卷并入的场次中教室容纳不下，已取消教室，请在“3.指定教室”中重新指定：%1")
                    .arg(roomsCleared.join(QStringLiteral("、")));
    if (dutiesDropped > 0)
        done += QStringLiteral("\n%1 条监考安排在新的场次中已不成立，已删除，请重新安排监考。").arg(dutiesDropped);
    return done;
}

PeriodsWritten writePeriods(DataModule& dm, const PlacedPapers& placed, const Colouring& periods)
{
    // New periods follow the order of the periods their papers come from.
    const int count = colourCount(periods);
    // earliest[c] is the smallest value of old period index times vertex count plus vertex index
    // over c's vertices. With 3 vertices, colour 0 holding vertex 2 from old period 0 has key 2,
    // and colour 1 holding vertex 0 from old period 1 has key 3, so they become periods 1 and 2.
    std::vector<int> earliest(count, INT_MAX);
    for (std::size_t v = 0; v < periods.size(); ++v)
        earliest[periods[v]] = std::min(earliest[periods[v]], placed.current[v] * int(periods.size()) + int(v));
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return earliest[a] < earliest[b]; });
    std::vector<int> number(count);
    for (int i = 0; i < count; ++i)
        number[order[i]] = i + 1;
    // Both maps are keyed by folded paper number and are filled from every paper of each vertex.
    QHash<QString, int> newNumber; // per paper as compared
    QHash<QString, int> oldIndex;
    for (std::size_t v = 0; v < periods.size(); ++v)
        for (const QString& paper : placed.papers[int(v)]) {
            newNumber.insert(asCompared(paper), number[periods[v]]);
            oldIndex.insert(asCompared(paper), placed.current[v]);
        }

    PeriodsWritten written;
    inTransaction(dm.ADOConnection1, [&] {
        // Runs first, while t_cc and t_kscs still hold the old period numbers.
        writeUnavailableAsTimes(dm);
        // Read before any paper moves, so each entry still carries its old period and room.
        QList<RoomedPaper> roomed = roomedPapers(dm.ADOQuery13);
        written.dutiesDropped = markDutiesWithNewPeriods(dm, roomed, newNumber);
        for (std::size_t v = 0; v < periods.size(); ++v)
            for (const QString& paper : placed.papers[int(v)])
                movePaperToPeriod(dm, paper, QString::number(number[periods[v]]));
        // Every paper now holds its new number, so the marks can become plain period numbers.
        executeOn(dm.ADOQuery8, "update t_jkap set cc=substr(cc,2) where cc like '#%'");
        // t_cc is rebuilt with the rows 1 to count and no times.
        executeOn(dm.ADOQuery17, " delete * from t_cc          ");
        for (int p = 1; p <= count; ++p)
            executeOn(dm.ADOQuery20, SqlText("insert into t_cc(cc) values('") + QString::number(p) + "')       ");

        // Papers from the latest old periods are asked first whether their room still seats them.
        std::stable_sort(roomed.begin(), roomed.end(), [&](const RoomedPaper& a, const RoomedPaper& b) {
            return oldIndex.value(asCompared(a.paper)) > oldIndex.value(asCompared(b.paper));
        });
        for (const RoomedPaper& p : roomed)
            if (roomOverflow(dm, p.roomName, p.paper)) {
                executeOn(dm.ADOQuery8, SqlText("update t_kscs set jsid=0 where sjxh='") + p.paper + "'");
                written.roomsCleared.append(QStringLiteral("试卷 %1（教室 %2）").arg(p.paper.trimmed(), p.roomName.trimmed()));
            }
        written.dutiesDropped += dropBrokenDuties(dm);

        // Every cc must be the exact text of an integer from 1 to count; a value such as " 2" or
        // "2a" fails the test.
        openOn(dm.ADOQuery13, "select distinct cc from t_kscs");
        for (int r = 0; r < dm.ADOQuery13.RecordCount(); ++r) {
            const int p = dm.ADOQuery13.value(r, 0).toString().toInt();
            if (dm.ADOQuery13.value(r, 0).toString() != QString::number(p) || p < 1 || p > count) {
                written.fault = QStringLiteral("有试卷未能移入新的场次，场次未作改动。");
                return false;
            }
        }
        // Each new period must also pass studentInTwoPapers before true is returned.
        for (int p = 1; p <= count; ++p) {
            const QString student = studentInTwoPapers(dm, QString::number(p));
            if (!student.isEmpty()) {
                written.fault = QStringLiteral("第 %1 场中学号 %2 的学生有两份试卷，场次未作改动。").arg(p).arg(student);
                return false;
            }
        }
        return true;
    });
    dm.ADOQuery13.Close();
    dm.ADOQuery2.Close();
    // On a fault nothing was kept, so the room and duty reports are emptied as well.
    if (!written.fault.isEmpty()) {
        written.roomsCleared.clear();
        written.dutiesDropped = 0;
    }
    return written;
}
