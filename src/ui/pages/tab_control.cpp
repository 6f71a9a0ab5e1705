#include "ui/pages/tab_control.h"

#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace tvx::ui {
namespace {

// Tabs as narrow as their captions allow, so that "System Data", "K.O.R.T." and nine
// compartment pages fit on one row of the window's width.
class CompactTabStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace) return kTabHSpace;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

  private:
    static constexpr int kTabHSpace = 8;  // room beside a tab's caption, both sides together
};

}  // namespace

TabControl::TabControl(QWidget* parent) : QWidget(parent), tabBar_(new QTabBar(this)) {
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    tabBar_->setUsesScrollButtons(true);
    tabBar_->setFocusPolicy(Qt::TabFocus);
    auto* style = new CompactTabStyle;
    style->setParent(tabBar_);
    tabBar_->setStyle(style);
    QFont font = tabBar_->font();
    font.setPixelSize(kTabFontPixels);
    tabBar_->setFont(font);
}

void TabControl::changeEvent(QEvent* event) {
    // The tabs keep their smaller size when the control's font changes.
    if (event->type() == QEvent::FontChange) {
        QFont font = this->font();
        font.setPixelSize(kTabFontPixels);
        tabBar_->setFont(font);
    }
    QWidget::changeEvent(event);
}

std::vector<std::string> TabControl::Captions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < tabBar_->count(); ++i)
        captions.push_back(tabBar_->tabText(i).toStdString());
    return captions;
}

void TabControl::resizeEvent(QResizeEvent*) {
    tabBar_->setGeometry(0, 0, width(), tabBar_->sizeHint().height());
}

void TabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    const int top = tabBar_->sizeHint().height() - 1;
    frame.rect = QRect(0, top, width(), height() - top);
    frame.tabBarSize = tabBar_->sizeHint();
    frame.shape = QTabBar::RoundedNorth;
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace tvx::ui
