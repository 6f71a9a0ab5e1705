#pragma once

#include <QString>
#include <QStringList>
#include <map>

namespace tvx::app {

// What the desktop program was asked on its command line.
struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kError };
    Action action = Action::kRun;
    // COM number (0..8) -> device path, for this run only (--device COM1=/dev/ttyUSB0).
    std::map<int, QString> devices;
    QString error;  // one line when action is kError
};

CommandLine ParseCommandLine(const QStringList& arguments);

// The usage text that --help prints.
QString UsageText();

}  // namespace tvx::app
