// The spreadsheet window's long work without its pauses: importing a
// 20,000-row roster (.xlsx written here, and the LibreOffice-made .xls) into
// a real database, and exporting arrangements of 30,000 and 120,000
// candidates.
//
// work_to_pause compares the import's own time with the pauses it makes the
// clerk wait anyway (25 ms a row); it should stay well below 0.05.
//
// to_raw compares the program with the same work written straight against
// SQLite and libxlsxwriter (RawReference), timed in turn in the same run.
// Storing takes each at its best of the iterations and should stay within
// 1.3 times its reference; the export, at 30,000 and 120,000 candidates,
// takes the median of alternating pairs and should stay within 1.15.

#include "ArrangementSheet.h"
#include "Connection.h"
#include "CellText.h"
#include "QuerySlot.h"
#include "RawReference.h"
#include "RosterBook.h"
#include "RosterSheet.h"
#include "StreamedWorkbook.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <optional>

namespace {

constexpr int rosterRows = 20000;
constexpr int storedRows = 2000;
constexpr double pauseSeconds = 0.025;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best wall and processor seconds of a piece of work over the
// iterations: on the shared machine the processor time is the steadier
// figure, the wall time the one that counts waiting for the disk.
struct Best {
    double wall = std::numeric_limits<double>::max();
    double cpu = std::numeric_limits<double>::max();

    template <typename Work> double time(Work work)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        work();
        const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const double seconds = secondsSince(start);
        wall = std::min(wall, seconds);
        cpu = std::min(cpu, cpuSeconds);
        return seconds;
    }
};

void reportRatio(benchmark::State& state, const Best& program, const Best& reference)
{
    state.counters["to_raw"] = program.wall / reference.wall;
    state.counters["cpu_to_raw"] = program.cpu / reference.cpu;
}

void importFile(benchmark::State& state, const QString& path)
{
    TestDatabase db(TestDatabase::Storage::Disk);
    Connection connection;
    connection.setConnectionString(Connection::connectionStringFor(QDir::currentPath()));
    QuerySlot roster(connection, QStringLiteral("ADOQuery1"));
    double reading = 0;
    double storing = 0;
    int rows = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const Workbook book = Workbook::open(path, rosterBounds);
        rows = countRosterRows(book.firstSheet());
        reading = secondsSince(start);
        start = std::chrono::steady_clock::now();
        storeRosterRows(book.firstSheet(), rows, roster, [](int) { return true; });
        storing = secondsSince(start);
        state.SetIterationTime(reading + storing);
        state.PauseTiming();
        db.exec(QStringLiteral("delete from t_bjgmd"));
        state.ResumeTiming();
    }
    if (rows != rosterRows)
        state.SkipWithError("the roster was not read whole");
    state.counters["read_rows_per_second"] = rows / reading;
    state.counters["store_rows_per_second"] = rows / storing;
    state.counters["work_to_pause"] = (reading + storing) / (pauseSeconds * rows);
}

void BM_ImportXlsx(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("roster.xlsx"));
    rosterBook(rosterRows).saveAs(path);
    importFile(state, path);
}

void BM_ImportXls(benchmark::State& state)
{
    const QByteArray bytes = rosterXlsFixture();
    if (bytes.isEmpty()) {
        state.SkipWithError("bench/fixtures/roster-20000.xls.gz is missing");
        return;
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("roster.xls")));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    importFile(state, file.fileName());
}

// Storing alone, from a roster already read, against single-row commits
// through SQLite's C API with the program's journal settings.
void BM_StoreRoster(benchmark::State& state)
{
    TestDatabase db;
    const Workbook book = rosterBook(storedRows);
    const Worksheet& sheet = book.firstSheet();
    std::vector<RosterTexts> texts;
    for (int r = 2; r <= storedRows + 1; ++r) {
        RosterTexts row;
        for (int c = 0; c < int(row.size()); ++c)
            row[c] = trimBlanks(cellText(sheet.cell(r, c + 1))).toUtf8();
        texts.push_back(row);
    }
    Connection connection;
    connection.setConnectionString(Connection::connectionStringFor(QDir::currentPath()));
    QuerySlot roster(connection, QStringLiteral("ADOQuery1"));
    RawDatabase raw(db.file());
    Best program;
    Best reference;
    for (auto _ : state) {
        state.SetIterationTime(program.time([&] { storeRosterRows(sheet, storedRows, roster, [](int) { return true; }); }));
        state.PauseTiming();
        db.exec(QStringLiteral("delete from t_bjgmd"));
        reference.time([&] { raw.storeRoster(texts); });
        if (db.scalar(QStringLiteral("select count(*) from t_bjgmd")) != QString::number(storedRows))
            state.SkipWithError("the reference did not store every row");
        db.exec(QStringLiteral("delete from t_bjgmd"));
        state.ResumeTiming();
    }
    state.counters["rows_per_second"] = storedRows / program.wall;
    state.counters["raw_rows_per_second"] = storedRows / reference.wall;
    reportRatio(state, program, reference);
}

