/*
 * Refuses an exam time when a period already sat at an overlapping time shares a student with the
 * period being timed. periodsAt reads t_cc to find the other periods whose times meet, in numeric
 * order. sameTimeClash records the students of the period being timed, then reads each overlapping
 * period in that order and stops at the first that shares any. periodsSatWith looks up a period's
 * stored time and lists the same overlapping periods. Every query uses dm.ADOQuery22 in turn.
 */
#include "time/SameTime.h"

#include "Blanks.h"
#include "DataModule.h"
#include "SlotSteps.h"
#include "time/ExamTime.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>

QString SameTimeClash::text() const
{
    return QStringLiteral("第%1场已定在这个时间（%2），第%3场与它有 %4 名相同的考生，同一时间不能考两份试卷。\n"
                          "例如 学号 %5 %6：\n"
                          "    第%3场：%7（试卷序号 %8）\n"
                          "    第%1场：%9（试卷序号 %10）\n"
                          "第%3场的时间没有修改，请另选时间。")
        // One call, so that a "%" in a typed value is never taken for a placeholder.
        .arg(otherPeriod, time, period, QString::number(students), xh, xm, course, paper, otherCourse, otherPaper);
}

namespace {

// A period sat at the time given.
struct PeriodAt {
    QString period;
    QString time; // as stored, trimmed
};

// Periods other than `period` whose time meets `time`, in numeric order.
QList<PeriodAt> periodsAt(QuerySlot& q, const QString& period, const QString& time)
{
    openOn(q, "select cc,kssj from t_cc");
    QList<PeriodAt> periods;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString cc = trimBlanks(q.FieldByName(QStringLiteral("cc")).AsString());
        const QString kssj = trimBlanks(q.FieldByName(QStringLiteral("kssj")).AsString());
        // Trimmed and compared without case, so the period itself is left out even when stored
        // with blanks or in another case.
        if (cc.compare(period, Qt::CaseInsensitive) != 0 && examTimesMeet(kssj, time))
            periods.append({cc, kssj});
    }
    // Numeric collation sorts "9" before "10".
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(periods.begin(), periods.end(),
              [&numeric](const PeriodAt& a, const PeriodAt& b) { return numeric.compare(a.period, b.period) < 0; });
    return periods;
}

// Students are told apart by 学号, trimmed, regardless of case.
QString studentKey(const QString& xh)
{
    return trimBlanks(xh).toCaseFolded();
}

} // namespace

std::optional<SameTimeClash> sameTimeClash(DataModule& dm, const QString& period, const QString& time)
{
    SameTimeClash clash;
    clash.period = trimBlanks(period);
    clash.time = trimBlanks(time);
    // An empty time or period clashes with nothing and touches no query.
    if (clash.time.isEmpty() || clash.period.isEmpty())
        return std::nullopt;
    QuerySlot& q = dm.ADOQuery22;
    const QList<PeriodAt> others = periodsAt(q, clash.period, clash.time);
    if (others.isEmpty()) {
        q.Close();
        return std::nullopt;
    }
    const auto field = [&q](const char* name) { return q.FieldByName(QString::fromLatin1(name)).AsString(); };
    // Each student of the period, with their first paper there.
    const auto openStudentsOf = [&q](const QString& cc) {
        // Ordered by xh then sjxh, so each student's first row carries their lowest paper number;
        // rows with an empty xh are skipped.
        openOn(q, SqlText("select xh,xm,sjxh,kcmc from t_bjgmd where xh<>'' and sjxh in (select sjxh from t_kscs where cc='")
                      + cc + "') order by xh,sjxh");
    };
    struct Sitting {
        QString xm, paper, course;
    };
    QHash<QString, Sitting> here;
    openStudentsOf(clash.period);
    for (q.First(); !q.Eof(); q.Next())
        if (const QString xh = studentKey(field("xh")); !xh.isEmpty() && !here.contains(xh))
            here.insert(xh, {field("xm"), field("sjxh"), field("kcmc")});

    for (const PeriodAt& other : others) {
        openStudentsOf(other.period);
        QSet<QString> shared;
        for (q.First(); !q.Eof(); q.Next()) {
            const QString xh = studentKey(field("xh"));
            const auto sitting = here.constFind(xh);
            // The shared set stops a student with several papers in the other period from being
            // counted twice.
            if (sitting == here.cend() || shared.contains(xh))
                continue;
            // Rows arrive ordered by xh, so the first shared student found is the one reported.
            if (shared.isEmpty()) {
                clash.otherPeriod = other.period;
                // The time shown is the other period's stored time, not the one typed.
                clash.time = other.time;
                clash.xh = trimBlanks(field("xh"));
                clash.xm = sitting->xm;
                clash.paper = sitting->paper;
                clash.course = sitting->course;
                clash.otherPaper = field("sjxh");
                clash.otherCourse = field("kcmc");
            }
            shared.insert(xh);
        }
        if (!shared.isEmpty()) {
            clash.students = int(shared.size());
            q.Close();
            return clash;
        }
    }
    q.Close();
    return std::nullopt;
}

QStringList periodsSatWith(DataModule& dm, const QString& period)
{
    QuerySlot& q = dm.ADOQuery22;
    const QString own = trimBlanks(period);
    // trim(cc) matches a period stored with surrounding blanks; the first t_cc row by rowid
    // decides its time.
    openOn(q, SqlText("select kssj from t_cc where trim(cc)='") + own + "' order by rowid limit 1");
    const QString time = q.RecordCount() == 0 ? QString() : trimBlanks(q.value(0, 0).toString());
    QStringList periods;
    if (!time.isEmpty())
        for (const PeriodAt& other : periodsAt(q, own, time))
            periods.append(other.period);
    q.Close();
    return periods;
}
