// The desktop program's command line, its single-instance guard, what becomes of an error that
// escapes a handler, and the settings the window keeps.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "app/command_line.h"
#include "app/handler_errors.h"
#include "app/single_instance.h"
#include "window_fixture.h"

namespace tvx {
namespace {

using app::CommandLine;

// Each case pairs the arguments with the action and the device map expected. The map's key is the
// COM number less one, so COM3 becomes 2 and COM9 becomes 8. COM0 and COM10 are refused, so only
// COM1 to COM9 pass. The word "com3" in lower case is accepted. "--device X" and "--device=X" both
// work.
TEST(CommandLine, DevicesHelpVersionAndMistakes) {
    struct Case {
        QStringList arguments;
        CommandLine::Action action;
        std::map<int, QString> devices;
    };
    const Case cases[] = {
        {{}, CommandLine::Action::kRun, {}},
        {{"--device", "COM1=/tmp/tvx-link"}, CommandLine::Action::kRun, {{0, "/tmp/tvx-link"}}},
        {{"--device", "com3=/dev/ttyUSB0", "--device=COM9=/dev/ttyS0"},
         CommandLine::Action::kRun,
         {{2, "/dev/ttyUSB0"}, {8, "/dev/ttyS0"}}},
        // The last word for a COM number holds.
        {{"--device", "COM2=/a", "--device", "COM2=/b"}, CommandLine::Action::kRun, {{1, "/b"}}},
        {{"--help"}, CommandLine::Action::kHelp, {}},
        {{"--version"}, CommandLine::Action::kVersion, {}},
        {{"--device"}, CommandLine::Action::kError, {}},
        {{"--device", "COM0=/dev/ttyS0"}, CommandLine::Action::kError, {}},
        {{"--device", "COM10=/dev/ttyS0"}, CommandLine::Action::kError, {}},
        {{"--device", "COM1="}, CommandLine::Action::kError, {}},
        {{"--device", "/dev/ttyS0"}, CommandLine::Action::kError, {}},
        {{"--port", "COM1"}, CommandLine::Action::kError, {}},
    };
    for (const Case& c : cases) {
        // The program name is put first, as it stands in argv, so the parser sees a whole command
        // line.
        const CommandLine line = app::ParseCommandLine(QStringList{"tarnovexa"} + c.arguments);
        // The arguments joined with spaces label any failure, so it is clear which case broke.
        const std::string given = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.action, c.action) << given;
        // An error text must be present when the action is kError, and only then.
        EXPECT_EQ(line.action == CommandLine::Action::kError, !line.error.isEmpty()) << given;
        // The devices are only compared for a run, since help, version and error cases leave them
        // unchecked.
        if (c.action == CommandLine::Action::kRun) {
            EXPECT_EQ(line.devices, c.devices) << given;
        }
    }
}

// Runs the event loop until `done` holds, for at most ten seconds.
bool Eventually(const std::function<bool()>& done) {
    // processEvents waits up to 20 ms for events on each pass, so the loop sleeps between checks
    // instead of spinning. The last check after the deadline counts a condition met on the final
    // pass.
    QElapsedTimer timer;
    timer.start();
    while (!done() && !timer.hasExpired(10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// The second start reaches the first, which raises itself once. The raise comes through the event
// loop, so the test waits for it with Eventually.
TEST(SingleInstance, ASecondStartForTheSameFolderRaisesTheFirst) {
    QTemporaryDir folder;
    app::SingleInstance first(folder.path());
    int raised = 0;
    // ASSERT, because nothing after this means anything unless the first instance listens.
    ASSERT_EQ(first.Listen([&raised] { ++raised; }), app::SingleInstance::Start::kListening);

    app::SingleInstance second(folder.path() + "/.");  // another spelling of the same folder
    EXPECT_TRUE(second.AskRunningInstance());
    EXPECT_TRUE(Eventually([&raised] { return raised == 1; }));

    // Another settings folder is another program.
    QTemporaryDir other;
    // A folder with no instance behind it: the question finds nobody, and this start then listens
    // itself.
    app::SingleInstance third(other.path());
    EXPECT_FALSE(third.AskRunningInstance());
    EXPECT_EQ(third.Listen([] {}), app::SingleInstance::Start::kListening);
}

// ServerName maps the settings folder to the name; a plain file of that name in the temp folder
// stands for the socket left behind.
TEST(SingleInstance, ANameLeftByACrashedProgramIsTakenOver) {
    QTemporaryDir folder;
    const QString name = app::SingleInstance::ServerName(folder.path());
    // The socket file of a program that crashed: nobody listens on it.
    QFile stale(QDir::temp().filePath(name));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    app::SingleInstance start(folder.path());
    EXPECT_FALSE(start.AskRunningInstance());
    EXPECT_EQ(start.Listen([] {}), app::SingleInstance::Start::kListening);
}

// A handler that fails on the user's event and handles every other.
class FailingHandler final : public QObject {
  public:
    // Only QEvent::User throws; every other type goes to QObject::event, so the second event in
    // the test is handled normally.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("the page broke");
        return QObject::event(event);
    }
};

// Both phases run with the same handler, but each gets fresh dialogs and a fresh count of endings.
// The error's what() becomes the message text. The end callback and Ended() fire only before
// StartUpDone.
TEST(HandlerErrors, AnEscapedErrorIsShownWithTheTitleAndEndsTheProgramOnlyAtStartUp) {
    FailingHandler handler;
    QEvent failing(QEvent::User);
    QEvent fine(static_cast<QEvent::Type>(QEvent::User + 1));
    for (const bool startingUp : {true, false}) {
        SCOPED_TRACE(startingUp ? "starting up" : "running");
        test::ScriptedDialogs dialogs;
        int ended = 0;
        app::HandlerErrors errors(dialogs, QStringLiteral("The Title"), [&ended] { ++ended; });
        // After StartUpDone the errors count as happening while running, so they are shown but do
        // not end the program.
        if (!startingUp) errors.StartUpDone();
        EXPECT_FALSE(
            errors.Deliver([&] { return QCoreApplication::sendEvent(&handler, &failing); }));
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].icon, ui::Dialogs::Icon::kError);
        EXPECT_EQ(dialogs.Messages()[0].caption, "The Title");
        EXPECT_EQ(dialogs.Messages()[0].text, "the page broke");
        EXPECT_EQ(ended, startingUp ? 1 : 0);
        EXPECT_EQ(errors.Ended(), startingUp);
        // Events after it are delivered as before.
        EXPECT_TRUE(errors.Deliver([&] { return QCoreApplication::sendEvent(&handler, &fine); }));
        EXPECT_EQ(dialogs.Messages().size(), 1u);
    }
}

class SettingsTest : public test::WindowTest {};

// Port 4 is COM5 and controller 2 is COM3. The search moves the checked action to COM3. The file
// still says 4 until the window closes.
TEST_F(SettingsTest, ThePortIsWrittenWhenTheWindowCloses) {
    AddController(2);
    settings_->SetPort(4);  // nothing on COM5: the controller is found on COM3
    settings_->Sync();
    StartWindow();
    // Before the search, the action of the saved port is the one checked.
    EXPECT_TRUE(Action("COM51")->isChecked());
    WaitOnline();
    EXPECT_TRUE(Action("COM31")->isChecked());
    EXPECT_FALSE(Action("COM51")->isChecked());
    EXPECT_EQ(PanelText("ConnectionPanel"), "Connection : Online - COM3");
    // A new Settings reads the file on disk, not the fixture's settings_ in memory.
    EXPECT_EQ(Settings(SettingsFile()).Port(), 4) << "written only when closing";

    CloseWindow();
    // Closing stops the connection, leaving no thread.
    EXPECT_EQ(form_->Connection().Thread(), nullptr);
    EXPECT_EQ(PanelText("ActivityPanel"), "Closing Connection... Please Wait ");
    EXPECT_EQ(Settings(SettingsFile()).Port(), 2);
}

// The inner scope destroys the QSettings, which writes the value. Only then is settings_ rebuilt,
// so it reads the file with the pause in it.
TEST_F(SettingsTest, TheWindowPausesAfterEachExchangeAsTheSettingsSay) {
    {
        QSettings file(SettingsFile(), QSettings::IniFormat);
        file.setValue("Comms/ExchangePause", 7);
    }
    settings_ = std::make_unique<Settings>(SettingsFile());
    StartWindow();
    EXPECT_EQ(form_->Connection().Thread()->ExchangePauseMs(), 7);
}

// Port 12 is past the menu's range. The window keeps COM11 checked both before and after going
// online. The controller on port 0 still answers and is shown as COM1.
TEST_F(SettingsTest, ASavedPortOutsideTheRangeIsTriedButShownAsCom1) {
    AddController(0);
    settings_->SetPort(12);
    settings_->Sync();
    StartWindow();
    EXPECT_TRUE(Action("COM11")->isChecked());
    WaitOnline();
    EXPECT_TRUE(Action("COM11")->isChecked());
    EXPECT_EQ(PanelText("ConnectionPanel"), "Connection : Online - COM1");
}

}  // namespace
}  // namespace tvx
