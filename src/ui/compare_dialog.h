#pragma once

#include <QDialog>

#include "ui/dialogs.h"

class QCheckBox;
class QRadioButton;

namespace tvx::ui {

// What a load of a file would change in the controller (or how the controller differs from a
// file): page, field, the controller's value and the file's, one row each. Before a load it
// offers the two ways of loading with their estimated durations, "Load" and "Cancel" and a check
// box to stop showing it; a plain comparison offers "Save report..." and "Close".
class CompareDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit CompareDialog(const ComparisonRequest& request, QWidget* parent = nullptr);

    ComparisonAnswer Answer() const;

  private:
    ComparisonAnswer::Choice choice_ = ComparisonAnswer::Choice::kCancel;
    QCheckBox* stopShowing_ = nullptr;
    QRadioButton* changedOnly_ = nullptr;
};

}  // namespace tvx::ui
