// The layer's one crossing between cp932 bytes and the toolkit's text.
// Internal to platform/dlg.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <QString>

namespace dlg::detail {

// Bytes that are not valid cp932 (a cut double-byte character, for instance)
// become private-use characters U+F780..U+F7FF, which EncodeCp932 turns back
// into the same bytes: text read from a file survives being shown and read back.
QString DecodeCp932(std::string_view bytes);

// DecodeCp932 for many texts in a row: opens its converter once (opening one
// costs far more than converting a short text).
class Cp932Decoder {
public:
    Cp932Decoder();
    ~Cp932Decoder();
    Cp932Decoder(const Cp932Decoder&) = delete;
    Cp932Decoder& operator=(const Cp932Decoder&) = delete;

    QString operator()(std::string_view bytes);

private:
    struct Converter;
    std::unique_ptr<Converter> converter_;
};

// Characters cp932 cannot hold become '?' and clear *exact when given.
std::string EncodeCp932(const QString& text, bool* exact = nullptr);

}  // namespace dlg::detail
