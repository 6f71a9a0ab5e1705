/*
 * Switches the Dynamic Data group between its normal place and a page-sized layout with large
 * fonts. Expand records the geometry and font of the group and the button, and of each direct
 * label and check box child, then repositions them all. Contract restores exactly what was
 * recorded. The button's caption is the only state, so Expand and Contract must alternate, and
 * Toggle ensures that.
 */
#include "ui/live/dynamic_data_expander.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace tvx::ui {

namespace {

const QString kExpand = QStringLiteral("Expand >>");
const QString kContract = QStringLiteral("Contract <<");

// Where the group goes while expanded: the whole page.
constexpr QRect kExpandedGeometry(7, 26, 796, 472);
constexpr int kExpandedPointSize = 20;
// Labels this far from the group's left edge are values and move with its right edge.
constexpr int kValueColumn = 20;

}  // namespace

DynamicDataExpander::DynamicDataExpander(QWidget& group, QPushButton& button,
                                         const QWidget& tabControl1)
    : group_(group), button_(button), tabControl1_(tabControl1) {}

// Any caption other than kExpand counts as expanded.
bool DynamicDataExpander::Expanded() const { return button_.text() != kExpand; }

void DynamicDataExpander::Toggle() {
    if (Expanded()) {
        Contract();
    } else {
        Expand();
    }
    group_.raise();
}

void DynamicDataExpander::Expand() {
    groupGeometry_ = group_.geometry();
    groupFont_ = group_.font();
    buttonGeometry_ = button_.geometry();
    // Only direct children are recorded, and of those only labels and check boxes; any other child
    // keeps its place while the group grows.
    children_.clear();
    for (QObject* o : group_.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QCheckBox*>(w) != nullptr)
            children_.push_back({w, w->geometry(), w->font()});
    }
    button_.setText(kContract);

    // r is the integer ratio of the tab control's height to the group's original height: 480/160
    // gives 3, and 470/160 gives 2. A group of zero height uses 1, so there is no division by
    // zero.
    const int r = groupGeometry_.height() > 0 ? tabControl1_.height() / groupGeometry_.height() : 1;
    group_.setGeometry(kExpandedGeometry);
    // dw and dh are how much the group grew; the button moves by both, keeping its distance from
    // the bottom-right corner.
    const int dw = kExpandedGeometry.width() - groupGeometry_.width();
    const int dh = kExpandedGeometry.height() - groupGeometry_.height();
    button_.move(buttonGeometry_.left() + dw, buttonGeometry_.top() + dh);

    QFont big(QStringLiteral("Tahoma"));
    big.setPointSize(kExpandedPointSize);
    for (const Kept& k : children_) {
        if (!k.widget) continue;
        // Vertical positions scale by r + 0.2: with r at 3, a child whose top was 30 moves to 96.
        const int top = static_cast<int>((r + 0.2) * k.geometry.top());
        if (auto* label = qobject_cast<QLabel*>(k.widget.data())) {
            const int left =
                k.geometry.left() >= kValueColumn ? k.geometry.left() + dw : k.geometry.left() * r;
            label->setFont(big);
            // The label is never made smaller than it was, even if the big font's size hint is
            // smaller.
            const QSize size = label->sizeHint().expandedTo(k.geometry.size());
            // A value ends where it ended, further right: it grows to the left.
            const bool value = label->alignment() & Qt::AlignRight;
            const int x = value ? left + k.geometry.width() - size.width() : left;
            label->setGeometry(x, top, size.width(), size.height());
        } else {
            // Check boxes keep their font, move with the right edge, and sit 8 pixels lower than a
            // label with the same original top.
            k.widget->move(k.geometry.left() + dw, top + 8);
        }
    }
}

void DynamicDataExpander::Contract() {
    group_.setGeometry(groupGeometry_);
    group_.setFont(groupFont_);
    button_.setGeometry(buttonGeometry_);
    for (const Kept& k : children_) {
        // A child destroyed since Expand is skipped, since its QPointer has become null.
        if (!k.widget) continue;
        k.widget->setGeometry(k.geometry);
        k.widget->setFont(k.font);
    }
    button_.setText(kExpand);
}

}  // namespace tvx::ui
