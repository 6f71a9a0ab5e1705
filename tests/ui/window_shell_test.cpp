// The window's shell against simulated controllers: menus by connection state, the connection
// panel, link failures, the progress gauge, a read that fails and the read after it.
#include <QAccessible>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <map>
#include <vector>

#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "window_fixture.h"

namespace tvx {
namespace {

using test::WindowTest;

class WindowShellTest : public WindowTest {
  protected:
    // A notification handled at once, as if the thread had posted it and it were next in turn.
    void Send(const Notification& n) {
        ui::NotificationEvent event(n.message, n.wParam, n.lParam);
        QCoreApplication::sendEvent(form_.get(), &event);
    }
    // The gauge exists only while a task runs.
    QProgressBar* Gauge() const { return form_->findChild<QProgressBar*>("Gauge"); }
    QString Accessible(const char* name, QAccessible::Text text) const {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(Find<QWidget>(name));
        return a != nullptr ? a->text(text) : QString();
    }
    void ExpectPanel(const char* moment, const QString& text, const QColor& colour) {
        EXPECT_EQ(PanelText("ConnectionPanel"), text) << moment;
        EXPECT_EQ(PanelColour("ConnectionPanel"), colour) << moment;
        // Read out as it is shown, and never cut.
        EXPECT_EQ(Accessible("ConnectionPanel", QAccessible::Name), "Connection") << moment;
        EXPECT_EQ(Accessible("ConnectionPanel", QAccessible::Description), text) << moment;
        const QLabel* panel = Find<QLabel>("ConnectionPanel");
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(text) + panel->indent(),
                  panel->contentsRect().width())
            << moment;
    }
};

const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kOrange(255, 128, 0);

TEST_F(WindowShellTest, ControlsFollowTheConnectionState) {
    AddController(0);
    bool disabledWhileReading = false;
    struct Moment {
        const char* name;
        std::function<void()> reach;
        bool connect1;
        bool checked;
        bool load;
        bool save;
        bool pages;
    };
    const Moment moments[] = {
        {"after FormCreate", [this] { StartWindow(); }, false, false, false, false, false},
        {"first established link", [this] { WaitOnline(); }, true, false, true, false, false},
        {"read started", [this] { Action("Connect1")->trigger(); }, true, true, true, true, false},
        {"read completed",
         [&] {
             ASSERT_TRUE(WaitUntil([&] {
                 if (Gauge() != nullptr)
                     disabledWhileReading |= !Find<QWidget>("TabControl1")->isEnabled();
                 return PanelText("ActivityPanel").startsWith(" Company : ");
             }));
         },
         true, true, true, true, true},
        {"unchecked by a second click", [this] { Action("Connect1")->trigger(); }, true, false,
         true, true, true},
        {"load chosen",
         [this] {
             const QString path = folder_.filePath("own.tvx");
             dialogs_.ChooseFile(path);
             Action("Save")->trigger();
             dialogs_.ChooseFile(path);
             dialogs_.AnswerComparison({ui::ComparisonAnswer::Choice::kLoad, false});
             Action("Load")->trigger();
         },
         false, false, false, false, false},
    };
    for (const Moment& m : moments) {
        m.reach();
        ASSERT_FALSE(HasFatalFailure()) << m.name;
        EXPECT_EQ(Action("Connect1")->isEnabled(), m.connect1) << m.name;
        EXPECT_EQ(Action("Connect1")->isChecked(), m.checked) << m.name;
        EXPECT_EQ(Action("Load")->isEnabled(), m.load) << m.name;
        EXPECT_EQ(Action("Save")->isEnabled(), m.save) << m.name;
        EXPECT_EQ(!Find<QWidget>("TabControl1")->isHidden(), m.pages) << m.name;
        for (const char* picture : {"DataImg", "LittleLogo", "SideImg"})
            EXPECT_EQ(!Find<QWidget>(picture)->isHidden(), m.pages) << m.name << " " << picture;
    }
    EXPECT_TRUE(disabledWhileReading) << "the pages are disabled while a task runs";
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
}

// Alt and a letter must choose one item: when two items of a menu share their letter, the key
// only steps between them, and a keyboard user cannot tell which one it will choose.
TEST_F(WindowShellTest, EveryMenuItemHasALetterOfItsOwn) {
    StartWindow();
    std::vector<QMenu*> menus;
    std::map<QString, QString> bar;
    for (QAction* top : form_->menuBar()->actions()) {
        const QString letter = QKeySequence::mnemonic(top->text()).toString();
        EXPECT_FALSE(letter.isEmpty()) << top->text().toStdString();
        EXPECT_TRUE(bar.emplace(letter, top->text()).second)
            << top->text().toStdString() << " and " << bar[letter].toStdString();
        if (top->menu() != nullptr) menus.push_back(top->menu());
    }
    ASSERT_FALSE(menus.empty());
    for (std::size_t m = 0; m < menus.size(); ++m) {
        std::map<QString, QString> seen;
        for (QAction* item : menus[m]->actions()) {
            if (item->isSeparator()) continue;
            if (item->menu() != nullptr) menus.push_back(item->menu());
            const QString letter = QKeySequence::mnemonic(item->text()).toString();
            EXPECT_FALSE(letter.isEmpty()) << item->text().toStdString();
            EXPECT_TRUE(letter.isEmpty() || seen.emplace(letter, item->text()).second)
                << item->text().toStdString() << " and " << seen[letter].toStdString();
        }
    }
}

// The Sondrelix Data and Help menus as the technician first meets them: their items in order,
// the separators between their groups, and only what needs no read yet offered.
TEST_F(WindowShellTest, DataAndHelpMenusBeforeARead) {
    StartWindow();  // no controller on any port
    const auto items = [this](const char* menu) {
        QStringList shown;
        for (QAction* item : Find<QMenu>(menu)->actions()) {
            shown << (item->isSeparator() ? QStringLiteral("-")
                                          : item->objectName() + QLatin1Char(' ') + item->text() +
                                                (item->isEnabled() ? "" : " (off)"));
        }
        return shown;
    };
    EXPECT_EQ(
        items("SondrelixData1"),
        (QStringList{"Load &Load file to Sondrelix (off)", "Save &Save to file (off)", "-",
                     "Compare &Compare with file... (off)", "Restore &Restore as-found... (off)",
                     "ServiceReport Ser&vice report... (off)", "VehicleRecords Vehicle recor&ds...",
                     "-", "OpenFile &Open calibration file...", "SaveFileAs Save file &as... (off)",
                     "CloseFile Close &file (off)",
                     "CalibrateByFillingItem Calibrate &by filling..."}));
    EXPECT_EQ(items("Help1"), (QStringList{"Manual &Manual", "-", "About &About..."}));
}

// Centred on the screen's free area along each side it fits; along a side it does not fit, it
// starts at the edge, so its title bar and menu stay on the screen.
TEST_F(WindowShellTest, TheWindowStartsCentredOnTheScreen) {
    StartWindow();
    const QRect room = form_->screen()->availableGeometry();
    const QRect frame = form_->frameGeometry();
    if (frame.width() <= room.width()) {
        EXPECT_LE(std::abs(frame.center().x() - room.center().x()), 1);
    } else {
        EXPECT_EQ(frame.left(), room.left());
    }
    ASSERT_LE(frame.height(), room.height()) << "a screen that shows whether it is centred";
    // The menu bar settles its height once shown: a pixel or two.
    EXPECT_LE(std::abs(frame.center().y() - room.center().y()), 3);
}

TEST_F(WindowShellTest, ConnectionPanelWhileDetectingAndWhenNothingIsFound) {
    StartWindow();  // no controller on any port
    ExpectPanel("detecting", "Detecting Sondrelix CPU", kOrange);
    EXPECT_EQ(Find<QLabel>("ConnectMsg")->text(), "Contacting Sondrelix");

    ASSERT_TRUE(WaitUntil([this] { return !form_->Connection().Detecting(); }));
    ExpectPanel("not detected", "Sondrelix CPU not detected", kRed);
    EXPECT_EQ(Find<QLabel>("ConnectMsg")->text(), "System not Ready");
    // What to check and where it looked, and a way to look again at once.
    const QString action = Find<QLabel>("ActionMsg")->text();
    EXPECT_TRUE(action.startsWith("Cannot establish connection to your Sondrelix System.\n"))
        << action.toStdString();
    EXPECT_TRUE(action.contains("cable")) << action.toStdString();
    EXPECT_TRUE(action.contains("Tried: COM1")) << action.toStdString();
    EXPECT_FALSE(Action("Connect1")->isEnabled());
    EXPECT_TRUE(Action("Manual")->isEnabled());
    EXPECT_TRUE(Action("About")->isEnabled());
    auto* searchAgain = Find<QPushButton>("SearchAgain");
    EXPECT_TRUE(searchAgain->isVisible());
    EXPECT_TRUE(Action("SearchAgain1")->isEnabled());

    // A controller switched on later is found when asked, without a restart.
    AddController(0);
    searchAgain->click();
    WaitOnline();
    EXPECT_FALSE(searchAgain->isVisible());
    EXPECT_FALSE(Action("SearchAgain1")->isEnabled());
    EXPECT_EQ(Find<QLabel>("ConnectMsg")->text(), "System Ready");
}

TEST_F(WindowShellTest, ConnectionPanelOnlineOfflineAndAfterAPortChange) {
    AddController(0);
    ports_.Assign(0, ports_.DevicePath(0), "USB-Serial Controller");
    StartWindow();
    // The port menu names the adapter beside its COM number; a port without a name stays bare.
    EXPECT_EQ(Action("COM11")->text(), "COM&1\tUSB-Serial Controller");
    EXPECT_EQ(Action("COM21")->text(), "COM&2");
    WaitOnline();
    ExpectPanel("online", "Connection : Online - COM1", kGreen);
    EXPECT_EQ(Find<QLabel>("ConnectMsg")->text(), "System Ready");
    EXPECT_EQ(Find<QLabel>("ActionMsg")->text(),
              "Click Connection to start communicating with your Sondrelix System.");

    // COM3 has nothing on it: the next link check fails there, quietly.
    Action("COM31")->trigger();
    EXPECT_EQ(form_->Connection().PortNumber(), 2);
    EXPECT_EQ(form_->Connection().Thread()->PortNumber(), 2u);
    ASSERT_TRUE(WaitUntil([this] { return !form_->Connection().Online(); }));
    ASSERT_TRUE(WaitUntil(
        [this] { return PanelText("ConnectionPanel") == "Connection : Offline - COM3"; }));
    ExpectPanel("offline", "Connection : Offline - COM3", kRed);
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
    EXPECT_TRUE(Action("Connect1")->isEnabled()) << "a quiet failure leaves the menus alone";

    Action("COM11")->trigger();
    WaitOnline();
    ExpectPanel("back online", "Connection : Online - COM1", kGreen);

    // A read says what happens while it runs; the link's own checks leave that alone.
    Action("Connect1")->trigger();
    EXPECT_EQ(Find<QLabel>("ConnectMsg")->text(), "Reading Sondrelix");
    Send(LinkStateNote(LinkState::kEstablished));
    EXPECT_EQ(Find<QLabel>("ConnectMsg")->text(), "Reading Sondrelix");
    EXPECT_TRUE(Find<QLabel>("ActionMsg")->text().startsWith("Reading the values"));
}

TEST_F(WindowShellTest, LinkFailuresAreShownOnlyWhenTheCheckWasReported) {
    AddController(0);
    StartWindow();
    WaitOnline();
    struct Case {
        LinkState begun;
        int code;
        const char* shown;  // nothing for a quiet check
    };
    const Case cases[] = {
        {LinkState::kCheckReported, 5, "Serial Port Error : '5' - Port already open"},
        {LinkState::kCheckReported, 2, "Serial Port Error : '2' - Port not available"},
        {LinkState::kCheckReported, 0, "Serial Port Error : '0' - SONDRELIX CPU not detected"},
        {LinkState::kCheckReported, 7, "Serial Port Error : '7"},
        {LinkState::kCheckQuiet, 5, nullptr},
    };
    for (const Case& c : cases) {
        dialogs_.ClearMessages();
        Action("Connect1")->setChecked(true);
        Send(LinkStateNote(LinkState::kEstablished));
        ASSERT_TRUE(form_->Connection().Online());
        Send(LinkStateNote(c.begun));
        Send(LinkStateNote(LinkState::kFailed, static_cast<OpenResult>(c.code)));
        EXPECT_FALSE(form_->Connection().Online()) << c.code;
        EXPECT_EQ(PanelColour("ConnectionPanel"), kRed) << c.code;
        EXPECT_EQ(PanelText("ActivityPanel"), "") << c.code;
        if (c.shown == nullptr) {
            EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
            EXPECT_TRUE(Action("Connect1")->isChecked());
            continue;
        }
        ASSERT_EQ(dialogs_.Messages().size(), 1u) << c.code;
        EXPECT_EQ(dialogs_.Messages().front().caption, "Warning");
        EXPECT_EQ(dialogs_.Messages().front().text, c.shown);
        EXPECT_FALSE(Action("Connect1")->isChecked()) << c.code;
    }
}

TEST_F(WindowShellTest, TheFirstEstablishedLinkAloneEnablesTheMenus) {
    AddController(0);
    StartWindow();
    WaitOnline();
    Action("Connect1")->setEnabled(false);
    Send(LinkStateNote(LinkState::kCheckReported));
    EXPECT_EQ(PanelText("ActivityPanel"), " Establishing Communications with CPU... ");
    Send(LinkStateNote(LinkState::kEstablished));
    EXPECT_EQ(PanelText("ActivityPanel"), " Communications Established... ");
    EXPECT_FALSE(Action("Connect1")->isEnabled()) << "already online: menus left alone";
}

TEST_F(WindowShellTest, GaugeLivesFromBeginToEnd) {
    AddController(0);
    StartWindow();
    WaitOnline();
    Send(ProgressNote(ProgressKind::kStep));  // no gauge: nothing happens
    EXPECT_EQ(Gauge(), nullptr);

    Send(ProgressNote(ProgressKind::kBegin, 40));
    ASSERT_NE(Gauge(), nullptr);
    EXPECT_EQ(Gauge()->maximum(), 40);
    EXPECT_EQ(Gauge()->value(), 0);
    // Right of the connection and activity panels, inside the status bar.
    const QRect bar = Find<QStatusBar>("StatusBar1")->rect();
    EXPECT_GE(Gauge()->geometry().left(), Find<QLabel>("ConnectionPanel")->width() + 350);
    EXPECT_TRUE(bar.contains(Gauge()->geometry())) << "gauge outside the status bar";
    for (int i = 0; i < 10; ++i) Send(ProgressNote(ProgressKind::kStep));
    EXPECT_EQ(Gauge()->value(), 10);
    Send(ProgressNote(ProgressKind::kMaximum, 30));
    EXPECT_EQ(Gauge()->maximum(), 30);
    EXPECT_EQ(Gauge()->value(), 10);

    // A history read replaces a running gauge with its own.
    Send(ProgressNote(ProgressKind::kBegin, 5));
    EXPECT_EQ(Gauge()->maximum(), 5);
    EXPECT_EQ(Gauge()->value(), 0);
    EXPECT_EQ(form_->findChildren<QProgressBar*>("Gauge").size(), 1);

    Send(ProgressNote(ProgressKind::kEnd));
    EXPECT_EQ(Gauge(), nullptr);
}

TEST_F(WindowShellTest, ProgressItemsNameTheElementOnlyWhenItIsInTheCatalogue) {
    AddController(0);
    StartWindow();
    WaitOnline();
    const auto [height, company] = form_->Connection().Thread()->WithCatalogue([](ElementHead& h) {
        return std::pair{h.Find(id::kCompartmentHeight, '3'), h.Find(id::kCompanyName, 0)};
    });
    ASSERT_NE(height, nullptr);
    ASSERT_NE(company, nullptr);

    Send(ProgressItemNote(height));
    EXPECT_EQ(PanelText("ActivityPanel"),
              " Transferring Compartment Data : 3  " + QString::fromStdString(height->Label()));
    EXPECT_EQ(Accessible("ActivityPanel", QAccessible::Description), PanelText("ActivityPanel"));
    Send(ProgressItemNote(company));
    EXPECT_EQ(PanelText("ActivityPanel"),
              " Transferring System Data :   " + QString::fromStdString(company->Label()));

    // An element of another catalogue (one that was rebuilt meanwhile) changes nothing.
    const auto other = BuildCatalogue();
    Send(ProgressItemNote(other->Find(id::kCompanyName, 0)));
    EXPECT_EQ(PanelText("ActivityPanel"),
              " Transferring System Data :   " + QString::fromStdString(company->Label()));
}

TEST_F(WindowShellTest, AReadShowsItsProgressAndEndsWithTheVehicle) {
    sim::SimConfig config;
    config.compartments = 3;
    AddController(0, config);
    StartWindow();
    WaitOnline();
    Action("Connect1")->trigger();
    int largestMaximum = 0;
    bool transferShown = false;
    ASSERT_TRUE(WaitUntil([&] {
        if (Gauge() != nullptr) largestMaximum = std::max(largestMaximum, Gauge()->maximum());
        transferShown |= PanelText("ActivityPanel").startsWith(" Transferring ");
        return PanelText("ActivityPanel").startsWith(" Company : ");
    }));
    EXPECT_GT(largestMaximum, 10);
    EXPECT_TRUE(transferShown);
    // The thread tells the transfer's end after its outcome: the gauge goes with the next event.
    EXPECT_TRUE(WaitUntil([this] { return Gauge() == nullptr; }));
    const sim::SimController& c = *controllers_.front();
    auto text = [&c](std::uint8_t identifier) {
        return QString::fromStdString(Trim(c.ElementText(identifier, 0)));
    };
    EXPECT_EQ(PanelText("ActivityPanel"), " Company : " + text(id::kCompanyName) +
                                              "  Truck No. : " + text(id::kVehicleId) +
                                              "  Compartments : 3");
}

// The thread tells a transfer's outcome just before its progress ends: whatever the outcome
// brings (the pages refilled, a question, the user's next click) finds the pages enabled.
TEST_F(WindowShellTest, ATransfersOutcomeEndsItsProgress) {
    AddController(0);
    StartWindow();
    WaitOnline();
    ReadAll();
    for (const Notification& outcome : {TransferDoneNote(), TransferFailedNote(TaskKind::kWrite)}) {
        Send(ProgressNote(ProgressKind::kBegin, 3));
        ASSERT_FALSE(Find<QWidget>("TabControl1")->isEnabled());
        Send(outcome);
        EXPECT_TRUE(Find<QWidget>("TabControl1")->isEnabled()) << outcome.message;
        EXPECT_EQ(Gauge(), nullptr) << outcome.message;
        Send(ProgressNote(ProgressKind::kEnd));
    }
}

TEST_F(WindowShellTest, AFailedWriteKeepsWhatWasTyped) {
    AddController(0);
    StartWindow();
    WaitOnline();
    ReadAll();
    auto* company = Find<QLineEdit>("CompanyEdit");
    ASSERT_NE(company, nullptr);
    company->setText("NOT YET WRITTEN");
    Send(ProgressNote(ProgressKind::kBegin, 3));
    Send(TransferFailedNote(TaskKind::kWrite));
    Send(ProgressNote(ProgressKind::kEnd));
    EXPECT_EQ(company->text(), "NOT YET WRITTEN");
    EXPECT_TRUE(Find<QWidget>("TabControl1")->isEnabled());
    EXPECT_TRUE(Action("Save")->isEnabled());
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(dialogs_.Messages().front().text.contains("Writing to the Sondrelix"));
    EXPECT_TRUE(dialogs_.Messages().front().text.contains("kept"));
}

TEST_F(WindowShellTest, AFailedReadIsShownAndTheNextReadSucceeds) {
    AddController(0);
    StartWindow();
    WaitOnline();
    Action("Connect1")->trigger();
    ASSERT_TRUE(WaitUntil([this] { return Gauge() != nullptr; }));
    simPorts_.SetPlugged(Device(0), false);  // the cable pulled in the middle of the read

    ASSERT_TRUE(WaitUntil([this] {
        for (const auto& m : dialogs_.Messages())
            if (m.text.contains("Reading the data")) return true;
        return false;
    })) << ShownMessages();
    EXPECT_EQ(Gauge(), nullptr);
    EXPECT_FALSE(form_->Connection().Online());
    EXPECT_EQ(PanelColour("ConnectionPanel"), kRed);
    EXPECT_TRUE(Action("Connect1")->isEnabled());
    EXPECT_FALSE(Action("Connect1")->isChecked()) << "one click reads again";
    EXPECT_TRUE(Action("Load")->isEnabled());
    EXPECT_TRUE(Action("Save")->isEnabled());

    simPorts_.SetPlugged(Device(0), true);
    WaitOnline();
    dialogs_.ClearMessages();
    ReadAll();
    EXPECT_TRUE(dialogs_.Messages().empty()) << ShownMessages();
}

}  // namespace
}  // namespace tvx
