// "Save to file" and "Load file to Sondrelix" wired to their part.
#include "ui/connection/controller_connection.h"
#include "ui/form1.h"
#include "ui/records/visit_recorder.h"
#include "ui/save_load/save_and_load.h"
#include "ui/status/status_panels.h"
#include "ui/status/transfer_progress.h"
#include "ui/write_guard/file_comparison_step.h"
#include "ui/write_guard/write_guard.h"

namespace tvx::ui {

// Builds the Save and Load part from the window's other parts. ConfirmLoad receives the file's
// path and its bytes by non-const reference, so the comparison step decides whether the load goes
// on.
void TForm1::ConnectSaveAndLoad() {
    saveLoad_ = std::make_unique<SaveAndLoad>(SaveAndLoad::Setup{
        *this, dialogs_, settings_, clock_, *status_, values_, [this] { return Worker(); },
        hostClock_,
        [this](const QString& path, std::string& bytes) {
            return compare_->ConfirmLoad(path, bytes);
        },
        [this] { return GuardWrite(); }, [this] { return guard_->SavedCopy(); },
        [this] { ClearForm(); }, [this] { PagesBack(); }, [this] { RefreshPages(); },
        [this] { progress_->ShowSummary(); },
        [this] {
            // The read is marked checked before ConnectClick, which starts connection_->Read().
            connection_->SetReadChecked(true);
            ConnectClick();
        },
        [this] { connection_->SetReadChecked(false); },
        [this](const QString& path, const std::string& bytes) {
            // LoadBegins and LoadEnded dereference Worker() with no null check, so they rely on a
            // worker existing whenever a load starts or ends.
            recorder_->LoadBegins(*Worker(), path.toStdString(), bytes);
        },
        [this](LoadFollowUp::Outcome outcome) { recorder_->LoadEnded(*Worker(), outcome); }});
}

void TForm1::SaveClick() { saveLoad_->Save(); }

void TForm1::LoadClick() { saveLoad_->Load(); }

}  // namespace tvx::ui
