/*
 * Builds the link monitor: a two-column grid of counter labels read from the worker's
 * LinkCounters, and a table of traced frames fed through TraceTableModel. A timer, started on show
 * and stopped on hide, calls Refresh once a second. Refresh rereads every counter and copies the
 * trace's frames into the model only when the trace's total has moved. Refresh also records the
 * host time and the link clock at the same moment, and TimeText uses that pair to turn a frame's
 * link-clock milliseconds into a host time of day, both in the table and in saved text.
 */
#include "ui/views/link_monitor_window.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <filesystem>
#include <iterator>

#include "file/disk_write.h"
#include "file/file_name.h"
#include "link/clock.h"
#include "link/frame_trace.h"
#include "link/message_handler.h"
#include "ui/dialogs.h"
#include "ui/pages/label_accessibility.h"
#include "ui/views/trace_table_model.h"

namespace tvx::ui {

namespace {

// Starting size in pixels only; the user can resize the window.
constexpr int kWidth = 720;
constexpr int kHeight = 620;

// The counters shown, in their order.
struct CounterRow {
    const char* name;
    const char* caption;
    // Pointer to the LinkCounters member this row shows; Refresh reads it as counters->*count and
    // loads the atomic.
    const std::atomic<std::uint64_t> LinkCounters::*count;
};

// Refresh pairs values_[i] with kCounters[i], and the constructor fills values_ in this order, so
// the two stay aligned only while rows are added here and nowhere else.
constexpr CounterRow kCounters[] = {
    {"MonitorBytesSent", "Bytes sent", &LinkCounters::bytesSent},
    {"MonitorBytesReceived", "Bytes received", &LinkCounters::bytesReceived},
    {"MonitorRequests", "Requests", &LinkCounters::requests},
    {"MonitorFrames", "Frames accepted", &LinkCounters::framesAccepted},
    {"MonitorRejected", "Rejected candidates", &LinkCounters::candidatesRejected},
    {"MonitorTimeouts", "Time-outs", &LinkCounters::timeouts},
    {"MonitorRepeats", "Repeats", &LinkCounters::retries},
    {"MonitorProbes", "Probes", &LinkCounters::probes},
    {"MonitorGivenUp", "Requests given up", &LinkCounters::givenUp},
    {"MonitorLateAnswers", "Late answers", &LinkCounters::lateAnswers},
    {"MonitorRowsMerged", "Rows merged", &LinkCounters::rowsMerged},
};

}  // namespace

LinkMonitorWindow::LinkMonitorWindow(Source source, const Clock& linkClock, HostClock hostClock,
                                     Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      source_(std::move(source)),
      linkClock_(linkClock),
      hostClock_(std::move(hostClock)),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("LinkMonitorWindow"));
    setWindowTitle(QStringLiteral("Link monitor"));
    resize(kWidth, kHeight);

    auto* countersBox = new QGroupBox(QStringLiteral("Counters since the program started"), this);
    auto* form = new QFormLayout;
    auto* columns = new QHBoxLayout(countersBox);
    auto* second = new QFormLayout;
    int row = 0;
    // With these 11 rows, (11 + 1) / 2 = 6, so rows 0 to 5 go into form and rows 6 to 10 into
    // second.
    for (const CounterRow& c : kCounters) {
        auto* value = new QLabel(countersBox);
        // Read out as the count it shows; its caption labels it.
        NameByShownText(*value);
        // Shows 0 until the first Refresh, which runs as soon as the window is shown.
        value->setText(QStringLiteral("0"));
        value->setObjectName(QString::fromLatin1(c.name));
        value->setMinimumWidth(80);
        auto* caption = new QLabel(QString::fromLatin1(c.caption) + QLatin1Char(':'), countersBox);
        caption->setBuddy(value);
        // Two columns, the first the longer one.
        (row++ < (std::ssize(kCounters) + 1) / 2 ? form : second)->addRow(caption, value);
        // The label's index here is its row's index in kCounters.
        values_.push_back(value);
    }
    columns->addLayout(form);
    columns->addSpacing(30);
    columns->addLayout(second);
    columns->addStretch();

