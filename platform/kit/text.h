// The kit's default-font settings.
#pragma once

namespace kit::detail {

// Back to the settings of a fresh start (size 16, thickness 4, spacing 0).
void ResetFontSettings();

}  // namespace kit::detail
