#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace tvx::ui {

// What a file dialog offers: its title, filters ("Name (*.ext)", one per entry, the first
// preselected) and the extension added to a name typed without one.
struct FileDialogRequest {
    QString caption;
    QStringList filters;
    QString defaultSuffix;
    // The name offered at first (a file name, or a path); empty for none.
    QString suggestedName = {};
};

// What a load of a file would change, or a comparison of the controller with a file, as the
// comparison dialog lists it: one row per value or table row.
struct ComparisonRow {
    QString page;
    QString field;
    QString controller;
    QString file;
};
// The two ways of loading a file, each with its estimated duration.
struct LoadWays {
    QString changedOnly;            // "Write the 3 changed records (about 4 s)"
    QString wholeFile;              // "Write the whole file (about 2 min)"
    bool changedOnlyFirst = false;  // the way chosen when the dialog opens
};
struct ComparisonRequest {
    QString caption;
    QString intro;  // what is compared with what, and what the list means
    std::vector<ComparisonRow> rows;
    // Before a load: "Load" and "Cancel" and the check box that stops the comparison before
    // loads. Otherwise "Save report..." and "Close".
    bool beforeLoad = true;
    std::optional<LoadWays> ways;  // before a load: how to load
    // What the two sides are called when they are not the controller and a file (two visits of
    // the vehicle record); empty for "Controller" and "File".
    std::optional<std::pair<QString, QString>> sides = std::nullopt;
};
struct ComparisonAnswer {
    enum class Choice { kLoad, kCancel, kSaveReport };
    ComparisonAnswer(Choice c = Choice::kCancel, bool stop = false, bool changed = false)
        : choice(c), stopShowing(stop), changedOnly(changed) {}
    Choice choice = Choice::kCancel;
    bool stopShowing = false;  // the check box, before a load
    bool changedOnly = false;  // before a load: only the changed records chosen
};

// The message boxes, questions and file dialogs of the window, behind one interface so that
// tests answer them without a modal loop.
class Dialogs {
  public:
    enum class Icon { kInformation, kWarning, kError };
    enum class Reply { kYes, kNo, kCancel };

    virtual ~Dialogs() = default;

    // A message box with an OK button.
    virtual void Message(QWidget* parent, Icon icon, const QString& caption,
                         const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Ask(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A question with Yes, No and Cancel (the default, and what closing the box means).
    virtual Reply AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The chosen file name, or empty when cancelled. Saving asks before it overwrites a file.
    virtual QString SaveFileName(QWidget* parent, const FileDialogRequest& entry) = 0;
    virtual QString OpenFileName(QWidget* parent, const FileDialogRequest& entry) = 0;
    // The comparison dialog.
    virtual ComparisonAnswer ShowComparison(QWidget* parent, const ComparisonRequest& request) = 0;
    // One of `items` chosen from a list (the first preselected); -1 when cancelled.
    virtual int ChooseFromList(QWidget* parent, const QString& caption, const QString& text,
                               const QStringList& items) = 0;
    // A line of text asked for under `label`, `initial` offered; empty when cancelled.
    virtual QString AskText(QWidget* parent, const QString& caption, const QString& label,
                            const QString& initial) = 0;

    // The program's "Warning" box (exclamation icon, OK).
    void Warning(QWidget* parent, const QString& text) {
        Message(parent, Icon::kWarning, QStringLiteral("Warning"), text);
    }
    // The program's "Confirmation" question (Yes and No, No the default).
    bool Confirm(QWidget* parent, const QString& text) {
        return Ask(parent, QStringLiteral("Confirmation"), text);
    }
};

// The dialogs on screen.
class QtDialogs final : public Dialogs {
  public:
    void Message(QWidget* parent, Icon icon, const QString& caption, const QString& text) override;
    bool Ask(QWidget* parent, const QString& caption, const QString& text) override;
    Reply AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) override;
    QString SaveFileName(QWidget* parent, const FileDialogRequest& entry) override;
    QString OpenFileName(QWidget* parent, const FileDialogRequest& entry) override;
    ComparisonAnswer ShowComparison(QWidget* parent, const ComparisonRequest& request) override;
    int ChooseFromList(QWidget* parent, const QString& caption, const QString& text,
                       const QStringList& items) override;
    QString AskText(QWidget* parent, const QString& caption, const QString& label,
                    const QString& initial) override;
};

}  // namespace tvx::ui
