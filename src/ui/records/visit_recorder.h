#pragma once

#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "file/calibration_diff.h"
#include "link/data_manager_thread.h"
#include "link/task_list.h"
#include "records/record_types.h"
#include "records/records_store.h"
#include "ui/save_load/load_follow_up.h"

class QMenu;
class QWidget;

namespace tvx {
class Element;
class WriteReceipt;
}  // namespace tvx

namespace tvx::ui {

class Dialogs;
class VehicleRecordsDialog;

// The vehicle record as the window keeps it: a visit begun once a controller has been found and
// read, then every write to it with each value it changed and what became of it (from the
// write's receipt), each as-found copy and service report. The window calls it from its read,
// write and report handlers; it only ever looks at the controller's values, never at a file
// open on the pages.
//
// A record that cannot be written never stops a write by itself: the technician is asked once,
// before the first write to the controller, whether to go on without it, and told once when an
// event of a visit could not be kept afterwards.
class VisitRecorder {
  public:
    struct Setup {
        std::filesystem::path dataFolder;  // the user's data location, as the as-found copies'
        Dialogs& dialogs;
        QWidget* parent;
        // The technician's name as the report asks for it; read at each event.
        std::function<std::string()> technician;
        // Tells the technician in passing (the activity panel).
        std::function<void(const QString&)> tell;
        // When the record was pushed to the service company's server, the settings' address;
        // empty for none.
        std::function<std::string()> server;
        // Opens a calibration file on the pages, as "Open calibration file..." does.
        std::function<void(const QString& path)> openFile;
    };

    explicit VisitRecorder(Setup setup);
    ~VisitRecorder();
    VisitRecorder(const VisitRecorder&) = delete;
    VisitRecorder& operator=(const VisitRecorder&) = delete;

    // A transfer ended with the controller's values read: a controller not yet in a visit (or
    // another one) begins one; the writes that have ended are recorded.
    void TransferEnded(DataManagerThread& thread);
    // A transfer failed: the writes that ended with it are recorded, a table command as failed.
    void TransferFailed(DataManagerThread& thread, TaskKind kind);
    // The controller was found anew, or another one answers: the next read begins a visit.
    void ControllerLost();

    // Every write to the controller asks first (the window's write guard). False when the record
    // cannot be written and the technician chose not to write without it; asked once for each
    // controller.
    bool MayWrite(DataManagerThread& thread);
    // The as-found copy saved before the first write, at `copy`.
    void AsFoundCopyKept(const std::filesystem::path& copy);

    // A write is about to be made of the controller's values: what it is and the values it will
    // replace, before they are set into the catalogue.
    void Before(DataManagerThread& thread, std::string_view kind, std::string subject);
    // Queues the write's tasks (as the thread's Queue does) and keeps what they carry until
    // they have ended.
    QueueResult Queue(DataManagerThread& thread, std::vector<Task> tasks);

    // A calibration file's load (an as-found copy's load is a restore) about to begin, and its
    // end as the window's load follow-up tells it.
    void LoadBegins(DataManagerThread& thread, const std::string& path, const std::string& bytes);
    void LoadEnded(DataManagerThread& thread, LoadFollowUp::Outcome outcome);

    void ReportWritten(const std::filesystem::path& report);
    // Adds "Vehicle records..." to the Sondrelix Data menu, calling `click` when chosen; the
    // records are there to be looked at whatever is connected.
    void BuildMenu(QMenu& data, std::function<void()> click);
    // "Vehicle records...": the record's visits, in a window of their own beside the pages.
    void ShowRecords();
    // A push to the service company's server is under way in the background.
    bool PushUnderWay() const { return !*pushed_; }
    // The visit the events go to: "12", empty when none could be recorded.
    std::string VisitName() const;

    records::RecordsStore& Store() { return *store_; }

    // "compartment 1: level-volume table", as a table write's event names the table.
    static std::string TableName(std::uint8_t table, std::uint8_t compartment);

  private:
    struct Entry {
        const Element* element = nullptr;
        std::string name;
        std::string before;
        std::string after;
    };
    struct PendingWrite {
        std::string kind;
        std::string subject;
        std::vector<Entry> entries;
        std::vector<std::shared_ptr<const WriteReceipt>> receipts;
        bool commands = false;  // table commands, which have no receipt: ended with the transfer
    };
    struct PendingLoad {
        std::string kind;
        std::string path;
        std::string bytes;
        std::vector<CalibrationDifference> planned;
    };

    bool BeginVisit(DataManagerThread& thread);
    void Settle(DataManagerThread& thread, std::optional<TaskKind> failed);
    void Record(const records::EventRecord& event);
    void Push();

    Setup setup_;
    std::unique_ptr<records::RecordsStore> store_;
    std::optional<std::string> serial_;  // the controller the visit is to, once begun
    std::string failure_;                // why the visit could not be begun
    bool settled_ = false;               // asked, or nothing to ask, for this controller
    bool told_ = false;                  // a lost event was told of
    std::string kind_;
    std::string subject_;
    std::map<const Element*, std::string> before_;
    std::vector<PendingWrite> writes_;
    std::optional<PendingLoad> load_;
    QPointer<VehicleRecordsDialog> dialog_;
    // The push under way, if any, and whether it has ended.
    std::thread pusher_;
    std::shared_ptr<std::atomic<bool>> pushed_ = std::make_shared<std::atomic<bool>>(true);
    // The last push reached the server (or none was tried yet).
    std::shared_ptr<std::atomic<bool>> reached_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace tvx::ui
