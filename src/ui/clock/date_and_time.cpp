/*
 * Runs the Date and Time group: Timer3 ticks into a callback from the window, the labels show the
 * PC's and the controller's clocks, Enter on a picker holds the picked value in its element, and
 * SetControllerClock writes the clock. Each action first asks ReadyController and does nothing
 * when no worker is ready, and every catalogue access runs inside the worker's WithCatalogue.
 * Setting the clock follows a fixed order: ask about a large offset, pass the write guard, keep
 * the old values, build and queue the task, then either put the old values back and warn, or hand
 * them and the write's receipt to writeQueued.
 */
#include "ui/clock/date_and_time.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QTimer>
#include <cstdlib>

#include "data/element_head.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "link/data_manager_thread.h"
#include "link/task_builders.h"
#include "ui/clock/clock_labels.h"
#include "ui/dialogs.h"
#include "ui/field_events.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"

namespace tvx::ui {
namespace {

constexpr int kTimer3Ms = 100;

template <typename T>
T* Named(const PageArea& pages, const char* name) {
    // Pickers and labels are looked up under TabControl1; outside the constructor's loop the
    // result is used without a null test, so these object names must exist there.
    return pages.TabControl1()->findChild<T*>(QString::fromLatin1(name));
}

// The clock labels were laid out around their first text, "/": they grow to show a whole date
// or time.
void ShowClockText(const PageArea& pages, const char* label, const std::string& text) {
    QLabel* shown = Named<QLabel>(pages, label);
    const QString t = QString::fromStdString(text);
    // An unchanged text returns early, so repeated refreshes do not resize the label.
    if (shown->text() == t) return;
    shown->setText(t);
    shown->adjustSize();
}

// Sets the element from the text and holds it against polled answers; no element, nothing.
void Hold(ElementHead& head, std::uint8_t identifier, const std::string& text) {
    // Only compartment 0 is looked at; the element is marked held before its text is set.
    Element* e = head.Find(identifier, 0);
    if (e == nullptr) return;
    e->SetHeld(true);
    SetFromText(*e, text);
}

}  // namespace

DateAndTime::DateAndTime(Setup setup)
    : pages_(setup.pages),
      dialogs_(setup.dialogs),
      controller_(std::move(setup.controller)),
      hostClock_(std::move(setup.hostClock)),
      guardWrite_(std::move(setup.guardWrite)),
      queue_(std::move(setup.queue)),
      writeQueued_(std::move(setup.writeQueued)) {
    // The timer is a Qt child of the owner, so it is deleted with it; the connection's context is
    // the timer itself, so the tick lambda goes with it.
    timer3_ = new QTimer(&setup.owner);
    timer3_->setObjectName(QStringLiteral("Timer3"));
    timer3_->setInterval(kTimer3Ms);
    QObject::connect(timer3_, &QTimer::timeout, timer3_,
                     [tick = std::move(setup.timer3)] { tick(); });
    timer3_->start();
    for (const char* picker : {"DateTimePicker1", "DateTimePicker2"}) {
        // Both pickers are watched so that Enter on them reaches the window's handlers.
        if (auto* w = Named<QWidget>(pages_, picker)) setup.fieldEvents.Watch(*w);
    }
    // The PC's clock is shown at once instead of after the first 100 ms tick.
    ShowHostClock();
}

DataManagerThread* DateAndTime::ReadyController() const {
    DataManagerThread* thread = controller_();
    // Gives null both when there is no worker and when the worker is not Ready.
    return thread != nullptr && thread->Ready() ? thread : nullptr;
}

void DateAndTime::ShowHostClock() {
    const QDateTime now = hostClock_();
    const QDate d = now.date();
    const QTime t = now.time();
    ShowClockText(pages_, "HostTimeString", MakeTimeLabel(t.hour(), t.minute(), t.second()));
    ShowClockText(pages_, "HostDateString", MakeDateLabel(d.year(), d.month(), d.day()));
}

void DateAndTime::ShowControllerClock() {
    DataManagerThread* thread = ReadyController();
    if (thread == nullptr) return;
    const ClockLabels labels = thread->WithCatalogue([](ElementHead& h) {
        auto text = [&h](std::uint8_t identifier) {
            const Element* e = h.Find(identifier, 0);
            // A missing element gives an empty text, which Part rejects, so no label is shown for
            // it.
            return e != nullptr ? DisplayText(*e) : std::string();
        };
        return ControllerClockLabels(text(id::kDate), text(id::kTime));
    });
    if (labels.time) ShowClockText(pages_, "SondrelixTime", *labels.time);
    if (labels.date) ShowClockText(pages_, "SondrelixDate", *labels.date);
}

void DateAndTime::HoldPickedTime() {
    DataManagerThread* thread = ReadyController();
    if (thread == nullptr) return;
    const QTime t = Named<QTimeEdit>(pages_, "DateTimePicker1")->time();
    // Only texts.time is used, so the date passed here does not matter.
    const ClockTexts texts = ClockTextsFor(2000, 1, 1, t.hour(), t.minute());
    thread->WithCatalogue([&](ElementHead& h) { Hold(h, id::kTime, texts.time); });
    ShowControllerClock();
}

void DateAndTime::HoldPickedDate() {
    DataManagerThread* thread = ReadyController();
    if (thread == nullptr) return;
    const QDate d = Named<QDateEdit>(pages_, "DateTimePicker2")->date();
    // Only texts.date is used, so the hour and minute passed here do not matter.
    const ClockTexts texts = ClockTextsFor(d.year(), d.month(), d.day(), 0, 0);
    thread->WithCatalogue([&](ElementHead& h) { Hold(h, id::kDate, texts.date); });
    ShowControllerClock();
}

void DateAndTime::SetControllerClock(bool fromHost) {
    DataManagerThread* thread = ReadyController();
    if (thread == nullptr) return;
    const QDateTime at = fromHost ? hostClock_()
                                  : QDateTime(Named<QDateEdit>(pages_, "DateTimePicker2")->date(),
                                              Named<QTimeEdit>(pages_, "DateTimePicker1")->time());
    // A time hours away from the computer's is more often a slip (AM for PM, a day off) than
    // a wish: the delivery records would carry it.
    const qint64 away = std::abs(hostClock_().secsTo(at));
    if (!fromHost && away >= 3600 &&
        !dialogs_.Confirm(pages_.TabControl1()->window(),
                          QStringLiteral("%1 is %2 hours away from this computer's clock "
                                         "(%3).\n\nSet the Sondrelix's clock to it?")
                              .arg(at.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                              .arg(away / 3600)
                              .arg(hostClock_().toString(QStringLiteral("dd/MM/yyyy HH:mm"))))) {
        return;
    }
    // The write guard is asked only after the user has agreed to the time.
    if (!guardWrite_()) return;
    const ClockTexts texts = ClockTextsFor(at.date().year(), at.date().month(), at.date().day(),
                                           at.time().hour(), at.time().minute());
    std::vector<ElementValue> before;
    // The old values are taken under the same lock in which the task is built, so they are the
    // values from before ClockWriteTask.
    Task task = thread->WithCatalogue([&](ElementHead& h) {
        for (std::uint8_t identifier : {id::kDate, id::kTime}) {
            if (Element* e = h.Find(identifier, 0)) before.push_back(ValueOf(*e));
        }
        return ClockWriteTask(h, texts);
    });
    // When neither clock element was found the task is empty and nothing is queued.
    if (!task.HasElements()) return;
    // The receipt is made before queuing so it can go to writeQueued once the queue accepts the
    // task.
    std::shared_ptr<const WriteReceipt> receipt = TrackWrite(task);
    std::vector<Task> tasks;
    tasks.push_back(std::move(task));
    if (const QueueResult queued = queue_(std::move(tasks)); !queued.Queued()) {
        // A refused queue puts the old values back, so the elements do not show a clock that was
        // never sent.
        thread->WithCatalogue([&](ElementHead&) {
            for (const ElementValue& v : before) Restore(v);
        });
        dialogs_.Warning(pages_.TabControl1()->window(),
                         queued.refusal == QueueRefusal::kOffline
                             ? QStringLiteral("Not connected: the clock was not set. Set it "
                                              "again when connected.")
                             : QStringLiteral("The Sondrelix has too much work waiting to set "
                                              "its clock now: apply again in a moment."));
        return;
    }
    // The old values and the receipt go to the window, which puts the values back should the
    // controller not take them.
    writeQueued_(std::move(before), {std::move(receipt)});
    ShowControllerClock();
}

void DateAndTime::PresetPickers() {
    DataManagerThread* thread = ReadyController();
    if (thread == nullptr) return;
    const std::optional<PickedDateTime> preset = thread->WithCatalogue([](ElementHead& h) {
        const Element* date = h.Find(id::kDate, 0);
        const Element* time = h.Find(id::kTime, 0);
        // Both elements are needed; without either the pickers are left as they are.
        if (date == nullptr || time == nullptr) return std::optional<PickedDateTime>();
        return PickerPreset(DisplayText(*date), DisplayText(*time));
    });
    if (!preset) return;
    auto* timePicker = Named<QTimeEdit>(pages_, "DateTimePicker1");
    auto* datePicker = Named<QDateEdit>(pages_, "DateTimePicker2");
    // Blocking both pickers keeps the preset from looking like a user's change.
    const QSignalBlocker blockTime(timePicker);
    const QSignalBlocker blockDate(datePicker);
    timePicker->setTime(QTime(preset->hour, preset->minute, 0));
    datePicker->setDate(QDate(preset->year, preset->month, preset->day));
}

}  // namespace tvx::ui
