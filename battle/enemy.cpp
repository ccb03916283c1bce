/*
 * Runs one enemy through a battle: loading its picture, moving it through its current action each
 * frame, flashing and striking when it attacks, and showing a hopping damage number. SetAction
 * picks an action, resets the counter and places the enemy. Update then advances that action by
 * the counter, fills the gauge and steps the number. Draw shows the picture and the number, and
 * TakeDamage starts a number and lowers hp. Strike lands the blow on a party member held by the
 * battle system singleton.
 */
#include "battle/enemy.h"

#include <cstdio>

#include "battle/battle_system.h"
#include "battle/character.h"
#include "battle/int_math.h"
#include "battle/number_animation.h"
#include "battle/program.h"
#include "platform/kit/kit.h"

namespace {

constexpr const char* kImageFolder = "./res/graphs_03";
constexpr int32_t kEnterDistance = 100;
constexpr uint32_t kEnterEnd = 25;
constexpr uint32_t kBlow = 20;
constexpr uint32_t kFlashEvery = 3;
constexpr uint32_t kGaugeEvery = 6;
constexpr int32_t kGaugeFull = 100;

}  // namespace

CEnemy::CEnemy() : number(new CNumberAnimation) {}

CEnemy::~CEnemy() {
    kit::DeleteImage(image);
    delete number;
}

void CEnemy::LoadEnemyImage() {
    char path[260];
    // Id 7 gives "./res/graphs_03/enemy_007.png"; snprintf cuts a path longer than 259 bytes.
    std::snprintf(path, sizeof path, "%s/enemy_%03d.png", kImageFolder, enemyInfo.id);
    image = kit::LoadImage(path);
    if (image == -1) ErrorExit("画像読み込み失敗 [%s]", path);
    kit::GetImageSize(image, &width, &height);
}

void CEnemy::SetAction(int32_t newAction) {
    SetAction(newAction, ACTION_PARAM_ST{});
}

void CEnemy::SetAction(int32_t newAction, const ACTION_PARAM_ST& params) {
    action = newAction;
    actionParam = params;
    counter = 0;
    if (newAction == ACTION_ENTER) {
        // Entering starts 100 pixels left of home and Update moves the enemy 4 pixels a frame, so
        // it covers the distance in 25 frames.
        x = AddClamped(homeX, -kEnterDistance);
    } else {
        x = homeX;
        y = homeY;
    }
}

void CEnemy::Update() {
    const uint32_t c = counter;
    switch (action) {
        case ACTION_IDLE:
            x = homeX;
            y = homeY;
            break;
        case ACTION_ENTER:
            x = AddClamped(x, 4);
            if (c == kEnterEnd) SetAction(ACTION_IDLE);
            break;
        case ACTION_ATTACK:
            // Red on frames 0, 3, 6 and so on up to 18, since the action ends at frame 20.
            flash = c % kFlashEvery == 0 ? 1 : 0;
            if (c == kBlow) {
                Strike();
                // Goes back to idle without calling SetAction but does the same reset by hand, so
                // the counter again ends the frame at 1.
                action = ACTION_IDLE;
                flash = 0;
                actionParam = ACTION_PARAM_ST{};
                x = homeX;
                y = homeY;
                counter = 0;
            }
            break;
        default:
            break;
    }
    number->Update();
    // The gauge rises once every six frames, on counters 1, 7, 13 and so on, and stops at 100.
    if (counter % kGaugeEvery == 1)
        enemyInfo.atb = enemyInfo.atb >= kGaugeFull ? kGaugeFull : enemyInfo.atb + 1;
    ++counter;
}

// The blow falls on the target party member, or on a newly chosen one when the
// target has fallen or is not a party slot.
void CEnemy::Strike() {
    CBattleSystem* battle = CBattleSystem::GetInstance();
    int32_t t = actionParam.target;
    // A target outside slots 0 to 3, or one that has fallen, is replaced by the battle system's
    // choice; a negative choice means no one can be hit.
    if (t < 0 || t > 3 || !battle->IsCharAlive(battle->characters[t])) t = battle->SelectEnemyTarget();
    if (t < 0) return;
    battle->characters[t]->TakeDamage(actionParam.power);
}

void CEnemy::Draw() {
    if (flash == 1) {
        kit::SetDrawBrightness(255, 0, 0);
        kit::DrawImage(x, y, image, true);
        kit::SetDrawBrightness(255, 255, 255);
    } else {
        kit::DrawImage(x, y, image, true);
    }
    number->Draw();
}

void CEnemy::TakeDamage(int32_t amount) {
    // A negative amount heals, so its number is drawn green.
    const int32_t color = amount < 0 ? kit::MakeColor(96, 255, 96) : kit::MakeColor(255, 255, 255);
    const int32_t n = NumberCellCount(amount);
    // Centres the number under the picture: width 64 and amount 123 give 3 cells and a left edge
    // of homeX + (64 - 24) / 2 = homeX + 20. It is computed in 64 bits, then clamped.
    const int64_t left = static_cast<int64_t>(homeX) + (static_cast<int64_t>(width) - 8 * n) / 2;
    const int64_t top = static_cast<int64_t>(homeY) + height - 12;
    number->Start(ClampToInt32(left), ClampToInt32(top), color, amount);
    hp = HitPointsAfter(hp, amount);
}
