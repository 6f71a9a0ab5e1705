#include "settings/regional_format.h"

#include <QLocale>
#include <QString>

#include "data/value_codec.h"

namespace tvx {

char RegionalDecimalSeparator() {
    // The codec holds 8-bit text: a separator other than these two (an Arabic one, say) has no
    // place in the controller's texts or the calibration file, which then keep the point.
    return QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
}

void UseDecimalSeparator(std::optional<char> chosen) {
    SetDecimalSeparator(chosen.value_or(RegionalDecimalSeparator()));
}

}  // namespace tvx
