#pragma once

namespace tvx::ui {

// The application's title: the caption of its standard error box, the one every error that is
// not a "Warning" is shown in.
inline constexpr char kApplicationTitle[] = "Tarnovexa - Ostrel International";

}  // namespace tvx::ui
