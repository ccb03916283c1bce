// Soak: 100,000 frames of battles on the kit's test mode with the project's
// real res/, a scripted player (fight, guard, pass, the item window and the
// second menu opened and closed, targets chosen and given up), and 1,000
// battle restarts by message. At the end the heap in use must be within 1 MiB
// of what it was after the first battle, which the last battle repeats, and
// as many images must be alive.
//
// Heap in use: the sanitizer allocator's count of live bytes in a sanitizer
// build, else mallinfo2's bytes in use (arena and mmapped blocks). Resident
// memory is printed for information: it only grows back slowly after peaks.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <vector>

#include "battle/battle_system.h"
#include "battle/display_manager.h"
#include "battle/frame_loop.h"
#include "battle/key_codes.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/core_fixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OLV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OLV_ASAN 1
#endif
#ifdef OLV_ASAN
// The sanitizer runtime's count of live heap bytes (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kRestarts = 1000;
// Frames per battle, one length for each round of the ten kinds of battle;
// battle 1000 repeats battle 0 in kind and length.
constexpr int kLengths[] = {40, 80, 120, 160};
constexpr int kKinds = 10;

size_t HeapInUse() {
#ifdef OLV_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What a turn is spent on, cycled: each a row of keys, one pressed every
// other frame.
struct Plan {
    const char* what;
    std::vector<uint8_t> keys;
};
// Every other turn a plain fight, so that battles are won.
const Plan kPlans[] = {
    {"fight", {kKeyX, kKeyX}},
    {"guard", {kKeyRight, kKeyX}},
    {"fight", {kKeyX, kKeyX}},
    {"pass", {kKeyRight, kKeyDown, kKeyX}},
    {"fight", {kKeyX, kKeyX}},
    {"item window opened and closed, then fight", {kKeyDown, kKeyX, kKeyZ, kKeyUp, kKeyX, kKeyDown, kKeyX}},
    {"fight", {kKeyX, kKeyX}},
    {"target given up, then the turn passed on", {kKeyX, kKeyUp, kKeyDown, kKeyZ, kKeyS}},
    {"fight", {kKeyX, kKeyX}},
    {"second menu opened and closed, escape tried, fight",
     {kKeyRight, kKeyLeft, kKeyRight, kKeyDown, kKeyDown, kKeyDown, kKeyX, kKeyZ, kKeyX, kKeyX}},
    {"fight", {kKeyX, kKeyX}},
    {"command menu closed", {kKeyZ}},
};

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<test_support::TempWorkDir>("olv-soak");
        fs::copy(OLV_SOURCE_RES, "res", fs::copy_options::recursive);
        // One more enemy party, a lone slime, so that short battles are won.
        std::ofstream("res/tables/EnemyPartyTable.csv", std::ios::binary | std::ios::app)
            << "8,Lone,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
        ASSERT_NO_FATAL_FAILURE(core_test::StartBattleProgramForTest());
        battle_ = CBattleSystem::GetInstance();
    }
    void TearDown() override {
        kit::Shutdown();
        dir_.reset();
    }

    // Battle kind k by message: the default battle, parties that fell every
    // foe in one blow on both fields and every enemy party, and a party
    // already fallen (lost at once).
    void QueueBattle(int kind) {
        if (kind == 0) {
            kit::test::QueueMessage(kit::kCopyDataMessage, 0, BATTLE_SETUP_DATA_ID, {}, true);
            return;
        }
        BATTLE_SETUP_ST setup = core_test::MakeSetup(1 + kind % 2, kind == 9 ? 4 : kind, 900, 100, 9999);
        if (kind == 9) {
            for (CHAR_INFO_ST& member : setup.charInfo) member.hp = 0;
        }
        const auto* raw = reinterpret_cast<const uint8_t*>(&setup);
        kit::test::QueueMessage(kit::kCopyDataMessage, 0, BATTLE_SETUP_DATA_ID,
                                std::vector<uint8_t>(raw, raw + sizeof setup), false);
    }

    // One frame of the scripted player: a key is pressed on even steps and
    // released on odd ones; a new plan starts when a turn is open.
    void PlayerFrame() {
        uint8_t keys[256] = {};
        if (step_ % 2 == 0) {
            if (pending_.empty() && battle_->displayManager->menuState == MENU_STATE_COMMAND) {
                const Plan& plan = kPlans[plans_++ % std::size(kPlans)];
                pending_.assign(plan.keys.begin(), plan.keys.end());
            }
            if (!pending_.empty()) {
                keys[pending_.front()] = 1;
                pending_.pop_front();
            }
        }
        ++step_;
        kit::test::SetKeys(keys);
        ASSERT_TRUE(RunFrame());
        ++frames_;
    }

    // Every battle start plays the battle music from its start.
    static bool BattleMusicStarted() {
        for (const auto& event : kit::test::SoundLog()) {
            if (event.kind == kit::test::SoundEvent::Play && event.path.ends_with("battle_001.mp3"))
                return true;
        }
        return false;
    }

    void PlayBattle(int index) {
        kit::test::ClearSoundLog();  // the test mode's own record, not the program's
        QueueBattle(index % kKinds);
        pending_.clear();
        const int length = kLengths[index / kKinds % std::size(kLengths)];
        for (int f = 0; f < length; ++f) {
            PlayerFrame();
            if (f == 0) {
                ASSERT_TRUE(BattleMusicStarted()) << "battle " << index << " did not start";
            }
            if (battle_->state == BATTLE_STATE_WIN) ++wins_;
            if (battle_->state == BATTLE_STATE_LOSE) ++losses_;
        }
    }

    std::unique_ptr<test_support::TempWorkDir> dir_;
    CBattleSystem* battle_ = nullptr;
    std::deque<uint8_t> pending_;
    long step_ = 0;
    long frames_ = 0;
    long plans_ = 0;
    long wins_ = 0;
    long losses_ = 0;
};

TEST_F(SoakTest, HundredThousandFramesAndThousandRestartsKeepMemoryFlat) {
    PlayBattle(0);
    const size_t heapAfterFirst = HeapInUse();
    const int imagesAfterFirst = kit::test::LiveImageCount();
    const long residentAfterFirst = ResidentKiB();

    for (int battle = 1; battle <= kRestarts; ++battle) {
        PlayBattle(battle);
        if (HasFatalFailure()) return;
    }

    const size_t heapAtEnd = HeapInUse();
    std::printf("soak: %ld frames, %d restarts, %ld turns played, %ld win and %ld loss frames\n", frames_,
                kRestarts, plans_, wins_, losses_);
    std::printf("soak: heap in use %zu -> %zu bytes, images %d -> %d, resident %ld -> %ld KiB\n",
                heapAfterFirst, heapAtEnd, imagesAfterFirst, kit::test::LiveImageCount(), residentAfterFirst,
                ResidentKiB());
    EXPECT_GE(frames_, 100000);
    EXPECT_GE(plans_, static_cast<long>(std::size(kPlans)) * 20) << "the player hardly got a turn";
    EXPECT_GT(wins_, 0);
    EXPECT_GT(losses_, 0);
    EXPECT_TRUE(kit::test::ErrorBoxes().empty());
    EXPECT_EQ(kit::test::LiveImageCount(), imagesAfterFirst);
    EXPECT_LE(heapAtEnd, heapAfterFirst + (1u << 20));
}

}  // namespace
