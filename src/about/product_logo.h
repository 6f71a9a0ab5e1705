#pragma once

#include <QPixmap>
#include <QSize>

namespace tvx::about {

// The product's logo, drawn at the size asked for: a tank with its liquid level and a radar
// sensor above it.
QPixmap ProductLogo(QSize size);

}  // namespace tvx::about
