/*
 * Shows the window's dialogs on screen with Qt's modal boxes, mapping the program's icons, replies
 * and file requests onto QMessageBox, QFileDialog and QInputDialog. Each method runs its dialog's
 * own modal loop and returns only once the dialog closes. A cancel is turned into the interface's
 * empty string, -1 or kCancel answer.
 */
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "ui/compare_dialog.h"
#include "ui/list_choice_dialog.h"

namespace tvx::ui {

namespace {

QMessageBox::Icon BoxIcon(Dialogs::Icon icon) {
    switch (icon) {
        case Dialogs::Icon::kInformation:
            return QMessageBox::Information;
        case Dialogs::Icon::kWarning:
            return QMessageBox::Warning;
        case Dialogs::Icon::kError:
            return QMessageBox::Critical;
    }
    // Reached only for a value outside the enum, which is shown without an icon.
    return QMessageBox::NoIcon;
}

QString FileName(QWidget* parent, const FileDialogRequest& entry, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, entry.caption);
    dialog.setAcceptMode(mode);
    // Open dialogs accept only existing files; save dialogs accept any name, and defaultSuffix
    // completes a name typed without an extension.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setNameFilters(entry.filters);
    dialog.setDefaultSuffix(entry.defaultSuffix);
    if (!entry.suggestedName.isEmpty()) dialog.selectFile(entry.suggestedName);
    // Saving asks before it replaces a file (Qt's default for save dialogs).
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // When the dialog is cancelled, closed or has nothing selected, the result is an empty string,
    // which callers take as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

}  // namespace

void QtDialogs::Message(QWidget* parent, Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::Ask(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // Every Yes of the program's questions writes or erases: Enter, or a key pressed a moment
    // too soon, must not be the one that does it.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Dialogs::Reply QtDialogs::AskYesNoCancel(QWidget* parent, const QString& caption,
                                         const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    // Cancel is the default, so Enter neither confirms nor refuses; Escape or closing the box also
    // ends on Cancel, which the default branch maps to kCancel.
    box.setDefaultButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Reply::kYes;
        case QMessageBox::No:
            return Reply::kNo;
        default:
            return Reply::kCancel;
    }
}

QString QtDialogs::SaveFileName(QWidget* parent, const FileDialogRequest& entry) {
    return FileName(parent, entry, QFileDialog::AcceptSave);
}

QString QtDialogs::OpenFileName(QWidget* parent, const FileDialogRequest& entry) {
    return FileName(parent, entry, QFileDialog::AcceptOpen);
}

ComparisonAnswer QtDialogs::ShowComparison(QWidget* parent, const ComparisonRequest& request) {
    CompareDialog dialog(request, parent);
    // The answer is read whatever exec returned; a dialog closed without a choice answers with its
    // initial kCancel.
    dialog.exec();
    return dialog.Answer();
}

int QtDialogs::ChooseFromList(QWidget* parent, const QString& caption, const QString& text,
                              const QStringList& items) {
    ListChoiceDialog dialog(caption, text, items, parent);
    // Chosen is asked only after an accept, so a cancelled list gives -1 whatever item was
    // highlighted.
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : -1;
}

QString QtDialogs::AskText(QWidget* parent, const QString& caption, const QString& label,
                           const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, caption, label, QLineEdit::Normal, initial, &ok);
    // A cancel and an accepted empty line both give an empty string, so callers cannot tell them
    // apart.
    return ok ? text : QString();
}

}  // namespace tvx::ui
