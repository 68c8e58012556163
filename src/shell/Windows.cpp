#include "Windows.h"

#include "Unit1.h"
#include "Unit12.h"
#include "Unit13.h"
#include "Unit14.h"
#include "Unit15.h"
#include "Unit16.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"
#include "Unit9.h"
#include "RestoreWindow.h"
#include "InvigilationWindow.h"
#include "CalendarWindow.h"
#include "SeatingWindow.h"
#include "GuideWindow.h"
#include "SpreadTimesDialog.h"
#include "RulesWindow.h"
#include "ConflictListWindow.h"

#include "Guard.h"

#include <QKeyEvent>
#include <functional>

namespace {

// F1 in a window opens the guide at that window's section. The key is caught
// as it reaches the window from whichever control has the focus, so it
// works in a window opened over another, whether or not the system has made
// that window the active one; it is claimed before any shortcut, so the main
// menu's F1 (which opens the guide at its top) never answers for it.
class GuideKey : public QObject {
public:
    GuideKey(QWidget* window, std::function<void()> open)
        : QObject(window), open(std::move(open))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::HelpContents))
            return QObject::eventFilter(watched, event);
        key->accept();
        if (event->type() == QEvent::KeyPress)
            open();
        return true;
    }

private:
    std::function<void()> open;
};

std::unique_ptr<Form> unusedForm(Dialogs& dialogs, int number)
{
    const QString name = QStringLiteral("Form%1").arg(number);
    return std::make_unique<Form>(dialogs, name, name);
}

} // namespace

Windows::Windows(Dialogs& dialogs)
    : Windows(dialogs, LoginOnly())
{
    createRest();
}

Windows::Windows(Dialogs& dialogs, LoginOnly)
    : dialogs(dialogs)
{
    Form13 = std::make_unique<TForm13>(*this);
}

std::unique_ptr<Windows> Windows::loginFirst(Dialogs& dialogs)
{
    return std::unique_ptr<Windows>(new Windows(dialogs, LoginOnly()));
}

void Windows::createRest()
{
    if (Form3)
        return;
    Form3 = std::make_unique<TForm3>(*this);
    Form1 = std::make_unique<TForm1>(dialogs);
    DataModule& dm = Form1->data();
    dm.ADOConnection1.setUpgradeNotice([&said = dialogs](const QString& note) { said.message(note); });
    Form2 = std::make_unique<TForm2>(dm, dialogs);
    Form4 = std::make_unique<TForm4>(dm, dialogs);
    Form5 = std::make_unique<TForm5>(dm, dialogs);
    Form6 = std::make_unique<TForm6>(dm, dialogs);
    Form7 = std::make_unique<TForm7>(dm, dialogs);
    Form8 = std::make_unique<TForm8>(dialogs);
    Form9 = std::make_unique<TForm9>(dm, dialogs);
    Form10 = unusedForm(dialogs, 10);
    Form11 = unusedForm(dialogs, 11);
    Form12 = std::make_unique<TForm12>(dm, dialogs);
    Form14 = std::make_unique<TForm14>(dm, dialogs);
    Form15 = std::make_unique<TForm15>(dm, dialogs);
    Form14->setCompanion(*Form15);
    Form16 = std::make_unique<TForm16>(dialogs);
    Form17 = unusedForm(dialogs, 17);
    Form18 = unusedForm(dialogs, 18);
    Form19 = unusedForm(dialogs, 19);
    Form20 = unusedForm(dialogs, 20);
    Form21 = unusedForm(dialogs, 21);
    Form22 = unusedForm(dialogs, 22);
    restoreWindow = std::make_unique<RestoreWindow>(dm, dialogs);
    invigilationWindow = std::make_unique<InvigilationWindow>(dm, dialogs);
    calendarWindow = std::make_unique<CalendarWindow>(dm, dialogs, [form4 = Form4.get()](const QString& period) {
        form4->execOnPeriod(period);
    });
    seatingWindow = std::make_unique<SeatingWindow>(dm, dialogs);
    guideWindow = std::make_unique<GuideWindow>(dialogs);

    // F1 opens the guide from every working window too, at the window's own
    // section: the main menu's shortcut does not reach past a modal window.
    const std::initializer_list<std::pair<QWidget*, QString>> sections{
        {Form1.get(), "s13"},          {Form2.get(), "s5"},          {Form4.get(), "s6"},
        {Form5.get(), "s14"},          {Form6.get(), "s8"},          {Form6->spreadTimesDialog, "s8-spread"},
        {Form6->rulesWindow, "s8-rules"}, {Form6->conflictListWindow, "s8-conflicts"}, {Form7.get(), "s4"},
        {Form8.get(), "s3"},           {Form9.get(), "s11"},         {Form12.get(), "s16"},
        {Form14.get(), "s7"},          {Form15.get(), "s7"},         {Form16.get(), "s2"},
        {restoreWindow.get(), "s15"},  {invigilationWindow.get(), "s9"}, {calendarWindow.get(), "s10"},
        {seatingWindow.get(), "s9-seats"}};
    for (const auto& [window, section] : sections)
        new GuideKey(window, [&dialogs = dialogs, form3 = Form3.get(), section = section] {
            guarded(dialogs, [&] { form3->openGuide(section); })();
        });
}

// Windows go in the reverse order of their creation; the roster window, which
// owns the connection, outlives every window that works through it.
Windows::~Windows() = default;
