#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "ui/filling/filling_window.h"

class QMenu;
class QPushButton;
class QWidget;

namespace tvx::ui {

class Dialogs;

// Opens "Calibrate by filling..." from the main window's menu and the compartment page, one
// window at a time, and offers a calibration left unfinished when its vehicle is read again.
// The points are kept in `folder`, one file per vehicle and compartment.
class FillingLauncher : public QObject {
  public:
    FillingLauncher(FillingLink link, Dialogs& dialogs, std::filesystem::path folder,
                    QWidget& parent, std::function<void()> closed);

    // The menu item (added to `menu`) and the page's button open the window for the compartment
    // `shown` gives (0: none on screen, the technician chooses).
    void Attach(QMenu& menu, QPushButton& button, std::function<std::uint8_t()> shown);
    // Opens the window for the compartment, or brings the open one to the front.
    void Open(std::uint8_t compartment);
    // After a read: a calibration of this vehicle left unfinished is offered, once a vehicle.
    void OfferUnfinished();

    FillingWindow* Window() const { return window_; }

  private:
    std::string Vehicle() const;

    FillingLink link_;
    Dialogs& dialogs_;
    std::filesystem::path folder_;
    QWidget& parent_;
    std::function<void()> closed_;
    QPointer<FillingWindow> window_;
    std::string offeredFor_;
    bool offered_ = false;
};

}  // namespace tvx::ui
