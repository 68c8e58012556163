// The classroom window: list, add, delete by name, and what it refuses.
#include "DBGrid.h"
#include "DataModule.h"
#include "GridRows.h"
#include "RecordingDialogs.h"
#include "TermInvariants.h"
#include "TestDatabase.h"
#include "Unit5.h"
#include "WindowFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Each test gets a fresh TForm5 window over rooms A101 (60 seats, jsid 1) and B202 (40 seats, jsid
// 2), acts through its boxes and buttons, and then checks three things: the texts of the recorded
// dialogs, the rows of t_js (and t_kscs where papers are placed), and what DBGrid1 lists.
class TestClassrooms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showingEmptiesTheBoxesAndListsRooms();
    void addShowsTheRoomAtOnce();
    void addKeepsAnyTextLiterally_data();
    void addKeepsAnyTextLiterally();
    void capacityWithLettersIsRefused();
    void capacityOutOfRangeIsRefusedWithItsCause_data();
    void capacityOutOfRangeIsRefusedWithItsCause();
    void deleteAsksAndRemovesEveryRoomOfThatName();
    void deleteAnsweredNoKeepsTheRooms();
    void deletingARoomInUseUnplacesItsPapers_data();
    void deletingARoomInUseUnplacesItsPapers();
    void deleteWithEmptyNameAsksNothing();
    void aSmallerRoomOfANameInUseIsAsked_data();
    void aSmallerRoomOfANameInUseIsAsked();
    void clickingACellCopiesThatCell();
    void roomWithRowsAndColumns_data();
    void roomWithRowsAndColumns();
    void enterAndEscapeInTheLayoutBoxes();

private:
    // Edit1 is the name, Edit2 the capacity and Button1 the add button; every outcome is read
    // afterwards from the dialogs, the table or the boxes.
    void add(const QString& name, const QString& capacity);
    QStringList listed();

    // Built in init and destroyed in cleanup, so no row, recorded dialog or queued answer carries
    // over from one test to the next.
    std::unique_ptr<WindowFixture<TForm5>> f;
};

void TestClassrooms::init()
{
    f = std::make_unique<WindowFixture<TForm5>>();
    // Inserted before show, so the first listing already holds both rooms; the ids 1 and 2 they
    // receive are the jsid values the placement tests put into t_kscs.
    f->db.exec("INSERT INTO t_js(jsm,rnrs) VALUES('A101',60),('B202',40)");
    f->w.show();
}

void TestClassrooms::cleanup()
{
    f.reset();
}

void TestClassrooms::add(const QString& name, const QString& capacity)
{
    f->w.Edit1->setText(name);
    f->w.Edit2->setText(capacity);
    f->w.Button1->click();
}

QStringList TestClassrooms::listed()
{
    // Only columns 0 and 1 are read, giving name|capacity strings such as A101|60, so any further
    // grid columns do not change the comparisons.
    return gridRows(f->w.DBGrid1, {0, 1});
}

void TestClassrooms::showingEmptiesTheBoxesAndListsRooms()
{
    // The window is hidden before the boxes are filled, so that the following show runs the
    // window's show handling, which must empty all three boxes and reread the list.
    f->w.hide();
    f->w.Edit1->setText("x");
    f->w.Edit2->setText("1");
    f->w.Edit3->setText("y");
    f->w.show();
    QVERIFY(f->w.Edit1->text().isEmpty() && f->w.Edit2->text().isEmpty() && f->w.Edit3->text().isEmpty());
    QCOMPARE(listed(), (QStringList{"A101|60", "B202|40"}));
    const QAbstractItemModel* model = f->w.DBGrid1->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("教室名称"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("容纳人数"));
}

void TestClassrooms::addShowsTheRoomAtOnce()
{
    add("C303", "35");
    QCOMPARE(f->dialogs.takeTexts(), QStringList{"增加成功"});
    QVERIFY(listed().contains("C303|35"));
    QVERIFY(f->w.Edit1->text().isEmpty() && f->w.Edit2->text().isEmpty());
    // The second C303 is added as a separate row, not merged with the first, which the count of 2
    // below confirms.
    add("C303", "30"); // names need not be unique
    QCOMPARE(f->db.scalar("select count(*) from t_js where jsm='C303'"), QString("2"));
}

