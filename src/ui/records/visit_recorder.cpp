/*
 * Keeps the vehicle record in step with the link. BeginVisit starts a visit once a controller's
 * serial number is known. Before snapshots the displayed values, and Queue pairs that snapshot
 * with the queued tasks' receipts as a pending write. Settle then turns each pending write whose
 * receipts have all ended into one event. Loads follow their own path: LoadBegins keeps the
 * planned differences and LoadEnded records them with the outcome. serial_, settled_ and told_
 * hold the state for one controller, and ControllerLost resets them; Push sends the record to the
 * configured server on a background thread that shares only the pushed_ and reached_ flags.
 */
#include "ui/records/visit_recorder.h"

#include <QWidget>
#include <set>
#include <thread>

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/text_encoding.h"
#include "data/value_codec.h"
#include "file/as_found_store.h"
#include "file/comparison_report.h"
#include "file/disk_read.h"
#include "file/file_name.h"
#include "link/write_receipt.h"
#include "records/chain_hash.h"
#include "records/controller_changes.h"
#include "records/server_push.h"
#include "ui/dialogs.h"
#include "ui/menu_item.h"
#include "ui/records/vehicle_records_dialog.h"

namespace tvx::ui {

namespace {

// Controller texts arrive in Windows-1252, and the record keeps them as UTF-8.
std::string Utf8(const std::string& wire) { return Windows1252ToUtf8(wire); }

// Failure ranks first, then not taken, then taken. Changes taken, not taken and taken give
// kNotTaken; any failed change, or a failed command list, gives kFailed. An empty list with no
// failure gives kTaken.
records::Outcome Overall(const std::vector<records::Change>& changes, bool failed) {
    if (failed) return records::Outcome::kFailed;
    for (const records::Change& c : changes)
        if (c.outcome == records::Outcome::kFailed) return records::Outcome::kFailed;
    for (const records::Change& c : changes)
        if (c.outcome == records::Outcome::kNotTaken) return records::Outcome::kNotTaken;
    return records::Outcome::kTaken;
}

}  // namespace

// The store is not opened here. BeginVisit and ShowRecords each call Open before using it.
VisitRecorder::VisitRecorder(Setup setup)
    : setup_(std::move(setup)), store_(std::make_unique<records::RecordsStore>(setup_.dataFolder)) {
    // Whatever an earlier run left unpushed goes first.
    Push();
}

// The first join waits for any push still running, so pushed_ is true again and the last Push is
// not skipped. The final join is needed because destroying a joinable std::thread ends the
// program.
VisitRecorder::~VisitRecorder() {
    if (pusher_.joinable()) pusher_.join();
    // The visit is over: its events go to the server before the program ends. When the server
    // could not be reached this session (a depot without the network), the closing window does
    // not wait for it once more: the events stay on the laptop and go at the next start.
    if (*reached_) Push();
    if (pusher_.joinable()) pusher_.join();
}

// Any table id other than the level table is named as the thermal drift table. For example,
// (kLevelTable, 1) gives PlaceText(1) followed by ": level-volume table".
std::string VisitRecorder::TableName(std::uint8_t table, std::uint8_t compartment) {
    return PlaceText(compartment) +
           (table == id::kLevelTable ? ": level-volume table" : ": thermal drift table");
}

// Empty before a visit begins and after ControllerLost clears serial_, even while the store still
// has a current visit.
std::string VisitRecorder::VisitName() const {
    const auto visit = store_->CurrentVisit();
    return serial_ && visit ? std::to_string(*visit) : std::string();
}

// The store is opened on every call. A failure in Open or BeginVisit is kept in failure_ for the
// question MayWrite asks, and serial_ is left as it was.
bool VisitRecorder::BeginVisit(DataManagerThread& thread) {
    const std::string software = thread.SoftwareVersionText();
    const records::ControllerIdentity controller =
        thread.WithCatalogue([&](ElementHead& h) { return records::IdentityOf(h, software); });
    store_->SetTechnician(setup_.technician());
    records::Written written = store_->Open();
    if (written.ok) written = store_->BeginVisit(controller, "all values");
    if (!written.ok) {
        failure_ = written.error;
        return false;
    }
    failure_.clear();
    serial_ = controller.serialNumber;
    return true;
}

// Pending writes are settled first, so writes to the previous controller go into its visit before
// another visit begins. A serial equal to serial_ does nothing; a different one closes the old
// visit, pushes it and begins a new one.
void VisitRecorder::TransferEnded(DataManagerThread& thread) {
    Settle(thread, std::nullopt);
    if (!thread.Ready() || !thread.ValuesCurrent()) return;
    const std::string serial = thread.WithCatalogue(
        [](ElementHead& h) { return Utf8(Trim(h.RawText(id::kSerialNumber, '1'))); });
    if (serial_ && *serial_ == serial) return;
    // Another controller on the cable: the visit to the one before is over.
    if (serial_) {
        ControllerLost();
        Push();
    }
    // A failure here is not shown now; it comes up at the next MayWrite through failure_.
    BeginVisit(thread);
}

// Passing the failed kind lets Settle mark a write that carried table commands as failed when the
// command list failed.
void VisitRecorder::TransferFailed(DataManagerThread& thread, TaskKind kind) {
    Settle(thread, kind);
}

// Pending writes and a pending load are kept; only the per-controller flags reset, so the next
// controller is asked and warned afresh.
void VisitRecorder::ControllerLost() {
    serial_.reset();
    failure_.clear();
    settled_ = false;
    told_ = false;
}

// Once settled_ is set, this returns true without asking, so the question comes at most once per
// controller. A visit not yet begun is tried first, and the technician is asked only when there is
// still no serial.
bool VisitRecorder::MayWrite(DataManagerThread& thread) {
    // Nothing read, nothing to record it by: the as-found copy's own question covers it.
    if (settled_ || !thread.Ready()) return true;
    if (!serial_) BeginVisit(thread);
    if (serial_) {
        settled_ = true;
        return true;
    }
    const QString why = QString::fromStdString(
        failure_.empty() ? std::string("the controller has not been read") : failure_);
    if (!setup_.dialogs.Confirm(setup_.parent,
                                QStringLiteral("The vehicle record could not be written: %1\n\n"
                                               "Nothing has been written. Write to the "
                                               "controller without recording it?")
                                    .arg(why))) {
        // Declining leaves settled_ false, so the next write asks again.
        setup_.tell(QStringLiteral(" Nothing written: the vehicle record cannot be written "));
        return false;
    }
    settled_ = true;
    // Asked already: a lost event of this visit is not told of again.
    told_ = true;
    return true;
}

// Events with no visit are dropped silently. The technician's name is read again for each event. A
// failed store write warns once per controller, and not at all when MayWrite already asked.
void VisitRecorder::Record(const records::EventRecord& event) {
    if (!serial_) return;
    store_->SetTechnician(setup_.technician());
    const records::Written written = store_->Record(event);
    if (written.ok || told_) return;
    told_ = true;
    setup_.dialogs.Warning(setup_.parent,
                           QStringLiteral("The vehicle record could not be written: %1\n\nWhat "
                                          "was written to the controller is not recorded; "
                                          "this is not said again for this controller.")
                               .arg(QString::fromStdString(written.error)));
}

// A copy that cannot be read is still recorded, hashed as if it were empty. Only its file name is
// kept.
void VisitRecorder::AsFoundCopyKept(const std::filesystem::path& copy) {
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(copy, bytes, error)) bytes.clear();
    Record({std::string(records::kind::kAsFoundCopy),
            Utf8FromPath(copy.filename()),
            records::Sha256Hex(bytes),
            records::Outcome::kNone,
            {}});
}

