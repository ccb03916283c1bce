// The kit's default-font settings.
#pragma once

namespace kit::detail {

// Starts opening the face named by SetDefaultFontFace in the background
// (FontEngine's preparation), to overlap the start of the window; nothing
// when none is named.
void PrepareDefaultFace();
void FinishDefaultFace();
// For Shutdown: waits for a preparation, closes the faces and goes back to the
// settings of a fresh start (size 16, thickness 4, spacing 0, no face
// selected), so that the next Init prepares its default face anew.
void ReleaseFont();

}  // namespace kit::detail
