// The battle start message as the window hook receives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/command_manager.h"
#include "battle/field.h"
#include "battle/frame_loop.h"
#include "battle/key_codes.h"
#include "battle/program.h"
#include "battle/window_hook.h"
#include "platform/kit/kit.h"
#include "platform/kit/testing/kit_test.h"
#include "tests/battle/core_fixture.h"

namespace {

using core_test::BattleCoreTest;

// Fills size bytes with 0xEE and copies the first min(size, sizeof setup) bytes of the record over
// them. With the 904-byte record, size 5000 gives the record followed by 4096 filler bytes, and
// size 0 gives an empty vector with no copy.
std::vector<uint8_t> Bytes(const BATTLE_SETUP_ST& setup, size_t size) {
    std::vector<uint8_t> bytes(size, 0xEE);
    if (size > 0) std::memcpy(bytes.data(), &setup, std::min(size, sizeof setup));
    return bytes;
}

enum class Outcome { Nothing, DefaultBattle, RecordBattle };

// One message handed to the hook: message id, dwData, payload length, whether the payload pointer
// is null, and what the next frame should show.
struct HookCase {
    const char* name;
    uint32_t message;
    uint64_t dwData;
    size_t size;
    bool nullPayload;
    Outcome outcome;
};

// Only the copy-data message with dwData 100 starts a battle. A null payload starts the default
// battle, a payload shorter than the record starts nothing, and a longer one is read for its first
// 904 bytes.
const HookCase kHookCases[] = {
    {"OtherMessage", 0x0010, 100, 904, false, Outcome::Nothing},
    {"OtherDwData", kit::kCopyDataMessage, 99, 904, false, Outcome::Nothing},
    {"NullPayloadStartsTheDefaultBattle", kit::kCopyDataMessage, 100, 0, true, Outcome::DefaultBattle},
    {"ShortPayloadIgnored", kit::kCopyDataMessage, 100, 903, false, Outcome::Nothing},
    {"OneBytePayloadIgnored", kit::kCopyDataMessage, 100, 1, false, Outcome::Nothing},
    {"WholeRecord", kit::kCopyDataMessage, 100, 904, false, Outcome::RecordBattle},
    {"LongerPayloadUsesTheFirst904Bytes", kit::kCopyDataMessage, 100, 5000, false, Outcome::RecordBattle},
};

class HookTest : public BattleCoreTest, public ::testing::WithParamInterface<HookCase> {};

TEST_P(HookTest, Message) {
    const HookCase& c = GetParam();
    // Field 2, member 0 named Sent and 61 hit points set this record apart from the default
    // battle, so the checks can tell the outcomes apart.
    BATTLE_SETUP_ST setup = core_test::MakeSetup(2, 3, 61, 12);
    std::strcpy(setup.charInfo[0].name, "Sent");
    kit::test::QueueMessage(c.message, 0, c.dwData, Bytes(setup, c.size), c.nullPayload);
    Frame();
    switch (c.outcome) {
        case Outcome::Nothing:
            EXPECT_EQ(battle_->state, BATTLE_STATE_WAIT_START);
            // An ignored message leaves the battle waiting to start and plays no sound.
            EXPECT_TRUE(kit::test::SoundLog().empty());
            break;
        case Outcome::DefaultBattle:
            ASSERT_EQ(battle_->state, BATTLE_STATE_BATTLE);
            EXPECT_EQ(battle_->field->fieldId, 1);
            EXPECT_STREQ(battle_->characters[0]->charInfo.name, "Aki");
            EXPECT_EQ(battle_->enemyCount, 2);
            break;
        case Outcome::RecordBattle:
            ASSERT_EQ(battle_->state, BATTLE_STATE_BATTLE);
            EXPECT_EQ(battle_->field->fieldId, 2);
            EXPECT_STREQ(battle_->characters[0]->charInfo.name, "Sent");
            EXPECT_EQ(battle_->characters[0]->charInfo.hp, 61);
            EXPECT_EQ(battle_->partySize, 4);
            break;
    }
    if (c.outcome != Outcome::Nothing) {
        // Started in the message step, before this frame's update moved anyone.
        EXPECT_EQ(battle_->characters[0]->x, battle_->characters[0]->homeX + 48);
    }
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Hook, HookTest, ::testing::ValuesIn(kHookCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleCoreTest, HookAlwaysAnswersZero) {
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 3);
    // The hook returns 0 for a starting message, for another dwData and for an unrelated message
    // alike.
    kit::CopyData whole{100, sizeof setup, &setup};
    kit::CopyData other{7, sizeof setup, &setup};
    EXPECT_EQ(WindowHook(0, kit::kCopyDataMessage, 0, reinterpret_cast<intptr_t>(&whole)), 0);
    EXPECT_EQ(WindowHook(0, kit::kCopyDataMessage, 0, reinterpret_cast<intptr_t>(&other)), 0);
    EXPECT_EQ(WindowHook(0, 0x0002, 0, 0), 0);
}

TEST_F(BattleCoreTest, NamesWithoutTerminatorsAreCutAtTheirLastByte) {
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 3);
    // Fills whole name arrays with letters and leaves no zero byte in them, in the field, the
    // enemy party and every member.
    std::memset(setup.fieldInfo.name, 'F', sizeof setup.fieldInfo.name);
    std::memset(setup.enemyPartyInfo.name, 'E', sizeof setup.enemyPartyInfo.name);
    for (CHAR_INFO_ST& member : setup.charInfo) std::memset(member.name, 'N', sizeof member.name);
    kit::CopyData data{100, sizeof setup, &setup};
    WindowHook(0, kit::kCopyDataMessage, 0, reinterpret_cast<intptr_t>(&data));
    ASSERT_EQ(battle_->state, BATTLE_STATE_BATTLE);
    for (const CCharacter* member : battle_->characters) {
        // Index 32 is the last byte of each 33-byte member name, which takes the terminator, so 32
        // letters remain.
        EXPECT_EQ(member->charInfo.name[32], '\0');
        EXPECT_EQ(std::string(member->charInfo.name), std::string(32, 'N'));
        EXPECT_EQ(member->charInfo.level, 0);  // the bytes after the name are untouched
    }
    // The sender's bytes are not written to.
    EXPECT_EQ(setup.charInfo[0].name[32], 'N');
}