// Each call replaces the previous snapshot. before_ is keyed by element pointer, so Queue matches
// elements by identity, not by name.
void VisitRecorder::Before(DataManagerThread& thread, std::string_view kind, std::string subject) {
    kind_ = std::string(kind);
    subject_ = std::move(subject);
    before_.clear();
    // Without a controller read there are no values, and nothing a write could replace.
    if (!thread.Ready()) return;
    thread.WithCatalogue([this](ElementHead& h) {
        for (const Element* e : h.Elements())
            if (e->Present() && e->Received()) before_[e] = DisplayText(*e);
        return 0;
    });
}

// A task that changes the controller but has no receipt or element list marks the write as
// carrying commands, which settle with the transfer's outcome. Elements missing from the snapshot
// keep an empty before text. The snapshot is cleared whether or not queuing succeeds, and the
// write is kept only when it was queued and at least one task changes the controller.
QueueResult VisitRecorder::Queue(DataManagerThread& thread, std::vector<Task> tasks) {
    PendingWrite write;
    // Without a Before call, the write is recorded as a page write.
    write.kind = kind_.empty() ? std::string(records::kind::kPage) : kind_;
    write.subject = subject_;
    bool changes = false;
    if (thread.Ready())
        thread.WithCatalogue([&](ElementHead& h) {
            for (const Task& task : tasks) {
                if (!ChangesController(task.kind)) continue;
                changes = true;
                if (!task.receipt || !task.elements) {
                    write.commands = true;
                    continue;
                }
                write.receipts.push_back(task.receipt);
                for (const Element* e : task.elements->Items()) {
                    if (e == nullptr) continue;
                    // Read at queue time, after the new values were set into the catalogue, so
                    // this is the text sent to the controller.
                    const std::string after = DisplayText(*e);
                    const auto was = before_.find(e);
                    const std::string before = was != before_.end() ? was->second : std::string();
                    // A record goes out whole: only the values in it that change are the write's.
                    if (was != before_.end() && before == after) continue;
                    write.entries.push_back({e, records::ElementName(h, *e), before, after});
                }
            }
            return 0;
        });
    kind_.clear();
    subject_.clear();
    before_.clear();
    const QueueResult queued = thread.Queue(std::move(tasks));
    if (queued.Queued() && changes) writes_.push_back(std::move(write));
    return queued;
}

