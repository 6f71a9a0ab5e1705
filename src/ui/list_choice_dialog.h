#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace tvx::ui {

// One item chosen from a list, with OK and Cancel; the first item preselected, a double click
// chooses.
class ListChoiceDialog final : public QDialog {
    Q_OBJECT

  public:
    ListChoiceDialog(const QString& caption, const QString& text, const QStringList& items,
                     QWidget* parent = nullptr);

    // The chosen row; -1 when none.
    int Chosen() const;

  private:
    QListWidget* list_ = nullptr;
};

}  // namespace tvx::ui
