#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace tvx::ui {

// Tells the window when one of its fields is left (its OnExit) or Enter is pressed in it (the
// carriage return of its OnKeyPress). The key goes on to the field unchanged. Leaving because
// another window or a popup took the focus is not leaving the field.
class FieldEvents final : public QObject {
  public:
    using Handler = std::function<void(QWidget*)>;
    FieldEvents(Handler left, Handler entered, QObject* parent);

    void Watch(QWidget& field);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Handler left_;
    Handler entered_;
};

}  // namespace tvx::ui
