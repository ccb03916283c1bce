// The kit's default-font settings.
#pragma once

namespace kit::detail {

// Back to the settings of a fresh start (size 16, thickness 4, spacing 0).
void ResetFontSettings();
// Starts opening the default face in the background (FontEngine's
// preparation), to overlap the window's start: only where a window comes up;
// elsewhere the first text opens it. Shutdown waits for it.
void PrepareDefaultFace();
void FinishDefaultFace();

}  // namespace kit::detail
