/*
 * Checks room loads against seats, counting every period whose exam time overlaps a period as sat
 * together with it. periodsAtOnce turns a list of period times into, per index, the indices sat at
 * once. roomOverflow uses it for one hand assignment, summing what the room holds across those
 * periods; overfullRooms does the same for every room and period. All queries run one after
 * another on the shared dm.ADOQuery22, so each result must be read out before the next openOn
 * replaces it.
 */
#include "rooms/RoomCapacity.h"

#include "DataModule.h"
#include "SlotSteps.h"
#include "time/ExamTime.h"

#include <QHash>
#include <QMap>

// Compares every pair, so the cost grows with the square of the period count. When periods 0 and 1
// meet and period 2 meets neither, the result is {{0,1},{1,0},{2}}; index 0 of each list is always
// the period itself.
std::vector<std::vector<int>> periodsAtOnce(const QStringList& times)
{
    std::vector<std::vector<int>> atOnce(times.size());
    for (int p = 0; p < int(times.size()); ++p) {
        atOnce[p].push_back(p);
        for (int q = 0; q < int(times.size()); ++q)
            if (q != p && examTimesMeet(times[p], times[q]))
                atOnce[p].push_back(q);
    }
    return atOnce;
}

namespace {

// The room's candidates per period, the paper's own rows left out, so that
// giving it the room it already has asks nothing new.
QHash<QString, int> heldByPeriod(QuerySlot& q, const QString& room, const QString& paper)
{
    // Grouping by lower(cc) merges period names that differ only in case, and coalesce turns an
    // empty sum into 0 rather than null.
    openOn(q, SqlText("select lower(cc),coalesce(sum(Num1),0) from ksap where jsm='") + room + "' and sjxh<>'" + paper
                  + "' group by lower(cc)");
    QHash<QString, int> held;
    for (int r = 0; r < q.RecordCount(); ++r)
        held.insert(q.value(r, 0).toString(), q.value(r, 1).toInt());
    return held;
}

// The periods sat at once with the paper's period: every period holding a
// placement or a time, and whether it meets the paper's.
QStringList periodsWithPaper(QuerySlot& q, const QString& paper)
{
    // One row per period with a placement, paired with its first t_cc time by rowid, or an empty
    // text when it has none.
    openOn(q, "select lower(cc),coalesce((select kssj from t_cc where t_cc.cc=t_kscs.cc order by rowid limit 1),'')"
              " from t_kscs group by lower(cc)");
    QStringList periods;
    QStringList times;
    for (int r = 0; r < q.RecordCount(); ++r) {
        periods.append(q.value(r, 0).toString());
        times.append(q.value(r, 1).toString());
    }
    openOn(q, SqlText("select lower(cc) from t_kscs where sjxh='") + paper + "' limit 1");
    // A paper with no placement yields no periods, so nothing is counted as held.
    if (q.RecordCount() == 0)
        return {};
    const qsizetype own = periods.indexOf(q.value(0, 0).toString());
    // Falls back to the paper's own period alone when it is missing from the list.
    if (own < 0)
        return {q.value(0, 0).toString()};
    const std::vector<std::vector<int>> meeting = periodsAtOnce(times);
    QStringList atOnce;
    for (int p : meeting[size_t(own)])
        atOnce.append(periods[p]);
    return atOnce;
}

} // namespace

std::optional<RoomOverflow> roomOverflow(DataModule& dm, const QString& room, const QString& paper)
{
    QuerySlot& q = dm.ADOQuery22;
    // One row whose rnrs is null when t_js has no such room; that case returns nothing and counts
    // as "no capacity recorded".
    openOn(q, SqlText("select (select min(rnrs) from t_js where jsm='") + room + "') as rnrs,"
                  " (select coalesce(sum(Num1),0) from ksap where sjxh='" + paper + "') as adding");
    if (q.RecordCount() == 0 || q.FieldByName(QStringLiteral("rnrs")).AsVariant().isNull())
        return std::nullopt;
    RoomOverflow overflow{room, q.FieldByName(QStringLiteral("rnrs")).AsVariant().toInt(), 0,
                          q.FieldByName(QStringLiteral("adding")).AsVariant().toInt()};
    // Reopens the same query, so capacity and adding must already be copied out above.
    const QHash<QString, int> held = heldByPeriod(q, room, paper);
    for (const QString& period : periodsWithPaper(q, paper))
        overflow.held += held.value(period);
    q.Close();
    // Capacity 40, held 30, adding 12 gives 42 > 40, an overflow; a paper with no candidates never
    // overflows.
    if (overflow.adding == 0 || overflow.held + overflow.adding <= overflow.capacity)
        return std::nullopt;
    return overflow;
}

QString roomOverflowQuestion(const RoomOverflow& overflow)
{
    return QStringLiteral("教室 %1 容纳 %2 人，本场已安排 %3 人，再加 %4 人将超出容量。仍要指定吗？")
        .arg(overflow.room)
        .arg(overflow.capacity)
        .arg(overflow.held)
        .arg(overflow.adding);
}

QStringList overfullRooms(DataModule& dm)
{
    QuerySlot& q = dm.ADOQuery22;
    openOn(q, "select jsm,lower(cc),sum(Num1),(select min(rnrs) from t_js where t_js.jsm=ksap.jsm),"
              "coalesce((select kssj from t_cc where t_cc.cc=ksap.cc order by rowid limit 1),'')"
              " from ksap where jsm is not null group by jsm,lower(cc) order by jsm,lower(cc)");
    struct Load {
        QString period;
        int candidates = 0;
    };
    // QMap keeps the room names sorted, which sets the order of the returned lines.
    QMap<QString, QList<Load>> loads; // per room name
    QHash<QString, QStringList> times;
    QHash<QString, int> seats;
    for (int r = 0; r < q.RecordCount(); ++r) {
        // Rooms with no recorded capacity are skipped.
        if (q.value(r, 3).isNull())
            continue;
        const QString room = q.value(r, 0).toString();
        loads[room].append({q.value(r, 1).toString(), q.value(r, 2).toInt()});
        // Kept at the same index as the room's loads, so periodsAtOnce indices address loads
        // directly; only periods where this room has rows take part.
        times[room].append(q.value(r, 4).toString());
        seats[room] = q.value(r, 3).toInt();
    }
    q.Close();
    QStringList overfull;
    for (auto room = loads.cbegin(); room != loads.cend(); ++room) {
        const std::vector<std::vector<int>> atOnce = periodsAtOnce(times[room.key()]);
        for (int p = 0; p < int(room->size()); ++p) {
            int held = 0;
            for (int other : atOnce[size_t(p)])
                held += (*room)[other].candidates;
            // With 5 seats and overlapping periods holding 3 and 5, each of the two periods
            // reports 8.
            if (held > seats[room.key()])
                overfull.append(QStringLiteral("教室 %1（容纳 %2 人）第 %3 场 %4 人")
                                    .arg(room.key().trimmed())
                                    .arg(seats[room.key()])
                                    .arg((*room)[p].period.trimmed())
                                    .arg(held));
        }
    }
    return overfull;
}
