// Live data: the poll lists of the page on screen, the live check boxes and their exclusions,
// `Timer1` copying the latest readings into the result labels, and Expand / Contract of the
// Dynamic Data group.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "data/value_codec.h"
#include "edit/poll_plan.h"
#include "ui/form1.h"
#include "ui/live/dynamic_data_expander.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"
#include "ui/text.h"

namespace tvx::ui {

namespace {

// How often the result labels take the latest readings.
constexpr int kLiveLabelMs = 500;

constexpr const char* kLiveCheckBoxes[] = {
    "LevelCheckBox",          "CompensatedLevelCheckBox", "FidCheckBox",         "RawCheckBox",
    "ProdTempActualCheckBox", "ProdTemp0CheckBox",        "ProdTemp546CheckBox",
};

}  // namespace

void TForm1::ConnectLiveData() {
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(kLiveLabelMs);
    connect(timer1_, &QTimer::timeout, this, &TForm1::Timer1Timer);
    for (const char* name : kLiveCheckBoxes) {
        auto* box = client_->findChild<QCheckBox*>(QString::fromLatin1(name));
        connect(box, &QCheckBox::clicked, this, [this, box] { LiveDataCheckBoxClick(*box); });
    }
    auto* expand = client_->findChild<QPushButton*>(QStringLiteral("Expand"));
    expander_ = std::make_unique<DynamicDataExpander>(
        *client_->findChild<QWidget*>(QStringLiteral("DynamicData")), *expand,
        *pages_->TabControl1());
    connect(expand, &QPushButton::clicked, this, &TForm1::ExpandClick);
    // Entering the page tabs from another control of the window sets the page up again (a
    // return from a dialog or another program is no entering).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        QWidget* tabs = pages_->TabControl1();
        if (old != nullptr && now != nullptr && old->window() == this && !tabs->isAncestorOf(old) &&
            old != tabs && (tabs->isAncestorOf(now) || now == tabs)) {
            TabControl1Change();
        }
    });
}

void TForm1::RebuildPollLists(PageKind page, std::uint8_t compartment) {
    if (!thread_->ModeEntered()) {
        timer1_->stop();
        return;
    }
    const auto& refs = pages_->Binder().LiveBindings().Items();
    std::vector<LiveBindingState> states;
    states.reserve(refs.size());
    for (const ObjectRef& ref : refs) {
        states.push_back({ref.identifier, ref.checkBox != nullptr,
                          ref.checkBox != nullptr && ref.checkBox->isChecked(),
                          ref.control != nullptr});
    }
    PollPlan plan = thread_->WithCatalogue(
        [&](ElementHead& head) { return BuildPollLists(head, page, compartment, states); });
    for (std::size_t i : plan.emptied) {
        if (auto* label = qobject_cast<QLabel*>(refs[i].control)) label->clear();
    }
    thread_->QueueTasks(std::move(plan.tasks));
    timer1_->start();
}

void TForm1::ShowLiveStale(bool stale) {
    if (!pages_) return;
    // A reading left on screen after the link dropped is the last one, not the level now.
    bool shown = false;
    for (const ObjectRef& ref : pages_->Binder().LiveBindings().Items()) {
        if (auto* label = qobject_cast<QLabel*>(ref.control)) {
            label->setEnabled(!stale);
            shown = shown || !label->text().isEmpty();
        }
    }
    if (auto* when = client_->findChild<QLabel*>(QStringLiteral("LastReadingResult"))) {
        when->setText(stale && shown && lastReading_.isValid()
                          ? QStringLiteral("Last reading %1")
                                .arg(lastReading_.toString(QStringLiteral("HH:mm:ss")))
                          : QString());
    }
}

void TForm1::Timer1Timer() {
    if (!thread_ || !thread_->Ready()) return;
    const std::uint8_t compartment = pages_->CurrentCompartment();
    const auto& refs = pages_->Binder().LiveBindings().Items();
    std::vector<std::optional<QString>> texts(refs.size());
    thread_->WithCatalogue([&](ElementHead& head) {
        for (std::size_t i = 0; i < refs.size(); ++i) {
            const ObjectRef& ref = refs[i];
            const Element* e = head.Find(ref.identifier, compartment);
            if (e == nullptr || !IsLiveReadingClass(e->Class()) || ref.checkBox == nullptr)
                continue;
            // The reading exactly as the codec gives it, blanks included, unlike the page refresh.
            texts[i] = ref.checkBox->isChecked() ? FromWire(DisplayText(*e)) : QString();
        }
    });
    // The labels are written after the lock is given back: the thread never waits on a repaint.
    for (std::size_t i = 0; i < refs.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(refs[i].control);
        if (texts[i] && label != nullptr && label->text() != *texts[i]) label->setText(*texts[i]);
    }
    ShowControllerClock();
}

void TForm1::LiveDataCheckBoxClick(QCheckBox& box) {
    if (box.isChecked()) {
        for (std::string_view name : BoxesUncheckedBy(box.objectName().toStdString())) {
            const QString other = QString::fromLatin1(name.data(), static_cast<int>(name.size()));
            if (auto* b = client_->findChild<QCheckBox*>(other)) b->setChecked(false);
        }
    }
    TabControl1Change();
}

void TForm1::ExpandClick() { expander_->Toggle(); }

}  // namespace tvx::ui
