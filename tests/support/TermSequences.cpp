/*
 * Builds random terms and drives random sequences of program steps over them, checking the term
 * rules after every step that does something. A seed fixes the roster, rooms and invigilators
 * through buildTerm, and a second dice from the same seed draws the step list. Each step carries
 * its own choice number, which seeds the dice it runs with, so a sequence written by stepsText
 * replays exactly from its text. runSequence looks each step up in kinds(), runs it against the
 * program's data module, and stops at the first exception or broken rule. It then reports the
 * step, a short cause and the stored tables.
 */
#include "TermSequences.h"

#include "DataModule.h"
#include "RoomSheet.h"
#include "RoomUse.h"
#include "SlotSteps.h"
#include "TermInvariants.h"
#include "TestDatabase.h"
#include "Workbook.h"
#include "people/Invigilation.h"
#include "periods/PeriodChange.h"
#include "periods/PeriodReduction.h"
#include "periods/PeriodTime.h"
#include "periods/Scheduling.h"
#include "periods/SpreadAdoption.h"
#include "periods/TermTimetable.h"
#include "rooms/RoomAssignment.h"
#include "rooms/RoomCapacity.h"
#include "time/ExamCalendar.h"
#include "time/ExamTime.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <exception>
#include <functional>
#include <random>

namespace {

// Choices drawn from a number: the same number, the same choices on every
// machine (mt19937's output is fixed by the standard).
class Dice {
public:
    explicit Dice(quint32 seed) : engine(seed) {}
    // A result in 0..n-1, e.g. below(4) gives 0 to 3. An n of zero or less gives 0 instead of
    // dividing by zero.
    int below(int n) { return n <= 0 ? 0 : int(engine() % quint32(n)); }
    // Both ends included: between(1, 3) gives 1, 2 or 3.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // An empty list gives an empty string, which the steps treat as nothing to do.
    QString pick(const QStringList& list) { return list.isEmpty() ? QString() : list[below(int(list.size()))]; }

private:
    std::mt19937 engine;
};

// Roster teachers, also used as invigilator names, so a teacher of the roster can be drawn to
// watch.
const QStringList teachers{QStringLiteral("王老师"), QStringLiteral("李老师"), QStringLiteral("张老师")};
// Spread takes its sittings from the first three entries, and stored times use any of the four;
// the last overlaps the first two.
const QStringList clockTimes{QStringLiteral("08:00-10:00"), QStringLiteral("10:30-12:30"), QStringLiteral("14:00-16:00"),
    QStringLiteral("09:00-11:00")};

QString someDate(Dice& dice)
{
    // One of four consecutive days from a fixed first day, in ISO form.
    return QDate(2027, 1, 11).addDays(dice.below(4)).toString(Qt::ISODate);
}

// The roster rows written before scheduling, and those of students put on
// a second course of a paper they already sit, which arrive after it (the
// scheduling refuses a paper that lists a student twice).
struct Roster {
    QStringList rows;
    QStringList secondCourses;
};

// Seven of the roster's ten columns; addRoster pads the rest with empty text. The teacher is
// chosen by the course's hash, so all rows of one course name the same teacher.
QString rosterRow(const QString& paper, const QString& course, const QString& student)
{
    return QStringList{paper, course, student, QStringLiteral("学生") + student, QStringLiteral("C") + course,
        QStringLiteral("课程") + course, teachers[qHash(course) % teachers.size()]}
        .join(u'|');
}

// Papers of one to three courses drawn from a pool of students, so that
// students sit several papers; rooms often smaller than the papers;
// invigilators, some of them teachers of the roster, some with a period
// or a day they cannot take.
Roster buildTerm(TestDatabase& db, quint32 seed)
{
    // Every draw below comes from this dice in a fixed order; adding, removing or reordering a
    // draw gives a seed a different term.
    Dice dice(seed);
    Roster roster;
    const int students = dice.between(6, 30);
    const int papers = dice.between(3, 9);
    for (int p = 1; p <= papers; ++p) {
        // One paper in ten gets a letter in its number, so paper numbers are not always numeric.
        const QString paper = dice.chance(10) ? QStringLiteral("A%1").arg(p) : QString::number(p);
        const int courses = dice.between(1, 3);
        QSet<int> sitting;
        for (int c = 0; c < courses; ++c) {
            // E.g. the second course of paper 3 is "K3b".
            const QString course = QStringLiteral("K%1%2").arg(paper).arg(QChar(u'a' + c));
            QSet<int> chosen;
            // One to ten draws, with repeats folded by the set, so a course may get fewer students
            // than draws.
            for (int i = dice.between(1, 10); i > 0; --i)
                chosen.insert(dice.below(students));
            // QSet's order is not fixed, so the students are sorted to keep the rows and later
            // draws the same for a seed.
            QList<int> ordered(chosen.begin(), chosen.end());
            std::sort(ordered.begin(), ordered.end());
            for (const int s : ordered) {
                const QString student = QStringLiteral("S%1").arg(s);
                // A student already in the paper through an earlier course is, half the time, kept
                // aside as a second course.
                if (sitting.contains(s)) {
                    if (dice.chance(50))
                        roster.secondCourses.append(rosterRow(paper, course, student));
                    continue;
                }
                sitting.insert(s);
                roster.rows.append(rosterRow(paper, course, student));
            }
        }
    }
    db.addRoster(roster.rows);

    QList<QVariantList> rooms;
    for (int r = dice.between(2, 5); r > 0; --r)
        rooms.append({QStringLiteral("R%1").arg(r), dice.between(3, 14)});
    QList<QVariantList> people;
    for (int j = dice.between(2, 6); j > 0; --j) {
        // The chance is drawn only for j up to three, because && stops early; the draw count still
        // depends only on the seed.
        const QString name = j <= int(teachers.size()) && dice.chance(30) ? teachers[j - 1] : QStringLiteral("J%1").arg(j);
        const int what = dice.below(6);
        // One person in six cannot take a period number from 1 to 4, one in six a day, and the
        // rest have an empty list.
        const QString cannot = what == 0 ? QString::number(dice.between(1, 4)) : what == 1 ? someDate(dice) : QString();
        people.append({name, dice.between(1, 4), cannot});
    }
    db.execEach(QStringLiteral("INSERT INTO t_js(jsm,rnrs) VALUES(?,?)"), rooms);
    db.execEach(QStringLiteral("INSERT INTO t_jkjs(xm,zdcs,bkcc) VALUES(?,?,?)"), people);
    return roster;
}

// What one step needs: the database, the program's data module, the dice
// of its choice.
struct StepContext {
    TestDatabase& db;
    DataModule& dm;
    Dice dice;
};

// A step returns whether it did something (a refusal or nothing to do is
// no success, and leaves nothing to check).
using StepRun = std::function<bool(StepContext&)>;

// Succeeds only when the placement table was empty and the scheduling did not refuse.
bool schedule(StepContext& s)
{
    // The window offers scheduling only on an empty placement table.
    if (s.db.scalar(QStringLiteral("select count(*) from t_kscs")) != QStringLiteral("0"))
        return false;
    // The progress callback is ignored.
    return !schedulePapers(s.dm, [](int, int) {}).refused;
}

bool reduce(StepContext& s)
{
    // The reduction is tried only while no period has a time.
    if (periodsHaveTimes(s.dm))
        return false;
    const PlacedPapers placed = readPlacedPapers(s.dm);
    // The second limit is drawn from 200 to 2199.
    const ReductionLimits limits{60000, 200 + s.dice.below(2000)};
    // Runs with no progress report and is never cancelled.
    const Colouring fewer = searchFewerPeriods(placed, limits, [](int) {}, [] { return false; });
    // Nothing to reduce when no paper is placed or the search finds no fewer colours than the
    // current periods.
    if (placed.papers.isEmpty() || colourCount(fewer) >= placed.periods)
        return false;
    return writePeriods(s.dm, placed, fewer).fault.isEmpty();
}

bool spread(StepContext& s)
{
    const TermTimetable term = readTermTimetable(s.dm);
    // Spreading needs placed papers and a term with no clash as it stands.
    if (term.placed.papers.isEmpty() || !clashNow(s.dm, term).isEmpty())
        return false;
    ExamCalendar calendar;
    calendar.firstDate = QDate(2027, 1, 11).addDays(s.dice.below(3));
    // Qt numbers Saturday 6 and Sunday 7, so sittings fall on weekdays only.
    calendar.skippedWeekdays = {6, 7};
    calendar.sittings = clockTimes.mid(0, s.dice.between(1, 3));
    // Offers from none to two spare periods beyond those in use.
    calendar.periods = term.placed.periods + s.dice.below(3);
    const ExamSlots offered = examSlots(calendar, term.placed.periods);
    if (!offered.fault.isEmpty())
        return false;
    SpreadSearch search;
    search.seed = s.dice.below(1 << 30);
    search.iterations = 500 + s.dice.below(3000);
    search.milliseconds = -1;
    // Half the time, when the term knows its seats, the search is also bound by them.
    if (term.seats > 0 && s.dice.chance(50))
        search.capacity = term.seats;
    const Colouring placement = spreadPapers(term.enrolments, term.placed.current, offered.layout, search);
    return adoptSpread(s.dm, term, placement, offered.times).fault.isEmpty();
}

bool rooms(StepContext& s)
{
    std::optional<QString> period;
    // Six times in ten the plan is limited to one period drawn from t_cc.
    if (s.dice.chance(60))
        period = s.dice.pick(s.db.rows(QStringLiteral("select cc from t_cc")));
    const RoomAssignmentRun plan = planRooms(s.dm, period);
    // A plan that writes nothing counts as not done. An applied plan counts only when applying
    // returns no message.
    return !plan.writesNothing() && applyRoomPlan(s.dm, plan).isEmpty();
}

// The room window's choice of a room for a paper; a room over its seats
// is declined when asked.
bool handRoom(StepContext& s)
{
    const QString paper = s.dice.pick(s.db.rows(QStringLiteral("select sjxh from t_kscs order by rowid")));
    const QString room = s.dice.pick(s.db.rows(QStringLiteral("select distinct jsm from t_js order by jsm")));
    // A room that would go over its seats is declined, as the window declines it when asked.
    if (paper.isEmpty() || room.isEmpty() || roomOverflow(s.dm, room, paper))
        return false;
    openOn(s.dm.ADOQuery9, SqlText("select jsid from t_js where jsm='") + room + "' ");
    // Moves the paper to the id of the room row the query returned for that name.
    changePaperRoom(s.dm, s.dm.ADOQuery9.FieldByName(QStringLiteral("jsid")).AsString().trimmed(), paper);
    return true;
}

bool periodChange(StepContext& s)
{
    const QString paper = s.dice.pick(s.db.rows(QStringLiteral("select sjxh from t_kscs order by rowid")));
    const int periods = s.db.scalar(QStringLiteral("select count(*) from t_cc")).toInt();
    // One time in four a period of its own, which the reduction may then take back.
    const int period = s.dice.chance(25) ? periods + 1 : s.dice.between(1, periods);
    return !paper.isEmpty() && changePaperPeriod(s.dm, paper, QString::number(period)).refusal.isEmpty();
}

// The period window's store of a time: another period's time as it is
// stored or spelt otherwise, an overlapping or a new one, or none.
bool storeTime(StepContext& s)
{
    const QString period = s.dice.pick(s.db.rows(QStringLiteral("select cc from t_cc order by rowid")));
    const QString other = s.dice.pick(s.db.rows(QStringLiteral("select kssj from t_cc where kssj<>''")));
    QString time;
    // Five cases: 0 stores another period's text as is, 1 stores the same time spelt again, 2
    // stores no time, and 3 and 4 store a fresh day and sitting.
    switch (s.dice.below(5)) {
    case 0:
        time = other;
        break;
    case 1:
        // Re-spelt as "yyyy/M/d H:MM ～ H:MM" with a full-width tilde, e.g. start 480 and end 600
        // give "8:00 ～ 10:00". An unreadable time leaves the store empty.
        if (const auto read = readExamTime(other).time)
            time = read->date.toString(QStringLiteral("yyyy/M/d ")) + QStringLiteral("%1:%2 ～ %3:%4")
                                                                         .arg(read->sitting.start / 60)
                                                                         .arg(read->sitting.start % 60, 2, 10, QChar(u'0'))
                                                                         .arg(read->sitting.end / 60)
                                                                         .arg(read->sitting.end % 60, 2, 10, QChar(u'0'));
        break;
    case 2:
        break;
    default:
        time = someDate(s.dice) + u' ' + s.dice.pick(clockTimes);
    }
    return !period.isEmpty() && storePeriodTime(s.dm, period, time).refusal.isEmpty();
}

bool duties(StepContext& s)
{
    // The first term is drawn as 1 or 2, the second as 0 or 5, evenly.
    const InvigilationTerms terms{s.dice.between(1, 2), s.dice.chance(50) ? 0 : 5};
    return adoptInvigilation(s.dm, planInvigilation(s.dm, terms)).isEmpty();
}

// A duty by hand in a room in use, as the invigilation window offers them.
bool handDuty(StepContext& s)
{
    const QString person = s.dice.pick(s.db.rows(QStringLiteral("select jkid from t_jkjs")));
    // A period and room id of a placement that has a room, as "cc|jsid".
    const QString place = s.dice.pick(s.db.rows(QStringLiteral("select distinct cc, jsid from t_kscs where jsid<>0")));
    if (person.isEmpty() || place.isEmpty())
        return false;
    return addHandDuty(s.dm, {place.section(u'|', 0, 0), place.section(u'|', 1).toInt(), person.toInt()}).isEmpty();
}

bool dropDuty(StepContext& s)
{
    // A duty is identified by its period, room id and invigilator id.
    const QString duty = s.dice.pick(s.db.rows(QStringLiteral("select cc, jsid, jkid from t_jkap")));
    if (duty.isEmpty())
        return false;
    removeDuty(s.dm, {duty.section(u'|', 0, 0), duty.section(u'|', 1, 1).toInt(), duty.section(u'|', 2).toInt()});
    return true;
}

bool dropInvigilator(StepContext& s)
{
    const QString person = s.dice.pick(s.db.rows(QStringLiteral("select jkid from t_jkjs")));
    if (person.isEmpty())
        return false;
    deleteInvigilator(s.dm, person.toInt());
    return true;
}

bool dropRoom(StepContext& s)
{
    const QString room = s.dice.pick(s.db.rows(QStringLiteral("select distinct jsm from t_js")));
    if (room.isEmpty())
        return false;
    deleteRoom(s.dm, room);
    return true;
}

// A room's capacity changed by the room import, as often lowered as
// raised; a capacity that leaves rooms over their seats is declined when
// asked.
bool importCapacity(StepContext& s)
{
    // The room import is given a one-row sheet: the header row names the columns and row 2 sets
    // the drawn room's seats to 1 to 14.
    const QString room = s.dice.pick(s.db.rows(QStringLiteral("select distinct jsm from t_js order by jsm")));
    if (room.isEmpty())
        return false;
    Worksheet sheet;
    sheet.setCell(1, 1, QStringLiteral("教室名称"));
    sheet.setCell(1, 2, QStringLiteral("容纳人数"));
    sheet.setCell(2, 1, room);
    sheet.setCell(2, 2, QString::number(s.dice.between(1, 14)));
    const RoomImport result = importRooms(s.dm, sheet);
    // Any room left over its seats counts as declined; a sheet that updates no room counts as not
    // done.
    return result.overfull.isEmpty() && result.updated > 0;
}

struct Kind {
    QString name;
    int weight; // how often it is drawn
    StepRun run;
};

const QList<Kind>& kinds()
{
    // The names are what step texts use. Schedule has weight 0, so it is never drawn and only
    // opens each sequence.
    static const QList<Kind> all{
        {QStringLiteral("schedule"), 0, schedule},
        {QStringLiteral("reduce"), 2, reduce},
        {QStringLiteral("spread"), 3, spread},
        {QStringLiteral("rooms"), 4, rooms},
        {QStringLiteral("handRoom"), 3, handRoom},
        {QStringLiteral("periodChange"), 3, periodChange},
        {QStringLiteral("time"), 4, storeTime},
        {QStringLiteral("duties"), 3, duties},
        {QStringLiteral("handDuty"), 3, handDuty},
        {QStringLiteral("removeDuty"), 1, dropDuty},
        {QStringLiteral("deleteInvigilator"), 1, dropInvigilator},
        {QStringLiteral("deleteRoom"), 1, dropRoom},
        {QStringLiteral("importCapacity"), 2, importCapacity},
    };
    return all;
}

// What a broken rule is read against: periods, placements, rooms, people
// and duties as stored.
QString termTables(TestDatabase& db)
{
    const auto table = [&db](const char* title, const char* sql) {
        return QStringLiteral("\n%1: %2").arg(QLatin1String(title), db.rows(QLatin1String(sql)).join(QStringLiteral("; ")));
    };
    // Each table becomes one line of rows joined by "; ", in a fixed order so two failures read
    // alike.
    return table("periods (cc|kssj)", "select cc, kssj from t_cc order by rowid")
        + table("placements (cc|sjxh|sjxh1|jsid)", "select cc, sjxh, sjxh1, jsid from t_kscs order by rowid")
        + table("rooms (jsid|jsm|rnrs)", "select jsid, jsm, rnrs from t_js order by jsid")
        + table("invigilators (jkid|xm|zdcs|bkcc)", "select jkid, xm, zdcs, bkcc from t_jkjs order by jkid")
        + table("duties (cc|jsid|jkid|sg)", "select cc, jsid, jkid, sg from t_jkap order by rowid");
}

} // namespace

