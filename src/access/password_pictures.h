#pragma once

class QWidget;

namespace tvx {

// The decorative top band of the password dialog: Image1 (the band), Image2 (the product logo)
// and Image3 (the accent line under the band), from (0, 0) to (457, 105).
void AddPasswordPictures(QWidget* dialog);

}  // namespace tvx
