#include "ui/pages/tab_order.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabBar>
#include <algorithm>
#include <vector>

#include "ui/pages/tab_control.h"

namespace tvx::ui {
namespace {

bool IsTabStopKind(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) != nullptr ||
           qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr;
}

// The position key: top plus right edge times the parent's height, so the right edge counts
// first and the top decides between equal right edges.
long Key(const QWidget* w) {
    const int parentHeight = w->parentWidget() != nullptr ? w->parentWidget()->height() : 0;
    return w->y() + static_cast<long>(w->x() + w->width()) * parentHeight;
}

void Collect(QWidget& container, std::vector<QWidget*>& chain) {
    std::vector<QWidget*> children;
    for (QObject* o : container.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || qobject_cast<QTabBar*>(w) != nullptr) continue;
        children.push_back(w);
    }
    // Equal keys keep their order of creation.
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return Key(a) < Key(b); });
    for (QWidget* w : children) {
        if (auto* tabs = qobject_cast<TabControl*>(w)) {
            tabs->TabBar()->setFocusPolicy(Qt::StrongFocus);
            chain.push_back(tabs->TabBar());
            Collect(*tabs, chain);
        } else if (qobject_cast<QGroupBox*>(w) != nullptr) {
            w->setFocusPolicy(Qt::NoFocus);
            Collect(*w, chain);
        } else if (IsTabStopKind(w)) {
            w->setFocusPolicy(Qt::StrongFocus);
            chain.push_back(w);
        } else if (w->focusPolicy() != Qt::NoFocus) {
            w->setFocusPolicy(Qt::ClickFocus);  // grids, memos, pickers: reached by the mouse
        }
    }
}

}  // namespace

void ArrangeTabOrder(QWidget& root) {
    std::vector<QWidget*> chain;
    if (auto* tabs = qobject_cast<TabControl*>(&root)) {
        tabs->TabBar()->setFocusPolicy(Qt::StrongFocus);
        chain.push_back(tabs->TabBar());
    }
    Collect(root, chain);
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace tvx::ui
