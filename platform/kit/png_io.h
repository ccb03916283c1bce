// PNG files to and from kit images (libpng).
#pragma once

#include <string>

#include "platform/kit/image.h"

namespace kit::detail {

// Decodes the file into an image with alpha when the file has any (an alpha
// channel or a transparent colour), else an opaque one. Only a regular file
// of at most 16 MiB is read (never a FIFO or a device). On failure returns
// false and sets error to the reason.
bool ReadPng(const std::string& path, Image& image, std::string& error);

// Writes the image as an 8-bit RGBA PNG (screen and opaque pixels fully opaque).
bool WritePng(const std::string& path, const Image& image, std::string& error);

}  // namespace kit::detail
