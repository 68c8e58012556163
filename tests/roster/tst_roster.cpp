// The roster window: its four searches, the editing group filled by a row
// click, and adding, changing and deleting roster rows, checked in t_bjgmd.
#include "ComboBox.h"
#include "DBGrid.h"
#include "GridRows.h"
#include "RecordingDialogs.h"
#include "TestDatabase.h"
#include "Unit1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// sjxh|kcxh|xh|xm|kcdm|kcmc|skjs|kkyx|bz|hbk. Paper 2 sits first, paper 1
// later; paper 3 is not placed yet, so it has no exam time and sorts first.
const QStringList roster = {
    "1|K1|S1|张三|C1|高等数学|王老师|数学系|重修|补考",
    "1|K1|S2|李四|C1|高等数学|王老师|数学系||缓考",
    "2|K2|S1|张三|C2|大学英语|赵老师|外语系||补考",
    "3|K3|S1|张三|C3|线性代数|钱老师|数学系||补考",
    "1|K4|S3|王五|C1|高等数学|孙老师|数学系||补考",
};

// Drives the roster window over a fresh test database holding a small roster, one room and two
// sittings, and checks both what the window shows and the rows left in t_bjgmd. Fixture builds the
// database, a RecordingDialogs that collects message texts and answers confirmations, and the
// window that uses it. A test reads those messages with takeTexts. Most tests search, click a grid
// row to fill the editing group, type into boxes, then press a button, and the window must refuse
// to add or change without a clicked row. allRoster reads rows in rowid order, so a row the window
// adds comes last.
const char* allRoster = "select sjxh,kcxh,xh,xm,kcdm,kcmc,skjs,kkyx,bz,hbk from t_bjgmd order by rowid";

// The window over a fresh database, shown as the main menu shows it.
struct Fixture {
    explicit Fixture(const QStringList& rows = roster)
    {
        db.addRoster(rows);
        // Paper 2 is placed at sitting 1 and paper 1 at sitting 2, the later time. The tests
        // expect paper 1's rows to show that time and room A101, and paper 3 gets no sitting at
        // all.
        db.exec("INSERT INTO t_js(jsm,rnrs) VALUES('A101',40);"
                "INSERT INTO t_kscs(cc,sjxh,sjxh1,jsid) VALUES('1','2','2',0),('2','1','1',1);"
                "INSERT INTO t_cc VALUES('1','2024-01-10 08:00'),('2','2024-01-11 08:00');");
        window = std::make_unique<TForm1>(dialogs);
        window->data().reconfigure();
        window->show();
    }

    // The radio button is clicked before the text is set because clicking it empties the other
    // boxes.
    void search(QRadioButton* way, QLineEdit* box, const QString& text)
    {
        way->click();
        box->setText(text);
        window->Button1->click();
    }

