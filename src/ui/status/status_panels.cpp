/*
 * Builds and drives the main window's status bar and the start screen shown in its client area.
 * The constructor must run first: it makes the bar with its connection, activity and fixed third
 * panels, which every later call uses, and BuildStartScreen must run before ShowStartScreen or
 * ShowSearchAgain. The connection panel shows either the link (ShowLink) or an open file
 * (ShowFile), each recoloured through Fill. During a transfer or a load, a progress gauge is laid
 * over the bar's space right of the first two panels; it is held in a QPointer so that EndGauge
 * and the gauge calls can tell when none exists.
 */
#include "ui/status/status_panels.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>

namespace tvx::ui {

namespace {

constexpr int kBorderWidth = 2;
constexpr int kConnectionPanelWidth = 150;
constexpr int kActivityPanelWidth = 350;
constexpr int kThirdPanelWidth = 50;

const QColor kOnline(0, 255, 0);
const QColor kOffline(255, 0, 0);
const QColor kDetecting(255, 128, 0);
// Neither a link's green nor its red: the pages show a file.
const QColor kFileOpen(170, 205, 255);

// Every panel is a sunken label parented to the bar; plain text keeps a '<' in a file name or
// activity text from being read as markup.
QLabel* Panel(QStatusBar* bar, const char* name, const QString& accessibleName) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAccessibleName(accessibleName);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setTextFormat(Qt::PlainText);
    return panel;
}

// The text and its reading for assistive technology change together.
void SetPanelText(QLabel* panel, const QString& text) {
    // An unchanged text returns here, so repeated updates send no accessibility event.
    if (panel->text() == text) return;
    panel->setText(text);
    panel->setAccessibleDescription(text);
    QAccessibleEvent event(panel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

StatusPanels::StatusPanels(QMainWindow& window) {
    statusBar1_ = new QStatusBar(&window);
    statusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar1_->setSizeGripEnabled(false);
    statusBar1_->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    statusBar1_->setAutoFillBackground(true);
    // The bar's own background is filled white, so any panel without a fill of its own shows
    // white.
    QPalette white = statusBar1_->palette();
    white.setColor(QPalette::Window, Qt::white);
    statusBar1_->setPalette(white);
    window.setStatusBar(statusBar1_);

    connectionPanel_ = Panel(statusBar1_, "ConnectionPanel", QStringLiteral("Connection"));
    // Without auto-fill, the Window colour that Fill sets in the palette would not be painted.
    connectionPanel_->setAutoFillBackground(true);
    connectionPanel_->setIndent(5);
    // Wide enough for the longest of its texts in this font: the texts are never cut.
    const QFontMetrics metrics(connectionPanel_->font());
    // Starts from kConnectionPanelWidth and takes the widest of the three longest texts plus 16
    // pixels, so a small font keeps 150 and a large font widens the panel.
    int width = kConnectionPanelWidth;
    for (const char* longest :
         {"Connection : Offline - COM9", "Sondrelix CPU not detected", "Detecting Sondrelix CPU"})
        width = std::max(width, metrics.horizontalAdvance(QString::fromLatin1(longest)) + 16);
    connectionPanel_->setFixedWidth(width);
    statusBar1_->addWidget(connectionPanel_);

    activityPanel_ = Panel(statusBar1_, "ActivityPanel", QStringLiteral("Activity"));
    activityPanel_->setMinimumWidth(kActivityPanelWidth);
    // Stretch 1 gives the activity panel whatever width is left, never less than
    // kActivityPanelWidth.
    statusBar1_->addWidget(activityPanel_, 1);

    QLabel* third = Panel(statusBar1_, "StatusPanel2", QStringLiteral("Status"));
    third->setFixedWidth(kThirdPanelWidth);
    // A permanent widget sits at the bar's right end, after the stretching activity panel.
    statusBar1_->addPermanentWidget(third);
}

void StatusPanels::BuildStartScreen(QWidget& client, int clientWidth,
                                    std::function<void()> searchAgain) {
    QFont big = client.font();
    big.setPixelSize(24);
    big.setBold(true);
    connectMsg_ = new QLabel(QStringLiteral("Contacting Sondrelix"), &client);
    connectMsg_->setObjectName(QStringLiteral("ConnectMsg"));
    connectMsg_->setFont(big);
    connectMsg_->setAlignment(Qt::AlignCenter);
    // Fixed geometry instead of a layout: the headline spans the full client width at y 170, the
    // message is inset 40 pixels on each side below it, and the button is centred under both.
    connectMsg_->setGeometry(0, 170, clientWidth, 40);

    QFont normal = client.font();
    normal.setPixelSize(14);
    actionMsg_ = new QLabel(
        QStringLiteral("Please wait while a connection to your Sondrelix System is established."),
        &client);
    actionMsg_->setObjectName(QStringLiteral("ActionMsg"));
    actionMsg_->setFont(normal);
    actionMsg_->setAlignment(Qt::AlignCenter);
    actionMsg_->setWordWrap(true);
    actionMsg_->setGeometry(40, 220, clientWidth - 80, 96);

    searchAgain_ = new QPushButton(QStringLiteral("Search again"), &client);
    searchAgain_->setObjectName(QStringLiteral("SearchAgain"));
    searchAgain_->setGeometry((clientWidth - 120) / 2, 324, 120, 28);
    // Stays hidden until ShowSearchAgain(true).
    searchAgain_->hide();
    // The callback is moved into the lambda, and the button is the context object, so the
    // connection ends when the button is destroyed.
    QObject::connect(searchAgain_, &QPushButton::clicked, searchAgain_,
                     [searchAgain = std::move(searchAgain)] { searchAgain(); });
}

void StatusPanels::ShowStartScreen(const QString& headline, const QString& action) {
    connectMsg_->setText(headline);
    actionMsg_->setText(action);
}

void StatusPanels::ShowSearchAgain(bool shown) { searchAgain_->setVisible(shown); }

// Taken from the size hint, so this is the height the bar asks for, which is not necessarily its
// current height.
int StatusPanels::BarHeight() const { return statusBar1_->sizeHint().height(); }

void StatusPanels::Fill(const QColor& fill) {
    QPalette palette = connectionPanel_->palette();
    // The same colour returns early, so the palette is not set again; the text is set black for
    // every fill colour.
    if (palette.color(QPalette::Window) == fill) return;
    palette.setColor(QPalette::Window, fill);
    palette.setColor(QPalette::WindowText, Qt::black);
    connectionPanel_->setPalette(palette);
}

void StatusPanels::ShowLink(const Link& link) {
    QString text;
    if (link.ready) {
        Fill(link.online ? kOnline : kOffline);
        // port counts from 0, so port 0 shows COM1 and port 8 shows COM9.
        text = QStringLiteral("Connection : %1 - COM%2")
                   .arg(link.online ? QStringLiteral("Online") : QStringLiteral("Offline"))
                   .arg(link.port + 1);
    } else {
        Fill(link.detecting ? kDetecting : kOffline);
        text = link.detecting ? QStringLiteral("Detecting Sondrelix CPU")
                              : QStringLiteral("Sondrelix CPU not detected");
    }
    // Clears the file path tooltip that ShowFile may have left.
    connectionPanel_->setToolTip(QString());
    SetPanelText(connectionPanel_, text);
}

void StatusPanels::ShowFile(const QString& name, const QString& path) {
    Fill(kFileOpen);
    // The text is shortened in its middle to the content width less the indent on both sides, so a
    // long name keeps its start and its end.
    const QString text = connectionPanel_->fontMetrics().elidedText(
        QStringLiteral("File : %1").arg(name), Qt::ElideMiddle,
        connectionPanel_->contentsRect().width() - connectionPanel_->indent() * 2);
    connectionPanel_->setToolTip(QDir::toNativeSeparators(path));
    SetPanelText(connectionPanel_, text);
}

void StatusPanels::SetActivity(const QString& text) { SetPanelText(activityPanel_, text); }

void StatusPanels::Repaint() { statusBar1_->repaint(); }

void StatusPanels::BeginGauge(int maximum) {
    // Any earlier gauge is deleted first, so at most one exists.
    EndGauge();
    // In the space right of the first two panels, as wide as that space allows.
    const int barWidth = statusBar1_->width();
    // For example, with a 900-pixel bar and a 200-pixel connection panel, w is 350, so the gauge
    // starts at x 553 and is 342 wide; its height is the bar's height less 8 pixels.
    const int w = barWidth - connectionPanel_->width() - kActivityPanelWidth;
    gauge_ = new QProgressBar(statusBar1_);
    gauge_->setObjectName(QStringLiteral("Gauge"));
    gauge_->setAccessibleName(QStringLiteral("Transfer progress"));
    gauge_->setGeometry(barWidth - w + 3, kBorderWidth + 1, w - 8,
                        static_cast<int>(statusBar1_->height() - 3.5 * kBorderWidth - 1));
    // A negative maximum becomes 0.
    gauge_->setRange(0, std::max(0, maximum));
    gauge_->setValue(0);
    gauge_->setAlignment(Qt::AlignCenter);
    gauge_->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; background: white; }"
                       "QProgressBar::chunk { background: yellow; }"));
    gauge_->show();
}

void StatusPanels::SetGaugeMaximum(int maximum) {
    if (gauge_) gauge_->setMaximum(std::max(0, maximum));
}

void StatusPanels::StepGauge() {
    // Stops at the maximum instead of stepping past it.
    if (gauge_) gauge_->setValue(std::min(gauge_->value() + 1, gauge_->maximum()));
}

void StatusPanels::ShowSteps(int done, int total, const QString& phase) {
    // A load may arrive without BeginGauge; its first call makes the gauge.
    if (!gauge_) BeginGauge(total);
    gauge_->setMaximum(total);
    gauge_->setValue(done);
    // %v and %m are QProgressBar's placeholders for the value and the maximum, for example "phase:
    // 3 of 10".
    gauge_->setFormat(phase + QStringLiteral(": %v of %m"));
    gauge_->setAccessibleName(QStringLiteral("Load progress: ") + phase);
}

// The QPointer turns null once the widget is deleted, so later gauge calls see no gauge; deleting
// a null pointer does nothing.
void StatusPanels::EndGauge() { delete gauge_.data(); }

}  // namespace tvx::ui
