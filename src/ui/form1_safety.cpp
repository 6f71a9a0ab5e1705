// The safety net around every write wired to its parts: the write guard keeps the as-found copy
// before the first write, and a file reaches the controller only through the comparison step.
#include "ui/form1.h"
#include "ui/save_load/save_and_load.h"
#include "ui/write_guard/file_comparison_step.h"
#include "ui/write_guard/write_guard.h"

namespace tvx::ui {

bool TForm1::GuardWrite() {
    // A file open on the pages takes the writes: the controller is not written.
    return CurrentFile() != nullptr || guard_->Guard();
}

void TForm1::CompareClick() {
    if (!saveLoad_->Loading()) compare_->Compare();
}

void TForm1::RestoreClick() {
    if (!saveLoad_->Loading()) compare_->Restore();
}

}  // namespace tvx::ui