    // A real mouse click on the viewport goes through the grid's click handling the way a user's
    // does. Moving the current index does not count as a click, as
    // changeGoesToTheClickedRowWhereverTheCursorWent shows.
    void clickRow(int row)
    {
        DBGrid* grid = window->DBGrid1;
        const QRect cell = grid->visualRect(grid->QAbstractItemView::model()->index(row, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // What the grid shows in one column, top to bottom.
    QStringList gridColumn(int column) const
    {
        return gridRows(window->DBGrid1, {column});
    }

    // Members are destroyed in reverse order, so the window goes before the dialogs and database
    // it was built over.
    TestDatabase db;
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> window;
};

// Replaces a box's text the way typing does, so the box counts as changed.
void type(QLineEdit* box, const QString& text)
{
    // The tests rely on an edit through insert leaving isModified set, unlike setText, which
    // clears it.
    box->selectAll();
    box->insert(text);
}

// Numbered from 1 so the data rows can carry a way as an int. searchWay maps any value past
// ByCourseCode to the course-name search.
enum Way { ByCourseNumber = 1, ByStudent, ByCourseCode, ByCourseName };

std::pair<QRadioButton*, QLineEdit*> searchWay(TForm1& w, int way)
{
    switch (way) {
    case ByCourseNumber: return {w.RadioButton1, w.Edit1};
    case ByStudent: return {w.RadioButton2, w.Edit2};
    case ByCourseCode: return {w.RadioButton3, w.Edit3};
    default: return {w.RadioButton4, w.Edit4};
    }
}

} // namespace

class TestRoster : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchesFindAndOrder_data();
    void searchesFindAndOrder();
    void searchWithoutResultSaysSo();
    void radioButtonEmptiesTheOtherBoxes();
    void quotesAndPercentSignsAreTakenLiterally();
    void rowClickFillsTheEditingGroup();
    void addStoresAStudentForTheClickedCourse();
    void changeWritesOnlyTheTypedBoxes_data();
    void changeWritesOnlyTheTypedBoxes();
    void changeGoesToTheClickedRowWhereverTheCursorWent();
    void deleteAsksThenRemovesEveryMatchingRow();
    void exitClearsTheWorkButKeepsTheSearch();
    void addingOrChangingWithoutAClickedRowIsRefused();
    void deletedRowStillShownIsNoHandleOnANewerRow();
    void typedKindIsNotAddedToTheList();
};

void TestRoster::searchesFindAndOrder_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("text");
    // The order checks sorting: for student S1, the unplaced K3 comes first, then K2 at the
    // earlier sitting, then K1 at the later one.
    QTest::addColumn<QStringList>("courses"); // kcxh of the rows, in order
    // Label30 is 2 only after the course-number search for K1, which has two rows. Every other way
    // leaves the 1 set by the K4 search before it.
    QTest::addColumn<QString>("label30");

    QTest::newRow("course number") << int(ByCourseNumber) << "K1" << QStringList{"K1", "K1"} << "2";
    QTest::newRow("student in every course by exam time") << int(ByStudent) << "S1" << QStringList{"K3", "K2", "K1"} << "1";
    // The lowercase student number finds the same three rows as S1.
    QTest::newRow("student number ignores case") << int(ByStudent) << "s1" << QStringList{"K3", "K2", "K1"} << "1";
    QTest::newRow("course code") << int(ByCourseCode) << "C1" << QStringList{"K1", "K1", "K4"} << "1";
    QTest::newRow("part of the course name") << int(ByCourseName) << "数学" << QStringList{"K1", "K1", "K4"} << "1";
    // An empty name matches every row, and ordering by exam time puts all three K1-paper rows
    // last.
    QTest::newRow("empty course name lists every row") << int(ByCourseName) << "" << QStringList{"K3", "K2", "K1", "K1", "K4"} << "1";
}

// Every search first follows a course-number search for K4 (one row), so
// Label30 shows whether the search under test touched it.
void TestRoster::searchesFindAndOrder()
{
    QFETCH(int, way);
    QFETCH(QString, text);
    QFETCH(QStringList, courses);
    QFETCH(QString, label30);

    Fixture f;
    TForm1& w = *f.window;
    f.search(w.RadioButton1, w.Edit1, "K4");
    const auto [radio, box] = searchWay(w, way);
    f.search(radio, box, text);

    QCOMPARE(f.gridColumn(1), courses);
    // Label12 shows the row count of the search under test.
    QCOMPARE(w.Label12->text(), QString::number(courses.size()));
    QCOMPARE(w.Label30->text(), label30);
    QCOMPARE(f.dialogs.takeTexts(), QStringList());
    // The exam time and room of a placed paper are shown with its rows.
    const int k1 = int(courses.indexOf("K1"));
    QCOMPARE(f.gridColumn(10).value(k1), QString("2024-01-11 08:00"));
    QCOMPARE(f.gridColumn(11).value(k1), QString("A101"));
}

void TestRoster::searchWithoutResultSaysSo()
{
    Fixture f;
    TForm1& w = *f.window;
    f.search(w.RadioButton1, w.Edit1, "K1");
    f.search(w.RadioButton3, w.Edit3, "C9");
    // The failed search shows exactly one message and empties the grid. Label30 keeps the 2 from
    // the K1 search before it.
    QCOMPARE(f.dialogs.takeTexts(), QStringList{"查询不到"});
    QCOMPARE(w.Label12->text(), QString("0"));
    QCOMPARE(w.Label30->text(), QString("2"));
    QCOMPARE(w.DBGrid1->QAbstractItemView::model()->rowCount(), 0);
}

