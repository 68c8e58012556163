#pragma once

// The room workbook: header row 1, then one room per row, its name in
// column A, its capacity in column B, and optionally its rows and columns
// of seats in C and D (read when row 1 heads them "排数" and "列数").

#include "KeyedRows.h"

#include <QString>
#include <QStringList>

class DataModule;
class Worksheet;

// What an import of rooms did, counted in sheet rows; or, when it wrote
// nothing because capacities it lowers no longer seat the rooms' papers,
// those rooms (overfullRooms).
struct RoomImport : SheetImport {
    QStringList overfull;
};

// Empty when the rows and columns of seats are both empty, or both whole
// numbers above 0 that seat the capacity; else why not.
QString roomLayoutProblem(const QString& rows, const QString& columns, const QString& capacity);

// Adds one room with the insert the classroom window gives; values go in as
// they are passed. Rows and columns, when given, are set on the new room.
void addRoom(DataModule& dm, const QString& name, const QString& capacity, const QString& rows = {},
             const QString& columns = {});

// Reads rows 2 to the sheet's last row: a room whose name (trimmed, letters
// compared without regard to case) exists gets the capacity (and the rows
// and columns when the row has them), every room of that name; any other
// becomes a new room. A row with an empty name, a capacity that is not a
// whole number above 0, rows and columns that roomLayoutProblem refuses, or
// a name an earlier row already had is skipped and listed; a row empty in both columns is passed
// over. One transaction: an error leaves the rooms as they were, and so does
// a capacity that leaves a room over its seats where it was not, unless
// `overfullAllowed` (the clerk was asked).
RoomImport importRooms(DataModule& dm, const Worksheet& sheet, bool overfullAllowed = false);

// Adds the room as addRoom does, in one transaction. A room of a name
// counts its smallest capacity: when the new one leaves rooms of that name
// over their seats where they were not (overfullRooms), nothing is written,
// unless `overfullAllowed` (the clerk was asked), and those rooms are
// returned; empty when it was added.
QStringList addRoomUnlessOverfull(DataModule& dm, const QString& name, const QString& capacity, const QString& rows,
                                  const QString& columns, bool overfullAllowed);

// The question before storing capacities that leave those rooms over their
// seats; `what` names where the capacities come from ("表中", "新教室").
QString roomOverfullQuestion(const QString& what, const QStringList& overfull);

// The import in the user's words, for one box.
QString roomImportReport(const RoomImport& result);
