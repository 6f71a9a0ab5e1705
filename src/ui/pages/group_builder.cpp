#include "ui/pages/group_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTimeEdit>

#include "ui/pages/label_accessibility.h"
#include "ui/pages/page_font.h"
#include "ui/pages/section_typing.h"
#include "ui/pages/tab_control.h"

namespace tvx::ui {
namespace {

constexpr int kLabelHeight = 13;
// A result label's text ends this far right of its design position (the width of the "/" it
// showed there, with the label's margin).
constexpr int kResultEnd = 9;

// A label of the pages, named for assistive tools by what it shows before it shows anything.
QLabel* MakeLabel(QWidget& parent, const QString& text) {
    auto* label = new QLabel(&parent);
    NameByShownText(*label);
    // Values come from the controller: a "<" in one is a character, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// The list's items as the layout asks for them: 13 pixels high.
class ComboItems final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kComboItemHeight};
    }
};

QWidget* MakeWidget(QWidget& parent, const ControlLayout& entry) {
    const QString text = QString::fromUtf8(entry.text);
    switch (entry.kind) {
        case ControlKind::Label: {
            QLabel* label = MakeLabel(parent, text);
            label->move(entry.x, entry.y);
            label->adjustSize();
            return label;
        }
        case ControlKind::Result: {
            QLabel* label = MakeLabel(parent, text);
            label->setAlignment(Qt::AlignRight | Qt::AlignTop);
            label->setGeometry(entry.x + kResultEnd - entry.width, entry.y, entry.width,
                               kLabelHeight + 2);
            return label;
        }
        case ControlKind::Edit:
        case ControlKind::MaskEdit: {
            auto* edit = new QLineEdit(&parent);
            if (entry.maxLength > 0) edit->setMaxLength(entry.maxLength);
            if (entry.kind == ControlKind::MaskEdit) edit->setProperty(kMaskedProperty, true);
            return edit;
        }
        case ControlKind::Combo: {
            auto* combo = new QComboBox(&parent);  // not editable: pick-only
            combo->setItemDelegate(new ComboItems(combo));
            return combo;
        }
        case ControlKind::CheckBox:
            return new QCheckBox(&parent);
        case ControlKind::Button:
            return new QPushButton(text, &parent);
        case ControlKind::Memo: {
            auto* memo = new QPlainTextEdit(&parent);
            memo->setReadOnly(true);
            memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setFont(MemoFont());
            return memo;
        }
        case ControlKind::DatePicker: {
            auto* date = new QDateEdit(&parent);
            date->setDisplayFormat(QStringLiteral("dd/MM/yy"));
            date->setCalendarPopup(true);
            SelectSectionOnEntry(*date);
            return date;
        }
        case ControlKind::TimePicker: {
            auto* time = new QTimeEdit(&parent);
            time->setDisplayFormat(QStringLiteral("HH:mm"));
            SelectSectionOnEntry(*time);
            return time;
        }
        case ControlKind::Grid: {
            auto* grid = new QTableView(&parent);
            grid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
            grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            grid->horizontalHeader()->setFixedHeight(kGridRowHeight);
            grid->horizontalHeader()->setHighlightSections(false);
            grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            grid->setWordWrap(false);
            grid->setTabKeyNavigation(true);
            grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
            return grid;
        }
    }
    return nullptr;
}

}  // namespace

QString AccessibleNameOf(const QString& caption) {
    QString name = caption.trimmed();
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name;
}

void NameByCaption(QWidget& field, const QString& caption) {
    // A label is named by the value it shows; its caption reaches the tools as its buddy.
    if (qobject_cast<QLabel*>(&field) != nullptr) return;
    field.setAccessibleName(AccessibleNameOf(caption));
}

QWidget* BuildControl(QWidget& parent, const ControlLayout& entry) {
    QWidget* w = MakeWidget(parent, entry);
    w->setObjectName(QString::fromLatin1(entry.name));
    if (entry.kind != ControlKind::Label && entry.kind != ControlKind::Result) {
        w->setGeometry(entry.x, entry.y, entry.width, entry.height);
    }
    if (*entry.hint != '\0') w->setToolTip(QString::fromUtf8(entry.hint));
    // What shows its text (labels, buttons) is named by what it shows at the moment, "Contract <<"
    // once expanded; the others by the words the table gives them.
    const bool showsText = entry.kind == ControlKind::Label || entry.kind == ControlKind::Result ||
                           entry.kind == ControlKind::Button;
    if (!showsText && *entry.text != '\0') w->setAccessibleName(QString::fromUtf8(entry.text));
    w->setEnabled(entry.enabled);
    return w;
}

void ConnectCaptions(QWidget& parent, std::span<const ControlLayout> controls) {
    for (const ControlLayout& entry : controls) {
        if (entry.buddy == nullptr) continue;
        auto* caption =
            parent.findChild<QLabel*>(QString::fromLatin1(entry.name), Qt::FindDirectChildrenOnly);
        QWidget* field = parent.findChild<QWidget*>(QString::fromLatin1(entry.buddy),
                                                    Qt::FindDirectChildrenOnly);
        if (caption == nullptr || field == nullptr) continue;
        caption->setBuddy(field);
        field->setProperty(kCaptionedProperty, true);
        NameByCaption(*field, caption->text());
    }
}

QWidget* BuildGroup(QWidget& parent, const GroupLayout& entry) {
    QWidget* group = nullptr;
    if (entry.kind == GroupKind::GroupBox) {
        group = new QGroupBox(QString::fromUtf8(entry.caption), &parent);
    } else {
        auto* tabs = new TabControl(&parent);
        for (const QString& tab : QString::fromUtf8(entry.caption).split(QLatin1Char('|'))) {
            tabs->TabBar()->addTab(tab);
        }
        group = tabs;
    }
    group->setObjectName(QString::fromLatin1(entry.name));
    group->setAccessibleName(QString::fromUtf8(entry.caption).trimmed());
    // Opaque, so that of two groups on the same place only the one in front shows.
    group->setAutoFillBackground(true);
    group->setGeometry(entry.x, entry.y, entry.width, entry.height);
    for (const ControlLayout& control : entry.controls) BuildControl(*group, control);
    ConnectCaptions(*group, entry.controls);
    return group;
}

}  // namespace tvx::ui