void TestRoster::radioButtonEmptiesTheOtherBoxes()
{
    Fixture f;
    TForm1& w = *f.window;
    const QList<QLineEdit*> boxes = {w.Edit1, w.Edit2, w.Edit3, w.Edit4};
    for (int way = ByCourseNumber; way <= ByCourseName; ++way) {
        for (QLineEdit* box : boxes)
            box->setText(box->objectName());
        const auto [radio, kept] = searchWay(w, way);
        radio->click();
        for (QLineEdit* box : boxes)
            QCOMPARE(box->text(), box == kept ? kept->objectName() : QString());
    }
}

void TestRoster::quotesAndPercentSignsAreTakenLiterally()
{
    // Every field holds quotes, percent signs or underscores. The second row fails every search
    // below as long as quotes are kept and % and _ match only themselves. If quotes were dropped
    // and LIKE wildcards applied, "K'1%_" would also match K11, "S'1\"%" S11 and "C\"1%" C11.
    const QString tricky = "9'%|K'1%_|S'1\"%|O'Brien 100%|C\"1%|50% 'off' \"x\"|T'%|D%'|b'%_|补考";
    Fixture f({tricky, "9|K11|S11|甲|C11|500 off|T|D||补考"});
    TForm1& w = *f.window;

    const QList<std::pair<int, QString>> searches = {
        {ByCourseNumber, "K'1%_"}, {ByStudent, "S'1\"%"}, {ByCourseCode, "C\"1%"}, {ByCourseName, "0% 'off' \""}};
    for (const auto& [way, text] : searches) {
        const auto [radio, box] = searchWay(w, way);
        f.search(radio, box, text);
        QVERIFY2(f.gridColumn(2) == QStringList{"S'1\"%"}, qPrintable(text));
    }
    // Only the first row's course name holds a literal percent sign, so a wildcard reading would
    // list both rows.
    f.search(w.RadioButton4, w.Edit4, "%");
    QCOMPARE(f.gridColumn(2), QStringList{"S'1\"%"});

    f.clickRow(0);
    type(w.Edit5, "S'2\"%_");
    type(w.Edit9, "D'Arcy 5%");
    w.Button2->click();
    // The added row copies the clicked row's other fields, its remark included, and comes last in
    // rowid order.
    QCOMPARE(f.db.rows(allRoster).last(), QString("9'%|K'1%_|S'2\"%_|D'Arcy 5%|C\"1%|50% 'off' \"x\"|T'%|D%'|b'%_|补考"));

    f.search(w.RadioButton2, w.Edit2, "S'2\"%_");
    f.clickRow(0);
    type(w.Edit9, "it's 100%");
    w.Button5->click();
    // Inside an SQL literal a single quote is written twice, so this reads the student stored as
    // S'2"%_.
    QCOMPARE(f.db.scalar("select xm from t_bjgmd where xh='S''2\"%_'"), QString("it's 100%"));

    // Drops the messages of the add and change above, so the check below sees only the delete's.
    f.dialogs.takeTexts();
    f.search(w.RadioButton2, w.Edit2, "S'2\"%_");
    f.clickRow(0);
    w.Button4->click();
    QCOMPARE(f.dialogs.takeTexts(), (QStringList{"是否删除？ ", "删除成功"}));
    QCOMPARE(f.db.rows("select xh from t_bjgmd order by rowid"), (QStringList{"S'1\"%", "S11"}));
}

