// The editor's party-file load (the reader behind its load button) on
// arbitrary file bytes, read through the same text-mode line read that the
// editor's text files use: every name must come out terminated, and a file
// that holds no line at all must leave the set-up untouched.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/text_file.h"
#include "editor/party_file_io.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t none;
    FilePtr file(fmemopen(size != 0 ? const_cast<uint8_t*>(data) : &none, size, "rb"));
    if (!file) fuzz::Fail("cannot open the bytes as a file");

    PARTY_SETUP_ST setup;
    std::memset(&setup, 0x5A, sizeof setup);
    const PARTY_SETUP_ST before = setup;
    const bool read = ReadPartySetup(
        [&file](char* buf, size_t bufSize) { return ReadTextLine(file.get(), buf, bufSize); }, setup);
    if (!read) {
        if (size != 0) fuzz::Fail("a file with bytes was reported as holding no line");
        if (std::memcmp(&before, &setup, sizeof setup) != 0) fuzz::Fail("a failed load changed the set-up");
        return 0;
    }
    for (const CHAR_INFO_ST& member : setup.charInfo) {
        if (std::memchr(member.name, '\0', sizeof member.name) == nullptr)
            fuzz::Fail("name left unterminated");
    }
    return 0;
}
