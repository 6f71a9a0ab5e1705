#pragma once

#include <QDateTime>
#include <functional>

namespace tvx::ui {

// The host's wall clock, which the pictures show their times in; tests give a clock of their own.
using HostClock = std::function<QDateTime()>;

inline QDateTime SystemHostTime() { return QDateTime::currentDateTime(); }

}  // namespace tvx::ui