// Runs inside the catalogue callback, so DisplayText reads the values the controller answered
// with. A write with no receipts counts as ended at once.
void VisitRecorder::Settle(DataManagerThread& thread, std::optional<TaskKind> failed) {
    if (writes_.empty() || !thread.Ready()) return;
    const bool commandFailed = failed && *failed == TaskKind::kCommandList;
    std::vector<records::EventRecord> ended;
    thread.WithCatalogue([&](ElementHead&) {
        for (auto w = writes_.begin(); w != writes_.end();) {
            bool over = true;
            for (const auto& r : w->receipts) over = over && r->Ended();
            if (!over) {
                ++w;
                continue;
            }
            // A table's cells become one change a row, their texts joined by TABs, as a
            // comparison with a file lists them.
            std::vector<records::Change> changes;
            std::map<std::string, std::size_t> rows;
            for (const Entry& entry : w->entries) {
                const WriteReceipt* receipt = nullptr;
                // The last receipt covering the element wins. An element that no receipt covers,
                // or that a receipt did not take, is recorded as failed.
                for (const auto& r : w->receipts)
                    if (r->Covers(*entry.element)) receipt = r.get();
                records::Outcome outcome = records::Outcome::kFailed;
                if (receipt != nullptr && receipt->Took(*entry.element)) {
                    // Acknowledged, yet answered with a value of its own: the controller kept it.
                    outcome = DisplayText(*entry.element) == entry.after
                                  ? records::Outcome::kTaken
                                  : records::Outcome::kNotTaken;
                }
                const std::string before = Utf8(Trim(entry.before));
                const std::string after = Utf8(Trim(entry.after));
                // Table cells (Row above zero) with the same name merge into the first change of
                // that name. For example, cells written "1" then "2" give after "1\t2". Any cell
                // not taken sets the row's outcome, and the last such cell wins. Row-zero entries
                // never merge.
                if (entry.element->Row() > 0) {
                    const auto [at, added] = rows.try_emplace(entry.name, changes.size());
                    if (!added) {
                        records::Change& row = changes[at->second];
                        row.before += '\t' + before;
                        row.after += '\t' + after;
                        if (outcome != records::Outcome::kTaken) row.outcome = outcome;
                        continue;
                    }
                }
                changes.push_back({entry.name, before, after, outcome});
            }
            // The clock's date and time are one setting to the technician, as the command
            // line records it.
            if (w->kind == records::kind::kClock && changes.size() > 1) {
                records::Change clock{"system: clock", {}, {}, records::Outcome::kTaken};
                for (const records::Change& c : changes) {
                    clock.before += (clock.before.empty() ? "" : " ") + c.before;
                    clock.after += (clock.after.empty() ? "" : " ") + c.after;
                    if (c.outcome != records::Outcome::kTaken) clock.outcome = c.outcome;
                }
                changes = {clock};
            }
            // A command failure counts only when this write carried commands and the transfer
            // failed on a command list.
            const records::Outcome outcome = Overall(changes, w->commands && commandFailed);
            ended.push_back({w->kind, w->subject, {}, outcome, std::move(changes)});
            w = writes_.erase(w);
        }
        return 0;
    });
    // Events are recorded after the catalogue callback has returned, since Record may show a
    // warning dialog.
    for (const records::EventRecord& event : ended) Record(event);
}

// load_ is reset first, so an early return leaves no pending load. A file in the as-found copies'
// folder is a restore, and any other file is a load. The folders are compared only lexically, so
// symbolic links are not resolved. Planned differences are taken against the catalogue before the
// load changes it.
void VisitRecorder::LoadBegins(DataManagerThread& thread, const std::string& path,
                               const std::string& bytes) {
    load_.reset();
    if (!thread.Ready()) return;
    const AsFoundStore copies(setup_.dataFolder);
    const std::filesystem::path file = PathFromUtf8(path);
    const bool restore =
        file.parent_path().lexically_normal() == copies.Folder().lexically_normal();
    PendingLoad load{
        std::string(restore ? records::kind::kRestore : records::kind::kLoad), path, bytes, {}};
    load.planned =
        thread.WithCatalogue([&](ElementHead& h) { return CompareWithFile(h, bytes).differences; });
    load_ = std::move(load);
}

