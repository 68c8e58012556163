// A term from the imported roster to the finished arrangement: numbering,
// scheduling, rooms for every paper of every period, a split with a room of
// its own, times for every period; then every candidate has a period, a time and a
// room, and each period's room totals add up to its candidates.
#include "DataModule.h"
#include "RecordingDialogs.h"
#include "TestDatabase.h"
#include "Unit14.h"
#include "Unit15.h"
#include "Unit2.h"
#include "Unit4.h"
#include "Unit6.h"
#include "Unit7.h"
#include "UserActions.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The roster as imported, without paper numbers.
const QStringList importedRoster = {
    "|K1|S1|甲|C1|高等数学|张|数学系", "|K1|S2|乙|C1|高等数学|张|数学系", "|K1|S3|丙|C1|高等数学|张|数学系",
    "|K1|S4|丁|C1|高等数学|张|数学系", "|K2|S5|戊|C2|线性代数|王|数学系", "|K2|S6|己|C2|线性代数|王|数学系",
    "|K3|S1|甲|C3|英语|李|外语系", "|K3|S7|庚|C3|英语|李|外语系", "|K3|S8|辛|C3|英语|李|外语系",
    "|K4|S9|壬|C4|日语|赵|外语系", "|K4|S10|癸|C4|日语|赵|外语系", "|K5|S5|戊|C5|物理|钱|物理系",
    "|K5|S11|子|C5|物理|钱|物理系",
};

// Numbers the courses in the numbering window (K1 and K2 share paper 1) and
// schedules in the scheduling window: papers 1 and 3 land in period 1,
// papers 2 and 4 (each sharing a student with paper 1) in period 2.
void numberAndSchedule(DataModule& dm, RecordingDialogs& dialogs)
{
    TForm7 numbering(dm, dialogs);
    numbering.show();
    const QList<std::tuple<QString, QString, QString>> papers = {
        {"数学系", "K1", "1"}, {"数学系", "K2", "1"}, {"外语系", "K3", "2"}, {"外语系", "K4", "3"}, {"物理系", "K5", "4"}};
    for (const auto& [department, course, paper] : papers) {
        numbering.ComboBox1->setCurrentIndex(numbering.ComboBox1->findText(department));
        numbering.ComboBox1Change();
        clickRowShowing(numbering.DBGrid1, 1, course);
        numbering.Edit1->setText(paper);
        numbering.Button1->click();
    }
    QCOMPARE(numbering.Label15->text(), QString("0"));

    TForm2 scheduling(dm, dialogs);
    scheduling.show();
    scheduling.Button1->click();
    dialogs.boxes.clear();
}

QStringList distinctPapers(const DBGrid* grid)
{
    QStringList papers;
    for (const QString& row : gridRows(grid))
        if (!papers.contains(row.section(u'|', 0, 0)))
            papers.append(row.section(u'|', 0, 0));
    return papers;
}

} // namespace

class TestTerm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyCandidateGetsAPeriodATimeAndARoom();
};

void TestTerm::everyCandidateGetsAPeriodATimeAndARoom()
{
    TestDatabase db;
    db.addRoster(importedRoster);
    db.exec("INSERT INTO t_js(jsm,rnrs) VALUES('A101',40),('B202',40),('C303',40),('D404',10);");
    RecordingDialogs dialogs;
    DataModule dm;
    dm.reconfigure();
    numberAndSchedule(dm, dialogs);
    QCOMPARE(db.rows("SELECT cc, sjxh FROM t_kscs ORDER BY cc, sjxh"), (QStringList{"1|1", "1|3", "2|2", "2|4"}));
    TForm4 rooms(dm, dialogs);
    TForm6 times(dm, dialogs);
    TForm14 split(dm, dialogs);
    TForm15 splitRooms(dm, dialogs);
    split.setCompanion(splitRooms);

    // Rooms, period by period; each paper of a period its own room.
    rooms.show();
    const QStringList periods = entries(rooms.ComboBox1);
    QCOMPARE(periods, (QStringList{"1", "2"}));
    for (const QString& period : periods) {
        if (!rooms.ComboBox1->isEnabled())
            rooms.Button3->click();
        pick(rooms.ComboBox1, period);
        const QStringList papers = distinctPapers(rooms.DBGrid1);
        for (int i = 0; i < papers.size(); ++i) {
            clickRowShowing(rooms.DBGrid1, 0, papers[i]);
            pick(rooms.ComboBox2, entries(rooms.ComboBox2)[i]);
            rooms.Button1->click();
        }
    }
    rooms.Button2->click();

    // Course K2 leaves paper 1 for a paper of its own, which gets room D404.
    split.show();
    clickRowShowing(split.DBGrid1, 1, "K2");
    typeInto(split.Edit1, "5");
    split.Button1->click();
    // The room window is modal: look and act inside it, check once it closed.
    QStringList listedBefore, listedAfter;
    QTimer::singleShot(0, &splitRooms, [&] {
        listedBefore = gridRows(splitRooms.DBGrid1);
        clickRowShowing(splitRooms.DBGrid1, 1, "5");
        pick(splitRooms.ComboBox1, "D404");
        splitRooms.Button3->click();
        listedAfter = gridRows(splitRooms.DBGrid1);
        splitRooms.Button1->click();
    });
    split.Button4->click();
    QCOMPARE(listedBefore, QStringList{"1|5|2||"});
    QCOMPARE(listedAfter, QStringList{});
    split.Button2->click();

    // Times, period by period.
    times.show();
    for (const QString& period : periods) {
        clickRowShowing(times.DBGrid1, 0, period);
        typeInto(times.Edit1, "2027-01-1" + period + " 08:30");
        times.Button1->click();
    }
    times.Button2->click();

    QCOMPARE(dialogs.takeTexts(), (QStringList{"指定成功", "指定成功", "指定成功", "指定成功", "更新成功", "指定成功", "修改成功", "修改成功"}));
    QCOMPARE(db.rows("SELECT xh, cc, kssj, jsm FROM hbkap WHERE sjxh IN ('1','5') ORDER BY xh"),
        (QStringList{"S1|1|2027-01-11 08:30|A101", "S2|1|2027-01-11 08:30|A101", "S3|1|2027-01-11 08:30|A101",
            "S4|1|2027-01-11 08:30|A101", "S5|1|2027-01-11 08:30|D404", "S6|1|2027-01-11 08:30|D404"}));
    QCOMPARE(db.scalar("SELECT count(*) FROM hbkap"), QString("13"));
    QCOMPARE(db.scalar("SELECT count(*) FROM hbkap WHERE coalesce(cc,'')='' OR coalesce(kssj,'')='' OR coalesce(jsm,'')=''"), QString("0"));

    // Each period's room totals, as the room window shows them, add up to
    // its candidates, none of them without a room.
    rooms.show();
    for (const QString& period : periods) {
        if (!rooms.ComboBox1->isEnabled())
            rooms.Button3->click();
        pick(rooms.ComboBox1, period);
        rooms.Button5->click();
        int seated = 0;
        for (const QString& total : gridRows(rooms.DBGrid2)) {
            QVERIFY2(!total.section(u'|', 0, 0).isEmpty(), qPrintable(total));
            seated += total.section(u'|', 1, 1).toInt();
        }
        QCOMPARE(QString::number(seated), db.scalar("SELECT count(*) FROM hbkap WHERE cc=?", {period}));
    }
}

QTEST_MAIN(TestTerm)
#include "tst_term.moc"
