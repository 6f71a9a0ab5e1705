// The history log on the product list page: the memo refilled from the log's elements, and
// Refresh, Save and Reset (also reached by their window messages).
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "file/file_name.h"
#include "file/history_file.h"
#include "link/task_builders.h"
#include "ui/application_title.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/live/history_memo.h"
#include "ui/pages/page_area.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

QStringList MemoLines(const QPlainTextEdit& memo) {
    const QString text = memo.toPlainText();
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

}  // namespace

void TForm1::ConnectHistory() {
    historyMemo_ = client_->findChild<QPlainTextEdit*>(QStringLiteral("HistoryMemo"));
    auto button = [this](const char* name) {
        return client_->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    connect(button("HistoryRefresh"), &QPushButton::clicked, this, &TForm1::HistoryRefreshClick);
    connect(button("HistorySave"), &QPushButton::clicked, this, &TForm1::HistorySaveClick);
    connect(button("HistoryReset"), &QPushButton::clicked, this, &TForm1::HistoryResetClick);
    pages_->SetGridsRefilled([this](const ElementHead& head) { FillHistoryMemo(head); });
}

void TForm1::FillHistoryMemo(const ElementHead& head) {
    const auto lines = HistoryMemoLines(head);
    if (!lines) return;
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(lines->size()));
    for (const std::string& line : *lines) shown.push_back(FromWire(line));
    // Refilled only when the log changed, so a refresh leaves the user's place in it alone.
    if (shown == MemoLines(*historyMemo_)) return;
    historyMemo_->setPlainText(shown.join(QLatin1Char('\n')));
    historyMemo_->moveCursor(QTextCursor::Start);
    historyMemo_->ensureCursorVisible();
}

void TForm1::HistoryRefreshClick() {
    if (!thread_ || !thread_->Ready()) return;
    std::vector<Task> tasks;
    tasks.push_back(thread_->WithCatalogue([](ElementHead& h) { return HistoryReadTask(h); }));
    QueueTogether(std::move(tasks));
}

void TForm1::HistoryResetClick() {
    if (!thread_ || !thread_->Ready()) return;
    // An erased log is gone for good: a copy is offered before the question that erases it.
    switch (dialogs_.AskYesNoCancel(
        this, QStringLiteral("Confirmation"),
        QStringLiteral("Save the history log to a file before it is erased?"))) {
        case Dialogs::Reply::kYes:
            if (!SaveHistory()) return;
            break;
        case Dialogs::Reply::kNo:
            break;
        case Dialogs::Reply::kCancel:
            return;
    }
    if (!dialogs_.Confirm(this, QStringLiteral("Are you sure you wish to erase the history log?")))
        return;
    QueueTogether(thread_->WithCatalogue([](ElementHead& h) { return HistoryEraseTasks(h); }));
}

void TForm1::HistorySaveClick() { SaveHistory(); }

bool TForm1::SaveHistory() {
    FileDialogRequest request{
        QStringLiteral("Save History"),
        {QStringLiteral("Tarnovexa History File (*.his)"), QStringLiteral("Text File (*.txt)")},
        QStringLiteral("his")};
    request.suggestedName = VehicleFileNameNow(QStringLiteral("History"), request);
    const QString path = dialogs_.SaveFileName(this, request);
    if (path.isEmpty()) return false;
    std::vector<std::string> lines;
    for (const QString& line : MemoLines(*historyMemo_)) lines.push_back(ToWire(line));
    const SaveOutcome saved = SaveHistoryFile(PathFromUtf8(path.toStdString()), lines);
    if (!saved.ok) {
        dialogs_.Message(this, Dialogs::Icon::kError, QString::fromLatin1(kApplicationTitle),
                         QString::fromStdString(saved.error));
    }
    return saved.ok;
}

}  // namespace tvx::ui
