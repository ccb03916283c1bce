// Byte cuts of cp932 text that never leave half a double-byte character.
#pragma once

#include <cstddef>

// True for a byte that starts a double-byte cp932 character when it stands
// where a character begins.
bool IsCp932LeadByte(unsigned char byte);

// The length to keep when the first length bytes of text are kept: length
// itself, or length - 1 when the last kept byte would be the lead byte of a
// character whose second byte is cut off. Characters are found by walking from
// the start, since second bytes share the lead byte range.
size_t Cp932CutLength(const char* text, size_t length);
