#pragma once

#include <QSettings>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/port_map.h"

namespace tvx {

// The settings file shared by the programs: the saved port ("Comms"/"Port"), the pause after
// each exchange ("Comms"/"ExchangePause") and which device each of COM1 .. COM9 stands for
// ("Ports"/"COM1" .. "COM9").
class Settings {
  public:
    static constexpr const char* kFileName = "tarnovexa.INI";
    static constexpr const char* kConfigDirVariable = "TARNOVEXA_CONFIG_DIR";
    static constexpr const char* kDataDirVariable = "TARNOVEXA_DATA_DIR";

    // The file in the folder FilePath() chooses.
    Settings();
    explicit Settings(const QString& filePath);

    // TARNOVEXA_CONFIG_DIR when set; else next to the executable when that folder is writable;
    // else the user's configuration folder.
    static QString FilePath();
    // The user's data location, where the as-found copies are kept: TARNOVEXA_DATA_DIR when
    // set; else the user's application data folder for "tarnovexa".
    static QString DataFolder();

    // 0 (COM1) when missing or not a number; other numbers are kept as they are.
    int Port() const;
    void SetPort(int port);

    // The pause after each exchange with the controller ("Comms"/"ExchangePause", ms): 100 when
    // missing, not a number, or outside 0 .. 10000.
    std::int64_t ExchangePauseMs() const;

    // Devices from the file; COM numbers the file leaves out keep the host's defaults. The
    // second form takes the host's devices as HostSerialPorts() found them earlier.
    PortMap Ports() const;
    PortMap Ports(const std::vector<PortMap::HostPort>& hostPorts) const;
    void SetPortPath(int port, const QString& devicePath);

    // Whether "Load file to Sondrelix" shows what the file would change before it writes
    // ("Safety"/"CompareBeforeLoad"): true unless the file says false.
    bool CompareBeforeLoad() const;
    void SetCompareBeforeLoad(bool show);
    // Whether a load writes only the records that differ from the controller's rather than the
    // whole file ("Safety"/"LoadChangedOnly"): the technician's last choice, false until made.
    bool LoadChangedOnly() const;
    void SetLoadChangedOnly(bool changedOnly);

    // The technician's name the service report carries ("Report"/"Technician"); empty until
    // it was given once.
    QString Technician() const;
    void SetTechnician(const QString& name);

    // The service company's server the vehicle record is pushed to ("Records"/"Server", a
    // postgresql:// address); empty when none is named.
    QString RecordsServer() const;

    void Sync();

  private:
    std::unique_ptr<QSettings> settings_;
};

// The host's serial devices (full paths, and what the system calls each), as Qt sees them. Asks
// the system's device list, which takes tens of milliseconds: callable from any thread.
std::vector<PortMap::HostPort> HostSerialPorts();

}  // namespace tvx
