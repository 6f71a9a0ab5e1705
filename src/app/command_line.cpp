/*
 * Turns the program's arguments into one action (help, version, an error, or the default) and
 * collects any --device mappings. Arguments are read left to right; help or version ends parsing
 * at once, and the first bad argument stops it with an error text.
 */
#include "app/command_line.h"

#include "link/port_map.h"

namespace tvx::app {

namespace {

// "COMn=PATH": the COM number 0..8 and the path, or an error line.
bool ParseDevice(const QString& value, CommandLine& line) {
    const qsizetype equals = value.indexOf('=');
    // An '=' at index 0 leaves no port name, so it is refused the same way as no '=' at all;
    // PortNumberFromName gives a negative number for a name it does not accept.
    const int com = equals > 0 ? PortNumberFromName(value.left(equals).toStdString()) : -1;
    const QString path = equals > 0 ? value.mid(equals + 1) : QString();
    if (com < 0 || path.isEmpty()) {
        line.error =
            QStringLiteral("--device wants COMn=PATH with n from 1 to 9, not '%1'").arg(value);
        return false;
    }
    // A later --device for the same COM number replaces the earlier path.
    line.devices[com] = path;
    return true;
}

}  // namespace

QString UsageText() {
    return QStringLiteral(
        "usage: tarnovexa [--device COMn=PATH]...\n"
        "  The desktop program for the Sondrelix controller.\n"
        "\n"
        "  --device COMn=PATH  use the serial device PATH as COMn (n = 1 .. 9) for this run,\n"
        "                      for instance a USB adapter or the link of tarnovexa-sim;\n"
        "                      may be given once for each COM number\n"
        "  --help              this text\n"
        "  --version           the program's version\n"
        "\n"
        "  The settings file tarnovexa.INI keeps the port last used (section Comms) and the\n"
        "  device of each COM number (section Ports). It lies beside the program, or in the\n"
        "  user's configuration folder when that folder is not writable; the environment\n"
        "  variable TARNOVEXA_CONFIG_DIR names another folder for it.\n");
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    // Index 0 is the program itself and is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A --help after valid arguments still wins, but one after a bad argument is never
        // reached.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            line.action = CommandLine::Action::kHelp;
            return line;
        }
        if (a == QLatin1String("--version")) {
            line.action = CommandLine::Action::kVersion;
            return line;
        }
        // A --device with no value after it falls through to the error below.
        if (a == QLatin1String("--device") && i + 1 < arguments.size()) {
            if (!ParseDevice(arguments[++i], line)) break;
            continue;
        }
        if (a.startsWith(QLatin1String("--device="))) {
            // mid(9) skips the nine characters of "--device=".
            if (!ParseDevice(a.mid(9), line)) break;
            continue;
        }
        line.error = a == QLatin1String("--device")
                         ? QStringLiteral("--device needs COMn=PATH")
                         : QStringLiteral("unknown argument '%1'").arg(a);
        break;
    }
    // Only an error overrides the action; otherwise the default from CommandLine stands.
    if (!line.error.isEmpty()) line.action = CommandLine::Action::kError;
    return line;
}

}  // namespace tvx::app
