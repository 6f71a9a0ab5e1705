/*
 * Builds the window the tests drive: the constructor writes settings into a temporary folder and
 * maps every port to a simulated device, and StartWindow gives TForm1 a backend factory over
 * simPorts_ and clock_, the data folder and hostNow_. Controllers must be added before StartWindow
 * so the backend finds them. WaitUntil pumps the event loop, and the other waits and starters are
 * built on it. StartReadOfSmallController and StartReadWithRequestLog chain AddController,
 * StartWindow, WaitOnline and ReadAll in that order.
 */
#include "window_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include "support/small_controller.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"

namespace tvx::test {

WindowTest::WindowTest() {
    settings_ = std::make_unique<Settings>(SettingsFile());
    // Port p maps to "/sim/COM(p+1)", so whichever port the settings file saved reaches the
    // simulated device of that name.
    for (std::uint32_t p = 0; p < PortMap::kPortCount; ++p)
        ports_.Assign(p, Device(static_cast<int>(p)));
}

// The window goes first, while the dialogs, clock, ports and controllers it holds references to
// still exist.
WindowTest::~WindowTest() { form_.reset(); }

sim::SimController& WindowTest::AddController(int port, sim::SimConfig config) {
    controllers_.push_back(std::make_unique<sim::SimController>(config));
    simPorts_.Add(Device(port), *controllers_.back());
    return *controllers_.back();
}

ui::TForm1& WindowTest::StartWindow() {
    form_ = std::make_unique<ui::TForm1>(ui::TForm1::Setup{
        *settings_, ports_, dialogs_, clock_,
        [this] { return std::make_unique<sim::SimSerialBackend>(simPorts_, clock_); }, DataFolder(),
        [this] { return hostNow_; }});
    form_->show();
    return *form_;
}

void WindowTest::CloseWindow() { form_->close(); }

bool WindowTest::WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The real-time bound only ends a hung test; it fails when a condition never comes true.
        if (timer.hasExpired(std::chrono::milliseconds(kPatience).count())) return false;
        // The loop blocks until an event arrives or 20 ms pass, so it does not spin and `done` is
        // checked again at least that often.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void WindowTest::WaitOnline() {
    ASSERT_TRUE(WaitUntil([this] { return form_->Connection().Online(); })) << ShownMessages();
}

void WindowTest::ReadAll() {
    QAction* connect1 = Action("Connect1");
    ASSERT_TRUE(WaitUntil([connect1] { return connect1->isEnabled(); }));
    // When Connect1 is already checked, this click unchecks it, so the next click checks it again
    // and starts a new read.
    if (connect1->isChecked()) connect1->trigger();  // the next click reads again
    connect1->trigger();
    ASSERT_TRUE(connect1->isChecked());
    ASSERT_TRUE(WaitUntil([this] {
        return PanelText("ActivityPanel").startsWith(QStringLiteral(" Company : "));
    })) << ShownMessages();
}

sim::SimController& WindowTest::StartReadOfSmallController() {
    sim::SimController& controller = AddController(0, SmallControllerConfig());
    // The tables are shortened before the window starts, so its first read already sees the short
    // ones.
    ShortenTables(controller);
    StartWindow();
    WaitOnline();
    ReadAll();
    return controller;
}

RequestLog& WindowTest::StartReadWithRequestLog() {
    auto log = std::make_unique<RequestLog>();
    // The reference is taken before ownership moves to the controller, and it stays valid as long
    // as controllers_ holds that controller.
    RequestLog& kept = *log;
    AddController(0).AddFaultMode(std::move(log));
    StartWindow();
    WaitOnline();
    ReadAll();
    return kept;
}

void WindowTest::TypeCell(QTableView& grid, int row, int column, const QString& text, Qt::Key end) {
    // Rows and columns from 1 become the model's 0-based index, so row 3, column 2 is index(2, 1).
    const QModelIndex cell = grid.model()->index(row - 1, column - 1);
    grid.setFocus();
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    // Selecting the editor's text makes the typed text replace the old value.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, end);
    QCoreApplication::processEvents();  // a warning follows the edit
}

void WindowTest::ShowPage(const QString& caption) {
    QTabBar* bar = form_->Screen().Area().TabControl1()->TabBar();
    for (int i = 0; i < bar->count(); ++i) {
        // The loop does not stop at the first match, so the last tab with that caption wins. The
        // assert fails when no tab matched.
        if (bar->tabText(i) == caption) bar->setCurrentIndex(i);
    }
    ASSERT_EQ(bar->tabText(bar->currentIndex()), caption);
}

void WindowTest::Settle() {
    // A poll list runs until other work is queued: once every transfer's outcome is in the
    // window's queue and nothing waits, the page's polling is all that is left. The rounds of
    // events then let the window handle those outcomes and what its handlers post in turn; one
    // that queued another transfer (a read after another controller was found) is waited for
    // the same way.
    auto settled = [this] {
        const DataManagerThread& thread = *form_->Connection().Thread();
        return thread.TransferOutcomesPosted() && thread.QueuedTasks() == 0;
    };
    // Handling the outcomes can queue another transfer, so the wait repeats until the thread is
    // still settled after the rounds of events.
    do {
        ASSERT_TRUE(WaitUntil(settled));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    } while (!settled());
}

QString WindowTest::PanelText(const char* name) const { return Find<QLabel>(name)->text(); }

QColor WindowTest::PanelColour(const char* name) const {
    return Find<QLabel>(name)->palette().color(QPalette::Window);
}

std::string WindowTest::ShownMessages() const {
    std::string out;
    for (const ScriptedDialogs::Shown& m : dialogs_.Messages())
        out += (m.caption + QStringLiteral(": ") + m.text + QLatin1Char('\n')).toStdString();
    return out;
}

}  // namespace tvx::test