// 300 papers in 30 periods, each with a room and a time.
void arrangedTerm(TestDatabase& db, int candidates)
{
    QStringList roster;
    for (int i = 0; i < candidates; ++i)
        roster.append(QStringLiteral("%1|K%1|%2|学生%3|C%1|课程%1|教师%4|第%5学院||补考")
                          .arg(i % 300 + 1).arg(2020000000 + i).arg(i).arg(i % 120).arg(i % 17));
    db.addRoster(roster);
    QList<QVariantList> rooms, placements, periods;
    for (int p = 1; p <= 300; ++p) {
        rooms.append({QStringLiteral("教%1").arg(p)});
        placements.append({QString::number(p % 30 + 1), QString::number(p), QString::number(p), p});
    }
    for (int c = 1; c <= 30; ++c)
        periods.append({QString::number(c), QStringLiteral("6月%1日 8:00").arg(c)});
    db.execEach(QStringLiteral("insert into t_js(jsm, rnrs) values(?, 120)"), rooms);
    db.execEach(QStringLiteral("insert into t_kscs(cc, sjxh, sjxh1, jsid) values(?, ?, ?, ?)"), placements);
    db.execEach(QStringLiteral("insert into t_cc(cc, kssj) values(?, ?)"), periods);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

// The export as the window does it (the statement on its own connection's
// slot, the workbook saved where the clerk chose) against the reference,
// in pairs whose order alternates, so that a neighbour's load falls on both
// alike; the figures are the medians of the pairs.
void BM_Export(benchmark::State& state)
{
    const int candidates = int(state.range(0));
    TestDatabase db(TestDatabase::Storage::Disk);
    arrangedTerm(db, candidates);
    Connection connection;
    connection.setConnectionString(Connection::connectionStringFor(QDir::currentPath()));
    QuerySlot result(connection, QStringLiteral("ADOQuery1"));
    const QString path = db.folder() + QStringLiteral("/export.xlsx");
    RawDatabase raw(db.file());
    std::vector<double> programWall, programCpu, referenceWall, referenceCpu, ratios;
    int rows = 0;
    const double loadBefore = loadAverage();
    const auto program = [&] {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        std::optional<StreamedWorkbook> book;
        rows = writeArrangement(result, [&]() -> StreamedWorkbook& { return book.emplace(); });
        book->saveAs(path);
        programCpu.push_back(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        programWall.push_back(secondsSince(start));
    };
    const auto reference = [&] {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        if (raw.exportArrangement(db.folder() + QStringLiteral("/raw.xlsx")) != candidates)
            state.SkipWithError("the reference did not export every candidate");
        referenceCpu.push_back(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        referenceWall.push_back(secondsSince(start));
    };
    for (auto _ : state) {
        if (programWall.size() % 2 == 0) {
            program();
            reference();
        } else {
            reference();
            program();
        }
        ratios.push_back(programWall.back() / referenceWall.back());
        state.SetIterationTime(programWall.back());
    }
    if (rows != candidates)
        state.SkipWithError("not every candidate was exported");
    state.counters["program_s"] = median(programWall);
    state.counters["raw_s"] = median(referenceWall);
    state.counters["to_raw"] = median(ratios);
    state.counters["cpu_to_raw"] = median(programCpu) / median(referenceCpu);
    state.counters["load"] = (loadBefore + loadAverage()) / 2;
}

}  // namespace

BENCHMARK(BM_ImportXlsx)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ImportXls)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_StoreRoster)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(30000)->Arg(120000)->Iterations(7)->UseManualTime()->Unit(benchmark::kSecond);
