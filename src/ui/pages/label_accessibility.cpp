#include "ui/pages/label_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace tvx::ui {
namespace {

constexpr char kNamedByShownText[] = "tvxNamedByShownText";

// The text as the label draws it: with a buddy, "&x" is an underlined x and "&&" one "&".
QString ShownText(const QLabel& label) {
    const QString text = label.text();
    if (label.buddy() == nullptr || !text.contains(QLatin1Char('&'))) return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

class ShownTextLabel final : public QAccessibleWidget {
  public:
    explicit ShownTextLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return ShownText(Label());
        return QAccessibleWidget::text(t);
    }

    // Besides the captions that label it (the base class finds those), a caption names its buddy.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto related = QAccessibleWidget::relations(match);
        if (match & QAccessible::Labelled) {
            if (QAccessibleInterface* buddy =
                    QAccessible::queryAccessibleInterface(Label().buddy()))
                related.append({buddy, QAccessible::Labelled});
        }
        return related;
    }

  private:
    const QLabel& Label() const { return *static_cast<const QLabel*>(object()); }
};

QAccessibleInterface* MakeInterface(const QString& className, QObject* object) {
    if (className != QLatin1String("QLabel") || !object->property(kNamedByShownText).toBool())
        return nullptr;
    return new ShownTextLabel(static_cast<QLabel*>(object));
}

}  // namespace

void NameByShownText(QLabel& label) {
    // Installed factories are asked before the built-in ones, the last installed first.
    static const bool installed = [] {
        QAccessible::installFactory(&MakeInterface);
        return true;
    }();
    (void)installed;
    label.setProperty(kNamedByShownText, true);
}

}  // namespace tvx::ui
