/*
 * Stores a typed exam time for one period inside a transaction and reports what it cost.
 * storePeriodTime first asks sameTimeClash and ruleBrokenByTime, and if either objects it sets
 * refusal and returns false before any write. Otherwise it writes kssj, clears the room of each
 * paper in the period that roomOverflow reports, and drops duties through dropBrokenDuties.
 * doneText turns the cleared rooms and the dropped count into the clerk's message.
 */
#include "periods/PeriodTime.h"

#include "DataModule.h"
#include "SlotSteps.h"
#include "Transaction.h"
#include "people/Invigilation.h"
#include "periods/Rules.h"
#include "periods/TermTimetable.h"
#include "rooms/RoomCapacity.h"
#include "time/SameTime.h"

QString PeriodTimeStore::doneText() const
{
    QString done = QStringLiteral("修改成功");
    // The room and duty lines are added only when there is something to report.
    if (!roomsCleared.isEmpty())
        done += QStringLiteral("\n这个时间同时考试的场次已占用教室座位，以下试卷的教室容纳不下，已取消，请在“3.指定教室”中重新指定：%1")
                    .arg(roomsCleared.join(QStringLiteral("、")));
    if (dutiesDropped > 0)
        done += QStringLiteral("\n%1 条监考安排的监考教师在这个时间不能监考或同时在两个考场，已删除，请重新安排监考。")
                    .arg(dutiesDropped);
    return done;
}

PeriodTimeStore storePeriodTime(DataModule& dm, const QString& period, const QString& time)
{
    PeriodTimeStore store;
    inTransaction(dm.ADOConnection1, [&] {
        // Periods with one time are sat together: refused while they share a student.
        if (const auto clash = sameTimeClash(dm, period, time)) {
            store.refusal = clash->text();
            return false;
        }
        if (const auto broken = ruleBrokenByTime(readRules(dm), readTermTimetable(dm), period, time)) {
            store.refusal = QStringLiteral("这个时间不符合排考要求：%1").arg(ruleText(*broken, paperCourses(dm)));
            return false;
        }
        executeOn(dm.ADOQuery12, SqlText("update t_cc set kssj='") + time + "' where cc='" + period + "'");
        // The join leaves out papers without a room, and rowid descending tests the last placed
        // paper first.
        openOn(dm.ADOQuery28, SqlText("select t_kscs.sjxh,t_js.jsm from t_kscs join t_js on t_js.jsid=t_kscs.jsid"
                                      " where t_kscs.cc='") + period + "' order by t_kscs.rowid desc");
        QList<QPair<QString, QString>> placed; // paper, room name
        for (int r = 0; r < dm.ADOQuery28.RecordCount(); ++r)
            placed.append({dm.ADOQuery28.value(r, 0).toString(), dm.ADOQuery28.value(r, 1).toString()});
        // The rows are copied and the query closed before any room is cleared.
        dm.ADOQuery28.Close();
        for (const auto& [paper, room] : placed)
            if (roomOverflow(dm, room, paper)) {
                executeOn(dm.ADOQuery26, SqlText("update t_kscs set jsid=0 where sjxh='") + paper + "'");
                store.roomsCleared.append(QStringLiteral("试卷 %1（教室 %2）").arg(paper.trimmed(), room.trimmed()));
            }
        // Duties are checked only after the time and the rooms are final.
        store.dutiesDropped = dropBrokenDuties(dm);
        return true;
    });
    return store;
}
