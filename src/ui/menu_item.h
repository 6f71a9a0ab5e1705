#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <functional>

namespace tvx::ui {

// An item added to a menu under the object name the tests and the manual know it by, calling
// `click` when chosen; the item is its own receiver, so the call ends with the menu.
inline QAction* AddMenuItem(QMenu& menu, const QString& name, const QString& text,
                            std::function<void()> click = {}) {
    QAction* action = menu.addAction(text);
    action->setObjectName(name);
    if (click) QObject::connect(action, &QAction::triggered, action, std::move(click));
    return action;
}

}  // namespace tvx::ui