TEST_F(BattleCoreTest, MessageReplacesARunningBattle) {
    // A battle that is 30 frames in, with a queued command and a ready member, is replaced within
    // one frame.
    Start(nullptr);
    Frames(30);
    battle_->PushCommand(COMMAND_TYPE_ENEMY, 0, 0);
    battle_->AddReady(1);
    BATTLE_SETUP_ST setup = core_test::MakeSetup(1, 3, 33, 70);
    kit::test::QueueMessage(kit::kCopyDataMessage, 0, 100, Bytes(setup, 904), false);
    Frame();
    EXPECT_EQ(battle_->state, BATTLE_STATE_BATTLE);
    EXPECT_TRUE(battle_->readyQueue.empty());
    EXPECT_TRUE(battle_->commandManager->commandList.empty());
    EXPECT_EQ(battle_->characters[2]->charInfo.hp, 33);
    EXPECT_EQ(battle_->characters[2]->action, ACTION_ENTER);
    // One play of the start sound for the first battle and one for the battle that replaced it.
    EXPECT_EQ(CountSound(kit::test::SoundEvent::Play, "battle_001.mp3"), 2);
}

// The error box is modal and the channel is read only in the frame's message
// step: a message sent while a box is open starts its battle in the next frame,
// never in the middle of a draw.
TEST_F(BattleCoreTest, MessageDuringAnErrorBoxWaitsForTheNextFrame) {
    // The start message goes into the channel before the box opens, so the box returns with the
    // battle still waiting.
    kit::test::QueueMessage(kit::kCopyDataMessage, 0, 100, {}, true);
    ErrorBox("カーソル制御エラー");
    EXPECT_EQ(battle_->state, BATTLE_STATE_WAIT_START);
    ASSERT_EQ(kit::test::ErrorBoxes().size(), 1u);
    Frame();
    EXPECT_EQ(battle_->state, BATTLE_STATE_BATTLE);
}

TEST_F(BattleCoreTest, ClosingEndsTheLoopBeforeAnyUpdate) {
    // X is held while a close is requested, and RunFrame returns false with the battle still
    // waiting, so the key was never handled.
    uint8_t keys[256] = {};
    keys[kKeyX] = 1;
    kit::test::SetKeys(keys);
    kit::test::RequestClose();
    EXPECT_FALSE(RunFrame());
    EXPECT_EQ(battle_->state, BATTLE_STATE_WAIT_START);
}

}  // namespace