    auto* traceBox = new QGroupBox(
        QStringLiteral("The last %1 frames on the line").arg(FrameTrace::kCapacity), this);
    // The model calls back into TimeText, which uses the pair stored by the latest Refresh; before
    // the first Refresh both are zero.
    model_ = new TraceTableModel([this](std::int64_t ms) { return TimeText(ms); }, this);
    table_ = new QTableView(traceBox);
    table_->setObjectName(QStringLiteral("MonitorTrace"));
    table_->setAccessibleName(QStringLiteral("Frame trace"));
    table_->setModel(model_);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths for the first six columns only; the seventh, Check, takes the rest as the stretched
    // last section.
    const int widths[] = {100, 80, 70, 55, 95, 60};
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
        table_->setColumnWidth(c, widths[c]);
    auto* traceLayout = new QVBoxLayout(traceBox);
    traceLayout->addWidget(table_);

    auto* save = new QPushButton(QStringLiteral("&Save trace..."), this);
    save->setObjectName(QStringLiteral("MonitorSave"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("MonitorClose"));
    connect(save, &QPushButton::clicked, this, &LinkMonitorWindow::SaveClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(countersBox);
    layout->addWidget(traceBox, 1);
    layout->addLayout(buttons);

    // Created stopped; showEvent starts it and hideEvent stops it, so a hidden window reads
    // nothing.
    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &LinkMonitorWindow::Refresh);
}

void LinkMonitorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshes at once so the window does not show stale values for the first second.
    Refresh();
    timer_->start();
}

void LinkMonitorWindow::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}

// Worked example: host 10:00:05.000 and link 50000 ms at the last refresh, frame at link 47500 ms;
// 2500 ms earlier gives 10:00:02.500.
QString LinkMonitorWindow::TimeText(std::int64_t linkMs) const {
    return QDateTime::fromMSecsSinceEpoch(hostAtRefresh_ - (linkAtRefresh_ - linkMs))
        .toString(QStringLiteral("HH:mm:ss.zzz"));
}

void LinkMonitorWindow::Refresh() {
    // The two clocks are read back to back so the pair describes one instant; TimeText's
    // arithmetic depends on that.
    hostAtRefresh_ = hostClock_().toMSecsSinceEpoch();
    linkAtRefresh_ = linkClock_.NowMs();
    // Null once the worker has ended; the labels then keep their last values.
    if (const LinkCounters* counters = source_.counters()) {
        for (std::size_t i = 0; i < values_.size(); ++i)
            values_[i]->setText(QString::number((counters->*kCounters[i].count).load()));
    }
    const FrameTrace* trace = source_.trace();
    // An unchanged total skips the model reset, which would otherwise rebuild the view every
    // second; with no trace, the table keeps the frames it last had.
    if (trace == nullptr || trace->Total() == framesSeen_) return;
    framesSeen_ = trace->Total();
    // Follows the newest frame unless the user has scrolled back to look at older ones.
    QScrollBar* bar = table_->verticalScrollBar();
    // Read before SetFrames, because the reset changes the scroll bar's range.
    const bool atEnd = bar->value() == bar->maximum();
    const int kept = bar->value();
    model_->SetFrames(trace->Frames());
    if (atEnd) {
        table_->scrollToBottom();
    } else {
        // Puts back the numeric scroll position the user had before the reset.
        bar->setValue(kept);
    }
}

// Saves the model's frames as of the last Refresh, formatted through the same TimeText, so the
// file matches the table.
bool LinkMonitorWindow::SaveTrace(const QString& path) {
    const std::string text =
        TraceText(model_->Frames(), [this](std::int64_t ms) { return TimeText(ms).toStdString(); });
    std::string reason;
    // WriteFileToDisk fills reason on failure, and the warning quotes it.
    if (WriteFileToDisk(PathFromUtf8(path.toStdString()), text, reason)) return true;
    dialogs_.Warning(
        this,
        QStringLiteral("The trace could not be saved: %1").arg(QString::fromStdString(reason)));
    return false;
}

void LinkMonitorWindow::SaveClick() {
    // Refreshes first so the file includes frames up to the click, not only those from the last
    // timer tick.
    Refresh();
    const QString path = dialogs_.SaveFileName(this, {QStringLiteral("Save the frame trace"),
                                                      {QStringLiteral("Text File (*.txt)")},
                                                      QStringLiteral("txt")});
    // An empty path means the dialog was cancelled, so nothing is written.
    if (!path.isEmpty()) SaveTrace(path);
}

}  // namespace tvx::ui
