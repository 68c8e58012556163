#include "GuideWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

GuideWindow::GuideWindow(Dialogs& dialogs, QWidget* parent)
    : Form(dialogs, QStringLiteral("GuideWindow"), QStringLiteral("使用说明"), parent)
{
    // Wide enough for the pictures of the widest windows, as far as the
    // screen allows: on a laptop's 1366×768 under a title bar and beside a panel.
    const QRect screen = this->screen()->availableGeometry();
    resize(std::min(1200, screen.width()), std::min(800, screen.height() - 80));
    guideBrowser = named(new QTextBrowser(this), "guideBrowser");
    // Links within the guide are followed here; a web address is not opened.
    guideBrowser->setOpenExternalLinks(false);
    auto* exitButton = named(new QPushButton(QStringLiteral("关闭"), this), "closeButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(guideBrowser);
    layout->addWidget(exitButton, 0, Qt::AlignRight);
    setExitButton(exitButton);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);
}

void GuideWindow::showGuide(const QString& file, const QString& section)
{
    this->section = section;
    guideBrowser->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    guideBrowser->moveCursor(QTextCursor::Start);
    exec();
}

// The section is scrolled to once the window has its size: before that the
// guide's lines are not laid out at the width they will have.
void GuideWindow::FormShow()
{
    guideBrowser->scrollToAnchor(section);
}

QString findGuide(const QString& programFolder)
{
    const QDir folder(programFolder);
    for (const QString& candidate : {QStringLiteral("guide/index.html"), QStringLiteral("../share/doc/paikao/guide/index.html")}) {
        const QFileInfo file(folder.filePath(candidate));
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return {};
}
