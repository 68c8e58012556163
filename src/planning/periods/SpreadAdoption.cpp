/*
 * Writes a spread, an assignment of papers to slots, back into the stored timetable as periods.
 * The same work can also be tried and rolled back to learn what it would cost. writeSpread numbers
 * the used slots as periods and pairs each old period with the slot that continues it, so that
 * period's papers keep their rooms and its duties carry over. It then moves papers, carries duties
 * over, rebuilds t_cc and checks the result, all in one transaction. adoptSpread keeps that
 * transaction; spreadLoss rolls it back and reports how many rooms would be cleared and duties
 * dropped.
 */
#include "periods/SpreadAdoption.h"

#include "DataModule.h"
#include "people/Invigilation.h"
#include "periods/PeriodChange.h"
#include "SlotSteps.h"
#include "TableStamp.h"
#include "Transaction.h"

#include <QSet>
#include <algorithm>
#include <tuple>

namespace {

// Per old period the slot it continues in, or -1: old periods and slots
// paired by the candidates they share, the largest share first.
std::vector<int> continuations(const TermTimetable& term, const Colouring& spread, int slotCount)
{
    // Counts, per paper vertex, the students enrolled in it.
    std::vector<long long> candidates(term.placed.papers.size(), 0);
    for (const std::vector<int>& papers : term.enrolments.students)
        for (int v : papers)
            ++candidates[v];
    std::vector<long long> shared(std::size_t(term.placed.periods) * slotCount, 0);
    for (std::size_t v = 0; v < spread.size(); ++v)
        shared[std::size_t(term.placed.current[v]) * slotCount + spread[v]] += candidates[v] + 1;
    std::vector<std::tuple<long long, int, int>> pairs;
    for (int old = 0; old < term.placed.periods; ++old)
        for (int slot = 0; slot < slotCount; ++slot)
            if (shared[std::size_t(old) * slotCount + slot] > 0)
                pairs.emplace_back(-shared[std::size_t(old) * slotCount + slot], old, slot);
    // Negated shares make the sort put the largest share first. Ties go to the lower old period,
    // then the lower slot.
    std::sort(pairs.begin(), pairs.end());
    std::vector<int> continuation(term.placed.periods, -1);
    std::vector<char> taken(slotCount, 0);
    // Greedy matching in which each old period and each slot is used at most once. Given shares of
    // 50 for period 0 to slot 2, 40 for period 1 to slot 2, and 10 for period 1 to slot 3, period
    // 0 takes slot 2 and period 1 takes slot 3.
    for (const auto& [weight, old, slot] : pairs)
        if (continuation[old] < 0 && !taken[slot]) {
            continuation[old] = slot;
            taken[slot] = 1;
        }
    return continuation;
}

// Writes the spread as adoptSpread tells; kept only when `commit`, so that
// what it would do can be learnt without writing it.
SpreadAdoption writeSpread(DataModule& dm, const TermTimetable& term, const Colouring& spread,
                           const QStringList& slotTimes, bool commit)
{
    SpreadAdoption result;
    const int slotCount = int(slotTimes.size());
    // Refuses before any write when the spread does not cover exactly the current papers or names
    // a slot outside slotTimes.
    if (spread.size() != std::size_t(term.placed.papers.size())
        || std::any_of(spread.begin(), spread.end(), [&](int s) { return s < 0 || s >= slotCount; })) {
        result.fault = QStringLiteral("新的时间安排与当前的试卷不符，场次未作改动。");
        return result;
    }

    // Slots that hold papers become periods 1..K in time order.
    std::vector<int> number(slotCount, 0);
    // number stays 0 for an empty slot. If a spread uses slots 1 and 3 of four, slot 1 becomes
    // period 1 and slot 3 becomes period 2.
    int count = 0;
    for (int slot = 0; slot < slotCount; ++slot)
        if (std::find(spread.begin(), spread.end(), slot) != spread.end())
            number[slot] = ++count;
    const std::vector<int> continuation = continuations(term, spread, slotCount);

    inTransaction(dm.ADOConnection1, [&] {
        // The stored data must still be what term was read from; otherwise the plan is outdated
        // and nothing is written.
        if (spreadStamp(dm) != term.basis) {
            result.fault = planOutdated();
            return false;
        }
        writeUnavailableAsTimes(dm);
        openOn(dm.ADOQuery13, "select distinct sjxh from t_kscs where jsid<>0");
        QSet<QString> withRoom;
        for (int r = 0; r < dm.ADOQuery13.RecordCount(); ++r)
            withRoom.insert(dm.ADOQuery13.value(r, 0).toString().toLower());

        for (std::size_t v = 0; v < spread.size(); ++v) {
            // A paper keeps its room only when its old period continues in the slot it now takes.
            // Otherwise a paper that had a room, jsid not 0, has it reset to 0 and is listed in
            // roomsCleared.
            const bool stays = continuation[term.placed.current[v]] == spread[v];
            for (const QString& paper : term.placed.papers[int(v)]) {
                movePaperToPeriod(dm, paper, QString::number(number[spread[v]]));
                if (!stays && withRoom.contains(paper.toLower())) {
                    executeOn(dm.ADOQuery8, SqlText("update t_kscs  set t_kscs.jsid='0' where t_kscs.sjxh='") + paper + "'  ");
                    result.roomsCleared.append(paper);
                }
            }
        }

        // Duties follow their period into rooms that still hold candidates
        // there; the old numbers are marked first so that a renumbered period
        // is never taken for another.
        for (int old = 0; old < term.placed.periods; ++old)
            if (continuation[old] >= 0)
                executeOn(dm.ADOQuery8, SqlText("update t_jkap set cc='#") + QString::number(number[continuation[old]])
                                            + "' where cc='" + term.placed.periodNumbers[old] + "'");
        // Marked duties whose room still holds candidates in the new period lose the '#' mark.
        // Every other marked duty, and any duty whose period and room no longer match a t_kscs
        // row, is counted and then deleted below.
        executeOn(dm.ADOQuery8, "update t_jkap set cc=substr(cc,2) where cc like '#%' and exists (select 1 from t_kscs"
                                " where t_kscs.cc=substr(t_jkap.cc,2) and t_kscs.jsid=t_jkap.jsid)");
        // What is left belongs to no period, or to a room that holds nobody now.
        openOn(dm.ADOQuery13, "select count(*) from t_jkap where cc like '#%' or not exists (select 1 from t_kscs"
                              " where t_kscs.cc=t_jkap.cc and t_kscs.jsid=t_jkap.jsid)");
        // Counted with the same condition the delete uses, so dutiesDropped matches what goes.
        result.dutiesDropped = dm.ADOQuery13.value(0, 0).toInt();
        executeOn(dm.ADOQuery8, "delete from t_jkap where cc like '#%' or not exists (select 1 from t_kscs"
                                " where t_kscs.cc=t_jkap.cc and t_kscs.jsid=t_jkap.jsid)");

        // t_cc is rebuilt with one row per used slot, holding its new period number and its time
        // text.
        executeOn(dm.ADOQuery17, " delete * from t_cc          ");
        for (int slot = 0; slot < slotCount; ++slot)
            if (number[slot] > 0)
                executeOn(dm.ADOQuery20, SqlText("insert into t_cc(cc,kssj) values('") + QString::number(number[slot])
                                             + "','" + slotTimes[slot].trimmed() + "')");
        // At their new times some invigilators cannot come, or would be in two rooms at once.
        result.dutiesDropped += dropBrokenDuties(dm);

        // Checks after the writes: every period in t_kscs must be a whole number from 1 to count,
        // and no student may sit two papers in one period. Either failure rolls everything back.
        openOn(dm.ADOQuery13, "select distinct cc from t_kscs");
        for (int r = 0; r < dm.ADOQuery13.RecordCount(); ++r) {
            const QString period = dm.ADOQuery13.value(r, 0).toString();
            const int p = period.toInt();
            if (period != QString::number(p) || p < 1 || p > count) {
                result.fault = QStringLiteral("有试卷未能移入新的场次，场次未作改动。");
                return false;
            }
        }
        for (int p = 1; p <= count; ++p) {
            const QString student = studentInTwoPapers(dm, QString::number(p));
            if (!student.isEmpty()) {
                result.fault = QStringLiteral("第 %1 场中学号 %2 的学生有两份试卷，场次未作改动。").arg(p).arg(student);
                return false;
            }
        }
        // Returning false rolls the transaction back, so a trial with commit false leaves the
        // tables as they were while result keeps its counts.
        return commit;
    });
    dm.ADOQuery13.Close();
    // After a fault nothing was kept, so the counts are cleared to match.
    if (!result.fault.isEmpty()) {
        result.roomsCleared.clear();
        result.dutiesDropped = 0;
    }
    return result;
}

} // namespace

SpreadAdoption adoptSpread(DataModule& dm, const TermTimetable& term, const Colouring& spread,
                           const QStringList& slotTimes)
{
    return writeSpread(dm, term, spread, slotTimes, true);
}

// Reports the trial as counts: the rooms adopting the spread would clear and the duties it would
// drop.
SpreadLoss spreadLoss(DataModule& dm, const TermTimetable& term, const Colouring& spread, const QStringList& slotTimes)
{
    const SpreadAdoption tried = writeSpread(dm, term, spread, slotTimes, false);
    return {int(tried.roomsCleared.size()), tried.dutiesDropped};
}
