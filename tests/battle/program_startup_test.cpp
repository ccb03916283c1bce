// The battle program's start-up as the kit sees it.
#include <gtest/gtest.h>

#include <string>

#include "platform/kit/testing/kit_test.h"
#include "tests/battle/core_fixture.h"

namespace {

using core_test::BattleCoreTest;

// The face opened ahead while Init runs is the one the font step selects:
// both come from one spelling, which must be the Japanese gothic in any build.
TEST_F(BattleCoreTest, SelectsTheFaceItNamedBeforeInit) {
    const kit::test::FaceInUse face = kit::test::CurrentFace();
    EXPECT_EQ(face.familyUtf8, reinterpret_cast<const char*>(u8"ＭＳ ゴシック"));
    EXPECT_TRUE(face.openedAhead) << "Init opened another face than the one selected";
}

}  // namespace
