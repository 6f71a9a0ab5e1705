#pragma once

#include <functional>
#include <memory>

#include "edit/page_rules.h"

class QString;
class QObject;
class QWidget;

namespace tvx::ui {

class PageArea;
class StatusPanels;
class ValueSource;

// The page area as the window shows it: the tabs with their pages and the pictures beside them,
// hidden and shown with the rest of the window, rebuilt and refilled from the values shown when
// a transfer brings new ones, and the page on screen set up again when another tab is chosen.
class PageScreen {
  public:
    struct Setup {
        QWidget& client;  // the window's client area, the pages' parent
        ValueSource& values;
        StatusPanels& status;
        // The page's changes applied, asked first: true when the page must stay on screen.
        std::function<bool()> keepChangedPage;
        // The pages and the menus that go with them back on screen.
        std::function<void()> showForm;
    };
    explicit PageScreen(Setup setup);
    ~PageScreen();
    PageScreen(const PageScreen&) = delete;
    PageScreen& operator=(const PageScreen&) = delete;

    // What the tab set and the wetleg check box call: the window's documented handlers, which
    // live as long as `context`.
    struct Handlers {
        std::function<void()> tabChanging;
        std::function<void()> tabChange;
    };
    void Connect(QObject& context, const Handlers& handlers);

    PageArea& Area() const { return *area_; }
    // The caption of the tab whose page is on screen.
    QString ShownCaption() const;

    // The tabs and the pictures beside them.
    void SetShown(bool shown);
    bool Shown() const;
    void SetEnabled(bool enabled);
    // Back to the one tab of the start, without a page being set up for the removed ones.
    void RemoveExtraTabs();

    // The page on screen set up for the tab chosen, and its live poll told.
    void TabChange();
    // Another tab chosen: a page with changes asks first, and stays when they are kept.
    void TabChanging();
    // The page on screen filled again from the values (also Cancel).
    void Refresh();
    void BuildTabs();
    // The pages back, refilled from the values, after a read, a write or a failure.
    void Back();
    // The lists' choices taken again from the controller's values.
    void ChoicesChanged();

    // A calibration file takes the controller's place: what the controller's pages showed, and
    // how its own gating left the product list's groups, are kept for when it comes back.
    void PutControllerAside();
    // The values now shown from their first page: choices, tabs and the first tab's page.
    void ShowFromFirstPage();
    // The pages' title names the file shown.
    void ShowFileTitle(const QString& name);
    // The controller's title and gating again, the pages hidden; true when its pages were on
    // screen when it was put aside.
    bool BringControllerBack();

  private:
    QWidget& client_;
    ValueSource& values_;
    StatusPanels& status_;
    std::function<bool()> keepChangedPage_;
    std::function<void()> showForm_;
    std::unique_ptr<PageArea> area_;
    bool controllerPagesShown_ = false;
    GroupGates controllerGates_;
};

}  // namespace tvx::ui
