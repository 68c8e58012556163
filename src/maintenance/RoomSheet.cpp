/*
 * Checks room entries and writes them to t_js, both for one room typed into the classroom window
 * and for a workbook of rooms. Both paths run their writes inside inTransaction and wrap them in
 * newlyOverfull, which compares overfullRooms before and after so that only rooms the change
 * itself puts over their seats are counted. When such rooms appear and the caller did not allow
 * them, the transaction lambda returns false and the rooms are handed back, so the caller can ask
 * the clerk and call again with overfullAllowed. The remaining functions give row refusals and
 * turn results into the user's text.
 */
#include "RoomSheet.h"

#include "Blanks.h"
#include "DataModule.h"
#include "SlotSteps.h"
#include "Transaction.h"
#include "Workbook.h"
#include "rooms/RoomCapacity.h"

#include <QHash>
#include <functional>
#include <QRegularExpression>

namespace {

// Empty when the text is a whole number above 0, else why not.
QString capacityProblem(const QString& capacity)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (capacity.isEmpty())
        return QStringLiteral("容纳人数为空");
    bool ok = false;
    const int seats = capacity.toInt(&ok);
    // The pattern refuses signs and any other character, ok refuses digit runs too long for int,
    // and seats <= 0 refuses zeros: "0" and "000" match the pattern but give 0, and "99999999999"
    // matches but fails toInt.
    if (!digits.match(capacity).hasMatch() || !ok || seats <= 0)
        return QStringLiteral("容纳人数“%1”不是大于 0 的整数").arg(capacity);
    return {};
}

// The ids of the rooms of each name.
QHash<QString, QStringList> roomsByName(QuerySlot& q)
{
    // Every room is read, and rooms that share a trimmed name under nameKey collect their ids in
    // one list, so an imported row updates all of them.
    openOn(q, "select jsid,jsm from t_js");
    QHash<QString, QStringList> rooms;
    for (q.First(); !q.Eof(); q.Next())
        rooms[nameKey(trimBlanks(q.FieldByName(QStringLiteral("jsm")).AsString()))].append(
            q.FieldByName(QStringLiteral("jsid")).AsString());
    return rooms;
}

} // namespace

QString roomLayoutProblem(const QString& rows, const QString& columns, const QString& capacity)
{
    // Both empty means the room has no seat layout, which is accepted.
    if (rows.isEmpty() && columns.isEmpty())
        return {};
    // At most four digits keeps the product within int: 9999 × 9999 is 99,980,001.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    if (!digits.match(rows).hasMatch() || !digits.match(columns).hasMatch() || rows.toInt() <= 0 || columns.toInt() <= 0)
        return QStringLiteral("排数“%1”、列数“%2”须同时填写，且为大于 0 的整数").arg(rows, columns);
    // Callers check the capacity first. For example, 5 rows × 10 columns gives 50 seats, so a
    // capacity of 60 is refused.
    if (rows.toInt() * columns.toInt() < capacity.toInt())
        return QStringLiteral("排数×列数（%1）少于容纳人数（%2）").arg(rows.toInt() * columns.toInt()).arg(capacity.toInt());
    return {};
}

void addRoom(DataModule& dm, const QString& name, const QString& capacity, const QString& rows, const QString& columns)
{
    // Callers validate first, so a non-empty rows value comes with columns, and both are written
    // by the separate update below.
    executeOn(dm.ADOQuery10, SqlText("INSERT INTO t_js(jsm,rnrs) VALUES('") + name + "','" + capacity + "')       ");
    // Ids only grow, so the newest room has the highest.
    if (!rows.isEmpty())
        executeOn(dm.ADOQuery10, SqlText("update t_js set ps='") + rows + "',ls='" + columns
                                     + "' where jsid=(select max(jsid) from t_js)");
}

namespace {

// Runs `change` (inside the caller's transaction) and names the rooms it
// leaves over their seats: rooms over them already were so before, only
// those the change makes so count.
QStringList newlyOverfull(DataModule& dm, const std::function<void()>& change)
{
    // The snapshot must be taken before change runs, so rooms that were already over their seats
    // are not reported.
    const QStringList before = overfullRooms(dm);
    change();
    QStringList overfull;
    for (const QString& room : overfullRooms(dm))
        if (!before.contains(room))
            overfull.append(room);
    return overfull;
}

} // namespace

