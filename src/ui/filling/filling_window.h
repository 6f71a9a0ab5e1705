#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "edit/filling_session.h"
#include "edit/table_apply.h"
#include "link/task_list.h"

class QChart;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QScatterSeries;
class QTableWidget;
class QTimer;
class QValueAxis;

namespace tvx {
class Clock;
class DataManagerThread;
}  // namespace tvx

namespace tvx::ui {

class Dialogs;

// What the calibration window needs of the main window: the link and its clock, and the write
// path every table write takes (the as-found copy before the first write; the queue, which
// tells the user itself when nothing could be queued).
struct FillingLink {
    DataManagerThread& thread;
    Clock& clock;
    std::function<bool()> guardWrite;
    std::function<bool(std::vector<Task>)> queueWrites;
    // The compartment's table is about to be replaced, after the guard: the vehicle record
    // keeps the values it held.
    std::function<void(std::uint8_t compartment)> replacingTable;
    // The pages show values other than the controller's (an open calibration file's): the
    // table would be written there, not to the controller.
    std::function<bool()> elsewhere;
};

// "Calibrate by filling...": a compartment's level to volume table built point by point. The
// technician lets a metered volume in, waits while the window shows the surface settling, and
// takes the point; the window polls the compartment's raw level through the worker thread and
// never waits for the line itself. At the end the points become the table, compared with the
// controller's and written through the array editors' path, then read back and verified.
class FillingWindow : public QDialog {
  public:
    // How often the window looks at the readings the thread has stored.
    static constexpr int kTickMs = 100;
    // With no new reading for this long the poll list is queued again: the main window may
    // have rebuilt its own after a lost link came back.
    static constexpr std::int64_t kRepollMs = 3000;

    FillingWindow(FillingLink link, Dialogs& dialogs, FillingSession session, bool resumed,
                  QWidget* parent = nullptr);
    ~FillingWindow() override;

    const FillingSession& Session() const { return session_; }
    std::uint8_t Compartment() const { return session_.Subject().compartment; }

    // One look at the readings and the write in progress (the timer's).
    void Tick();

    enum class WriteState { kNone, kWriting, kVerified, kDiffers };
    WriteState Writing() const { return writeState_; }

  private:
    void Build();
    void TakeClick();
    void UndoClick();
    void EditVolumeClick();
    void PauseClick();
    void FinishClick();
    void Poll();
    void Tell(const QString& text, bool problem);
    void ShowPoints();
    void ShowSettling();
    void ShowNextTotal();
    double NextTotal() const;
    void CheckWrite();

    FillingLink link_;
    Dialogs& dialogs_;
    FillingSession session_;
    std::int64_t lastReadingMs_ = -1;
    std::int64_t polledMs_ = -1;
    std::optional<double> levelNow_;
    WriteState writeState_ = WriteState::kNone;
    std::vector<GridRow> written_;

    QTimer* timer_ = nullptr;
    QLabel* levelNowLabel_ = nullptr;
    QLabel* settling_ = nullptr;
    QLabel* spread_ = nullptr;
    QProgressBar* stable_ = nullptr;
    QDoubleSpinBox* total_ = nullptr;
    QCheckBox* fixedStep_ = nullptr;
    QDoubleSpinBox* step_ = nullptr;
    QPushButton* take_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* editVolume_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* finish_ = nullptr;
    QLabel* message_ = nullptr;
    QTableWidget* points_ = nullptr;
    QChart* chart_ = nullptr;
    QLineSeries* curve_ = nullptr;
    QScatterSeries* marks_ = nullptr;
    QLineSeries* controller_ = nullptr;
    QValueAxis* levelAxis_ = nullptr;
    QValueAxis* volumeAxis_ = nullptr;
};

}  // namespace tvx::ui
