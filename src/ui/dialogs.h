#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tvx::ui {

// What a file dialog offers: its title, filters ("Name (*.ext)", one per entry, the first
// preselected) and the extension added to a name typed without one.
struct FileDialogRequest {
    QString caption;
    QStringList filters;
    QString defaultSuffix;
};

// The message boxes, questions and file dialogs of the window, behind one interface so that
// tests answer them without a modal loop.
class Dialogs {
  public:
    enum class Icon { kInformation, kWarning, kError };

    virtual ~Dialogs() = default;

    // A message box with an OK button.
    virtual void Message(QWidget* parent, Icon icon, const QString& caption,
                         const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Ask(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The chosen file name, or empty when cancelled. Saving asks before it overwrites a file.
    virtual QString SaveFileName(QWidget* parent, const FileDialogRequest& entry) = 0;
    virtual QString OpenFileName(QWidget* parent, const FileDialogRequest& entry) = 0;

    // The program's "Warning" box (exclamation icon, OK).
    void Warning(QWidget* parent, const QString& text) {
        Message(parent, Icon::kWarning, QStringLiteral("Warning"), text);
    }
    // The program's "Confirmation" question (Yes and No).
    bool Confirm(QWidget* parent, const QString& text) {
        return Ask(parent, QStringLiteral("Confirmation"), text);
    }
};

// The dialogs on screen.
class QtDialogs final : public Dialogs {
  public:
    void Message(QWidget* parent, Icon icon, const QString& caption, const QString& text) override;
    bool Ask(QWidget* parent, const QString& caption, const QString& text) override;
    QString SaveFileName(QWidget* parent, const FileDialogRequest& entry) override;
    QString OpenFileName(QWidget* parent, const FileDialogRequest& entry) override;
};

}  // namespace tvx::ui
