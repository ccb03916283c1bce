/*
 * Walks cp932 text by character so that a byte cut never splits a double-byte character.
 */
#include "battle/windows/cp932_cut.h"

bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

size_t Cp932CutLength(const char* text, size_t length) {
    size_t i = 0;
    while (i < length) {
        if (IsCp932LeadByte(static_cast<unsigned char>(text[i]))) {
            // For "a" followed by a lead byte and length 2, the lead byte sits at i = 1, so 1 byte
            // is kept.
            if (i + 1 >= length) return i;
            i += 2;
        } else {
            ++i;
        }
    }
    return length;
}
