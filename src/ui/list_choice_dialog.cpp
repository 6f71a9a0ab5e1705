/*
 * Builds a captioned choice dialog: a wrapping label above a list that takes the spare height,
 * then OK and Cancel buttons. OK and a double click both accept the dialog, and Chosen reads the
 * list's current row after it closes.
 */
#include "ui/list_choice_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace tvx::ui {

ListChoiceDialog::ListChoiceDialog(const QString& caption, const QString& text,
                                   const QStringList& items, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ListChoiceDialog"));
    setWindowTitle(caption);
    resize(560, 340);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("ListChoiceText"));
    label->setWordWrap(true);
    layout->addWidget(label);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListChoiceList"));
    list_->addItems(items);
    // With no items, no row is current, so Chosen returns -1.
    if (!items.isEmpty()) list_->setCurrentRow(0);
    // As the label's buddy, the list receives focus when a mnemonic in the label text is used.
    label->setBuddy(list_);
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ListChoiceButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click accepts with the clicked item already current, so Chosen returns that row.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

int ListChoiceDialog::Chosen() const { return list_->currentRow(); }

}  // namespace tvx::ui
