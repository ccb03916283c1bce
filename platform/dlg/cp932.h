// The layer's one crossing between cp932 bytes and the toolkit's text.
// Internal to platform/dlg.
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace dlg::detail {

// Bytes that are not valid cp932 (a cut double-byte character, for instance)
// become private-use characters U+F780..U+F7FF, which EncodeCp932 turns back
// into the same bytes: text read from a file survives being shown and read back.
QString DecodeCp932(std::string_view bytes);

// Characters cp932 cannot hold become '?' and clear *exact when given.
std::string EncodeCp932(const QString& text, bool* exact = nullptr);

}  // namespace dlg::detail
