/*
 * Answers each dialog from its own queue, oldest scripted answer first, and records what was
 * shown. When a queue is empty, the request is added to the unexpected list and a refusing value
 * comes back: No, Cancel, an empty string, a default comparison answer or row -1.
 */
#include "support/scripted_dialogs.h"

namespace tvx::test {

void ScriptedDialogs::Message(QWidget*, Icon icon, const QString& caption, const QString& text) {
    messages_.push_back({icon, caption, text});
}

bool ScriptedDialogs::Ask(QWidget*, const QString& caption, const QString& text) {
    // The question is recorded before the queue is checked, so Questions() also lists the
    // questions that went unscripted.
    questions_ << caption + QStringLiteral(": ") + text;
    if (answers_.empty()) {
        unexpected_ << QStringLiteral("question: ") + text;
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

ui::Dialogs::Reply ScriptedDialogs::AskYesNoCancel(QWidget*, const QString& caption,
                                                   const QString& text) {
    questions_ << caption + QStringLiteral(": ") + text;
    if (replies_.empty()) {
        unexpected_ << QStringLiteral("question: ") + text;
        return Reply::kCancel;
    }
    const Reply reply = replies_.front();
    replies_.pop_front();
    return reply;
}

// Save and open dialogs both come here, so one file queue serves both in the order they are shown.
QString ScriptedDialogs::NextFile(const ui::FileDialogRequest& entry) {
    fileDialogs_.push_back(entry);
    if (files_.empty()) {
        unexpected_ << QStringLiteral("file dialog: ") + entry.caption;
        return {};
    }
    QString path = files_.front();
    files_.pop_front();
    return path;
}

QString ScriptedDialogs::SaveFileName(QWidget*, const ui::FileDialogRequest& entry) {
    return NextFile(entry);
}

QString ScriptedDialogs::OpenFileName(QWidget*, const ui::FileDialogRequest& entry) {
    return NextFile(entry);
}

ui::ComparisonAnswer ScriptedDialogs::ShowComparison(QWidget*,
                                                     const ui::ComparisonRequest& request) {
    // The request is kept even when no answer is scripted for it.
    comparisonsShown_.push_back(request);
    if (comparisons_.empty()) {
        unexpected_ << QStringLiteral("comparison: ") + request.caption;
        // With nothing scripted, a default-constructed answer is returned.
        return {};
    }
    const ui::ComparisonAnswer answer = comparisons_.front();
    comparisons_.pop_front();
    return answer;
}

int ScriptedDialogs::ChooseFromList(QWidget*, const QString& caption, const QString&,
                                    const QStringList& items) {
    // The items are recorded before the queue is checked, even when the list goes unanswered.
    lists_.push_back(items);
    if (rows_.empty()) {
        unexpected_ << QStringLiteral("list: ") + caption;
        return -1;
    }
    const int row = rows_.front();
    rows_.pop_front();
    return row;
}

QString ScriptedDialogs::AskText(QWidget*, const QString& caption, const QString& label,
                                 const QString&) {
    // The label is recorded, not the initial text, which is ignored and never returned.
    questions_ << caption + QStringLiteral(": ") + label;
    if (texts_.empty()) {
        unexpected_ << QStringLiteral("text: ") + label;
        return {};
    }
    QString text = texts_.front();
    texts_.pop_front();
    return text;
}

}  // namespace tvx::test
