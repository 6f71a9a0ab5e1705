/*
 * Builds the two fonts the pages draw with: each lists fallback families in order of preference,
 * adds a style hint for when none of them is installed, and fixes the height at 11 pixels.
 */
#include "ui/pages/page_font.h"

#include <QStringList>

namespace tvx::ui {

QFont PageFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont MemoFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Nimbus Mono PS"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    return font;
}

}  // namespace tvx::ui
