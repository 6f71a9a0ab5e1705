#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QTabBar;

namespace tvx::ui {

// A row of tabs over one shared client area. Unlike a tab widget it owns no page per tab: its
// children are laid out once on the area, and whoever listens to the tab bar decides which of
// them show for the selected tab (the pages of the main window share their groups this way).
class TabControl : public QWidget {
    Q_OBJECT

  public:
    explicit TabControl(QWidget* parent = nullptr);

    QTabBar* TabBar() const { return tabBar_; }
    // The tab captions, in order.
    std::vector<std::string> Captions() const;

  protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    static constexpr int kTabFontPixels = 10;
    QTabBar* tabBar_;
};

}  // namespace tvx::ui
