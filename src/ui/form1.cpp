// The main window's life: construction, FormCreate, the start screen, ClearForm and ShowForm,
// and the close-down sequence. Menu, status bar, notifications and the file menu live in the
// form1_*.cpp files beside this one.
#include "ui/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "data/element_ids.h"
#include "file/file_name.h"
#include "settings/settings.h"
#include "ui/arrays/array_editors.h"
#include "ui/clock/date_and_time.h"
#include "ui/connection/controller_connection.h"
#include "ui/dialogs.h"
#include "ui/editing/page_editing.h"
#include "ui/filling/filling_launcher.h"
#include "ui/help/help_menu.h"
#include "ui/history/history_log.h"
#include "ui/live/live_data.h"
#include "ui/open_file/file_on_pages.h"
#include "ui/page_screen/page_screen.h"
#include "ui/pages/page_area.h"
#include "ui/records/visit_recorder.h"
#include "ui/save_load/save_and_load.h"
#include "ui/screen_centre.h"
#include "ui/service_report/service_report_maker.h"
#include "ui/status/status_panels.h"
#include "ui/status/transfer_progress.h"
#include "ui/views/view_windows.h"
#include "ui/write_guard/file_comparison_step.h"
#include "ui/write_guard/write_guard.h"

namespace tvx::ui {

// Members are set up in their declared order, so values_ comes after hostClock_. The lambdas that
// ControllerValues hands it capture `this` and reach parts that are made in the body below, so the
// value source must not call them before this constructor has finished.
TForm1::TForm1(Setup setup, QWidget* parent)
    : QMainWindow(parent),
      settings_(setup.settings),
      ports_(std::move(setup.ports)),
      dialogs_(setup.dialogs),
      clock_(setup.clock),
      backends_(std::move(setup.backends)),
      notifier_(this),
      hostClock_(std::move(setup.hostClock)),
      values_(ControllerValues()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kTitle));
    // Single border with the system menu and the minimise box only: the pages are laid out for
    // this one size.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // Status panels come first because the connection, guard, comparison and file parts below all
    // take *status_ or call into it.
    status_ = std::make_unique<StatusPanels>(*this);
    progress_ = std::make_unique<TransferProgress>(
        TransferProgress::Setup{*this, dialogs_, *status_, [this] { return Worker(); },
                                [this](bool enabled) { SetPagesEnabled(enabled); }});
    // Construction: the saved port, and the thread is looking for the controller.
    connection_ = std::make_unique<ControllerConnection>(ControllerConnection::Setup{
        *this, dialogs_, *status_, ports_, values_, settings_.Port(),
        [this] { live_->NoteReading(hostClock_()); }, [this](bool stale) { ShowLiveStale(stale); },
        [this] { saveLoad_->EnableLoad(true); }, [this] { StatusBar1DrawPanel(); },
        [this] {
            guard_->Forget();
            recorder_->ControllerLost();
        },
        [this] { return openFile_->LeaveForController(); },
        [this] {
            ClearForm();
            RemoveExtraTabs();
        },
        [this](bool enabled) { SetMenusEnabled(enabled); }});
    // The write check lets writes through while there is no worker. Otherwise the vehicle record
    // decides, through recorder_->MayWrite.
    guard_ = std::make_unique<WriteGuard>(WriteGuard::Setup{
        *this, dialogs_, setup.dataFolder, [this] { return Worker(); },
        [this](const QString& text) { status_->SetActivity(text); },
        [this] { return !Worker() || recorder_->MayWrite(*Worker()); },
        [this](const std::filesystem::path& copy) { recorder_->AsFoundCopyKept(copy); }});
    // This has to follow guard_, because the comparison step holds *guard_ by reference.
    compare_ = std::make_unique<FileComparisonStep>(FileComparisonStep::Setup{
        *this, dialogs_, settings_, *guard_, [this] { return Worker(); },
        [this] { RefreshPages(); }, [this](const QString& text) { status_->SetActivity(text); },
        [this](const QString& path, std::string bytes) {
            saveLoad_->LoadFile(path, std::move(bytes));
        }});
    // The client area is created before openFile_, which is built on *client_, and before the
    // start screen that is laid into it.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    // The status bar sits inside the client area's height, as the pages were laid out for it.
    client_->setFixedSize(kClientWidth, kClientHeight - status_->BarHeight());
    setCentralWidget(client_);
    openFile_ = std::make_unique<FileOnPages>(FileOnPages::Setup{
        *this, *client_, dialogs_, values_, [this] { return saveLoad_->Loading(); },
        [this] { return PagesShown(); }, [this] { return ApplyPageChanges(true); },
        [this] { return editing_->HasChanges(); }, [this] { ControllerAside(); },
        [this] { FileShown(); }, [this] { ControllerBack(); }, [this] { RefreshPages(); },
        [this](const QString& name, const QString& path) { status_->ShowFile(name, path); },
        [this](const QString& name) { screen_->ShowFileTitle(name); },
        [this](const QString& text) { status_->SetActivity(text); }, notifier_});
    // The fixed size constraint makes the window take the client area's size, so the user cannot
    // resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    status_->BuildStartScreen(*client_, kClientWidth, [this] { SearchAgainClick(); });

    // This must come before FormCreate, which passes saveLoad_->Hook() to the worker thread.
    ConnectSaveAndLoad();
    ConnectServiceReport();
    recorder_ = std::make_unique<VisitRecorder>(
        VisitRecorder::Setup{PathFromUtf8(setup.dataFolder.toStdString()), dialogs_, this,
                             [this] { return settings_.Technician().toStdString(); },
                             [this](const QString& text) { status_->SetActivity(text); },
                             [this] { return settings_.RecordsServer().toStdString(); },
                             [this](const QString& path) { OpenCalibrationFile(path); }});
    // The menu once every part that adds its items to it has been made.
    BuildMenu();

    // FormCreate starts the thread, and filling_ below dereferences Worker() at once, so this call
    // cannot move after it.
    FormCreate();
    filling_ = std::make_unique<FillingLauncher>(
        FillingLink{*Worker(), clock_, [this] { return GuardWrite(); },
                    [this](std::vector<Task> tasks) { return QueueTogether(std::move(tasks)); },
                    [this](std::uint8_t compartment) {
                        recorder_->Before(*Worker(), records::kind::kArray,
                                          VisitRecorder::TableName(id::kLevelTable, compartment));
                    },
                    [this] { return !values_.About().live; }},
        dialogs_, PathFromUtf8(setup.dataFolder.toStdString()) / "fillings", *this,
        [this] { TabControl1Change(); });
    // Both children must already exist under these object names. findChild returns null when it
    // finds none, and the result is dereferenced here.
    filling_->Attach(*menuBar()->findChild<QMenu*>(QStringLiteral("SondrelixData1")),
                     *client_->findChild<QPushButton*>(QStringLiteral("CalibrateByFilling")),
                     [this] { return screen_->Area().CurrentCompartment(); });
    CentreOnScreen(*this);
}