void TestRoster::rowClickFillsTheEditingGroup()
{
    Fixture f;
    TForm1& w = *f.window;
    f.search(w.RadioButton2, w.Edit2, "S1");
    // Row 2 of the S1 search is the K1 row from the first roster line, with its remark and the
    // later sitting's time and room.
    f.clickRow(2);

    const QList<std::pair<QWidget*, QString>> shown = {
        {w.Edit5, "S1"}, {w.Edit9, "张三"}, {w.Label15, "1"}, {w.Label32, "1"}, {w.Label16, "K1"},
        {w.Label29, "C1"}, {w.Label17, "高等数学"}, {w.Label19, "王老师"}, {w.Label21, "数学系"},
        {w.Label23, "重修"}, {w.Label25, "2024-01-11 08:00"}, {w.Label27, "A101"}};
    for (const auto& [widget, text] : shown) {
        // Edits and labels both expose a text property, so one loop checks both kinds of widget.
        const QVariant value = widget->property("text");
        QVERIFY2(value.toString() == text, qPrintable(widget->objectName() + " shows " + value.toString()));
    }
    QCOMPARE(w.ComboBox1->currentText(), QString("补考"));
    // Text the window fills in on a click does not count as typed.
    QVERIFY(!w.Edit5->isModified());
    QVERIFY(!w.Edit9->isModified());

    // Typing marks a box; the next click marks it as untouched again.
    type(w.Edit9, "改");
    QVERIFY(w.Edit9->isModified());
    f.clickRow(0);
    QCOMPARE(w.Label16->text(), QString("K3"));
    // K3 has no sitting, so its time label is empty.
    QCOMPARE(w.Label25->text(), QString());
    QVERIFY(!w.Edit9->isModified());
}

void TestRoster::addStoresAStudentForTheClickedCourse()
{
    Fixture f;
    TForm1& w = *f.window;
    f.search(w.RadioButton1, w.Edit1, "K1");
    f.clickRow(0);
    type(w.Edit5, "S9");
    type(w.Edit9, "新生");
    w.ComboBox1->setCurrentText("缓考");
    w.Button2->click();

    QCOMPARE(f.dialogs.takeTexts(), QStringList{"添加成功"});
    // The order of the two K1 rows is not fixed here. The clicked row's remark is therefore looked
    // up through the student number the grid shows first.
    const QString clickedBz = f.db.scalar("select bz from t_bjgmd where kcxh='K1' and xh=?", {f.gridColumn(2).first()});
    QCOMPARE(f.db.rows(allRoster).size(), roster.size() + 1);
    QCOMPARE(f.db.rows(allRoster).last(), "1|K1|S9|新生|C1|高等数学|王老师|数学系|" + clickedBz + "|缓考");
    // Shown at the end of the grid, with the paper's time and room.
    QCOMPARE(f.gridColumn(2), (QStringList{f.gridColumn(2).at(0), f.gridColumn(2).at(1), "S9"}));
    QCOMPARE(f.gridColumn(10).last(), QString("2024-01-11 08:00"));
    QCOMPARE(f.gridColumn(11).last(), QString("A101"));
    // Time and room follow from the paper: nothing outside the roster changed.
    QCOMPARE(f.db.rows("select cc,sjxh,jsid from t_kscs order by cc"), (QStringList{"1|2|0", "2|1|1"}));

    // The added row is now the one being edited.
    type(w.Edit9, "新生甲");
    // A change right after an add goes to the added row and not to the one clicked before it.
    w.Button5->click();
    QCOMPARE(f.db.rows("select xh,xm from t_bjgmd where kcxh='K1' order by rowid"),
             (QStringList{"S1|张三", "S2|李四", "S9|新生甲"}));

    f.search(w.RadioButton1, w.Edit1, "K1");
    // A fresh search for K1 now finds three rows.
    QCOMPARE(w.Label12->text(), QString("3"));
}

void TestRoster::changeWritesOnlyTheTypedBoxes_data()
{
    QTest::addColumn<QString>("number"); // typed into Edit5; null: not typed in
    QTest::addColumn<QString>("name");   // typed into Edit9; null: not typed in
    QTest::addColumn<QString>("stored"); // xh|xm of the clicked roster row afterwards

    QTest::newRow("name only") << QString() << "张叁" << "S1|张叁";
    QTest::newRow("number only") << "S7" << QString() << "S7|张三";
    QTest::newRow("both") << "S7" << "张叁" << "S7|张叁";
    // Pressing change with nothing typed still reports success and leaves the row as it was.
    QTest::newRow("neither") << QString() << QString() << "S1|张三";
}

