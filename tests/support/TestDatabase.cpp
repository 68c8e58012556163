/*
 * Gives each test a fresh SQLite database built from the program's schema in a temporary folder,
 * with helpers to run SQL against it. Every call opens its own connection to the file and closes
 * it before returning, so no connection stays open between calls. Results come back as strings,
 * one per row, with the row's values joined by '|' and null as empty. While the object lives, the
 * process's current folder is the temporary one; the previous folder is restored on destruction.
 */
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <stdexcept>

namespace {

struct Db {
    sqlite3* handle = nullptr;
    explicit Db(const QString& path)
    {
        // A database that cannot be opened throws rather than leave later calls on a null handle.
        if (sqlite3_open(path.toUtf8().constData(), &handle) != SQLITE_OK)
            throw std::runtime_error("cannot open test database");
        // A test database need not survive a power cut.
        sqlite3_exec(handle, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    }
    ~Db() { sqlite3_close(handle); }
};

// Runs one or more statements. On failure SQLite's message and the SQL go into the exception,
// after the message buffer is freed.
void run(sqlite3* db, const QString& sql, int (*callback)(void*, int, char**, char**) = nullptr, void* arg = nullptr)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), callback, arg, &error) != SQLITE_OK) {
        const std::string text = error ? error : "error";
        sqlite3_free(error);
        throw std::runtime_error(text + " in: " + sql.toStdString());
    }
}

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // A null column gives a null QString, which joins as an empty field.
    return text ? QString::fromUtf8(text) : QString();
}

// A prepared statement, finalized when it goes.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const QString& sql)
    {
        // A statement that does not compile throws with SQLite's message and the SQL.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &handle, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql.toStdString());
    }
    ~Statement() { sqlite3_finalize(handle); }

    // Binds the values afresh and runs the statement to its end; its rows,
    // each row's values joined with '|' (null as empty).
    QStringList run(const QVariantList& values)
    {
        // Reset and cleared bindings let one prepared statement run once per row in execEach.
        sqlite3_reset(handle);
        sqlite3_clear_bindings(handle);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            const int at = i + 1;
            // Integers and booleans bind as 64-bit integers and doubles as reals. An invalid
            // QVariant binds as null, and anything else as text, so an empty string stays empty
            // text and never becomes null.
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                sqlite3_bind_int64(handle, at, v.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(handle, at, v.toDouble());
                break;
            default:
                if (!v.isValid())
                    sqlite3_bind_null(handle, at);
                else
                    sqlite3_bind_text(handle, at, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            }
        }
        QStringList out;
        int step;
        while ((step = sqlite3_step(handle)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(handle); ++c)
                row.append(columnText(handle, c));
            out.append(row.join(u'|'));
        }
        // Any end other than SQLITE_DONE throws, so a failing insert cannot pass silently.
        if (step != SQLITE_DONE)
            throw std::runtime_error(std::string(sqlite3_errmsg(sqlite3_db_handle(handle))) + " in: " + sqlite3_sql(handle));
        return out;
    }
};

} // namespace

void TestDatabase::create(const QString& path)
{
    QFile schema(QStringLiteral(PAIKAO_SCHEMA));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the schema");
    // Any database left at the path is removed so the schema starts from nothing.
    QFile::remove(path);
    Db db(path);
    // The whole schema runs in one transaction.
    run(db.handle, QStringLiteral("BEGIN;") + QString::fromUtf8(schema.readAll()) + QStringLiteral("COMMIT;"));
}

namespace {

QString baseFolder(TestDatabase::Storage storage)
{
    const QString memory = QStringLiteral("/dev/shm");
    // Memory is used only when /dev/shm exists as a writable folder; otherwise the system
    // temporary folder is used.
    return storage == TestDatabase::Storage::Memory && QFileInfo(memory).isDir() && QFileInfo(memory).isWritable()
               ? memory
               : QDir::tempPath();
}

} // namespace

TestDatabase::TestDatabase(Storage storage)
    : TestDatabase(baseFolder(storage))
{
}

TestDatabase::TestDatabase(const QString& parent)
    : previous(QDir::currentPath()), dir(parent + QStringLiteral("/paikao-test-XXXXXX"))
{
    // The data subfolder is made before create runs.
    QDir(dir.path()).mkdir(QStringLiteral("data"));
    create(file());
    // The current folder changes only after the database exists; previous holds the folder to
    // restore.
    QDir::setCurrent(dir.path());
}

TestDatabase::~TestDatabase()
{
    QDir::setCurrent(previous);
}

void TestDatabase::exec(const QString& sql)
{
    Db db(file());
    run(db.handle, sql);
}

QStringList TestDatabase::rows(const QString& sql)
{
    return rowsOf(file(), sql);
}

// Runs against any database file; the callback appends one joined string per result row.
QStringList TestDatabase::rowsOf(const QString& path, const QString& sql)
{
    QStringList out;
    Db db(path);
    run(db.handle, sql, [](void* arg, int n, char** values, char**) {
        QStringList row;
        for (int i = 0; i < n; ++i)
            row.append(values[i] ? QString::fromUtf8(values[i]) : QString());
        static_cast<QStringList*>(arg)->append(row.join(u'|'));
        return 0;
    }, &out);
    return out;
}

// The first row, or a null string when there are none; a row of several columns comes back joined
// with '|'.
QString TestDatabase::scalar(const QString& sql)
{
    const QStringList r = rows(sql);
    return r.isEmpty() ? QString() : r.first();
}

void TestDatabase::exec(const QString& sql, const QVariantList& values)
{
    // Runs through rows and ignores any rows returned.
    rows(sql, values);
}

QStringList TestDatabase::rows(const QString& sql, const QVariantList& values)
{
    Db db(file());
    return Statement(db.handle, sql).run(values);
}

QString TestDatabase::scalar(const QString& sql, const QVariantList& values)
{
    const QStringList r = rows(sql, values);
    return r.isEmpty() ? QString() : r.first();
}

void TestDatabase::execEach(const QString& sql, const QList<QVariantList>& valuesEach)
{
    Db db(file());
    // All value lists go in one transaction. If a run throws, the connection closes without COMMIT
    // and SQLite rolls the open transaction back.
    run(db.handle, QStringLiteral("BEGIN"));
    {
        // The statement is finalized in its own scope before COMMIT runs.
        Statement statement(db.handle, sql);
        for (const QVariantList& values : valuesEach)
            statement.run(values);
    }
    run(db.handle, QStringLiteral("COMMIT"));
}

void TestDatabase::addRoster(const QStringList& rows)
{
    QList<QVariantList> valuesEach;
    for (const QString& row : rows) {
        QVariantList values;
        for (const QString& v : row.split(u'|'))
            values.append(v);
        // Each row is padded with empty text to the ten columns, and any fields beyond ten are
        // dropped.
        while (values.size() < 10)
            values.append(QString());
        valuesEach.append(values.mid(0, 10));
    }
    execEach(QStringLiteral("INSERT INTO t_bjgmd(sjxh,kcxh,xh,xm,kcdm,kcmc,skjs,kkyx,bz,hbk) VALUES(?,?,?,?,?,?,?,?,?,?)"), valuesEach);
}
