#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace tvx {
class Settings;
}

namespace tvx::ui {

class Dialogs;
class ValueSource;

// "Service report...": the record of the visit for the customer, from the values read and the
// vehicle's latest as-found copy, with the technician's name asked once and kept.
class ServiceReportMaker {
  public:
    struct Setup {
        QWidget& window;  // the dialogs' parent
        Dialogs& dialogs;
        Settings& settings;  // keeps the technician's name
        ValueSource& values;
        // The pages shown again after the comparison (it names each compartment's dielectric
        // constant by its sensor, as a save does).
        std::function<void()> refreshPages;
        std::function<void(const QString&)> tell;  // the activity panel
        // The vehicle record's visit the report names, and the report written, which the
        // record keeps with the visit.
        std::function<std::string()> visit;
        std::function<void(const std::filesystem::path&)> written;
    };
    explicit ServiceReportMaker(Setup setup);

    // Adds "Service report..." to the Sondrelix Data menu, calling `click` when chosen.
    void BuildMenu(QMenu& data, std::function<void()> click);
    // Offered only while the pages show the controller's values.
    void EnableMenu(bool enabled);

    void Make();

  private:
    QWidget& window_;
    Dialogs& dialogs_;
    Settings& settings_;
    ValueSource& values_;
    std::function<void()> refreshPages_;
    std::function<void(const QString&)> tell_;
    std::function<std::string()> visit_;
    std::function<void(const std::filesystem::path&)> written_;
    QAction* action_ = nullptr;
};

}  // namespace tvx::ui
