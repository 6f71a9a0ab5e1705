// The main window's life: construction, FormCreate, the start screen, ClearForm and ShowForm,
// and the close-down sequence. Menu, status bar, notifications and the file menu live in the
// form1_*.cpp files beside this one.
#include "ui/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "about/about_box.h"
#include "about/help_viewer.h"
#include "file/file_name.h"
#include "settings/settings.h"
#include "ui/dialogs.h"
#include "ui/live/dynamic_data_expander.h"
#include "ui/load_follow_up.h"
#include "ui/pages/page_area.h"
#include "ui/screen_centre.h"

namespace tvx::ui {

namespace {
// How often a running load is looked at between notifications.
constexpr int kLoadLookMs = 250;
}  // namespace

TForm1::TForm1(Setup setup, QWidget* parent)
    : QMainWindow(parent),
      settings_(setup.settings),
      ports_(std::move(setup.ports)),
      dialogs_(setup.dialogs),
      clock_(setup.clock),
      backends_(std::move(setup.backends)),
      asFoundStore_(PathFromUtf8(setup.dataFolder.toStdString())),
      notifier_(this),
      hostClock_(std::move(setup.hostClock)) {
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

    // Construction: the saved port, and the thread is looking for the controller.
    savedPort_ = settings_.Port();
    portNumber_ = savedPort_;
    detecting_ = true;

    BuildMenu();
    BuildStatusBar();
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    // The status bar sits inside the client area's height, as the pages were laid out for it.
    client_->setFixedSize(kClientWidth, kClientHeight - statusBar1_->sizeHint().height());
    setCentralWidget(client_);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    BuildStartScreen();

    load_ = std::make_unique<LoadFollowUp>();
    loadLook_ = new QTimer(this);
    loadLook_->setInterval(kLoadLookMs);
    connect(loadLook_, &QTimer::timeout, this, &TForm1::LookAtLoad);
    aboutDlg_ = new about::TAboutDlg(this);
    helpView_ = new about::THelpView(this);

    FormCreate();
    CentreOnScreen(*this);
}

TForm1::~TForm1() {
    // The parts go before the widget itself, whose end still moves the focus.
    disconnect(qApp, nullptr, this, nullptr);
    // The thread posts to this window until it has ended.
    thread_.reset();
}

void TForm1::FormCreate() {
    thread_ = std::make_unique<DataManagerThread>(DataManagerThread::Setup{
        notifier_, clock_, backends_, ports_, static_cast<std::uint32_t>(savedPort_), load_->Hook(),
        settings_.ExchangePauseMs()});
    PortSelection(savedPort_);
    BuildPages();
    ConnectEditing();
    BuildClock();
    ClearForm();
    thread_->SetCurrentCompartment(0);
    StatusBar1DrawPanel();
}

void TForm1::BuildStartScreen() {
    QFont big = font();
    big.setPixelSize(24);
    big.setBold(true);
    connectMsg_ = new QLabel(QStringLiteral("Contacting Sondrelix"), client_);
    connectMsg_->setObjectName(QStringLiteral("ConnectMsg"));
    connectMsg_->setFont(big);
    connectMsg_->setAlignment(Qt::AlignCenter);
    connectMsg_->setGeometry(0, 170, kClientWidth, 40);

    QFont normal = font();
    normal.setPixelSize(14);
    actionMsg_ = new QLabel(
        QStringLiteral("Please wait while a connection to your Sondrelix System is established."),
        client_);
    actionMsg_->setObjectName(QStringLiteral("ActionMsg"));
    actionMsg_->setFont(normal);
    actionMsg_->setAlignment(Qt::AlignCenter);
    actionMsg_->setWordWrap(true);
    actionMsg_->setGeometry(40, 220, kClientWidth - 80, 96);

    searchAgain_ = new QPushButton(QStringLiteral("Search again"), client_);
    searchAgain_->setObjectName(QStringLiteral("SearchAgain"));
    searchAgain_->setGeometry((kClientWidth - 120) / 2, 324, 120, 28);
    searchAgain_->hide();
    connect(searchAgain_, &QPushButton::clicked, this, &TForm1::SearchAgainClick);
}

void TForm1::ClearForm() {
    SetPagesShown(false);
    SetMenusEnabled(false);
}

void TForm1::ShowForm() {
    SetPagesShown(true);
    SetMenusEnabled(true);
}

void TForm1::SetMenusEnabled(bool enabled) {
    // With a file open, reading and loading reach the controller only while it is linked, and
    // comparing, restoring and reporting wait until the pages show the controller again.
    const bool controller = !file_ || online_;
    loadAction_->setEnabled(enabled && controller);
    connect1_->setEnabled(enabled && controller);
    saveAction_->setEnabled(enabled);
    compareAction_->setEnabled(enabled && !file_);
    restoreAction_->setEnabled(enabled && !file_);
    reportAction_->setEnabled(enabled && !file_);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!closing_ && !MayLeaveFile()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    if (closing_) return;
    closing_ = true;
    timer1_->stop();
    settings_.SetPort(portNumber_);
    settings_.Sync();
    SetActivity(QStringLiteral("Closing Connection... Please Wait "));
    statusBar1_->repaint();
    // The thread leaves communication mode and closes the port on its way out; that can take a
    // few seconds.
    thread_.reset();
    EndGauge();
}

}  // namespace tvx::ui
