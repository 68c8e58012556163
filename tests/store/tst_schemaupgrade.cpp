// A database made with the earlier layout (schema-version0.sql: no roster
// key, NULLs allowed) is brought to the current layout when the program
// connects, without losing a row.
#include "DataModule.h"
#include "DbError.h"
#include "SlotSteps.h"
#include "StatementHook.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTest>
#include <sqlite3.h>
#include <thread>

// Qt Test runs each private slot below as one test case, against its own TestDatabase.
// olderVersionGainsTheLaterTables_data supplies rows, so its partner runs once per row with that
// row's values.
class TestSchemaUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void olderDatabaseKeepsEveryRow();
    void failedUpgradeLeavesTheFileAsItWas();
    void currentDatabaseIsLeftAlone();
    void olderVersionGainsTheLaterTables_data();
    void olderVersionGainsTheLaterTables();
    void lockedUpgradeIsTriedAgain();
    void papersOnlyBlanksTellApartStayApart();
    void extraViewsAndIndexesStayWhereTheyApply();
    void columnWithDataIsNeverDropped();
    void newerFileIsRefused();
    void newerFileInWalModeIsRefusedUntouched();
    void twoProgramsUpgradeAtOnce();
};

namespace {

// Replaces the test database by one made from the earlier layout.
void makeOlderDatabase(TestDatabase& db)
{
    QFile schema(QStringLiteral(PAIKAO_OLD_SCHEMA));
    // QVERIFY only returns from this helper when it fails, so a caller that must stop checks
    // QTest::currentTestFailed() afterwards.
    QVERIFY(schema.open(QIODevice::ReadOnly));
    // The file TestDatabase made is removed before the old script runs, so the earlier layout is
    // built from that script alone.
    QFile::remove(db.file());
    db.exec(QString::fromUtf8(schema.readAll()));
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestSchemaUpgrade::olderDatabaseKeepsEveryRow()
{
    TestDatabase db;
    makeOlderDatabase(db);
    QVERIFY(!QTest::currentTestFailed());
    // " 3" is a paper number typed with blanks, NULLs stand where cells were
    // empty; a roster row and room 3 were deleted.
    db.exec("INSERT INTO t_bjgmd VALUES('1','K1','S1','甲','C1','数学','王',NULL,NULL,'补考');"
            "INSERT INTO t_bjgmd VALUES(' 3','K2','S2','乙','C2','英语','李','外语系','','缓考');"
            "INSERT INTO t_bjgmd VALUES(NULL,'K3','S3',NULL,NULL,NULL,NULL,NULL,NULL,NULL);"
            "INSERT INTO t_bjgmd VALUES('1','K1','S4','丁','C1','数学','王',NULL,NULL,'补考');"
            "DELETE FROM t_bjgmd WHERE xh='S4';"
            "INSERT INTO t_js(jsm,rnrs) VALUES('A101',40),('B202',NULL),('C303',30);"
            "DELETE FROM t_js WHERE jsm='C303';"
            "INSERT INTO t_kscs(cc,sjxh,sjxh1,jsid) VALUES('1','1','1',1),('2','3 ','3 ',2);"
            "INSERT INTO t_cc(cc) VALUES('1'),('2');"
            "INSERT INTO t_print1(sjxh,xh,js) VALUES('1','S1',NULL);");
    const QStringList keys = db.rows("select rowid from t_bjgmd order by rowid");

    DataModule dm;
    dm.reconfigure();
    // No statement has run on the connection yet; this first one is what brings the file to the
    // current layout.
    openOn(dm.ADOQuery21, "select * FROM hbkap order by xh");

    // A user_version of 4 marks the current layout; every upgrade test below ends on it.
    QCOMPARE(db.scalar("PRAGMA user_version"), QString("4"));
    QCOMPARE(db.rows("select rid from t_bjgmd order by rid"), keys);
    // Text NULLs become '' and the blanks around " 3" are trimmed to '3'. Row 3 had NULL in almost
    // every column and comes out with '' in each.
    QCOMPARE(db.rows("select rid, quote(sjxh), xh, quote(xm), quote(kkyx), quote(bz) from t_bjgmd order by rid"),
             (QStringList{"1|'1'|S1|'甲'|''|''", "2|'3'|S2|'乙'|'外语系'|''", "3|''|S3|''|''|''"}));
    // A NULL capacity stays NULL, unlike the text columns. Room ids 1 and 2 survive, and the
    // deleted C303 leaves no row.
    QCOMPARE(db.rows("select jsid, jsm, quote(rnrs) from t_js order by jsid"), (QStringList{"1|A101|40", "2|B202|NULL"}));
    QCOMPARE(db.rows("select cc, sjxh, sjxh1, jsid from t_kscs order by cc"), (QStringList{"1|1|1|1", "2|3|3|2"}));
    QCOMPARE(db.rows("select cc, quote(kssj) from t_cc order by cc"), (QStringList{"1|''", "2|''"}));
    // Both js, which was NULL, and kcxh, which the old table lacks, read as ''.
    QCOMPARE(db.rows("select sjxh, xh, quote(js), quote(kcxh) from t_print1"), QStringList{"1|S1|''|''"});
    // The paper typed " 3" is paper 3 of period 2 with its room.
    QCOMPARE(db.rows("select xh, cc, jsm from hbkap order by xh"), (QStringList{"S1|1|A101", "S2|2|B202", "S3||"}));
    QCOMPARE(dm.ADOQuery21.RecordCount(), 3);
    // K3 is the course whose roster row has no paper number.
    QCOMPARE(db.rows("select kcxh from nonsjxh"), QStringList{"K3"});

    // From now on ids are never handed out again: not the last roster row's
    // once deleted, not the room's deleted before the upgrade.
    db.exec("DELETE FROM t_bjgmd WHERE xh='S3'; INSERT INTO t_bjgmd(kcxh) VALUES('K9');"
            "INSERT INTO t_js(jsm,rnrs) VALUES('D404',10);");
    // rid 3 was the highest in use until S3 was deleted, yet K9 gets 4. A deleted highest id is
    // not reused.
    QCOMPARE(db.scalar("select rid from t_bjgmd where kcxh='K9'"), QString("4"));
    // C303 took jsid 3 before the upgrade and was deleted. The upgrade keeps that count, so D404
    // gets 4, not 3.
    QCOMPARE(db.scalar("select jsid from t_js where jsm='D404'"), QString("4"));
}

// A table in the way of the upgrade: nothing changes, the clerk is told, and
// the next statement after the obstacle is gone upgrades.
void TestSchemaUpgrade::failedUpgradeLeavesTheFileAsItWas()
{
    TestDatabase db;
    makeOlderDatabase(db);
    db.exec("INSERT INTO t_bjgmd VALUES(NULL,'K1','S1','甲','C1','数学','王',NULL,NULL,'补考');"
            "CREATE TABLE upgrading_t_js(x)");
    // This snapshot holds the type, name and CREATE text of every schema object. It proves
    // afterwards that a failed upgrade leaves the layout exactly as it was.
    const QString layout = db.rows("select type, name, sql from sqlite_master order by name").join(u'\n');
    DataModule dm;
    dm.reconfigure();
    try {
        openOn(dm.ADOQuery21, "select * FROM hbkap");
        QFAIL("the upgrade did not fail");
    } catch (const DbError& e) {
        QVERIFY2(e.engineText().startsWith("数据库升级失败："), qPrintable(e.engineText()));
    }
    // The failure leaves no table half made and no object renamed or dropped.
    QCOMPARE(db.rows("select type, name, sql from sqlite_master order by name").join(u'\n'), layout);
    QCOMPARE(db.scalar("PRAGMA user_version"), QString("0"));

    // The same DataModule is used without another reconfigure, so the retry happens on the next
    // statement alone.
    db.exec("DROP TABLE upgrading_t_js");
    openOn(dm.ADOQuery21, "select * FROM hbkap");
    QCOMPARE(dm.ADOQuery21.RecordCount(), 1);
    QCOMPARE(db.scalar("PRAGMA user_version"), QString("4"));
}

void TestSchemaUpgrade::currentDatabaseIsLeftAlone()
{
    TestDatabase db;
    db.addRoster({"1|K1|S1|甲|C1|数学|王|数学系||补考"});
    const QString layout = db.rows("select type, name, sql from sqlite_master order by name").join(u'\n');
    DataModule dm;
    dm.reconfigure();
    openOn(dm.ADOQuery21, "select * FROM hbkap");
    QCOMPARE(dm.ADOQuery21.RecordCount(), 1);
    QCOMPARE(db.rows("select type, name, sql from sqlite_master order by name").join(u'\n'), layout);
}

// A database of an earlier version gets what the later versions added
// exactly as a new one has it (a room's added columns where the engine puts
// them), and nothing else of it changes.
void TestSchemaUpgrade::olderVersionGainsTheLaterTables_data()
{
    // dropped holds SQL that strips a fresh database back to an earlier version. version is the
    // user_version written with it.
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<int>("version");
    QTest::newRow("version 1: no invigilators, no seats, no rules")
        << "DROP TABLE t_jkap; DROP TABLE t_jkjs; DROP TABLE t_zw; ALTER TABLE t_js DROP COLUMN ps; ALTER TABLE t_js DROP COLUMN ls;"
           "DROP TABLE t_pkyq;" << 1;
    QTest::newRow("version 2: no room layout, no seats, no rules")
        << "DROP TABLE t_zw; ALTER TABLE t_js DROP COLUMN ps; ALTER TABLE t_js DROP COLUMN ls; DROP TABLE t_pkyq;" << 2;
    // Each later version drops less: version 1 also lacks the invigilator tables, and version 2
    // keeps those.
    QTest::newRow("version 3: no rules") << "DROP TABLE t_pkyq;" << 3;
}

void TestSchemaUpgrade::olderVersionGainsTheLaterTables()
{
    QFETCH(QString, dropped);
    QFETCH(int, version);
    TestDatabase db;
    // Versions before 3 had no t_zw, so its four triggers are dropped along with it. Version 3
    // keeps them.
    const QString noSeats = "DROP TRIGGER t_zw_placement_moved; DROP TRIGGER t_zw_placement_gone;"
                            "DROP TRIGGER t_zw_paper_changed; DROP TRIGGER t_zw_row_gone;";
    const auto layout = [&db] {
        return db.rows("select type, name, sql from sqlite_master where name <> 't_js' order by name")
            + db.rows("select name, type, \"notnull\", dflt_value from pragma_table_info('t_js')");
    };
    // This snapshot is taken on the untouched new database. After the upgrade the stripped copy
    // must match it.
    const QStringList fresh = layout();
    // A pragma takes no parameter: the version, a number of this test's own, is written in.
    db.exec((version < 3 ? noSeats : QString()) + dropped + QStringLiteral("PRAGMA user_version = %1;").arg(version)
            + "INSERT INTO t_js(jsm,rnrs) VALUES('A101',40),('B202',30); DELETE FROM t_js WHERE jsm='B202';");
    // This paper number is written with a leading blank on purpose.
    db.addRoster({" 1|K1|S1|甲|C1|数学|王|数学系||补考"});
    DataModule dm;
    dm.reconfigure();
    openOn(dm.ADOQuery21, "select * FROM hbkap");
    QCOMPARE(dm.ADOQuery21.RecordCount(), 1);
    QCOMPARE(layout(), fresh);
    QCOMPARE(db.scalar("PRAGMA user_version"), QString("4"));
    // ' 1' keeps its blank: starting from versions 1 to 3, paper numbers are not trimmed as they
    // are from version 0.
    QCOMPARE(db.rows("select rid, quote(sjxh) from t_bjgmd"), QStringList{"1|' 1'"});
    // The columns ps and ls come back as 0 on a room that existed before the upgrade.
    QCOMPARE(db.rows("select jsid, jsm, rnrs, quote(ps), quote(ls) from t_js"), QStringList{"1|A101|40|0|0"});
    db.exec("INSERT INTO t_js(jsm,rnrs) VALUES('C303',10)");
    // B202 took jsid 2 before the upgrade and was deleted, so the new room gets 3.
    QCOMPARE(db.scalar("select jsid from t_js where jsm='C303'"), QString("3"));
}

// Another program writing the file when the program connects: the upgrade
// waits, gives up, and the next statement upgrades once the file is free.
void TestSchemaUpgrade::lockedUpgradeIsTriedAgain()
{
    TestDatabase db;
    makeOlderDatabase(db);
    db.exec("INSERT INTO t_bjgmd VALUES('1','K1','S1','甲','C1','数学','王',NULL,NULL,'补考')");
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(db.file().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE on a second connection holds the write lock, so the upgrade cannot write
    // until ROLLBACK.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    DataModule dm;
    dm.reconfigure();
    try {
        openOn(dm.ADOQuery21, "select rid FROM t_bjgmd");
        QFAIL("the upgrade did not wait for the lock");
    } catch (const DbError& e) {
        QVERIFY2(e.engineText().startsWith("数据库升级失败："), qPrintable(e.engineText()));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // With the lock released, the same query upgrades the file and then reads the one row.
    openOn(dm.ADOQuery21, "select rid FROM t_bjgmd");
    QCOMPARE(dm.ADOQuery21.RecordCount(), 1);
    QCOMPARE(db.scalar("PRAGMA user_version"), QString("4"));
}

// "3" and " 3" were two papers in two periods: neither may take the
// other's candidates, and the clerk hears once which numbers to change.
void TestSchemaUpgrade::papersOnlyBlanksTellApartStayApart()
{
    TestDatabase db;
    makeOlderDatabase(db);
    // '3' and ' 3' sit in periods 1 and 2; '4 ' clashes with nothing.
    db.exec("INSERT INTO t_bjgmd VALUES('3','K1','S1','甲','C1','数学','王',NULL,NULL,'补考');"
            "INSERT INTO t_bjgmd VALUES(' 3','K2','S2','乙','C2','英语','李',NULL,NULL,'补考');"
            "INSERT INTO t_bjgmd VALUES('4 ','K3','S3','丙','C3','物理','张',NULL,NULL,'补考');"
            "INSERT INTO t_kscs(cc,sjxh,sjxh1,jsid) VALUES('1','3','3',0),('2',' 3',' 3',0),('1','4 ','4 ',0);"
            "INSERT INTO t_cc(cc) VALUES('1'),('2');");
    DataModule dm;
    QStringList heard;
    // The notice is set before reconfigure so that notes from the upgrade are caught.
    dm.ADOConnection1.setUpgradeNotice([&](const QString& note) { heard.append(note); });
    dm.reconfigure();
    openOn(dm.ADOQuery21, "select * FROM hbkap");
    // The second statement proves the upgrade and its notice happen only once.
    openOn(dm.ADOQuery21, "select * FROM hbkap");
    // The clashing pair keeps its blanks. '4 ' has no twin, so it is trimmed to '4' and keeps
    // period 1.
    QCOMPARE(db.rows("select xh, quote(sjxh), cc from hbkap order by xh"),
             (QStringList{"S1|'3'|1", "S2|' 3'|2", "S3|'4'|1"}));
    QCOMPARE(heard, QStringList{"以下试卷序号只差空格，升级时按原样保留，没有合并：“ 3”、“3”。请在试卷编号中给它们不同的序号。"});
}

void TestSchemaUpgrade::extraViewsAndIndexesStayWhereTheyApply()
{
    TestDatabase db;
    makeOlderDatabase(db);
    // The column lou is not part of the current t_js. mine and mine_xm use only columns that
    // survive, while gone and gone_lou depend on lou.
    db.exec("INSERT INTO t_bjgmd VALUES('1','K1','S1','甲','C1','数学','王',NULL,NULL,'补考');"
            "ALTER TABLE t_js ADD COLUMN lou TEXT;"
            "CREATE VIEW mine AS SELECT xh, xm FROM t_bjgmd;"
            "CREATE INDEX mine_xm ON t_bjgmd(xm);"
            "CREATE VIEW gone AS SELECT lou FROM t_js;"
            "CREATE INDEX gone_lou ON t_js(lou);");
    DataModule dm;
    QStringList heard;
    dm.ADOConnection1.setUpgradeNotice([&](const QString& note) { heard.append(note); });
    dm.reconfigure();
    openOn(dm.ADOQuery21, "select * FROM mine");
    QCOMPARE(dm.ADOQuery21.RecordCount(), 1);
    QCOMPARE(db.scalar("PRAGMA user_version"), QString("4"));
    QCOMPARE(db.rows("select name from sqlite_master where name in ('mine', 'mine_xm', 'gone', 'gone_lou') order by name"),
             (QStringList{"mine", "mine_xm"}));
    // The view's notice comes first, then the index's. Each starts with the object's name and ends
    // with its definition after the colon.
    QCOMPARE(heard.size(), 2);
    QVERIFY2(heard[0].startsWith("查询 gone 不适用于新的表，升级时已删除："), qPrintable(heard[0]));
    QVERIFY2(heard[1].startsWith("索引 gone_lou 不适用于新的表，升级时已删除："), qPrintable(heard[1]));
}

void TestSchemaUpgrade::columnWithDataIsNeverDropped()
{
    TestDatabase db;
    makeOlderDatabase(db);
    db.exec("INSERT INTO t_bjgmd VALUES('1','K1','S1','甲','C1','数学','王',NULL,NULL,'补考');"
            "ALTER TABLE t_js ADD COLUMN lou TEXT; INSERT INTO t_js(jsm,rnrs,lou) VALUES('A101',40,'东楼')");
    const QString layout = db.rows("select type, name, sql from sqlite_master order by name").join(u'\n');
    DataModule dm;
    dm.reconfigure();
    try {
        openOn(dm.ADOQuery21, "select * FROM hbkap");
        QFAIL("a column with data was dropped");
    } catch (const DbError& e) {
        QCOMPARE(e.engineText(), QString("数据库升级失败：表 t_js 的列 lou 中有数据，本程序的表里没有这一列，升级会丢失这些数据。数据库没有改动。"));
    }
    QCOMPARE(db.rows("select type, name, sql from sqlite_master order by name").join(u'\n'), layout);
    QCOMPARE(db.scalar("select lou from t_js"), QString("东楼"));
    // Emptied, the column goes and the upgrade is done.
    db.exec("UPDATE t_js SET lou = '  '");
    openOn(dm.ADOQuery21, "select * FROM hbkap");
    QCOMPARE(db.scalar("PRAGMA user_version"), QString("4"));
}

void TestSchemaUpgrade::newerFileIsRefused()
{
    TestDatabase db;
    db.addRoster({"1|K1|S1|甲|C1|数学|王|数学系||补考"});
    // 99 is higher than any version the program knows.
    db.exec("PRAGMA user_version = 99");
    const QString layout = db.rows("select type, name, sql from sqlite_master order by name").join(u'\n');
    DataModule dm;
    dm.reconfigure();
    // The refusal is checked on two statements in a row, so it is not a one-time check that a
    // retry gets past.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            openOn(dm.ADOQuery21, "select * FROM hbkap");
            QFAIL("a newer file was used");
        } catch (const DbError& e) {
            QVERIFY2(e.engineText().startsWith("数据库文件的版本（99）比本程序所知的（")
                         && e.engineText().endsWith("）新，请用新版本的程序打开。为免损坏数据，本程序不使用这个文件。"),
                     qPrintable(e.engineText()));
        }
    }
    QCOMPARE(db.rows("select type, name, sql from sqlite_master order by name").join(u'\n'), layout);
}

// A newer program keeps its file in WAL mode: the file, its -wal and its
// journal mode stay exactly as they were.
void TestSchemaUpgrade::newerFileInWalModeIsRefusedUntouched()
{
    TestDatabase db;
    db.addRoster({"1|K1|S1|甲|C1|数学|王|数学系||补考"});
    sqlite3* newer = nullptr;
    QCOMPARE(sqlite3_open(db.file().toUtf8().constData(), &newer), SQLITE_OK);
    // With checkpoint-on-close turned off, closing leaves the written frames in the -wal. They are
    // not moved into the main file and the -wal is not removed.
    sqlite3_db_config(newer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The insert lands in the -wal, so both files have content to compare byte for byte.
    QCOMPARE(sqlite3_exec(newer, "PRAGMA journal_mode=WAL; PRAGMA user_version=99; INSERT INTO t_js(jsm,rnrs) VALUES('A101',40)",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(newer);
    const QByteArray file = bytesOf(db.file());
    const QByteArray wal = bytesOf(db.file() + "-wal");
    QVERIFY(!wal.isEmpty());

    DataModule dm;
    dm.reconfigure();
    try {
        openOn(dm.ADOQuery21, "select * FROM hbkap");
        QFAIL("a newer file was used");
    } catch (const DbError& e) {
        QVERIFY2(e.engineText().startsWith("数据库文件的版本（99）"), qPrintable(e.engineText()));
    }
    // Neither file may change by a single byte; even a checkpoint would fail this.
    QCOMPARE(bytesOf(db.file()), file);
    QCOMPARE(bytesOf(db.file() + "-wal"), wal);
    QCOMPARE(db.scalar("PRAGMA journal_mode"), QString("wal"));
}

// Two programs open a file a version old at once: both read its version before
// either takes the write lock. One upgrades; the other finds it done.
void TestSchemaUpgrade::twoProgramsUpgradeAtOnce()
{
    TestDatabase db;
    const QString fresh = db.rows("select type, name, sql from sqlite_master order by name").join(u'\n');
    // Dropping t_pkyq and writing 3 makes the file one version old.
    db.exec("DROP TABLE t_pkyq; PRAGMA user_version = 3;");
    db.addRoster({"1|K1|S1|甲|C1|数学|王|数学系||补考"});
    // A third program writing holds both at their write lock.
    sqlite3* writer = nullptr;
    QCOMPARE(sqlite3_open(db.file().toUtf8().constData(), &writer), SQLITE_OK);
    // The third connection holds the write lock, so both threads stop at their own BEGIN
    // IMMEDIATE.
    QCOMPARE(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QSemaphore waiting;
    // The hook's callback releases one permit of the semaphore. Two permits mean both threads have
    // reached BEGIN IMMEDIATE.
    const StatementHook hook("BEGIN IMMEDIATE", [&] { waiting.release(); });
    const QString connectionString = Connection::connectionStringFor(QDir::currentPath());
    QString said[2];
    // Each thread uses its own Connection and reports the row count of t_pkyq or the error text.
    auto program = [&](QString& result) {
        Connection connection;
        connection.setConnectionString(connectionString);
        try {
            result = connection.run(SqlText("select count(*) from t_pkyq")).rows.at(0).at(0).toString();
        } catch (const DbError& e) {
            result = e.engineText();
        }
    };
    std::thread first(program, std::ref(said[0]));
    std::thread second(program, std::ref(said[1]));
    // This waits up to 10000 ms. The lock is released whatever the outcome, and the threads are
    // joined before any check. A QVERIFY that returned early would leave joinable threads, and
    // destroying them ends the process.
    const bool bothWaiting = waiting.tryAcquire(2, 10000);
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    first.join();
    second.join();
    QVERIFY(bothWaiting);
    // Both see "0": t_pkyq exists and is empty, so the thread that upgraded second found the work
    // done and did not fail.
    QCOMPARE(said[0], QString("0"));
    QCOMPARE(said[1], QString("0"));
    QCOMPARE(db.rows("select type, name, sql from sqlite_master order by name").join(u'\n'), fresh);
    QCOMPARE(db.scalar("PRAGMA user_version"), QString("4"));
}

// The upgrade tests need no window, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
