// The desktop program: one instance per settings folder, the password gate, then the main
// window, the about box and the help viewer, and the event loop until the window closes.
#include <QApplication>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "about/version_info.h"
#include "access/password_dialog.h"
#include "access/platform_digest_store.h"
#include "app/command_line.h"
#include "app/handler_errors.h"
#include "app/single_instance.h"
#include "file/version_line.h"
#include "link/qt_serial_backend.h"
#include "settings/regional_format.h"
#include "settings/settings.h"
#include "ui/application_title.h"
#include "ui/dialogs.h"
#include "ui/form1.h"

namespace {

// The standard display of an error that reached the top: the message in a box; an error of an
// unknown kind is shown with an empty message.
void ShowError(const QString& message) {
    tvx::ui::QtDialogs().Message(nullptr, tvx::ui::Dialogs::Icon::kError,
                                 QString::fromLatin1(tvx::ui::kApplicationTitle), message);
}

// The password dialog was cancelled or closed: told apart from an error (1) for scripts.
constexpr int kRefusedExitCode = 2;

// The password dialog, modal, with the window's message boxes; true when the user may go on.
// The dialog pauses as it closes; once the password is accepted, `whileClosing` builds the main
// window in that pause (and the pause waits only for what is left of it), so the window is
// there the moment the dialog goes. A refused or cancelled dialog builds nothing.
bool PassPasswordGate(tvx::ui::Dialogs& dialogs, QWidget*& front,
                      const std::function<void()>& whileClosing) {
    const std::unique_ptr<tvx::DigestStore> store =
        tvx::OpenDigestStore(qEnvironmentVariable(tvx::Settings::kConfigDirVariable));
    const tvx::TTestPassword* accepting = nullptr;
    const tvx::PasswordPrompts prompts{
        [&dialogs](QWidget* parent, const QString& text) { dialogs.Warning(parent, text); },
        [&dialogs](QWidget* parent, const QString& text) { return dialogs.Confirm(parent, text); },
        [&accepting, &whileClosing](std::chrono::milliseconds pause) {
            const auto end = std::chrono::steady_clock::now() + pause;
            if (accepting != nullptr && accepting->PasswordAccepted()) whileClosing();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() > 0) tvx::SleepBeforeClosing(left);
        },
    };
    tvx::TTestPassword gate(*store, prompts,
                            tvx::about::GetApplicationFileVersionInfo().VersionText());
    accepting = &gate;
    front = &gate;
    gate.exec();
    front = nullptr;
    return gate.PasswordAccepted();
}

// An error thrown by a handler is shown and the program goes on; during start-up it ends the
// program once shown.
class Application final : public QApplication {
  public:
    Application(int& argc, char** argv)
        : QApplication(argc, argv),
          errors_(dialogs_, QString::fromLatin1(tvx::ui::kApplicationTitle),
                  [] { QCoreApplication::exit(1); }) {}

    bool notify(QObject* receiver, QEvent* event) override {
        return errors_.Deliver([&] { return QApplication::notify(receiver, event); });
    }
    tvx::app::HandlerErrors& Errors() { return errors_; }

  private:
    tvx::ui::QtDialogs dialogs_;
    tvx::app::HandlerErrors errors_;
};

// --help and --version, answered on the terminal; nothing when the command line asks for neither.
std::optional<int> AnswerOnTerminal(const tvx::app::CommandLine& line) {
    switch (line.action) {
        case tvx::app::CommandLine::Action::kHelp:
            std::fputs(tvx::app::UsageText().toLocal8Bit().constData(), stdout);
            return 0;
        case tvx::app::CommandLine::Action::kVersion:
            std::printf("%s\n", tvx::VersionLine("tarnovexa").c_str());
            return 0;
        default:
            return std::nullopt;
    }
}

// --help and --version need no display: they are answered before the window system starts,
// which without one would end the program. Anything else is read again once it runs, which
// also takes the window system's own options (-platform, -style) out of the arguments.
std::optional<int> AnswerBeforeWindowSystem(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return AnswerOnTerminal(tvx::app::ParseCommandLine(arguments));
}

int Run(Application& application) {
    const tvx::app::CommandLine line = tvx::app::ParseCommandLine(application.arguments());
    if (const std::optional<int> answered = AnswerOnTerminal(line)) return *answered;
    switch (line.action) {
        case tvx::app::CommandLine::Action::kError:
            std::fprintf(stderr, "tarnovexa: %s\n%s", line.error.toLocal8Bit().constData(),
                         tvx::app::UsageText().toLocal8Bit().constData());
            return 1;
        default:
            break;
    }

    // Step 1: a program already running for this settings folder only comes to the front.
    const QString settingsPath = tvx::Settings::FilePath();
    tvx::app::SingleInstance instance(QFileInfo(settingsPath).absolutePath());
    if (instance.AskRunningInstance()) return 0;

    // Step 2: the application's title, and real numbers with the regional decimal separator.
    application.setApplicationName(QString::fromLatin1(tvx::ui::kApplicationTitle));
    tvx::UseDecimalSeparator();

    // Later starts for this settings folder knock here, from the password dialog on, and bring
    // forward whichever window is up.
    QWidget* front = nullptr;
    const auto start = instance.Listen([&front] {
        if (front == nullptr) return;
        front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
        front->show();
        front->raise();
        front->activateWindow();
    });
    if (start == tvx::app::SingleInstance::Start::kOtherRuns) return 0;

    // The host's serial devices are looked up while the password is typed: the system's
    // device list is slow to ask, and only the main window needs it.
    std::future<std::vector<tvx::PortMap::HostPort>> hostPorts =
        std::async(std::launch::async, tvx::HostSerialPorts);

    // Step 3: the password gate; a refusal ends the program before any other window exists.
    // Step 4: the main window (which creates the about box and the help viewer), built as the
    // accepted gate closes, then the event loop.
    tvx::ui::QtDialogs dialogs;
    tvx::Settings settings(settingsPath);
    tvx::SteadyClock clock;
    std::unique_ptr<tvx::ui::TForm1> form;
    const auto buildWindow = [&] {
        tvx::PortMap ports = settings.Ports(hostPorts.get());
        for (const auto& [com, path] : line.devices)
            ports.Assign(static_cast<std::uint32_t>(com), path.toStdString());
        form = std::make_unique<tvx::ui::TForm1>(tvx::ui::TForm1::Setup{
            settings, ports, dialogs, clock,
            [] { return std::make_unique<tvx::QtSerialBackend>(); }, tvx::Settings::DataFolder()});
    };
    const bool passed = PassPasswordGate(dialogs, front, buildWindow);
    if (application.Errors().Ended()) return 1;
    if (!passed) return kRefusedExitCode;
    // Accepted without the pause (or before the window could be built there): build it now.
    if (!form) buildWindow();
    front = form.get();
    form->show();
    if (application.Errors().Ended()) return 1;
    application.Errors().StartUpDone();
    return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = AnswerBeforeWindowSystem(argc, argv)) return *answered;
    Application application(argc, argv);
    // Step 5: an error outside the event loop is shown the same way, and the program ends.
    try {
        return Run(application);
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QString());
    }
    return 1;
}
