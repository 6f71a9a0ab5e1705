/*
 * Keeps the product list page's history memo in step with the controller's history log and carries
 * out Refresh, Save and Reset. Refresh and Reset build their tasks inside the worker's catalogue
 * lock and hand them to the queue callback, and Fill later turns the log's elements into memo
 * text. Save writes what the memo shows, not the controller's elements, and Reset may call Save
 * first. Each action starts only when ReadyController finds a worker whose catalogue is ready.
 */
#include "ui/history/history_log.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "file/file_name.h"
#include "file/history_file.h"
#include "link/data_manager_thread.h"
#include "link/task_builders.h"
#include "ui/application_title.h"
#include "ui/dialogs.h"
#include "ui/live/history_memo.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

// An empty memo gives no lines, where QString::split would give one empty line. An empty memo
// therefore compares equal to an empty log and saves no lines.
QStringList MemoLines(const QPlainTextEdit& memo) {
    const QString text = memo.toPlainText();
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

}  // namespace

HistoryLog::HistoryLog(Setup setup)
    : client_(setup.client),
      dialogs_(setup.dialogs),
      controller_(std::move(setup.controller)),
      queue_(std::move(setup.queue)),
      fileName_(std::move(setup.fileName)) {
    // The memo is looked up once by object name, and Fill and Save use it without a check, so the
    // client must hold a QPlainTextEdit named HistoryMemo.
    historyMemo_ = client_.findChild<QPlainTextEdit*>(QStringLiteral("HistoryMemo"));
}

DataManagerThread* HistoryLog::ReadyController() const {
    DataManagerThread* thread = controller_();
    return thread != nullptr && thread->Ready() ? thread : nullptr;
}

void HistoryLog::Fill(const ElementHead& head) {
    // No value means the header was missing or its count was out of range; the memo then keeps
    // whatever it shows.
    const auto lines = HistoryMemoLines(head);
    if (!lines) return;
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(lines->size()));
    for (const std::string& line : *lines) shown.push_back(FromWire(line));
    // Refilled only when the log changed, so a refresh leaves the user's place in it alone.
    if (shown == MemoLines(*historyMemo_)) return;
    historyMemo_->setPlainText(shown.join(QLatin1Char('\n')));
    // After a refill, the cursor and the view go back to the first entry of the log.
    historyMemo_->moveCursor(QTextCursor::Start);
    historyMemo_->ensureCursorVisible();
}

void HistoryLog::Refresh() {
    DataManagerThread* thread = ReadyController();
    if (thread == nullptr) return;
    std::vector<Task> tasks;
    tasks.push_back(thread->WithCatalogue([](ElementHead& h) { return HistoryReadTask(h); }));
    // A single read task is queued; the memo changes only when Fill is later called with the
    // catalogue.
    queue_(std::move(tasks));
}

void HistoryLog::Reset() {
    if (ReadyController() == nullptr) return;
    QWidget* window = client_.window();
    // An erased log is gone for good: a copy is offered before the question that erases it.
    switch (dialogs_.AskYesNoCancel(
        window, QStringLiteral("Confirmation"),
        QStringLiteral("Save the history log to a file before it is erased?"))) {
        case Dialogs::Reply::kYes:
            // A save that was cancelled or failed stops the reset, so the log is never erased
            // without the copy the technician asked for.
            if (!Save()) return;
            break;
        case Dialogs::Reply::kNo:
            break;
        case Dialogs::Reply::kCancel:
            return;
    }
    if (!dialogs_.Confirm(window,
                          QStringLiteral("Are you sure you wish to erase the history log?")))
        return;
    // The controller may have gone while the questions were open.
    DataManagerThread* thread = ReadyController();
    if (thread == nullptr) return;
    // Unlike Refresh, the builder returns the whole list of erase tasks, and the list is queued
    // together as one click.
    queue_(thread->WithCatalogue([](ElementHead& h) { return HistoryEraseTasks(h); }));
}

bool HistoryLog::Save() {
    FileDialogRequest request{
        QStringLiteral("Save History"),
        {QStringLiteral("Tarnovexa History File (*.his)"), QStringLiteral("Text File (*.txt)")},
        QStringLiteral("his")};
    // The callback is given "History" as the kind of content and the request for its suffix, so
    // the dialog offers a name such as "History <vehicle> <date>.his".
    request.suggestedName = fileName_(QStringLiteral("History"), request);
    QWidget* window = client_.window();
    const QString path = dialogs_.SaveFileName(window, request);
    // An empty path means the dialog was cancelled: nothing is written, and false is returned with
    // no message.
    if (path.isEmpty()) return false;
    std::vector<std::string> lines;
    // The lines come from the memo as shown, converted back to wire text; an empty memo writes no
    // lines.
    for (const QString& line : MemoLines(*historyMemo_)) lines.push_back(ToWire(line));
    const SaveOutcome saved = SaveHistoryFile(PathFromUtf8(path.toStdString()), lines);
    if (!saved.ok) {
        dialogs_.Message(window, Dialogs::Icon::kError, QString::fromLatin1(kApplicationTitle),
                         QString::fromStdString(saved.error));
    }
    return saved.ok;
}

}  // namespace tvx::ui
