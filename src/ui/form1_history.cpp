// The history log's buttons wired to its part (also reached by their window messages).
#include <QPushButton>

#include "ui/form1.h"
#include "ui/history/history_log.h"
#include "ui/page_screen/page_screen.h"
#include "ui/pages/page_area.h"
#include "ui/records/visit_recorder.h"
#include "ui/save_load/save_and_load.h"

namespace tvx::ui {

// Tasks go through QueueTogether, so a refused queue warns the user. The file name lambda reaches
// saveLoad_ only when it is called, so Save and Load must exist by then, not at construction.
void TForm1::ConnectHistory() {
    history_ = std::make_unique<HistoryLog>(HistoryLog::Setup{
        *client_, dialogs_, [this] { return Worker(); },
        [this](std::vector<Task> tasks) { return QueueTogether(std::move(tasks)); },
        [this](const QString& what, const FileDialogRequest& dialog) {
            return saveLoad_->VehicleFileNameNow(what, dialog);
        }});
    auto button = [this](const char* name) {
        return client_->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    connect(button("HistoryRefresh"), &QPushButton::clicked, this, &TForm1::HistoryRefreshClick);
    connect(button("HistorySave"), &QPushButton::clicked, this, &TForm1::HistorySaveClick);
    connect(button("HistoryReset"), &QPushButton::clicked, this, &TForm1::HistoryResetClick);
    // Each time the grids are refilled, the history is refilled from the same element head, so the
    // two stay in step.
    screen_->Area().SetGridsRefilled([this](const ElementHead& head) { history_->Fill(head); });
}

void TForm1::HistoryRefreshClick() { history_->Refresh(); }
void TForm1::HistorySaveClick() { history_->Save(); }
// Also reached from MSG_HISTORY_RESET. Unlike page writes, the erase is recorded whenever a worker
// exists, whether or not the values are guarded.
void TForm1::HistoryResetClick() {
    if (Worker() != nullptr) recorder_->Before(*Worker(), records::kind::kHistoryErase, "");
    history_->Reset();
}

}  // namespace tvx::ui
