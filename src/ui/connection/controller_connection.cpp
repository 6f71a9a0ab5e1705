/*
 * Drives the Connection menu, the start screen and the connection panel from the worker thread's
 * link notices. BuildMenu must run before the other methods, because they use the read item,
 * Search again and the port group that it creates. Start creates the thread; without one, reads
 * and searches do nothing. LinkStateChanged keeps online_ and reportFailures_, which decide
 * whether the read item is offered and whether failures are shown. The chosen port is kept both as
 * the checked group item and in portNumber_, and it is handed to the thread when the technician
 * picks a port.
 */
#include "ui/connection/controller_connection.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>

#include "link/data_manager_thread.h"
#include "link/port_map.h"
#include "link/task_builders.h"
#include "ui/dialogs.h"
#include "ui/menu_item.h"
#include "ui/status/status_panels.h"
#include "ui/value_source.h"

namespace tvx::ui {

namespace {

// "Serial Port Error : '5' - Port already open"; codes without a reason end after their digits.
QString LinkFailureText(const Notification& n) {
    // The opening quote is closed only by one of the reasons below, so a result outside the switch
    // leaves the text ending at the code.
    QString text = QStringLiteral("Serial Port Error : '%1").arg(n.wParam);
    switch (FailureOf(n)) {
        case OpenResult::kOpened:
            return text + QStringLiteral("' - SONDRELIX CPU not detected");
        case OpenResult::kNotAvailable:
            return text + QStringLiteral("' - Port not available");
        case OpenResult::kInUse:
            return text + QStringLiteral("' - Port already open");
    }
    return text;
}

}  // namespace

ControllerConnection::ControllerConnection(Setup setup)
    : setup_(std::move(setup)),
      window_(setup_.window),
      dialogs_(setup_.dialogs),
      status_(setup_.status),
      portNumber_(setup_.savedPort) {}

// Close resets the thread pointer, so destroying the connection after an explicit Close finds
// nothing left to stop.
ControllerConnection::~ControllerConnection() { Close(); }

void ControllerConnection::Start(DataManagerThread::Setup thread) {
    // A second Start builds the new thread before the assignment destroys the old one.
    thread_ = std::make_unique<DataManagerThread>(std::move(thread));
}

void ControllerConnection::Close() { thread_.reset(); }

void ControllerConnection::ShowLink() {
    // Without a ready thread, the panel shows the adapter port as 0.
    const bool ready = thread_ && thread_->Ready();
    status_.ShowLink({ready, online_, detecting_, ready ? thread_->AdapterPortNumber() : 0});
}

void ControllerConnection::BuildMenu(QMenu& connection, const MenuHandlers& handlers) {
    // This item's check mark stands for "the pages show the controller"; the item starts disabled
    // and is enabled when the link first comes up.
    connect1_ = AddMenuItem(connection, QStringLiteral("Connect1"),
                            QStringLiteral("&Read data from Sondrelix"));
    // The click toggles the check mark before the handler sees it.
    connect1_->setCheckable(true);
    QObject::connect(connect1_, &QAction::triggered, &window_, handlers.read);
    searchAgainAction_ =
        AddMenuItem(connection, QStringLiteral("SearchAgain1"), QStringLiteral("Search &again"));
    // Search again is offered only after ControllerNotFound; a found controller or a restarted
    // search disables it again.
    searchAgainAction_->setEnabled(false);
    QObject::connect(searchAgainAction_, &QAction::triggered, &window_, handlers.searchAgain);

    connectionSettings1_ = connection.addMenu(QStringLiteral("&Port Settings"));
    connectionSettings1_->setObjectName(QStringLiteral("ConnectionSettings1"));
    connectionSettings1_->menuAction()->setObjectName(QStringLiteral("ConnectionSettings1"));
    // The group is parented to the window, and being exclusive it lets at most one port item be
    // checked at a time.
    comGroup_ = new QActionGroup(&window_);
    comGroup_->setExclusive(true);
    // Item n stands for port index n, shown as COM n+1.
    for (int n = 0; n < static_cast<int>(PortMap::kPortCount); ++n) {
        // What the system calls the device ("USB-Serial Controller") in the item's second
        // column, so the technician can tell the adapter from the laptop's own ports.
        const std::string description = setup_.ports.Description(static_cast<std::uint32_t>(n));
        QString caption = QStringLiteral("COM&%1").arg(n + 1);
        if (!description.empty())
            caption += QLatin1Char('\t') + QString::fromStdString(description);
        // COM11 .. COM91: the item of COM&n is named COMn1.
        QAction* com = AddMenuItem(*connectionSettings1_,
                                   QStringLiteral("COM%1").arg(n + 1) + QLatin1Char('1'), caption);
        com->setCheckable(true);
        com->setActionGroup(comGroup_);
        const std::string device = setup_.ports.DevicePath(static_cast<std::uint32_t>(n));
        com->setToolTip(device.empty() ? QStringLiteral("No device on this computer")
                                       : QString::fromStdString(device));
        QObject::connect(com, &QAction::triggered, &window_, handlers.portChosen);
    }
    // COM1 starts checked until ShowSavedPort or a found controller selects another port.
    comGroup_->actions().front()->setChecked(true);
    connect1_->setEnabled(false);
}

void ControllerConnection::SelectPort(int n) {
    // An out-of-range index falls to the first port: for example, -1 or kPortCount checks COM1 and
    // sets portNumber_ to 0.
    if (n < 0 || n >= static_cast<int>(PortMap::kPortCount)) n = 0;
    comGroup_->actions().at(n)->setChecked(true);
    portNumber_ = n;
}

void ControllerConnection::ShowSavedPort() { SelectPort(setup_.savedPort); }

bool ControllerConnection::ReadChecked() const { return connect1_->isChecked(); }
void ControllerConnection::SetReadChecked(bool checked) { connect1_->setChecked(checked); }
void ControllerConnection::SetReadEnabled(bool enabled) { connect1_->setEnabled(enabled); }

void ControllerConnection::Read() {
    // The click has already toggled the mark, so an unchecked mark means the read was switched off
    // and nothing is done.
    if (!connect1_->isChecked()) return;
    // Reading shows the controller again: an open file is left first.
    if (!setup_.leaveFile()) {
        connect1_->setChecked(false);
        return;
    }
    connect1_->setChecked(true);
    setup_.clearPages();
    status_.SetActivity(QString());
    DataManagerThread* thread = thread_.get();
    // The full read is queued only with a ready thread, and only if QueueTask accepts it with the
    // element head that WithCatalogue gives. Any failure unchecks the item, so the mark never
    // claims a read that was not queued.
    const bool queued =
        thread && thread->Ready() && thread->WithCatalogue([thread](ElementHead& h) {
            return thread->QueueTask(FullReadTask(h));
        });
    if (queued) {
        setup_.menusEnabled(true);
        status_.ShowStartScreen(QStringLiteral("Reading Sondrelix"),
                                QStringLiteral("Reading the values of your Sondrelix System. The "
                                               "pages are shown when the read is complete."));
    } else {
        connect1_->setChecked(false);
    }
}

void ControllerConnection::SearchAgain() {
    DataManagerThread* thread = thread_.get();
    if (!thread) return;
    // Handing the thread its current port again restarts the search; the port itself does not
    // change.
    thread->SetPortNumber(thread->PortNumber());
    detecting_ = true;
    status_.ShowSearchAgain(false);
    searchAgainAction_->setEnabled(false);
    status_.ShowStartScreen(
        QStringLiteral("Contacting Sondrelix"),
        QStringLiteral("Please wait while a connection to your Sondrelix System is established."));
    setup_.drawPanel();
}

void ControllerConnection::PortChosen() {
    const QList<QAction*> items = comGroup_->actions();
    // indexOf gives -1 when no item is checked, and the click is then ignored.
    const int checked = static_cast<int>(items.indexOf(comGroup_->checkedAction()));
    if (checked < 0) return;
    portNumber_ = checked;
    // The thread moves to the new port at its next link check.
    if (DataManagerThread* thread = thread_.get())
        thread->SetPortNumber(static_cast<std::uint32_t>(portNumber_));
}

void ControllerConnection::LinkStateChanged(const Notification& n) {
    // After a quiet check, a failure only greys the readings. After a reported check, the check
    // announces itself and its failure unchecks the read item and shows a warning.
    if (Is(n, LinkState::kCheckQuiet)) {
        reportFailures_ = false;
    } else if (Is(n, LinkState::kCheckReported)) {
        reportFailures_ = true;
        status_.SetActivity(QStringLiteral(" Establishing Communications with CPU... "));
    } else if (Is(n, LinkState::kEstablished)) {
        // The controller answered: the readings polled in this pass are of about now, which is
        // what they are dated with once the link drops.
        setup_.readingNoted();
        if (reportFailures_) status_.SetActivity(QStringLiteral(" Communications Established... "));
        // Every link check that passes says so: the start screen changes only when the link comes
        // up, so a read in progress keeps saying what it does.
        if (!online_) {
            setup_.liveStale(false);
            connect1_->setEnabled(true);
            setup_.loadOffered();
            status_.ShowStartScreen(
                QStringLiteral("System Ready"),
                QStringLiteral(
                    "Click Connection to start communicating with your Sondrelix System."));
        }
        online_ = true;
    } else if (Is(n, LinkState::kFailed)) {
        // Every failed check marks the live readings stale. The panel is drawn before the modal
        // warning, so it shows the dropped link while the box is up.
        online_ = false;
        status_.SetActivity(QString());
        setup_.liveStale(true);
        if (reportFailures_) {
            connect1_->setChecked(false);
            setup_.drawPanel();
            dialogs_.Warning(&window_, LinkFailureText(n));
        }
    }
    // Every notice, including a state none of the branches handles, redraws the panel.
    setup_.drawPanel();
}

void ControllerConnection::ControllerFound(std::uint32_t port) {
    status_.ShowSearchAgain(false);
    searchAgainAction_->setEnabled(false);
    setup_.controllerChanged();
    SelectPort(static_cast<int>(port));
    setup_.drawPanel();
}

void ControllerConnection::ControllerIdentified(ControllerMatch match) {
    // The values count as shown when the read item is checked and the values on the pages are
    // live; only then is the controller read again.
    const bool shown = connect1_->isChecked() && setup_.values.About().live;
    if (match == ControllerMatch::kSame) {
        // Only the line was gone, but the controller may have measured or been changed at its
        // own panel meanwhile: the pages never show values older than the reconnection as its.
        DataManagerThread* thread = thread_.get();
        if (shown && thread && thread->Ready()) {
            thread->WithCatalogue(
                [thread](ElementHead& h) { return thread->QueueTask(FullReadTask(h)); });
        }
        return;
    }
    // Whatever waited was dropped by the link: none of it was meant for this controller.
    dialogs_.Warning(&window_,
                     match == ControllerMatch::kAnother
                         ? QStringLiteral("Another Sondrelix answers on this cable now. Nothing "
                                          "that was waiting for the one before was written to "
                                          "it.\n\nIts values are read now, and a new as-found "
                                          "copy is kept before anything is written to it.")
                         : QStringLiteral("The Sondrelix was switched off or restarted while the "
                                          "link was down. Nothing that was waiting was written "
                                          "to it.\n\nIts values are read again, and a new "
                                          "as-found copy is kept before anything is written."));
    // The new as-found copy is started before Read runs. With the mark still checked, Read leaves
    // any open file and queues the full read.
    setup_.controllerChanged();
    if (shown) Read();
}

void ControllerConnection::ControllerNotFound() {
    detecting_ = false;
    // The search has ended for now, and the ports the thread tried are listed by COM name, port 0
    // being COM1.
    QStringList tried;
    if (DataManagerThread* thread = thread_.get()) {
        for (std::uint32_t port : thread->PortsTried())
            tried << QStringLiteral("COM%1").arg(port + 1);
    }
    status_.ShowStartScreen(
        QStringLiteral("System not Ready"),
        QStringLiteral("Cannot establish connection to your Sondrelix System.\n"
                       "Check that the cable is plugged in at both ends, the Sondrelix is "
                       "switched on, and the right port is chosen under Connection, Port "
                       "Settings.\nTried: %1. The search goes on by itself every few seconds.")
            .arg(tried.isEmpty() ? QStringLiteral("no port") : tried.join(QStringLiteral(", "))));
    // Search again is offered on the start screen and in the menu until a controller is found or
    // the search is restarted.
    status_.ShowSearchAgain(true);
    searchAgainAction_->setEnabled(true);
    setup_.drawPanel();
}

}  // namespace tvx::ui
