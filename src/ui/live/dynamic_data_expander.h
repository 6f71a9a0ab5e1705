#pragma once

#include <QFont>
#include <QPointer>
#include <QRect>
#include <vector>

class QPushButton;
class QWidget;

namespace tvx::ui {

// Enlarges the Dynamic Data group to fill the page, with big fonts for reading at a distance,
// and puts it back as it was. The button's caption ("Expand >>" or "Contract <<") is the state.
class DynamicDataExpander {
  public:
    DynamicDataExpander(QWidget& group, QPushButton& button, const QWidget& tabControl1);

    // `ExpandClick`: expands or contracts, then brings the group to the front.
    void Toggle();
    bool Expanded() const;

  private:
    struct Kept {
        QPointer<QWidget> widget;
        QRect geometry;
        QFont font;
    };
    void Expand();
    void Contract();

    QWidget& group_;
    QPushButton& button_;
    const QWidget& tabControl1_;
    QRect groupGeometry_;
    QFont groupFont_;
    QRect buttonGeometry_;
    std::vector<Kept> children_;
};

}  // namespace tvx::ui