void TestClassrooms::addKeepsAnyTextLiterally_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("single quote") << "O'Neil 楼";
    QTest::newRow("double quote") << "\"主楼\"";
    QTest::newRow("percent") << "100%";
    // If this text were pasted into SQL it would end the statement; it must still be stored as one
    // name and leave the table at three rows.
    QTest::newRow("statement end and comment") << "x'); delete from t_js; --";
    QTest::newRow("blanks kept") << "  A101  ";
}

void TestClassrooms::addKeepsAnyTextLiterally()
{
    QFETCH(QString, name);
    add(name, "10");
    // Capacity 10 belongs to no seeded room, so this query finds only the new row and proves that
    // its text was stored unchanged.
    QCOMPARE(f->db.rows("select jsm from t_js where rnrs=10"), QStringList{name});
    QCOMPARE(f->db.scalar("select count(*) from t_js"), QString("3"));

    // Deleting by the same text must remove only this row; for the blank-padded name the seeded
    // A101 survives, so blanks count when names are compared, even though case does not.
    f->w.Edit3->setText(name);
    f->w.Button2->click();
    QCOMPARE(f->db.rows("select jsm from t_js order by jsm"), (QStringList{"A101", "B202"}));
}

// Words, not digits: a plain Chinese message that names what was typed,
// never the engine's text or the column.
void TestClassrooms::capacityWithLettersIsRefused()
{
    for (const QString& capacity : {QStringLiteral("abc"), QStringLiteral("六十"), QStringLiteral("60人")}) {
        add("D404", capacity);
        // takeTexts empties the recorded dialogs, so each pass sees only its own message, and that
        // message quotes the capacity exactly as it was typed.
        QCOMPARE(f->dialogs.takeTexts(), QStringList{QStringLiteral("容纳人数“%1”不是整数，请用阿拉伯数字填写，如 60。").arg(capacity)});
        QCOMPARE(f->db.scalar("select count(*) from t_js"), QString("2"));
        // The boxes keep what was typed.
        QCOMPARE(f->w.Edit1->text(), QString("D404"));
        QCOMPARE(f->w.Edit2->text(), capacity);
    }
}

void TestClassrooms::capacityOutOfRangeIsRefusedWithItsCause_data()
{
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QString>("said");
    QTest::newRow("negative") << "-5" << "容纳人数不能是负数。";
    QTest::newRow("negative with blanks") << " -1 " << "容纳人数不能是负数。";
    // Twenty digits exceed a 64-bit integer in either sign, so both this row and the next get the
    // too-large message, not the negative one.
    QTest::newRow("too large") << "99999999999999999999" << "容纳人数太大，无法保存。";
    QTest::newRow("too small") << "-99999999999999999999" << "容纳人数太大，无法保存。";
    QTest::newRow("not whole") << "1.5" << "容纳人数“1.5”不是整数，请用阿拉伯数字填写，如 60。";
}

void TestClassrooms::capacityOutOfRangeIsRefusedWithItsCause()
{
    QFETCH(QString, capacity);
    QFETCH(QString, said);
    add("D404", capacity);
    QCOMPARE(f->dialogs.boxes.size(), 1);
    QVERIFY2(f->dialogs.boxes[0].text.contains(said), qPrintable(f->dialogs.boxes[0].text));
    // The cause must replace the generic refusal text, not be shown beside it.
    QVERIFY(!f->dialogs.boxes[0].text.contains("只能填写整数，输入的内容无法保存"));
    QCOMPARE(f->db.scalar("select count(*) from t_js"), QString("2"));
    QCOMPARE(f->w.Edit2->text(), capacity);
}

void TestClassrooms::deleteAsksAndRemovesEveryRoomOfThatName()
{
    // This gives two rows named A101, so a single delete has to remove both of them.
    f->db.exec("INSERT INTO t_js(jsm,rnrs) VALUES('A101',30)");
    f->w.Edit3->setText("a101"); // names compare without regard to case
    f->w.Button2->click();
    QCOMPARE(f->dialogs.boxes.size(), 1);
    QCOMPARE(f->dialogs.boxes[0].kind, QString("confirm"));
    QCOMPARE(f->dialogs.boxes[0].text, QString("是否删除？ "));
    QCOMPARE(f->db.rows("select jsm from t_js"), QStringList{"B202"});
    QCOMPARE(listed(), QStringList{"B202|40"});
    QVERIFY(f->w.Edit3->text().isEmpty());
}

