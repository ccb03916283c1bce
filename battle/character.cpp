/*
 * Moves one party member through its actions, frame by frame. SetAction stores an action with its
 * parameters and restarts the frame counter. Update then derives position and sprite tile from
 * that counter and returns to idle when the action ends; at an attack's blow frame, Strike passes
 * the damage to an enemy through the battle singleton. TakeDamage starts the damage number over
 * the member and lowers its hit points. Every Update also advances the number and adds one to the
 * ATB gauge every five frames, up to 100.
 */
#include "battle/character.h"

#include "battle/battle_system.h"
#include "battle/enemy.h"
#include "battle/int_math.h"
#include "battle/number_animation.h"
#include "platform/kit/kit.h"

namespace {

constexpr int32_t kTileSize = 27;
constexpr int32_t kEnterDistance = 50;
constexpr uint32_t kEnterEnd = 25;
constexpr uint32_t kAdvanceEnd = 20;
constexpr uint32_t kBlow = 40;
constexpr uint32_t kRetreatEnd = 60;
constexpr uint32_t kGaugeEvery = 5;
constexpr int32_t kGaugeFull = 100;

constexpr int32_t kTileStand = 0;
constexpr int32_t kTileStep = 1;
constexpr int32_t kTileStrikeA = 2;
constexpr int32_t kTileStrikeB = 3;
constexpr int32_t kTileGuard = 10;
constexpr int32_t kTileDown = 12;

// Alternates every three frames: counters 0-2 show the step tile, 3-5 the standing tile.
int32_t WalkTile(uint32_t c) {
    return c % 6 < 3 ? kTileStep : kTileStand;
}

}  // namespace

CCharacter::CCharacter() : number(new CNumberAnimation) {}

CCharacter::~CCharacter() {
    for (int32_t sprite : sprites) kit::DeleteImage(sprite);
    delete number;
}

void CCharacter::SetAction(int32_t newAction) {
    SetAction(newAction, ACTION_PARAM_ST{});
}

// The counter restarts at 0. Entering starts the member 50 pixels right of home; any other action
// snaps it to home.
void CCharacter::SetAction(int32_t newAction, const ACTION_PARAM_ST& params) {
    action = newAction;
    actionParam = params;
    counter = 0;
    if (newAction == ACTION_ENTER) {
        x = AddClamped(homeX, kEnterDistance);
    } else {
        x = homeX;
        y = homeY;
    }
}

void CCharacter::Update() {
    const uint32_t c = counter;
    switch (action) {
        case ACTION_IDLE:
            x = homeX;
            y = homeY;
            spriteIndex = kTileStand;
            if (guard != 0) spriteIndex = kTileGuard;
            if (charInfo.hp <= 0) spriteIndex = kTileDown;
            break;
        case ACTION_ENTER:
            // Two pixels left a frame. At counter 25, SetAction snaps the member home and idle;
            // the counter then ends that frame at 1.
            x = AddClamped(x, -2);
            spriteIndex = WalkTile(c);
            if (c == kEnterEnd) SetAction(ACTION_IDLE);
            break;
        case ACTION_ATTACK:
            // Counters 0-20 step 1 pixel left each; 21-40 swap strike tiles every two frames, with
            // the blow on 40; 41-60 step back right; 61 snaps home and idle.
            if (c <= kAdvanceEnd) {
                x = AddClamped(x, -1);
                spriteIndex = WalkTile(c);
            } else if (c <= kBlow) {
                spriteIndex = c % 4 < 2 ? kTileStrikeA : kTileStrikeB;
                if (c == kBlow) Strike();
            } else if (c <= kRetreatEnd) {
                x = AddClamped(x, 1);
                spriteIndex = WalkTile(c);
            } else {
                SetAction(ACTION_IDLE);
            }
            break;
        default:
            break;
    }
    number->Update();
    // The gauge gains 1 on counters 1, 6, 11 and so on, whatever the action, so an empty gauge
    // fills in about 500 frames; values above 100 are set back to 100.
    if (counter % kGaugeEvery == 1) charInfo.atb = charInfo.atb >= kGaugeFull ? kGaugeFull : charInfo.atb + 1;
    ++counter;
}

// The blow falls on the target slot, or on the first living enemy when the
// target has fallen or is not an enemy of this battle.
void CCharacter::Strike() {
    CBattleSystem* battle = CBattleSystem::GetInstance();
    int32_t t = actionParam.target;
    // Falls back when the slot is out of range or its enemy has fallen; with no enemy left, the
    // blow is lost.
    if (t < 0 || t >= battle->enemyCount || !IsEnemyAlive(battle->enemies[t]))
        t = battle->GetFirstLivingEnemy();
    if (t < 0) return;
    battle->enemies[t]->TakeDamage(actionParam.power);
}

void CCharacter::TakeDamage(int32_t amount) {
    // A negative amount, a heal, shows green; damage shows white.
    const int32_t color = amount < 0 ? kit::MakeColor(96, 255, 96) : kit::MakeColor(255, 255, 255);
    const int32_t n = NumberCellCount(amount);
    // Centred over the 27-pixel tile at 8 pixels a cell: 3 cells give (27 - 24) / 2 = 1, so x =
    // homeX + 1.
    number->Start(AddClamped(homeX, (kTileSize - 8 * n) / 2), AddClamped(homeY, 15), color, amount);
    charInfo.hp = HitPointsAfter(charInfo.hp, amount);
}
