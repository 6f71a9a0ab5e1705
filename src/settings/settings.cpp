/*
 * Reads and writes the programs' shared INI file through one QSettings object that each Settings
 * instance owns, and decides where that file and the data folder live. Each getter turns a missing
 * or malformed entry into a fixed fallback rather than failing, so callers can read at any time.
 * Setters only write through QSettings, and Sync pushes pending changes to disk. The port map
 * starts from the host's serial devices, and any COM entries the file names then override them.
 */
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStandardPaths>
#include <algorithm>

#include "link/timing.h"

namespace tvx {

namespace {

// Folder of the running executable, which FilePath uses to decide whether the INI file can sit
// next to the program.
QString ExecutableFolder() {
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
    // Without an application object (a command-line tool that needs none), ask the system.
    const QFileInfo self("/proc/self/exe");
    return self.exists() ? self.canonicalPath() : QDir::currentPath();
}

// Keys are numbered from one: port 0 maps to "Ports/COM1" and port 8 to "Ports/COM9".
QString ComKey(int port) { return QString("Ports/COM%1").arg(port + 1); }

}  // namespace

Settings::Settings() : Settings(FilePath()) {}

Settings::Settings(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

QString Settings::FilePath() {
    // Read as the system holds it (wide on Windows), so a folder outside ASCII keeps its name.
    const QString configured = qEnvironmentVariable(kConfigDirVariable);
    if (!configured.isEmpty()) return QDir(configured).filePath(kFileName);
    const QString folder = ExecutableFolder();
    // A folder the user cannot write to would lose every setter's changes, so the file then goes
    // to the user's configuration folder instead.
    if (QFileInfo(folder).isWritable()) return QDir(folder).filePath(kFileName);
    QString userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (userFolder.isEmpty()) userFolder = QDir::homePath();
    // Example: with a configuration folder of ~/.config, the file becomes
    // ~/.config/tarnovexa/tarnovexa.INI.
    return QDir(userFolder + "/tarnovexa").filePath(kFileName);
}

QString Settings::DataFolder() {
    const QString configured = qEnvironmentVariable(kDataDirVariable);
    // A relative TARNOVEXA_DATA_DIR is made absolute against the current directory here, while the
    // configuration variable is used as given.
    if (!configured.isEmpty()) return QDir(configured).absolutePath();
    QString userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (userFolder.isEmpty()) userFolder = QDir::homePath();
    return QDir(userFolder).filePath(QStringLiteral("tarnovexa"));
}

int Settings::Port() const {
    bool ok = false;
    // The INI file stores text: "abc" fails the conversion and gives 0, while negative or very
    // large numbers pass through unchanged.
    const int port = settings_->value("Comms/Port", 0).toInt(&ok);
    return ok ? port : 0;
}

void Settings::SetPort(int port) { settings_->setValue("Comms/Port", port); }

std::int64_t Settings::ExchangePauseMs() const {
    constexpr int kMostMs = 10000;
    bool ok = false;
    const int ms = settings_->value("Comms/ExchangePause").toInt(&ok);
    // Example: 250 is used as it is, while -5, 20000 or an empty entry give
    // timing::kAfterExchangeMs.
    return ok && ms >= 0 && ms <= kMostMs ? ms : timing::kAfterExchangeMs;
}

PortMap Settings::Ports() const { return Ports(HostSerialPorts()); }

PortMap Settings::Ports(const std::vector<PortMap::HostPort>& hostPorts) const {
    // Host defaults come first, so a COM number with no entry, or a blank one, keeps what
    // FromHostPorts gave it.
    PortMap map = PortMap::FromHostPorts(hostPorts);
    for (std::uint32_t p = 0; p < PortMap::kPortCount; ++p) {
        const std::string path =
            settings_->value(ComKey(static_cast<int>(p))).toString().trimmed().toStdString();
        if (path.empty()) continue;
        // A device named in the file keeps the system's name for it when the host has it.
        const auto host = std::find_if(hostPorts.begin(), hostPorts.end(),
                                       [&path](const auto& port) { return port.path == path; });
        // A path the host does not list is still assigned, with an empty description, so a device
        // that is absent at start-up stays mapped.
        map.Assign(p, path, host != hostPorts.end() ? host->description : std::string());
    }
    return map;
}

void Settings::SetPortPath(int port, const QString& devicePath) {
    settings_->setValue(ComKey(port), devicePath);
}

bool Settings::CompareBeforeLoad() const {
    return settings_->value("Safety/CompareBeforeLoad", true).toBool();
}

void Settings::SetCompareBeforeLoad(bool show) {
    settings_->setValue("Safety/CompareBeforeLoad", show);
}

bool Settings::LoadChangedOnly() const {
    return settings_->value("Safety/LoadChangedOnly", false).toBool();
}

void Settings::SetLoadChangedOnly(bool changedOnly) {
    settings_->setValue("Safety/LoadChangedOnly", changedOnly);
}

QString Settings::Technician() const {
    return settings_->value("Report/Technician").toString().trimmed();
}

void Settings::SetTechnician(const QString& name) {
    settings_->setValue("Report/Technician", name.trimmed());
}

QString Settings::RecordsServer() const {
    // An address holding a comma reads back as a list.
    const QVariant value = settings_->value("Records/Server");
    // Example: an unquoted Server=a,b reads back as the list {a, b} and is joined again to "a,b".
    return (value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                     : value.toString())
        .trimmed();
}

void Settings::Sync() { settings_->sync(); }

std::vector<PortMap::HostPort> HostSerialPorts() {
    std::vector<PortMap::HostPort> ports;
    // One entry per device Qt reports, in Qt's order; the vector is empty when there are none.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back({info.systemLocation().toStdString(), info.description().toStdString()});
    return ports;
}

}  // namespace tvx