void TestClassrooms::deleteAnsweredNoKeepsTheRooms()
{
    // The queued false declines the confirmation, so nothing is deleted, yet the name box is still
    // cleared.
    f->dialogs.confirmAnswers = {false};
    f->w.Edit3->setText("A101");
    f->db.exec("INSERT INTO t_js(jsm,rnrs) VALUES('E505',5)"); // the list is reread either way
    f->w.Button2->click();
    // Three rows, in the table and in the grid, show that E505 (inserted behind the window's back)
    // was picked up by the reread.
    QCOMPARE(f->db.scalar("select count(*) from t_js"), QString("3"));
    QCOMPARE(listed().size(), 3);
    QVERIFY(f->w.Edit3->text().isEmpty());
}

// Papers 1 (two courses, three candidates) and 2 sit in A101, paper 3 in
// B202; every placement of a deleted room gets room 0, the one that names
// no room, so that the room windows offer it again.
void TestClassrooms::deletingARoomInUseUnplacesItsPapers_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<QStringList>("placements");
    QTest::newRow("yes") << true << QStringList{"B202"} << QStringList{"1|0", "2|0", "3|2"};
    QTest::newRow("no") << false << QStringList{"A101", "B202"} << QStringList{"1|1", "2|1", "3|2"};
}

void TestClassrooms::deletingARoomInUseUnplacesItsPapers()
{
    QFETCH(bool, answer);
    QFETCH(QStringList, rooms);
    QFETCH(QStringList, placements);
    f->db.addRoster({"1|K1|S1", "1|K1|S2", "1|K2|S3", "2|K3|S4", "3|K4|S5"});
    // Papers 1 and 2 go to jsid 1 (A101), paper 3 to jsid 2 (B202); A101 therefore holds 2 papers
    // and 3 + 1 = 4 candidates, the numbers the question quotes.
    f->db.exec("INSERT INTO t_kscs(cc,sjxh,sjxh1,jsid) VALUES('1','1','1',1),('2','2','2',1),('1','3','3',2)");
    f->dialogs.confirmAnswers = {answer};
    f->w.Edit3->setText("A101");
    f->w.Button2->click();
    // The question is the same whichever answer is given; only the rows checked below differ.
    QCOMPARE(f->dialogs.takeTexts(),
             QStringList{"教室 A101 已安排了 2 份试卷、4 名考生，删除后它们将没有教室，需要重新指定。是否删除？ "});
    QCOMPARE(f->db.rows("select jsm from t_js order by jsm"), rooms);
    // quote(jsid) separates a stored 0 from NULL, so the yes case proves that A101's papers
    // received room 0 rather than an empty value.
    QCOMPARE(f->db.rows("select sjxh, quote(jsid) from t_kscs order by sjxh"), placements);
}

void TestClassrooms::deleteWithEmptyNameAsksNothing()
{
    f->db.exec("INSERT INTO t_js(jsm,rnrs) VALUES('E505',5)"); // the list is reread all the same
    // With Edit3 empty the window shows a plain message instead of a confirmation, deletes
    // nothing, and still rereads the list, as E505 in the grid shows.
    f->w.Button2->click();
    QCOMPARE(f->dialogs.boxes.size(), 1);
    QCOMPARE(f->dialogs.boxes[0].kind, QString("message"));
    QCOMPARE(f->dialogs.boxes[0].text, QString("请输入教室"));
    QCOMPARE(f->db.scalar("select count(*) from t_js"), QString("3"));
    QCOMPARE(listed(), (QStringList{"A101|60", "B202|40", "E505|5"}));
}

void TestClassrooms::clickingACellCopiesThatCell()
{
    const QAbstractItemModel* model = f->w.DBGrid1->model();
    // A capacity cell copies 40 into the delete box, not the room's name; the order also shows
    // that each click overwrites the previous text.
    for (auto [row, column, expected] : {std::tuple{1, 0, "B202"}, std::tuple{1, 1, "40"}, std::tuple{0, 0, "A101"}}) {
        const QRect cell = f->w.DBGrid1->visualRect(model->index(row, column));
        QTest::mouseClick(f->w.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f->w.Edit3->text(), QString(expected));
    }
}

