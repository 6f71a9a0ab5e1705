#pragma once

class QDateTimeEdit;

namespace tvx::ui {

// A date or time box takes typed digits at once: entering it, by the keyboard or a click, selects
// the section under the cursor, so digits replace that section instead of being refused after
// the text ("09:05" with the cursor at its end takes no more digits).
void SelectSectionOnEntry(QDateTimeEdit& edit);

}  // namespace tvx::ui
