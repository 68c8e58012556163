// The period-time window: the periods with their times, storing a time as
// typed for the clicked period, and the second press that stores an empty
// time; a time another period has is refused while the two share a
// student.
#include "DataModule.h"
#include "RecordingDialogs.h"
#include "TermInvariants.h"
#include "TestDatabase.h"
#include "Unit6.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QPushButton>

class TestPeriodTimes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storesTheTimeAsTypedForTheClickedPeriod();
    void secondPressStoresAnEmptyTime();
    void noClickedPeriodIsRefused();
    void sameTimeRefusedWhileTheyShareAStudent();
    void aTimeSharedTakesWhatItNoLongerHolds();
};

namespace {

struct Fixture : WindowFixture<TForm6> {
    Fixture()
    {
        db.exec("INSERT INTO t_cc(cc) VALUES('1'),('2'),('3')");
        w.show();
    }
};

const char* timesQuery = "SELECT cc, quote(kssj) FROM t_cc ORDER BY cc";

} // namespace

void TestPeriodTimes::storesTheTimeAsTypedForTheClickedPeriod()
{
    Fixture f;
    QCOMPARE(gridRows(f.w.DBGrid1), (QStringList{"1|", "2|", "3|"}));
    clickRowShowing(f.w.DBGrid1, 0, "3");
    QCOMPARE(f.w.Label2->text(), QString("3"));
    typeInto(f.w.Edit1, " 2027年1月12日 8:30 ");
    f.w.Button1->click();
    QCOMPARE(f.dialogs.takeTexts(), QStringList{"修改成功"});
    QCOMPARE(f.db.rows(timesQuery), (QStringList{"1|''", "2|''", "3|' 2027年1月12日 8:30 '"}));
    QCOMPARE(gridRows(f.w.DBGrid1), (QStringList{"1|", "2|", "3| 2027年1月12日 8:30 "}));
    QCOMPARE(f.w.Edit1->text(), QString());

    // A click brings the stored time back for correcting.
    clickRowShowing(f.w.DBGrid1, 0, "1");
    clickRowShowing(f.w.DBGrid1, 0, "3");
    QCOMPARE(f.w.Edit1->text(), QString(" 2027年1月12日 8:30 "));
}

void TestPeriodTimes::secondPressStoresAnEmptyTime()
{
    Fixture f;
    clickRowShowing(f.w.DBGrid1, 0, "2");
    typeInto(f.w.Edit1, "2027-01-10 14:00");
    f.w.Button1->click();
    f.w.Button1->click();
    QCOMPARE(f.dialogs.takeTexts(), (QStringList{"修改成功", "修改成功"}));
    QCOMPARE(f.db.rows(timesQuery), (QStringList{"1|''", "2|''", "3|''"}));
    QCOMPARE(f.w.Label2->text(), QString("2"));
}

void TestPeriodTimes::noClickedPeriodIsRefused()
{
    Fixture f;
    typeInto(f.w.Edit1, "2027-01-10 14:00");
    f.w.Button1->click();
    QCOMPARE(f.dialogs.takeTexts(), QStringList{"请先在列表中选择场次"});
    QCOMPARE(f.db.rows(timesQuery), (QStringList{"1|''", "2|''", "3|''"}));
    QCOMPARE(f.w.Edit1->text(), QString("2027-01-10 14:00"));
}

