/*
 * Shows a list of differences between two sides in one of two modes: before a load, with Load and
 * Cancel, an optional group of load ways and a check box to stop showing it, or as a report, with
 * Save report and Close. Both action buttons store a choice in choice_ and accept; Cancel and
 * Close reject through the button box and leave choice_ as it was. Answer reads the choice and the
 * two optional widgets, which stay null in the mode that has none of them.
 */
#include "ui/compare_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tvx::ui {

namespace {
constexpr int kWidth = 720;
constexpr int kHeight = 420;
}  // namespace

CompareDialog::CompareDialog(const ComparisonRequest& request, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CompareDialog"));
    setWindowTitle(request.caption);
    resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(request.intro, this);
    intro->setObjectName(QStringLiteral("CompareIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("CompareList"));
    list->setAccessibleName(QStringLiteral("Differences"));
    list->setRootIsDecorated(false);
    list->setAlternatingRowColors(true);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The side columns are headed "Controller" and "File" unless the request names its sides.
    list->setHeaderLabels({QStringLiteral("Page"), QStringLiteral("Field"),
                           request.sides ? request.sides->first : QStringLiteral("Controller"),
                           request.sides ? request.sides->second : QStringLiteral("File")});
    for (const ComparisonRow& row : request.rows) {
        auto* item = new QTreeWidgetItem(list, {row.page, row.field, row.controller, row.file});
        // A side with nothing there says so rather than showing an empty cell.
        for (int column : {2, 3}) {
            if (!item->text(column).isEmpty()) continue;
            item->setText(column, QStringLiteral("(none)"));
            item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
        }
    }
    list->header()->setStretchLastSection(true);
    // The first three columns fit their contents and the last stretches to the rest of the width.
    for (int column = 0; column < 3; ++column) list->resizeColumnToContents(column);
    // With no rows the list is hidden and a stretch is added, so the intro stays at the top.
    list->setVisible(!request.rows.empty());
    intro->setBuddy(list);
    layout->addWidget(list, 1);
    if (request.rows.empty()) layout->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("CompareButtons"));
    // The load ways are shown only before a load when the request has them; otherwise changedOnly_
    // stays null and Answer reports false.
    if (request.beforeLoad && request.ways) {
        auto* ways = new QGroupBox(QStringLiteral("How to load"), this);
        ways->setObjectName(QStringLiteral("LoadWaysGroup"));
        auto* waysLayout = new QVBoxLayout(ways);
        changedOnly_ = new QRadioButton(request.ways->changedOnly, ways);
        changedOnly_->setObjectName(QStringLiteral("ChangedOnlyRadio"));
        auto* wholeFile = new QRadioButton(request.ways->wholeFile, ways);
        wholeFile->setObjectName(QStringLiteral("WholeFileRadio"));
        waysLayout->addWidget(changedOnly_);
        waysLayout->addWidget(wholeFile);
        (request.ways->changedOnlyFirst ? changedOnly_ : wholeFile)->setChecked(true);
        layout->addWidget(ways);
    }
    if (request.beforeLoad) {
        stopShowing_ = new QCheckBox(
            QStringLiteral("&Do not show what a file would change before loading it"), this);
        stopShowing_->setObjectName(QStringLiteral("StopShowingCheck"));
        layout->addWidget(stopShowing_);
        QPushButton* load =
            buttons->addButton(QStringLiteral("&Load"), QDialogButtonBox::AcceptRole);
        load->setObjectName(QStringLiteral("LoadButton"));
        QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
        cancel->setObjectName(QStringLiteral("CancelButton"));
        // Nothing is written by accident: Enter cancels.
        cancel->setDefault(true);
        connect(load, &QPushButton::clicked, this, [this] {
            // The choice is stored before accept(), so it is set by the time the caller's exec()
            // returns.
            choice_ = ComparisonAnswer::Choice::kLoad;
            accept();
        });
    } else {
        QPushButton* save =
            buttons->addButton(QStringLiteral("&Save report..."), QDialogButtonBox::ActionRole);
        save->setObjectName(QStringLiteral("SaveReportButton"));
        // The report button is always enabled, even when there are no rows.
        save->setEnabled(true);
        QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
        close->setObjectName(QStringLiteral("CloseButton"));
        close->setDefault(true);
        connect(save, &QPushButton::clicked, this, [this] {
            choice_ = ComparisonAnswer::Choice::kSaveReport;
            accept();
        });
    }
    // Cancel and Close have the reject role, so both end the dialog through here with choice_
    // untouched.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

ComparisonAnswer CompareDialog::Answer() const {
    // A check box or radio button that was never built counts as unchecked.
    return {choice_, stopShowing_ != nullptr && stopShowing_->isChecked(),
            changedOnly_ != nullptr && changedOnly_->isChecked()};
}

}  // namespace tvx::ui