// Only kNotTaken reads back the values the controller kept as its own. Refused, failed and
// lost-link loads are recorded as kFailed with no not-taken list.
void VisitRecorder::LoadEnded(DataManagerThread& thread, LoadFollowUp::Outcome outcome) {
    if (!load_) return;
    PendingLoad load = std::move(*load_);
    load_.reset();
    std::vector<CalibrationDifference> notTaken;
    records::Outcome result = records::Outcome::kFailed;
    switch (outcome) {
        case LoadFollowUp::Outcome::kLoaded:
            result = records::Outcome::kTaken;
            break;
        case LoadFollowUp::Outcome::kNotTaken:
            result = records::Outcome::kNotTaken;
            if (thread.Ready())
                notTaken = thread.WithCatalogue(
                    [&](ElementHead& h) { return ValuesNotTaken(h, load.bytes); });
            break;
        case LoadFollowUp::Outcome::kRefused:
        case LoadFollowUp::Outcome::kFailed:
        case LoadFollowUp::Outcome::kLinkLost:
            break;
    }
    Record(records::LoadEvent(load.kind, load.path, load.bytes, load.planned, result, notTaken));
}

// Unlike an as-found copy, the report is named by its full path. An unreadable report is hashed as
// if empty.
void VisitRecorder::ReportWritten(const std::filesystem::path& report) {
    std::string bytes;
    std::string error;
    if (!ReadFileBytes(report, bytes, error)) bytes.clear();
    Record({std::string(records::kind::kReport),
            Utf8FromPath(report),
            records::Sha256Hex(bytes),
            records::Outcome::kNone,
            {}});
}

void VisitRecorder::BuildMenu(QMenu& data, std::function<void()> click) {
    AddMenuItem(data, QStringLiteral("VehicleRecords"), QStringLiteral("Vehicle recor&ds..."),
                std::move(click));
}

// dialog_ is a QPointer, so once Qt destroys the dialog the next call builds a new one; an
// existing dialog is refreshed and brought to the front.
void VisitRecorder::ShowRecords() {
    if (const records::Written opened = store_->Open(); !opened.ok) {
        setup_.dialogs.Warning(setup_.parent,
                               QStringLiteral("The vehicle records cannot be shown: %1")
                                   .arg(QString::fromStdString(opened.error)));
        return;
    }
    if (!dialog_) {
        dialog_ = new VehicleRecordsDialog(
            {*store_, setup_.dialogs, setup_.dataFolder, setup_.openFile}, setup_.parent);
    } else {
        dialog_->Refresh();
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

// Skipped when there is no server address or while a push is still running; pushed_ is true when
// no push is under way. The thread captures copies of the folder, callbacks and shared flags, not
// this. Its result text reaches tell on the parent's thread through a queued invocation.
void VisitRecorder::Push() {
    const std::string server = setup_.server ? setup_.server() : std::string();
    if (server.empty()) return;
    // One push at a time; what a push still under way leaves goes with the next.
    if (!*pushed_) return;
    // The thread here has already finished. Joining frees it, because assigning to a joinable
    // std::thread would end the program.
    if (pusher_.joinable()) pusher_.join();
    *pushed_ = false;
    // The server may be far or gone: the window never waits for it. The push has a connection
    // of its own to the record, and the window outlives it (it is waited for on closing).
    pusher_ = std::thread([folder = setup_.dataFolder, server, parent = setup_.parent,
                           tell = setup_.tell, done = pushed_, reached = reached_] {
        {
            records::RecordsStore store(folder);
            if (store.Open().ok) {
                // A push in passing waits less for a silent server than one asked for on the
                // command line: the window waits for it on closing.
                records::PushOptions options;
                // A short connect timeout keeps the closing window's final join brief when the
                // server is silent.
                options.connectTimeoutSeconds = 3;
                // reached_ changes only when the push gave an answer; with no answer the flag
                // keeps its last value.
                if (const auto told = records::PushToNamedServer(store, server, options)) {
                    *reached = told->ok;
                    QMetaObject::invokeMethod(
                        parent,
                        [tell, text = QString::fromStdString(told->text)] {
                            tell(QStringLiteral(" %1 ").arg(text));
                        },
                        Qt::QueuedConnection);
                }
            }
        }
        *done = true;
    });
}

}  // namespace tvx::ui