QStringList termStepKinds()
{
    QStringList names;
    for (const Kind& k : kinds())
        names.append(k.name);
    return names;
}

QList<TermStep> drawnSteps(quint32 seed, int count)
{
    // The seed is xored with a fixed constant, so the step draws differ from buildTerm's draws on
    // the same seed.
    Dice dice(seed ^ 0x9e3779b9u);
    // The reduction is offered only while no period has a time: the first
    // steps of a sequence give none, so that it runs on rooms and duties.
    const auto timed = [](const Kind& k) { return k.name == QStringLiteral("time") || k.name == QStringLiteral("spread"); };
    // Until the list holds this many steps, time and spread are left out, so the reduction can
    // still run on an untimed term. Count 10 gives 1 to 5; a count below 2 gives 1.
    const int untimed = 1 + dice.below(count / 2);
    // Every sequence begins with schedule at choice 0.
    QList<TermStep> steps{{QStringLiteral("schedule"), 0}};
    while (steps.size() < count) {
        QList<const Kind*> offered;
        int total = 0;
        for (const Kind& k : kinds())
            if (steps.size() >= untimed || !timed(k)) {
                offered.append(&k);
                total += k.weight;
            }
        // A weighted draw in kinds order. Untimed kinds total 23, e.g. drawn 3 passes schedule (0)
        // and reduce (2) and lands on rooms (4). With time and spread the total is 30, so it is
        // never zero.
        int drawn = dice.below(total);
        for (const Kind* k : offered) {
            if (drawn < k->weight) {
                // Choice 0 prints as the bare name and reads back as 0, so text and steps
                // round-trip.
                steps.append({k->name, quint32(dice.below(100000))});
                break;
            }
            drawn -= k->weight;
        }
    }
    return steps;
}

