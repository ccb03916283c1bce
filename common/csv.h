// Field reader for one line of CSV text (cp932, no quoting).
#pragma once

// Copies the next field into dest (cut to destSize - 1 bytes, terminated) and
// moves cursor past its separator: the first ',' of the rest of the line, else
// the first '\r', else the first '\n'. With none of them left, dest is not
// written and cursor does not move.
void GetCsvToken(char*& cursor, char* dest, unsigned destSize);

// The next field as a decimal int32: leading blanks skipped, optional sign,
// digits up to the first other byte, 0 without digits, saturated at the int32
// limits. With no separator left, the text up to the terminating NUL is
// converted and cursor is left at that NUL.
int GetCsvInt(char*& cursor);

// The same conversion on a NUL-terminated text (used for typed numbers).
int ParseDecimalInt(const char* text);
