// The window hook with arbitrary messages, payloads and sizes, on the kit's
// test mode. Byte 0: bit 0 null payload, bit 1 a message other than copy-data,
// bit 2 dwData from byte 1 instead of 100; byte 2: frames to run after the
// hook (0 to 15); byte 3 on: the payload, whose first bytes also script the
// keys of those frames.
#include <cstdint>
#include <string_view>

#include "battle/window_hook.h"
#include "common/records.h"
#include "platform/kit/kit.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartBattleProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t flags = data[0];
    const uint32_t message = (flags & 2) != 0 ? 0x0010 : kit::kCopyDataMessage;
    const uint64_t dwData = (flags & 4) != 0 ? data[1] : BATTLE_SETUP_DATA_ID;
    const int frames = data[2] % 16;
    const uint8_t* payload = data + 3;
    const auto payloadSize = static_cast<uint32_t>(size - 3);

    // The payload the hook sees lies in a buffer of exactly its size, as the
    // channel hands it, so a read past cbData is caught.
    const kit::CopyData copy{dwData, payloadSize, (flags & 1) != 0 ? nullptr : payload};
    // A bad field or member id ends the real program inside the hook.
    fuzz::Guarded([&] { WindowHook(kit::MainWindow(), message, 0, reinterpret_cast<intptr_t>(&copy)); });
    fuzz::RunFrames(frames,
                    std::string_view(reinterpret_cast<const char*>(payload), payloadSize).substr(0, 16));
    return 0;
}
