// The safety net around every write wired to its parts: the write guard keeps the as-found copy
// before the first write, and a file reaches the controller only through the comparison step.
#include "ui/form1.h"
#include "ui/save_load/save_and_load.h"
#include "ui/write_guard/file_comparison_step.h"
#include "ui/write_guard/write_guard.h"

namespace tvx::ui {

bool TForm1::GuardWrite() {
    // Values that are not the controller's (an open file's) take their writes unguarded.
    return !values_.About().guarded || guard_->Guard();
}

void TForm1::CompareClick() {
    if (!saveLoad_->Loading()) compare_->Compare();
}

void TForm1::RestoreClick() {
    if (!saveLoad_->Loading()) compare_->Restore();
}

}  // namespace tvx::ui
