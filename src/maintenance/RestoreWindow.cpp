/*
 * Lists the backup copies that listBackups finds and restores the one the clerk selects, after
 * confirmation, through restoreDatabase. Each row shows the backup time, the roster row count or a
 * damaged or unreadable mark, and the file path. The real path is stored in the row so a restore
 * does not depend on the displayed text. After any restore attempt the list is rebuilt, and the
 * message depends on whether the current data was saved, kept as a damaged file, or neither.
 */
#include "RestoreWindow.h"

#include "Backup.h"
#include "DataModule.h"
#include "EmptyListText.h"
#include "Guard.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The same time format appears in the list and, read back from the cell, in the confirmation and
// result messages.
QString timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

RestoreWindow::RestoreWindow(DataModule& dm, Dialogs& dialogs, QWidget* parent)
    : Form(dialogs, QStringLiteral("RestoreWindow"), QStringLiteral("恢复数据"), parent), dm(dm)
{
    copyList = named(new QTableWidget(0, 3, this), "copyList");
    copyList->setHorizontalHeaderLabels({QStringLiteral("备份时间"), QStringLiteral("名单人数"), QStringLiteral("文件")});
    copyList->setSelectionBehavior(QAbstractItemView::SelectRows);
    copyList->setSelectionMode(QAbstractItemView::SingleSelection);
    copyList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    copyList->verticalHeader()->hide();
    // A backup's path is long (the clerk's data folder lies deep in the home
    // folder): its column takes the rest of the width and, where even that
    // is too narrow, keeps both ends of the path, the whole of it in the tip.
    copyList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    copyList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    copyList->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    copyList->setTextElideMode(Qt::ElideMiddle);
    setEmptyListText(copyList, QStringLiteral("还没有备份：数据初始化之前会自动备份"));
    restoreButton = named(new QPushButton(QStringLiteral("恢复"), this), "restoreButton");
    closeButton = named(new QPushButton(QStringLiteral("退出"), this), "closeButton");
    setExitButton(closeButton);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(restoreButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(copyList, 1);
    layout->addLayout(buttons);
    // Wide enough for a path under a home folder, well inside a 1366×768 screen.
    resize(900, 400);

    connect(restoreButton, &QPushButton::clicked, this, guarded(dialogs, [this] { restoreClick(); }));
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
}

void RestoreWindow::FormShow()
{
    fillList();
}

void RestoreWindow::fillList()
{
    const QList<BackupCopy> copies = listBackups(dm.ADOConnection1);
    copyList->setRowCount(int(copies.size()));
    for (int row = 0; row < copies.size(); ++row) {
        const BackupCopy& copy = copies[row];
        auto* time = new QTableWidgetItem(timeText(copy.time));
        // The path is stored under UserRole of column 0, so the restore uses it directly rather
        // than the native-separator text shown in column 2.
        time->setData(Qt::UserRole, copy.path);
        copyList->setItem(row, 0, time);
        // Damage is checked first. A negative rosterRows, such as -1, means the roster could not
        // be read; otherwise the count is shown.
        const QString rows = !copy.damage.isEmpty() ? QStringLiteral("已损坏")
                             : copy.rosterRows < 0  ? QStringLiteral("无法读取")
                                                    : QString::number(copy.rosterRows);
        copyList->setItem(row, 1, new QTableWidgetItem(rows));
        auto* path = new QTableWidgetItem(QDir::toNativeSeparators(copy.path));
        // The tooltip carries the whole path, since the column elides its middle.
        path->setToolTip(path->text());
        copyList->setItem(row, 2, path);
    }
}

void RestoreWindow::restoreClick()
{
    const int row = copyList->currentRow();
    // currentRow is -1 when nothing is selected. The item check also covers an empty row.
    if (row < 0 || !copyList->item(row, 0)) {
        dialogs.message(QStringLiteral("请先选择要恢复的备份。"));
        return;
    }
    const QString when = copyList->item(row, 0)->text();
    if (!dialogs.confirm(QStringLiteral("用 %1 的备份替换现在的全部数据吗？现在的数据会先另存一份备份。").arg(when)))
        return;
    RestoreResult result;
    try {
        result = restoreDatabase(dm.ADOConnection1, copyList->item(row, 0)->data(Qt::UserRole).toString());
    } catch (const BackupError& e) {
        // The list is refilled on failure too, so it shows whatever listBackups finds after the
        // attempt.
        fillList();
        dialogs.message(e.message());
        return;
    }
    fillList();
    // The saved file is shown relative to the current folder, with native separators.
    const QString saved = QDir::toNativeSeparators(QDir::current().relativeFilePath(result.saved));
    // A damaged file kept aside takes precedence. An empty saved path means there is no
    // earlier-data backup to mention.
    if (result.keptDamaged)
        dialogs.message(QStringLiteral("已恢复 %1 的备份。\n损坏的数据文件已原样保存为：%2").arg(when, saved));
    else if (result.saved.isEmpty())
        dialogs.message(QStringLiteral("已恢复 %1 的备份。").arg(when));
    else
        dialogs.message(QStringLiteral("已恢复 %1 的备份。\n恢复前的数据已备份到：%2").arg(when, saved));
}