TForm1::~TForm1() {
    // The parts go before the widget itself, whose end still moves the focus.
    disconnect(qApp, nullptr, this, nullptr);
    // The thread posts to this window until it has ended.
    connection_->Close();
}

// Every part reaches the thread through this call rather than keeping a pointer of its own, so
// they all see the connection's current thread.
DataManagerThread* TForm1::Worker() const { return connection_->Thread(); }

// The thread is started first because the later steps rely on it. ClearForm hides the pages until
// the controller has been read, and SetCurrentCompartment(0) goes to the thread that was just
// started.
void TForm1::FormCreate() {
    connection_->Start(DataManagerThread::Setup{
        notifier_, clock_, backends_, ports_, static_cast<std::uint32_t>(connection_->SavedPort()),
        saveLoad_->Hook(), settings_.ExchangePauseMs()});
    connection_->ShowSavedPort();
    BuildPages();
    ConnectEditing();
    BuildClock();
    ClearForm();
    Worker()->SetCurrentCompartment(0);
    StatusBar1DrawPanel();
}

ValueSource::Setup TForm1::ControllerValues() {
    return {
        {QStringLiteral("controller"), true, true},
        [this] { return Worker() && Worker()->Ready(); },
        [this](const std::function<void(ElementHead&)>& f) {
            // This adapts the caller's function to the callback that WithCatalogue takes. f is
            // captured by reference, so the wrapper must not outlive this call.
            Worker()->WithCatalogue([&f](ElementHead& h) { f(h); });
        },
        [this](std::vector<Task> tasks) { return recorder_->Queue(*Worker(), std::move(tasks)); },
        [] { return false; },
        [] { return std::optional<QString>(); },
        [this] { connection_->ShowLink(); },
        [this](const PageChoice& page) {
            // A page change points the thread at that page's compartment first, then rebuilds the
            // live poll lists for the page's kind and compartment.
            Worker()->SetCurrentCompartment(page.compartment);
            live_->RebuildPollLists(page.kind, page.compartment);
        },
        [this] { return Worker()->ModeEntered(); },
        // The live poll of the page on screen is no transfer.
        [this] { return Worker() && Worker()->Ready() && !Worker()->TransfersEnded(); }};
}

void TForm1::StatusBar1DrawPanel() { values_.DrawPanel(); }

void TForm1::ClearForm() {
    SetPagesShown(false);
    SetMenusEnabled(false);
}

void TForm1::ShowForm() {
    SetPagesShown(true);
    SetMenusEnabled(true);
}

// Saving is enabled whenever `enabled` is set, even with the link down. Load and read also need
// the link, and compare and report need the pages to show the controller.
void TForm1::SetMenusEnabled(bool enabled) {
    // With a file open, reading and loading reach the controller only while it is linked, and
    // comparing, restoring and reporting wait until the pages show the controller again.
    const bool live = values_.About().live;
    // With a file open and the link lost, `live` and Online() are both false. In that case Load
    // and the read item are disabled while Save stays enabled.
    const bool reachable = live || connection_->Online();
    saveLoad_->EnableLoad(enabled && reachable);
    connection_->SetReadEnabled(enabled && reachable);
    saveLoad_->EnableSave(enabled);
    compare_->EnableMenu(enabled && live);
    report_->EnableMenu(enabled && live);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Once closing_ is set, the open file is not asked again. Otherwise a file that refuses to be
    // left keeps the window open, and FormClose is not reached.
    if (!closing_ && !openFile_->MayLeave()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    // The closing_ flag makes the close-down run at most once, however many close events arrive.
    if (closing_) return;
    closing_ = true;
    // The live poll stops before the connection is closed.
    live_->Stop();
    // The port is read from the connection and saved while the connection still exists.
    settings_.SetPort(connection_->PortNumber());
    settings_.Sync();
    status_->SetActivity(QStringLiteral("Closing Connection... Please Wait "));
    // The closing message is painted immediately, before the Close call, so it is on screen while
    // the connection closes.
    status_->Repaint();
    connection_->Close();
    status_->EndGauge();
}

}  // namespace tvx::ui
