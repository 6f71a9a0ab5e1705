/*
 * Blocks the calling thread for the given time; used for the pause as the dialog closes.
 */
#include "access/password_prompts.h"

#include <QThread>

namespace tvx {

void SleepBeforeClosing(std::chrono::milliseconds time) {
    QThread::msleep(static_cast<unsigned long>(time.count()));
}

}  // namespace tvx
