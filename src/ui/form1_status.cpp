// The status bar: the connection panel (drawn by the window from the thread's state), the
// activity panel that tells what the link does, and the progress gauge while a task runs.
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include "ui/form1.h"

namespace tvx::ui {

namespace {

// Used for the bar's margins and in the gauge's position and height.
constexpr int kBorderWidth = 2;
// The connection panel's minimum width, widened in BuildStatusBar to fit its longest text.
constexpr int kConnectionPanelWidth = 150;
// Also subtracted when the gauge's width is worked out.
constexpr int kActivityPanelWidth = 350;
constexpr int kThirdPanelWidth = 50;

const QColor kOnline(0, 255, 0);
const QColor kOffline(255, 0, 0);
const QColor kDetecting(255, 128, 0);
// Neither a link's green nor its red: the pages show a file.
const QColor kFileOpen(170, 205, 255);

QLabel* Panel(QStatusBar* bar, const char* name, const QString& accessibleName) {
    // A sunken label parented to the bar, with plain text so no markup in a value is interpreted.
    // The caller adds it to the bar.
    auto* panel = new QLabel(bar);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAccessibleName(accessibleName);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setTextFormat(Qt::PlainText);
    return panel;
}

// The text and its reading for assistive technology change together.
void SetPanelText(QLabel* panel, const QString& text) {
    // An unchanged text returns early, so repeated redraws raise no accessibility events.
    if (panel->text() == text) return;
    panel->setText(text);
    panel->setAccessibleDescription(text);
    QAccessibleEvent event(panel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void TForm1::BuildStatusBar() {
    statusBar1_ = new QStatusBar(this);
    statusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar1_->setSizeGripEnabled(false);
    statusBar1_->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    statusBar1_->setAutoFillBackground(true);
    // A palette with a white window colour, together with auto fill, paints the bar white.
    QPalette white = statusBar1_->palette();
    white.setColor(QPalette::Window, Qt::white);
    statusBar1_->setPalette(white);
    setStatusBar(statusBar1_);

    connectionPanel_ = Panel(statusBar1_, "ConnectionPanel", QStringLiteral("Connection"));
    connectionPanel_->setAutoFillBackground(true);
    connectionPanel_->setIndent(5);
    // Wide enough for the longest of its texts in this font: the texts are never cut.
    const QFontMetrics metrics(connectionPanel_->font());
    int width = kConnectionPanelWidth;
    for (const char* longest :
         {"Connection : Offline - COM9", "Sondrelix CPU not detected", "Detecting Sondrelix CPU"})
        width = std::max(width, metrics.horizontalAdvance(QString::fromLatin1(longest)) + 16);
    connectionPanel_->setFixedWidth(width);
    statusBar1_->addWidget(connectionPanel_);

    activityPanel_ = Panel(statusBar1_, "ActivityPanel", QStringLiteral("Activity"));
    activityPanel_->setMinimumWidth(kActivityPanelWidth);
    statusBar1_->addWidget(activityPanel_, 1);

    QLabel* third = Panel(statusBar1_, "StatusPanel2", QStringLiteral("Status"));
    third->setFixedWidth(kThirdPanelWidth);
    // A permanent widget, kept at the bar's right edge.
    statusBar1_->addPermanentWidget(third);
}

void TForm1::StatusBar1DrawPanel() {
    QColor fill;
    QString text;
    // An open file takes precedence over the link's state, then a ready thread's online or offline
    // state; otherwise the panel shows whether the CPU is being detected.
    if (file_) {
        fill = kFileOpen;
        // The file name is elided in the middle to fit the contents width less the indent on both
        // sides; the full path goes into the tooltip.
        text = connectionPanel_->fontMetrics().elidedText(
            QStringLiteral("File : %1").arg(file_->Name()), Qt::ElideMiddle,
            connectionPanel_->contentsRect().width() - connectionPanel_->indent() * 2);
        connectionPanel_->setToolTip(QDir::toNativeSeparators(file_->Path()));
    } else if (thread_ && thread_->Ready()) {
        fill = online_ ? kOnline : kOffline;
        text = QStringLiteral("Connection : %1 - COM%2")
                   .arg(online_ ? QStringLiteral("Online") : QStringLiteral("Offline"))
                   .arg(thread_->AdapterPortNumber() + 1);
    } else {
        fill = detecting_ ? kDetecting : kOffline;
        text = detecting_ ? QStringLiteral("Detecting Sondrelix CPU")
                          : QStringLiteral("Sondrelix CPU not detected");
    }
    QPalette palette = connectionPanel_->palette();
    // The palette is set only when the fill changes, so a redraw with the same state repaints
    // nothing.
    if (palette.color(QPalette::Window) != fill) {
        palette.setColor(QPalette::Window, fill);
        palette.setColor(QPalette::WindowText, Qt::black);
        connectionPanel_->setPalette(palette);
    }
    // The file's path tooltip is cleared once the panel shows the link again.
    if (!file_) connectionPanel_->setToolTip(QString());
    SetPanelText(connectionPanel_, text);
}

void TForm1::SetActivity(const QString& text) { SetPanelText(activityPanel_, text); }

void TForm1::BeginGauge(int maximum) {
    // Any earlier gauge is removed first, so at most one gauge is on the bar.
    EndGauge();
    // In the space right of the first two panels, as wide as that space allows.
    const int barWidth = statusBar1_->width();
    // For example, with a bar 800 wide, a connection panel 186 wide and an activity width of 350,
    // w = 264. The gauge then starts at x 539 and is 256 wide.
    const int w = barWidth - connectionPanel_->width() - kActivityPanelWidth;
    gauge_ = new QProgressBar(statusBar1_);
    gauge_->setObjectName(QStringLiteral("Gauge"));
    gauge_->setAccessibleName(QStringLiteral("Transfer progress"));
    gauge_->setGeometry(barWidth - w + 3, kBorderWidth + 1, w - 8,
                        static_cast<int>(statusBar1_->height() - 3.5 * kBorderWidth - 1));
    // A negative maximum is clamped to 0.
    gauge_->setRange(0, std::max(0, maximum));
    gauge_->setValue(0);
    gauge_->setAlignment(Qt::AlignCenter);
    gauge_->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; background: white; }"
                       "QProgressBar::chunk { background: yellow; }"));
    gauge_->show();
}

// Deleting a null pointer does nothing, so BeginGauge can call this when no gauge is shown.
void TForm1::EndGauge() { delete gauge_.data(); }

}  // namespace tvx::ui