QString stepsText(const QList<TermStep>& steps)
{
    QStringList words;
    for (const TermStep& step : steps)
        words.append(step.choice == 0 ? step.kind : QStringLiteral("%1:%2").arg(step.kind).arg(step.choice));
    return words.join(u' ');
}

QList<TermStep> stepsFromText(const QString& text)
{
    QList<TermStep> steps;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        steps.append({word.section(u':', 0, 0), word.section(u':', 1).toUInt()});
    return steps;
}

QString SequenceRun::replay(quint32 seed, const QList<TermStep>& steps)
{
    return QStringLiteral("seed %1: %2").arg(seed).arg(stepsText(steps));
}

SequenceRun runSequence(quint32 seed, const QList<TermStep>& steps)
{
    SequenceRun result;
    TestDatabase db;
    // The term is written before the data module exists, so the module meets a full roster and
    // people.
    const Roster roster = buildTerm(db, seed);
    DataModule dm;
    dm.reconfigure();
    bool scheduled = false;
    for (int i = 0; i < steps.size(); ++i) {
        const TermStep& step = steps[i];
        // Unknown step names fail the run at once with the cause "unknown".
        const auto kind = std::find_if(kinds().begin(), kinds().end(), [&](const Kind& k) { return k.name == step.kind; });
        // Records the failing index, a cause of the step's name plus a short word, and the full
        // text, then returns a copy of the result.
        const auto failed = [&](const QString& what, const QString& cause) {
            result.failedStep = i;
            result.cause = step.kind + u' ' + cause;
            result.failure = QStringLiteral("step %1 (%2:%3) %4").arg(i).arg(step.kind).arg(step.choice).arg(what);
            return result;
        };
        if (kind == kinds().end())
            return failed(QStringLiteral("is no step"), QStringLiteral("unknown"));
        // tried counts every attempt, while done counts only those that did something.
        ++result.tried[step.kind];
        bool done = false;
        try {
            // Each step's dice comes from its own choice, so its draws do not depend on earlier
            // steps.
            StepContext context{db, dm, Dice(step.choice)};
            done = kind->run(context);
        } catch (const std::exception& e) {
            return failed(QStringLiteral("threw: ") + QString::fromUtf8(e.what()), QStringLiteral("threw"));
        }
        // A refusal or a step with nothing to do changes nothing worth checking.
        if (!done)
            continue;
        ++result.done[step.kind];
        // Second courses are added only after the first successful schedule, because scheduling
        // refuses a paper that lists a student twice; after that they stand as later roster rows.
        if (!scheduled && step.kind == QStringLiteral("schedule")) {
            scheduled = true;
            db.addRoster(roster.secondCourses);
        }
        // The cause takes the first fault's first word without its colon, e.g. "capacity" or
        // "twice".
        if (const QStringList faults = termFaults(db); !faults.isEmpty())
            return failed(QStringLiteral("broke:\n") + faults.join(u'\n') + termTables(db),
                          faults.first().section(u' ', 0, 0).remove(u':'));
    }
    return result;
}