// The student is listed twice under K1: only the clicked row may change.
void TestRoster::changeWritesOnlyTheTypedBoxes()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, stored);

    // The first roster line is used twice, so K1 holds two identical rows and only the one clicked
    // at row 1 may change. The K2 line gives the same student a row in another course.
    Fixture f(QStringList{roster[0], roster[0], roster[2]});
    TForm1& w = *f.window;
    f.search(w.RadioButton1, w.Edit1, "K1");
    f.clickRow(1);
    // What the program set in a box it did not mark as typed does not count.
    w.Edit5->setText("S-not-typed");
    w.Edit9->setText("not typed");
    if (!number.isNull())
        type(w.Edit5, number);
    if (!name.isNull())
        type(w.Edit9, name);
    w.Button5->click();

    QCOMPARE(f.dialogs.takeTexts(), QStringList{"修改成功"});
    QStringList k1 = f.db.rows("select xh||'|'||xm from t_bjgmd where kcxh='K1'");
    QStringList expected = {stored, "S1|张三"};
    // The query has no order by and the two rows may be identical, so both lists are sorted before
    // they are compared.
    k1.sort();
    expected.sort();
    QCOMPARE(k1, expected);
    // The student's K2 row keeps every field, including its empty remark.
    QCOMPARE(f.db.scalar("select xh||'|'||xm||'|'||bz||'|'||hbk from t_bjgmd where kcxh='K2'"), QString("S1|张三||补考"));
}

void TestRoster::changeGoesToTheClickedRowWhereverTheCursorWent()
{
    Fixture f;
    TForm1& w = *f.window;
    f.search(w.RadioButton1, w.Edit1, "K1");
    f.clickRow(0);
    const QString clicked = f.gridColumn(2).at(0);
    w.DBGrid1->setCurrentIndex(w.DBGrid1->QAbstractItemView::model()->index(1, 0)); // keyboard cursor to the other row
    // The query's current row has moved to 1, yet the change must still go to the row clicked at
    // 0.
    QCOMPARE(w.data().ADOQuery21.currentRow(), 1);
    type(w.Edit9, "改名");
    w.Button5->click();
    QCOMPARE(f.db.rows("select xh from t_bjgmd where xm='改名'"), QStringList{clicked});
}

void TestRoster::deleteAsksThenRemovesEveryMatchingRow()
{
    Fixture f(roster + QStringList{
                  "1|K1|S1|张三丰|C1|高等数学|王老师|数学系|另|缓考", // same course: name, remark, kind do not matter
                  "1|K1|S1|张三|C1|高等数学|李老师|数学系||补考",     // another teacher: stays
              });
    TForm1& w = *f.window;
    const QStringList before = f.db.rows(allRoster);
    f.search(w.RadioButton2, w.Edit2, "S1");
    QCOMPARE(f.gridColumn(1), (QStringList{"K3", "K2", "K1", "K1", "K1"}));
    // Clicks the first S1 row under K1 whose teacher column matches the first roster line.
    f.clickRow(f.gridColumn(6).indexOf("王老师"));

    // The first confirmation is declined, so nothing may be deleted.
    f.dialogs.confirmAnswers = {false};
    w.Button4->click();
    QCOMPARE(f.dialogs.boxes.size(), 1);
    QCOMPARE(f.dialogs.boxes.first().kind, QString("confirm"));
    QCOMPARE(f.dialogs.takeTexts(), QStringList{"是否删除？ "});
    QCOMPARE(f.db.rows(allRoster), before);

    // No answer is queued this time, and the deletion goes ahead.
    w.Button4->click();
    QCOMPARE(f.dialogs.takeTexts(), (QStringList{"是否删除？ ", "删除成功"}));
    // Both rows under K1 for S1 with that teacher are gone, the one differing only in name, remark
    // and kind included. The row with another teacher and all other courses stay.
    QCOMPARE(f.db.rows("select kcxh,xh,skjs from t_bjgmd order by rowid"),
             (QStringList{"K1|S2|王老师", "K2|S1|赵老师", "K3|S1|钱老师", "K4|S3|孙老师", "K1|S1|李老师"}));
    QCOMPARE(f.gridColumn(1).size(), 5); // the grid is not read again

    // Deleting it again reaches no row, and says so.
    w.Button4->click();
    QCOMPARE(f.dialogs.takeTexts(), (QStringList{"是否删除？ ", "该记录已被删除或修改，请重新查询"}));
    QCOMPARE(f.db.rows(allRoster).size(), 5);
}

