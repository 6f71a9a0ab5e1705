/*
 * Drives the live readings of the page on screen. RebuildPollLists asks the worker, inside its
 * catalogue lock, for poll tasks built from each live binding's check box state, queues them and
 * starts Timer1. Each tick runs the handler given in Setup, and ShowReadings is what copies the
 * latest values into the bound labels. ShowStale and ClearReadings touch only the labels, and
 * CheckBoxClicked unticks the live boxes a ticked one excludes.
 */
#include "ui/live/live_data.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "data/value_codec.h"
#include "edit/poll_plan.h"
#include "link/data_manager_thread.h"
#include "ui/live/dynamic_data_expander.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

// How often the result labels take the latest readings.
constexpr int kLiveLabelMs = 500;

}  // namespace

LiveData::LiveData(Setup setup)
    : client_(setup.client), pages_(setup.pages), controller_(std::move(setup.controller)) {
    // The timer's parent is the owner passed in, not this object.
    timer1_ = new QTimer(&setup.owner);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(kLiveLabelMs);
    // The timer itself is the connection's context, so the connection ends when the timer is
    // destroyed.
    QObject::connect(timer1_, &QTimer::timeout, timer1_,
                     [tick = std::move(setup.timer1)] { tick(); });
    // The client must hold a widget named DynamicData and a button named Expand, since both
    // lookups are dereferenced without a check.
    expander_ = std::make_unique<DynamicDataExpander>(
        *client_.findChild<QWidget*>(QStringLiteral("DynamicData")),
        *client_.findChild<QPushButton*>(QStringLiteral("Expand")), *pages_.TabControl1());
}

LiveData::~LiveData() = default;

void LiveData::RebuildPollLists(PageKind page, std::uint8_t compartment) {
    DataManagerThread* thread = controller_();
    // With no worker, or none in communication mode, the timer stops, nothing is queued and the
    // labels keep their text.
    if (thread == nullptr || !thread->ModeEntered()) {
        timer1_->stop();
        return;
    }
    const auto& refs = pages_.Binder().LiveBindings().Items();
    std::vector<LiveBindingState> states;
    states.reserve(refs.size());
    for (const ObjectRef& ref : refs) {
        // Each state holds the identifier, whether a check box exists, whether it is ticked, and
        // whether a control exists. The states follow the order of refs, so the indices in
        // plan.emptied point back into refs.
        states.push_back({ref.identifier, ref.checkBox != nullptr,
                          ref.checkBox != nullptr && ref.checkBox->isChecked(),
                          ref.control != nullptr});
    }
    PollPlan plan = thread->WithCatalogue(
        [&](ElementHead& head) { return BuildPollLists(head, page, compartment, states); });
    // Each label whose index the plan lists as emptied is cleared; non-label controls are left
    // alone.
    for (std::size_t i : plan.emptied) {
        if (auto* label = qobject_cast<QLabel*>(refs[i].control)) label->clear();
    }
    thread->QueueTasks(std::move(plan.tasks));
    timer1_->start();
}

void LiveData::Stop() { timer1_->stop(); }

void LiveData::ClearReadings() {
    for (const ObjectRef& ref : pages_.Binder().LiveBindings().Items()) {
        if (auto* label = qobject_cast<QLabel*>(ref.control)) label->clear();
    }
    if (auto* when = client_.findChild<QLabel*>(QStringLiteral("LastReadingResult"))) when->clear();
}

void LiveData::ShowStale(bool stale) {
    // A reading left on screen after the link dropped is the last one, not the level now.
    bool shown = false;
    for (const ObjectRef& ref : pages_.Binder().LiveBindings().Items()) {
        if (auto* label = qobject_cast<QLabel*>(ref.control)) {
            label->setEnabled(!stale);
            shown = shown || !label->text().isEmpty();
        }
    }
    if (auto* when = client_.findChild<QLabel*>(QStringLiteral("LastReadingResult"))) {
        // The time is shown only when stale, when at least one label still has text, and when a
        // reading was noted. A reading noted at 14:05:09 shows "Last reading 14:05:09"; in every
        // other case the label is emptied.
        when->setText(stale && shown && lastReading_.isValid()
                          ? QStringLiteral("Last reading %1")
                                .arg(lastReading_.toString(QStringLiteral("HH:mm:ss")))
                          : QString());
    }
}

void LiveData::ShowReadings() {
    DataManagerThread* thread = controller_();
    if (thread == nullptr || !thread->Ready()) return;
    const std::uint8_t compartment = pages_.CurrentCompartment();
    const auto& refs = pages_.Binder().LiveBindings().Items();
    // A slot left empty leaves its label untouched, while an empty string clears the label because
    // its box is unticked.
    std::vector<std::optional<QString>> texts(refs.size());
    thread->WithCatalogue([&](ElementHead& head) {
        for (std::size_t i = 0; i < refs.size(); ++i) {
            const ObjectRef& ref = refs[i];
            const Element* e = head.Find(ref.identifier, compartment);
            // A missing element, a class that is not a live reading, or a binding without a check
            // box leaves that label's text as it was.
            if (e == nullptr || !IsLiveReadingClass(e->Class()) || ref.checkBox == nullptr)
                continue;
            // The reading exactly as the codec gives it, blanks included, unlike the page refresh.
            texts[i] = ref.checkBox->isChecked() ? FromWire(DisplayText(*e)) : QString();
        }
    });
    // The labels are written after the lock is given back: the thread never waits on a repaint.
    for (std::size_t i = 0; i < refs.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(refs[i].control);
        // A label is written only when its text changes, so an unchanged reading causes no
        // repaint.
        if (texts[i] && label != nullptr && label->text() != *texts[i]) label->setText(*texts[i]);
    }
}

void LiveData::CheckBoxClicked(QCheckBox& box) {
    // Unticking excludes nothing. Only a tick clears the boxes that BoxesUncheckedBy names for
    // this one, and a name with no matching box is skipped.
    if (!box.isChecked()) return;
    for (std::string_view name : BoxesUncheckedBy(box.objectName().toStdString())) {
        // The explicit length is passed because a string_view need not end in a null character.
        const QString other = QString::fromLatin1(name.data(), static_cast<int>(name.size()));
        if (auto* b = client_.findChild<QCheckBox*>(other)) b->setChecked(false);
    }
}

void LiveData::ToggleExpanded() { expander_->Toggle(); }

}  // namespace tvx::ui
