#include "tests/support/mp3_files.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tests/support/files.h"

namespace test_support {
namespace {

// What one MPEG audio frame header says.
struct FrameHeader {
    size_t bytes = 0;  // the whole frame, header included
    int samples = 0;   // per channel
    int rate = 0;
    int channels = 0;
    int bitrate = 0;  // bits a second
    bool mpeg1 = false;
    int layer = 0;
    bool crc = false;
};

// Kilobits a second by [MPEG-1, else MPEG-2 and 2.5][layer - 1][bitrate index].
constexpr int kBitrates[2][3][15] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                     {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};

uint8_t ByteAt(std::string_view bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]);
}

// The frame whose header starts at offset at, when the whole frame is there.
// Free-format frames (no bitrate in the header) and reserved values are not
// taken for frames.
std::optional<FrameHeader> FrameAt(std::string_view bytes, size_t at) {
    if (at + 4 > bytes.size()) return std::nullopt;
    const uint8_t b1 = ByteAt(bytes, at + 1), b2 = ByteAt(bytes, at + 2), b3 = ByteAt(bytes, at + 3);
    if (ByteAt(bytes, at) != 0xFF || (b1 & 0xE0) != 0xE0) return std::nullopt;
    const int version = (b1 >> 3) & 3;  // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const int layerBits = (b1 >> 1) & 3;
    const int bitrateIndex = b2 >> 4;
    const int rateIndex = (b2 >> 2) & 3;
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    FrameHeader h;
    h.mpeg1 = version == 3;
    h.layer = 4 - layerBits;
    h.crc = (b1 & 1) == 0;
    h.bitrate = kBitrates[h.mpeg1 ? 0 : 1][h.layer - 1][bitrateIndex] * 1000;
    h.rate = kMpeg1Rates[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    h.channels = (b3 >> 6) == 3 ? 1 : 2;
    const int padding = (b2 >> 1) & 1;
    if (h.layer == 1) {
        h.samples = 384;
        h.bytes = static_cast<size_t>((12 * h.bitrate / h.rate + padding) * 4);
    } else {
        h.samples = h.layer == 3 && !h.mpeg1 ? 576 : 1152;
        h.bytes = static_cast<size_t>(h.samples / 8 * h.bitrate / h.rate + padding);
    }
    if (at + h.bytes > bytes.size()) return std::nullopt;
    return h;
}

// A Layer III frame that carries an encoder's Xing or Info tag instead of
// sound: the tag stands where the side information would.
bool IsInfoFrame(std::string_view bytes, size_t at, const FrameHeader& h) {
    if (h.layer != 3) return false;
    const size_t sideInfo = h.mpeg1 ? (h.channels == 1 ? 17 : 32) : (h.channels == 1 ? 9 : 17);
    const size_t tag = at + 4 + (h.crc ? 2 : 0) + sideInfo;
    if (tag + 4 > at + h.bytes) return false;
    const std::string_view name = bytes.substr(tag, 4);
    return name == "Xing" || name == "Info";
}

// Bytes of the ID3v2 tag at the start of bytes, footer included; 0 when none.
size_t Id3v2Bytes(std::string_view bytes) {
    if (bytes.size() < 10 || bytes.substr(0, 3) != "ID3") return 0;
    size_t size = 0;
    for (size_t i = 6; i < 10; ++i) size = size << 7 | (ByteAt(bytes, i) & 0x7F);
    const bool footer = (ByteAt(bytes, 5) & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

struct Frame {
    std::string_view bytes;
    double seconds = 0;
};

// The sound frames of an MP3 file: after its leading ID3v2 tag, up to the
// first bytes that are not a frame, without a Xing/Info frame.
std::vector<Frame> SoundFrames(std::string_view mp3) {
    std::vector<Frame> frames;
    size_t at = Id3v2Bytes(mp3);
    while (const auto header = FrameAt(mp3, at)) {
        if (!IsInfoFrame(mp3, at, *header)) {
            frames.push_back({mp3.substr(at, header->bytes),
                              static_cast<double>(header->samples) / static_cast<double>(header->rate)});
        }
        at += header->bytes;
    }
    return frames;
}

void PutLe32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void PutLe16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

std::string TextBefore(const std::string& mp3) {
    return "Battle music made for the tests.\r\n"
           "These lines stand before its first frame,\r\n"
           "as some tools leave a note there.\r\n" +
           mp3;
}

// An APEv2 tag: a 32-byte header and footer around its items. The size it
// names counts the items and the footer, not the header.
std::string ApeTagBefore(const std::string& mp3) {
    const std::string key = "Title";
    const std::string value = "Battle music";
    std::string item;
    PutLe32(item, static_cast<uint32_t>(value.size()));
    PutLe32(item, 0);  // flags: a UTF-8 text value
    item += key;
    item.push_back('\0');
    item += value;
    auto headerOrFooter = [&](bool header) {
        std::string part = "APETAGEX";
        PutLe32(part, 2000);  // version 2
        PutLe32(part, static_cast<uint32_t>(item.size() + 32));
        PutLe32(part, 1);  // items
        // Bit 31: the tag has a header; bit 29: this is the header.
        PutLe32(part, header ? 0xA0000000u : 0x80000000u);
        part.append(8, '\0');
        return part;
    };
    return headerOrFooter(true) + item + headerOrFooter(false) + mp3;
}

// A RIFF/WAVE file holding the MP3 as its data, its "fmt " chunk an MPEG
// Layer III format filled in from the first frame.
std::string RiffWave(const std::string& mp3) {
    FrameHeader first;
    first.channels = 2;
    first.rate = 44100;
    if (const auto header = FrameAt(mp3, Id3v2Bytes(mp3))) first = *header;
    std::string format;
    PutLe16(format, 0x55);  // MPEG Layer III
    PutLe16(format, static_cast<uint16_t>(first.channels));
    PutLe32(format, static_cast<uint32_t>(first.rate));
    PutLe32(format, static_cast<uint32_t>(first.bitrate / 8));  // bytes a second
    PutLe16(format, 1);                                         // block align
    PutLe16(format, 0);                                         // bits a sample: none for compressed data
    PutLe16(format, 12);                                        // the bytes that follow
    PutLe16(format, 1);                                         // MPEG
    PutLe32(format, 2);                                         // frames without padding
    PutLe16(format, static_cast<uint16_t>(first.bytes));        // block size
    PutLe16(format, 1);                                         // frames a block
    PutLe16(format, 0);                                         // codec delay

    const bool pad = mp3.size() % 2 != 0;  // chunks start at even offsets
    std::string riff = "RIFF";
    PutLe32(riff, static_cast<uint32_t>(4 + 8 + format.size() + 8 + mp3.size() + (pad ? 1 : 0)));
    riff += "WAVEfmt ";
    PutLe32(riff, static_cast<uint32_t>(format.size()));
    riff += format;
    riff += "data";
    PutLe32(riff, static_cast<uint32_t>(mp3.size()));
    riff += mp3;
    if (pad) riff.push_back('\0');
    return riff;
}

// Writes bit fields most significant bit first.
class BitWriter {
public:
    explicit BitWriter(std::string& bytes) : bytes_(bytes) {}
    void Put(unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; --i, ++bit_) {
            if ((value >> i & 1) != 0)
                bytes_[bit_ / 8] = static_cast<char>(bytes_[bit_ / 8] | 0x80 >> bit_ % 8);
        }
    }

private:
    std::string& bytes_;
    size_t bit_ = 0;
};

// One MPEG-1 Layer I frame, 128 kbit/s, 48 kHz, mono, without CRC: 128 bytes.
// Subbands 0 and 1 carry 4-bit samples that swing between about +0.9 and
// -0.8 of their scalefactor, 0.5, every two samples: a tone well above
// silence and well below full scale.
std::string Layer1Frame() {
    constexpr int kBitrateIndex = 4;  // 128 kbit/s
    constexpr int kRateIndex = 1;     // 48 kHz
    constexpr int kBytes = 12 * 128000 / 48000 * 4;
    constexpr int kSoundingSubbands = 2;
    constexpr unsigned kAllocation = 3;          // 4 bits a sample
    constexpr unsigned kScalefactor = 6;         // 2.0 / 2^(6/3) = 0.5
    constexpr unsigned kHigh = 0xE, kLow = 0x1;  // the all-ones code is forbidden
    std::string frame(kBytes, '\0');
    BitWriter out(frame);
    out.Put(0xFFF, 12);  // sync
    out.Put(1, 1);       // MPEG-1
    out.Put(3, 2);       // layer I
    out.Put(1, 1);       // no CRC
    out.Put(kBitrateIndex, 4);
    out.Put(kRateIndex, 2);
    out.Put(0, 1);  // no padding
    out.Put(0, 1);  // private
    out.Put(3, 2);  // mono
    out.Put(0, 2);  // mode extension
    out.Put(0, 3);  // copyright, original, emphasis
    for (int subband = 0; subband < 32; ++subband) out.Put(subband < kSoundingSubbands ? kAllocation : 0, 4);
    for (int subband = 0; subband < kSoundingSubbands; ++subband) out.Put(kScalefactor, 6);
    for (int sample = 0; sample < 12; ++sample) {
        for (int subband = 0; subband < kSoundingSubbands; ++subband)
            out.Put(sample / 2 % 2 == 0 ? kHigh : kLow, 4);
    }
    return frame;  // the rest stays zero: padding to the frame's length
}

}  // namespace

const char* WrappingName(Mp3Wrapping wrapping) {
    switch (wrapping) {
        case Mp3Wrapping::None:
            return "None";
        case Mp3Wrapping::TextBefore:
            return "TextBefore";
        case Mp3Wrapping::ApeTagBefore:
            return "ApeTagBefore";
        case Mp3Wrapping::RiffWave:
            return "RiffWave";
    }
    return "Unknown";
}

std::string WrapMp3(const std::string& mp3, Mp3Wrapping wrapping) {
    switch (wrapping) {
        case Mp3Wrapping::None:
            break;
        case Mp3Wrapping::TextBefore:
            return TextBefore(mp3);
        case Mp3Wrapping::ApeTagBefore:
            return ApeTagBefore(mp3);
        case Mp3Wrapping::RiffWave:
            return RiffWave(mp3);
    }
    return mp3;
}

std::string Mp3FramesLasting(const std::vector<std::string>& pieces, double seconds) {
    std::vector<std::vector<Frame>> framesOf;
    bool any = false;
    for (const std::string& piece : pieces) {
        framesOf.push_back(SoundFrames(piece));
        any = any || !framesOf.back().empty();
    }
    std::string out;
    if (!any || seconds <= 0) return out;
    double lasting = 0;
    for (;;) {
        for (const auto& frames : framesOf) {
            for (const Frame& frame : frames) {
                out += frame.bytes;
                lasting += frame.seconds;
                if (lasting >= seconds) return out;
            }
        }
    }
}

std::string Mp3CutAfter(const std::string& mp3, double seconds) {
    double lasting = 0;
    size_t at = Id3v2Bytes(mp3);
    while (const auto header = FrameAt(mp3, at)) {
        if (!IsInfoFrame(mp3, at, *header))
            lasting += static_cast<double>(header->samples) / static_cast<double>(header->rate);
        at += header->bytes;
        if (lasting >= seconds) return mp3.substr(0, at);
    }
    return mp3;
}

std::string Layer1Frames(int count) {
    const std::string frame = Layer1Frame();
    std::string frames;
    frames.reserve(frame.size() * static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) frames += frame;
    return frames;
}

double Mp3FramesSeconds(const std::string& mp3) {
    double seconds = 0;
    for (const Frame& frame : SoundFrames(mp3)) seconds += frame.seconds;
    return seconds;
}

std::vector<std::string> ProjectMusic(const std::string& res) {
    std::vector<std::string> tracks;
    for (const char* name : {"battle_001.mp3", "battle_002.mp3", "battle_003.mp3"}) {
        tracks.push_back(ReadFileBytes(res + "/sounds_01/" + name));
    }
    return tracks;
}

}  // namespace test_support