void TestRoster::exitClearsTheWorkButKeepsTheSearch()
{
    Fixture f;
    TForm1& w = *f.window;
    DataModule& dm = w.data();
    // Opens three of the data module's queries so the exit can be seen to close them.
    for (QuerySlot* q : {&dm.ADOQuery19, &dm.ADOQuery15, &dm.ADOQuery17}) {
        q->SQL.Clear();
        q->SQL.Add("select * from t_js");
        q->Open();
    }
    f.search(w.RadioButton1, w.Edit1, "K1");
    f.clickRow(0);
    type(w.Edit9, "改");
    w.ComboBox1->setCurrentText("缓考");
    // Pressing the exit button hides the window.
    w.Button3->click();

    QVERIFY(!w.isVisible());
    for (QuerySlot* q : {&dm.ADOQuery21, &dm.ADOQuery19, &dm.ADOQuery15, &dm.ADOQuery17})
        QVERIFY2(!q->Active(), qPrintable(q->name()));
    QCOMPARE(w.DBGrid1->QAbstractItemView::model()->rowCount(), 0);
    for (QLabel* label : {w.Label12, w.Label15, w.Label16, w.Label17, w.Label19, w.Label21, w.Label23, w.Label25,
                          w.Label27, w.Label29, w.Label32})
        QVERIFY2(label->text().isEmpty(), qPrintable(label->objectName()));
    QCOMPARE(w.Edit5->text(), QString());
    QCOMPARE(w.Edit9->text(), QString());
    QVERIFY(!w.Edit9->isModified());
    // The search box, the chosen way, the kind and Label30 survive the exit.
    QCOMPARE(w.Edit1->text(), QString("K1"));
    QVERIFY(w.RadioButton1->isChecked());
    QCOMPARE(w.ComboBox1->currentText(), QString("缓考"));
    QCOMPARE(w.Label30->text(), QString("2"));
    QCOMPARE(f.dialogs.takeTexts(), QStringList());
}

// Each case ends by pressing add or change; nothing may be written and the
// box must say why.
void TestRoster::addingOrChangingWithoutAClickedRowIsRefused()
{
    const QString pickRow = "请先查询，并在查询结果中点击一行";
    const QString noNumber = "学号不能为空";
    struct Case {
        const char* name;
        std::function<void(Fixture&)> steps;
        QString message;
    };
    const QList<Case> cases = {
        {"add with no result", [](Fixture& f) { type(f.window->Edit5, "S9"); f.window->Button2->click(); }, pickRow},
        {"add before a click", [](Fixture& f) {
             f.search(f.window->RadioButton1, f.window->Edit1, "K1");
             type(f.window->Edit5, "S9");
             f.window->Button2->click();
         }, pickRow},
        {"change before a click", [](Fixture& f) {
             f.search(f.window->RadioButton1, f.window->Edit1, "K1");
             type(f.window->Edit9, "改");
             f.window->Button5->click();
         }, pickRow},
        {"add after closing and opening again", [](Fixture& f) {
             f.search(f.window->RadioButton1, f.window->Edit1, "K1");
             f.clickRow(0);
             f.window->close();
             f.window->show();
             type(f.window->Edit5, "S9");
             f.window->Button2->click();
         }, pickRow},
        {"add after exit and a new search", [](Fixture& f) {
             f.search(f.window->RadioButton1, f.window->Edit1, "K1");
             f.clickRow(0);
             f.window->Button3->click();
             f.window->show();
             f.search(f.window->RadioButton1, f.window->Edit1, "K1");
             type(f.window->Edit5, "S9");
             f.window->Button2->click();
         }, pickRow},
        {"change after a new search", [](Fixture& f) {
             f.search(f.window->RadioButton1, f.window->Edit1, "K1");
             f.clickRow(0);
             f.search(f.window->RadioButton1, f.window->Edit1, "K2");
             type(f.window->Edit9, "改");
             f.window->Button5->click();
         }, pickRow},
        {"change after deleting the row", [](Fixture& f) {
             f.search(f.window->RadioButton1, f.window->Edit1, "K2");
             f.clickRow(0);
             f.window->Button4->click();
             // The deleted row is added back with the same content, so a change that found its row
             // by content alone would reach it.
             f.db.addRoster({roster[2]});
             type(f.window->Edit9, "改");
             f.window->Button5->click();
         }, pickRow},
        {"add with an empty student number", [](Fixture& f) {
             f.search(f.window->RadioButton1, f.window->Edit1, "K1");
             f.clickRow(0);
             // A number made only of spaces counts as empty.
             type(f.window->Edit5, "  ");
             f.window->Button2->click();
         }, noNumber},
        {"change to an empty student number", [](Fixture& f) {
             f.search(f.window->RadioButton1, f.window->Edit1, "K1");
             f.clickRow(0);
             // The number is emptied while a name is typed, so the change is refused for the
             // number and not for lack of typed boxes.
             type(f.window->Edit5, "");
             type(f.window->Edit9, "改");
             f.window->Button5->click();
         }, noNumber},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Rows are compared by content rather than rowid, so the delete and re-add in one case
        // still compares equal to the start.
        const QStringList before = f.db.rows("select sjxh,kcxh,xh,xm,kcdm,kcmc,skjs,kkyx,bz,hbk from t_bjgmd order by sjxh,kcxh,xh");
        c.steps(f);
        // Only the last message is checked, since some cases show confirmation and success
        // messages first.
        QVERIFY2(f.dialogs.lastText() == c.message, c.name);
        QVERIFY2(f.db.rows("select sjxh,kcxh,xh,xm,kcdm,kcmc,skjs,kkyx,bz,hbk from t_bjgmd order by sjxh,kcxh,xh") == before, c.name);
    }
}