QStringList addRoomUnlessOverfull(DataModule& dm, const QString& name, const QString& capacity, const QString& rows,
                                  const QString& columns, bool overfullAllowed)
{
    QStringList overfull;
    // The lambda's result decides whether inTransaction keeps the insert: false when newly
    // overfull rooms appear and were not allowed.
    inTransaction(dm.ADOConnection1, [&] {
        overfull = newlyOverfull(dm, [&] { addRoom(dm, name, capacity, rows, columns); });
        return overfull.isEmpty() || overfullAllowed;
    });
    // With overfullAllowed the room is kept even when it leaves rooms overfull, and the empty list
    // tells the caller it was added.
    return overfullAllowed ? QStringList() : overfull;
}

RoomImport importRooms(DataModule& dm, const Worksheet& sheet, bool overfullAllowed)
{
    // Columns A (name) and B (capacity); C and D (rows and columns) only
    // when their headings say so, as sheets carry remarks there.
    const bool layout = trimmedCell(sheet, 1, 3).contains(u'排') && trimmedCell(sheet, 1, 4).contains(u'列');
    // Without both headings the sheet is read only two columns wide, so remarks in C and D are
    // never read as a layout.
    KeyedSheet roomSheet{layout ? 4 : 2, 2, QStringLiteral("教室名称为空"), QStringLiteral("%1：与第 %2 行的教室重名"),
                         capacityProblem, {}};
    // Without a layout these give empty text, which roomLayoutProblem accepts and which writes no
    // ps or ls.
    const auto rows = [layout](const QStringList& cells) { return layout ? cells[2] : QString(); };
    const auto columns = [layout](const QStringList& cells) { return layout ? cells[3] : QString(); };
    roomSheet.rowProblem = [&](const QStringList& cells) { return roomLayoutProblem(rows(cells), columns(cells), cells[1]); };
    RoomImport result;
    inTransaction(dm.ADOConnection1, [&] {
        // The stored capacity is normalised, so "060" is stored as "60".
        const auto seats = [](const QStringList& cells) { return QString::number(cells[1].toInt()); };
        const auto import = [&] {
            return importKeyedRows(
                sheet, roomSheet, roomsByName(dm.ADOQuery10),
                [&](const QStringList& ids, const QStringList& cells) {
                    // Every room id under the row's name gets the same capacity, and the same
                    // layout when one is given.
                    for (const QString& id : ids) {
                        executeOn(dm.ADOQuery10, SqlText("update t_js set rnrs='") + seats(cells) + "' where jsid='" + id + "'");
                        if (!rows(cells).isEmpty())
                            executeOn(dm.ADOQuery10, SqlText("update t_js set ps='") + rows(cells) + "',ls='" + columns(cells)
                                                         + "' where jsid='" + id + "'");
                    }
                },
                [&](const QStringList& cells) { addRoom(dm, cells[0], seats(cells), rows(cells), columns(cells)); });
        };
        // The import's counts fill the SheetImport part of result, while newlyOverfull fills
        // overfull.
        result.overfull = newlyOverfull(dm, [&] { static_cast<SheetImport&>(result) = import(); });
        if (!result.overfull.isEmpty() && !overfullAllowed) {
            // A refused import reports no counts, and returning false leaves the rooms as they
            // were.
            static_cast<SheetImport&>(result) = {};
            return false;
        }
        // After an accepted import, overfull is empty, so callers re-ask only after a refusal.
        result.overfull.clear();
        return true;
    });
    return result;
}

QString roomOverfullQuestion(const QString& what, const QStringList& overfull)
{
    return QStringLiteral("按%1的容纳人数，以下教室坐不下已安排的考生：\n%2\n"
                          "仍要保存吗？保存后请在“3.指定教室”中重新安排这些教室。")
        .arg(what, overfull.join(u'\n'));
}

QString roomImportReport(const RoomImport& result)
{
    // Skipped counts rows, and skippedRowsText then lists why each was skipped.
    QString text = QStringLiteral("导入教室完成：新增 %1 间，更新 %2 间，跳过 %3 行。")
                       .arg(result.added)
                       .arg(result.updated)
                       .arg(result.skipped.size());
    return text + skippedRowsText(result.skipped);
}
