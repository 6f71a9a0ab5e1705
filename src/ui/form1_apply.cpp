// Applying a page: its changed fields set into their elements and written to the controller,
// the question when a page with changes is left, Cancel, and what a write's end means for the
// values it carried.
#include <QSignalBlocker>
#include <QTabBar>

#include "ui/dialogs.h"
#include "ui/editing/page_editing.h"
#include "ui/form1.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"

namespace tvx::ui {

void TForm1::PageApplyClick() { ApplyPageChanges(false); }

void TForm1::PageCancelClick() { RefreshPages(); }

void TForm1::TabControl1Changing() {
    if (ApplyPageChanges(true)) {
        // The page with the changes stays on screen; the user selects the other page again.
        QTabBar* bar = pages_->TabControl1()->TabBar();
        const QSignalBlocker block(bar);
        bar->setCurrentIndex(pages_->ShownTabIndex());
        return;
    }
    TabControl1Change();
}

bool TForm1::ApplyPageChanges(bool askFirst) { return editing_->Apply(askFirst); }

void TForm1::TellNotQueued(const QueueResult& result, const QString& whenOffline,
                           const QString& whenFull) {
    dialogs_.Warning(this, result.refusal == QueueRefusal::kOffline ? whenOffline : whenFull);
}

}  // namespace tvx::ui
