#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QColor;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;

namespace tvx::ui {

// What the window tells about the link and its work: the status bar with its connection panel,
// activity panel and the gauge while a transfer runs, and the start screen shown until the pages
// come (its two messages and the Search again button).
class StatusPanels {
  public:
    // Builds the status bar into the window.
    explicit StatusPanels(QMainWindow& window);

    // The start screen, centred in the client area; `searchAgain` is what its button does.
    void BuildStartScreen(QWidget& client, int clientWidth, std::function<void()> searchAgain);
    void ShowStartScreen(const QString& headline, const QString& action);
    // The button is offered only while no controller is found.
    void ShowSearchAgain(bool shown);
    int BarHeight() const;

    // The connection panel: the link as the thread knows it (`ready`: the controller was found
    // and its catalogue built) ...
    struct Link {
        bool ready = false;
        bool online = false;
        bool detecting = false;
        std::uint32_t port = 0;  // from 0 for COM1
    };
    void ShowLink(const Link& link);
    // ... or the calibration file that the pages show instead.
    void ShowFile(const QString& name, const QString& path);

    void SetActivity(const QString& text);
    // Paints the bar now: the close-down that follows keeps the event loop waiting.
    void Repaint();

    // The gauge of a transfer: made at its begin, one step per item, gone at its end.
    void BeginGauge(int maximum);
    void SetGaugeMaximum(int maximum);
    void StepGauge();
    // The gauge of a load: its steps done of the whole load's, with the phase in its text.
    void ShowSteps(int done, int total, const QString& phase);
    void EndGauge();

  private:
    void Fill(const QColor& fill);

    QStatusBar* statusBar1_ = nullptr;
    QLabel* connectionPanel_ = nullptr;
    QLabel* activityPanel_ = nullptr;
    QPointer<QProgressBar> gauge_;
    QLabel* connectMsg_ = nullptr;
    QLabel* actionMsg_ = nullptr;
    QPushButton* searchAgain_ = nullptr;
};

}  // namespace tvx::ui
