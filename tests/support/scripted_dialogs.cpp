#include "support/scripted_dialogs.h"

namespace tvx::test {

void ScriptedDialogs::Message(QWidget*, Icon icon, const QString& caption, const QString& text) {
    messages_.push_back({icon, caption, text});
}

bool ScriptedDialogs::Ask(QWidget*, const QString& caption, const QString& text) {
    questions_ << caption + QStringLiteral(": ") + text;
    if (answers_.empty()) {
        unexpected_ << QStringLiteral("question: ") + text;
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

QString ScriptedDialogs::NextFile(const ui::FileDialogSpec& spec) {
    fileDialogs_.push_back(spec);
    if (files_.empty()) {
        unexpected_ << QStringLiteral("file dialog: ") + spec.caption;
        return {};
    }
    QString path = files_.front();
    files_.pop_front();
    return path;
}

QString ScriptedDialogs::SaveFileName(QWidget*, const ui::FileDialogSpec& spec) {
    return NextFile(spec);
}

QString ScriptedDialogs::OpenFileName(QWidget*, const ui::FileDialogSpec& spec) {
    return NextFile(spec);
}

}  // namespace tvx::test