// The roster's last row is deleted and a student added for its course: the
// deleted row, still shown, must not stand for the new one.
void TestRoster::deletedRowStillShownIsNoHandleOnANewerRow()
{
    Fixture f;
    TForm1& w = *f.window;
    // S3 has only one row, under K4.
    f.search(w.RadioButton2, w.Edit2, "S3");
    f.clickRow(0);
    w.Button4->click();
    type(w.Edit5, "S9");
    type(w.Edit9, "新生");
    // The add still succeeds after the delete, taking its course fields from the deleted row shown
    // in the grid.
    w.Button2->click();
    QCOMPARE(f.dialogs.takeTexts(), (QStringList{"是否删除？ ", "删除成功", "添加成功"}));
    const QStringList before = f.db.rows(allRoster);
    QCOMPARE(before.last(), QString("1|K4|S9|新生|C1|高等数学|孙老师|数学系||补考"));

    // Row 0 is still the deleted S3 row, whose course fields match the new row. A change must not
    // fall on that newer row.
    f.clickRow(0);
    QCOMPARE(w.Edit5->text(), QString("S3"));
    type(w.Edit9, "改名");
    w.Button5->click();
    QCOMPARE(f.dialogs.takeTexts(), QStringList{"该记录已被删除或修改，请重新查询"});
    QCOMPARE(f.db.rows(allRoster), before);
    QCOMPARE(f.gridColumn(3), (QStringList{"王五", "新生"}));
}

void TestRoster::typedKindIsNotAddedToTheList()
{
    Fixture f;
    TForm1& w = *f.window;
    f.search(w.RadioButton1, w.Edit1, "K2");
    f.clickRow(0);
    // The kind combo box is editable, and text is typed into its line edit.
    QLineEdit* kind = w.ComboBox1->lineEdit();
    kind->setFocus();
    kind->selectAll();
    for (const QChar ch : QString("重修"))
        QTest::sendKeyEvent(QTest::Click, kind, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(kind, Qt::Key_Return);
    // An editable combo box can add entered text as an item when Return is pressed. The count
    // staying at 2 shows the list did not grow.
    QCOMPARE(w.ComboBox1->count(), 2);
    QCOMPARE(w.ComboBox1->currentText(), QString("重修"));
    type(w.Edit5, "S9");
    w.Button2->click();
    // The typed kind is still what the add stores.
    QCOMPARE(f.db.scalar("select hbk from t_bjgmd where xh='S9'"), QString("重修"));
}

QTEST_MAIN(TestRoster)
#include "tst_roster.moc"