void TestPeriodTimes::sameTimeRefusedWhileTheyShareAStudent()
{
    Fixture f;
    // S1 sits papers 1 and 2; paper 3 shares nobody with paper 1.
    f.db.addRoster({"1|K1|S1|甲|C1|高等数学|王|数学系||补考", "2|K2|S1|甲|C2|大学英语|赵|外语系||补考",
                    "3|K3|S2|乙|C3|日语|钱|外语系||补考"});
    f.db.exec("insert into t_kscs(cc,sjxh,sjxh1) values('1','1','1'),('2','2','2'),('3','3','3')");
    f.db.exec("update t_cc set kssj='2027-01-11 星期一 08:00-10:00' where cc='1'");
    f.reopen();
    const QStringList before = f.db.rows(timesQuery);

    // A time spelled otherwise that overlaps period 1's is sat at once.
    clickRowShowing(f.w.DBGrid1, 0, "2");
    typeInto(f.w.Edit1, "2027/1/11\u30009：00 - 11：00 ");
    f.w.Button1->click();
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(f.dialogs.boxes[0].kind, QString("warning"));
    QVERIFY2(f.dialogs.boxes[0].text.startsWith("第1场已定在这个时间（2027-01-11 星期一 08:00-10:00），第2场")
                 && f.dialogs.boxes[0].text.contains("学号 S1 甲") && f.dialogs.boxes[0].text.contains("高等数学（试卷序号 1）")
                 && f.dialogs.boxes[0].text.contains("大学英语（试卷序号 2）"),
             qPrintable(f.dialogs.boxes[0].text));
    f.dialogs.boxes.clear();
    QCOMPARE(f.db.rows(timesQuery), before);
    QCOMPARE(f.w.Edit1->text(), QString("2027/1/11\u30009：00 - 11：00 "));

    // The window has no default button: Enter neither stores nor exports.
    // Period 3 shares nobody: its time is stored as typed.
    clickRowShowing(f.w.DBGrid1, 0, "3");
    typeInto(f.w.Edit1, "2027-1-11 8:00-10:00");
    QTest::keyClick(f.w.Edit1, Qt::Key_Return);
    QCOMPARE(f.dialogs.takeTexts(), QStringList());
    QCOMPARE(f.db.rows(timesQuery), before);
    f.w.Button1->click();
    QCOMPARE(f.dialogs.takeTexts(), QStringList{"修改成功"});
    QCOMPARE(f.db.rows(timesQuery), (QStringList{"1|'2027-01-11 星期一 08:00-10:00'", "2|''",
                                                 "3|'2027-1-11 8:00-10:00'"}));
    QTest::keyClick(f.w.DBGrid1, Qt::Key_Escape);
    QVERIFY(!f.w.isVisible());
}

// Period 2 given period 1's time: the room they share seats 3, and the
// invigilators of period 2 cannot come that day or are in period 1's room.
void TestPeriodTimes::aTimeSharedTakesWhatItNoLongerHolds()
{
    Fixture f;
    f.db.addRoster({"1|K1|S1", "1|K1|S2", "2|K2|S3", "2|K2|S4", "3|K3|S5"});
    f.db.exec("insert into t_js(jsid,jsm,rnrs) values(1,'R1',3),(2,'R2',9);"
              "insert into t_kscs(cc,sjxh,sjxh1,jsid) values('1','1','1',1),('2','2','2',1),('2','3','3',2);"
              "update t_cc set kssj='2027-01-11 星期一 08:00-10:00' where cc='1';"
              "insert into t_jkjs(jkid,xm,zdcs,bkcc) values(1,'甲',5,''),(2,'乙',5,'2027-01-11'),(3,'丙',5,'');"
              "insert into t_jkap(cc,jsid,jkid,sg) values('1',1,1,1),('2',2,1,1),('2',2,2,1),('2',2,3,1)");
    QCOMPARE(termFaults(f.db), QStringList());
    f.reopen();

    clickRowShowing(f.w.DBGrid1, 0, "2");
    typeInto(f.w.Edit1, "2027/1/11 9:00-11:00");
    f.w.Button1->click();
    QCOMPARE(f.dialogs.takeTexts(),
             QStringList{"修改成功\n这个时间同时考试的场次已占用教室座位，以下试卷的教室容纳不下，已取消，请在“3.指定教室”中重新指定：试卷 2（教室 R1）"
                         "\n2 条监考安排的监考教师在这个时间不能监考或同时在两个考场，已删除，请重新安排监考。"});
    QCOMPARE(f.db.rows(timesQuery), (QStringList{"1|'2027-01-11 星期一 08:00-10:00'", "2|'2027/1/11 9:00-11:00'", "3|''"}));
    QCOMPARE(f.db.rows("select sjxh, quote(jsid) from t_kscs order by sjxh"), (QStringList{"1|1", "2|0", "3|2"}));
    QCOMPARE(f.db.rows("select cc, jsid, jkid from t_jkap order by cc, jkid"), (QStringList{"1|1|1", "2|2|3"}));
    QCOMPARE(termFaults(f.db), QStringList());
}

QTEST_MAIN(TestPeriodTimes)
#include "tst_periodtimes.moc"