void TestClassrooms::roomWithRowsAndColumns_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("stored"); // the new room, or empty when refused
    QTest::addColumn<QString>("said");
    // A room added without a layout is stored with 0 rows and 0 columns.
    QTest::newRow("neither") << "" << "" << "C303|30|0|0" << "增加成功";
    QTest::newRow("both") << " 5 " << "8" << "C303|30|5|8" << "增加成功";
    QTest::newRow("rows only") << "5" << "" << "" << "排数“5”、列数“”须同时填写，且为大于 0 的整数。";
    // 4 × 7 = 28 seats fall short of the capacity of 30, so the room is refused.
    QTest::newRow("too few seats") << "4" << "7" << "" << "排数×列数（28）少于容纳人数（30）。";
    QTest::newRow("not a number") << "五" << "8" << "" << "排数“五”、列数“8”须同时填写，且为大于 0 的整数。";
}

void TestClassrooms::roomWithRowsAndColumns()
{
    QFETCH(QString, rows);
    QFETCH(QString, columns);
    QFETCH(QString, stored);
    QFETCH(QString, said);
    f->w.rowsEdit->setText(rows);
    f->w.columnsEdit->setText(columns);
    add("C303", "30");
    QCOMPARE(f->dialogs.takeTexts(), QStringList{said});
    // The stored row is name|capacity|rows|columns; in the both case " 5 " comes back as 5, so the
    // box is trimmed before storing.
    QCOMPARE(f->db.rows("select jsm, rnrs, ps, ls from t_js where jsm='C303'"), stored.isEmpty() ? QStringList() : QStringList{stored});
    // Refused, the boxes keep what was typed; added, they are emptied.
    QCOMPARE(f->w.rowsEdit->text(), stored.isEmpty() ? rows : QString());
}

void TestClassrooms::enterAndEscapeInTheLayoutBoxes()
{
    // Return in either layout box must neither add a room, show a dialog nor close the window.
    for (QLineEdit* box : {f->w.rowsEdit, f->w.columnsEdit}) {
        box->setText("5");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(f->w.isVisible());
    }
    QCOMPARE(f->dialogs.boxes.size(), 0);
    QCOMPARE(f->db.scalar("select count(*) from t_js"), QString("2"));
    // Escape, by contrast, closes the window even from a layout box.
    QTest::keyClick(f->w.columnsEdit, Qt::Key_Escape);
    QVERIFY(!f->w.isVisible());
}

void TestClassrooms::aSmallerRoomOfANameInUseIsAsked_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("declined") << false;
    QTest::newRow("taken") << true;
}

// A second room named B202 with 2 seats: the name seats no more than its
// smallest room, and B202 holds 3 candidates.
void TestClassrooms::aSmallerRoomOfANameInUseIsAsked()
{
    QFETCH(bool, yes);
    f->db.addRoster({"1|K1|S1", "1|K1|S2", "1|K1|S3"});
    // Paper 1's three candidates sit in jsid 2 (B202) in period 1, which is also entered in t_cc.
    f->db.exec("INSERT INTO t_kscs(cc,sjxh,sjxh1,jsid) VALUES('1','1','1',2); INSERT INTO t_cc(cc) VALUES('1')");
    // quote(jsm) keeps the stored case visible, so a row renamed to b202 would fail the
    // comparison.
    const QStringList before = f->db.rows("SELECT jsid, quote(jsm), rnrs FROM t_js ORDER BY jsid");
    f->dialogs.confirmAnswers = {yes};
    // Lower case b202 matches B202, and the new room would be that name's smallest at 2 seats,
    // below its 3 candidates; the question names the room as stored.
    add("b202", "2");
    const QString question = "按新教室的容纳人数，以下教室坐不下已安排的考生：\n教室 B202（容纳 2 人）第 1 场 3 人\n"
                             "仍要保存吗？保存后请在“3.指定教室”中重新安排这些教室。";
    if (!yes) {
        QCOMPARE(f->dialogs.takeTexts(), QStringList{question});
        QCOMPARE(f->db.rows("SELECT jsid, quote(jsm), rnrs FROM t_js ORDER BY jsid"), before);
        // Once declined, nothing is written, the typed name stays in the box, and the term checks
        // find no fault.
        QCOMPARE(f->w.Edit1->text(), QString("b202"));
        QCOMPARE(termFaults(f->db), QStringList());
        return;
    }
    QCOMPARE(f->dialogs.takeTexts(), (QStringList{question, "增加成功"}));
    // Once accepted, the new room is stored as id 3 with the name as typed, and the existing B202
    // row is not changed.
    QCOMPARE(f->db.rows("SELECT jsid, quote(jsm), rnrs FROM t_js ORDER BY jsid"), before + QStringList{"3|'b202'|2"});
}

QTEST_MAIN(TestClassrooms)
#include "tst_classrooms.moc"
