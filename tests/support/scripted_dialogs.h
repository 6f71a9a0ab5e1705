#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "ui/dialogs.h"

namespace tvx::test {

// The window's dialogs answered from a script, without a modal loop: every message shown is kept
// in order, questions take the next scripted answer and file dialogs the next scripted name.
// A question (a three-way one is cancelled), file dialog, comparison or list with nothing scripted
// is recorded as unexpected and answered No or cancelled, so a test sees it instead of hanging.
class ScriptedDialogs final : public ui::Dialogs {
  public:
    struct Shown {
        Icon icon;
        QString caption;
        QString text;
    };

    void Message(QWidget* parent, Icon icon, const QString& caption, const QString& text) override;
    bool Ask(QWidget* parent, const QString& caption, const QString& text) override;
    Reply AskYesNoCancel(QWidget* parent, const QString& caption, const QString& text) override;
    QString SaveFileName(QWidget* parent, const ui::FileDialogRequest& entry) override;
    QString OpenFileName(QWidget* parent, const ui::FileDialogRequest& entry) override;
    ui::ComparisonAnswer ShowComparison(QWidget* parent,
                                        const ui::ComparisonRequest& request) override;
    int ChooseFromList(QWidget* parent, const QString& caption, const QString& text,
                       const QStringList& items) override;
    QString AskText(QWidget* parent, const QString& caption, const QString& label,
                    const QString& initial) override;

    void AnswerNext(bool yes) { answers_.push_back(yes); }
    // The next Yes / No / Cancel question is answered so.
    void ReplyNext(Reply reply) { replies_.push_back(reply); }
    // The next file dialog returns `path` (empty: cancelled).
    void ChooseFile(const QString& path) { files_.push_back(path); }
    // The next comparison dialog is answered so.
    void AnswerComparison(ui::ComparisonAnswer answer) { comparisons_.push_back(answer); }
    // The next list is answered with that row (-1: cancelled).
    void ChooseRow(int row) { rows_.push_back(row); }
    // The next text asked for is answered with `text` (empty: cancelled).
    void AnswerText(const QString& text) { texts_.push_back(text); }

    const std::vector<Shown>& Messages() const { return messages_; }
    // Texts of the questions asked so far, and of the file dialogs' captions.
    const QStringList& Questions() const { return questions_; }
    const std::vector<ui::FileDialogRequest>& FileDialogs() const { return fileDialogs_; }
    // The comparison dialogs shown so far, and the lists offered.
    const std::vector<ui::ComparisonRequest>& Comparisons() const { return comparisonsShown_; }
    const std::vector<QStringList>& Lists() const { return lists_; }
    // Questions and file dialogs that found nothing scripted.
    const QStringList& Unexpected() const { return unexpected_; }
    void ClearMessages() { messages_.clear(); }

  private:
    QString NextFile(const ui::FileDialogRequest& entry);

    std::deque<bool> answers_;
    std::deque<Reply> replies_;
    std::deque<QString> files_;
    std::deque<ui::ComparisonAnswer> comparisons_;
    std::deque<int> rows_;
    std::vector<ui::ComparisonRequest> comparisonsShown_;
    std::vector<QStringList> lists_;
    std::deque<QString> texts_;
    std::vector<Shown> messages_;
    QStringList questions_;
    std::vector<ui::FileDialogRequest> fileDialogs_;
    QStringList unexpected_;
};

}  // namespace tvx::test
