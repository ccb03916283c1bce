/*
 * Rebuilds the window's four text lines naming the living enemies by kind, with a count after any
 * kind that appears more than once.
 */
#include "battle/windows/enemy_party_window.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "battle/enemy.h"

namespace {

struct KindEntry {
    int count;
    std::string name;
};

}  // namespace

void CEnemyPartyWindow::UpdateEnemyList() {
    for (char* line : lines) line[0] = '\0';
    if (enemies == nullptr) return;

    // std::map orders the kinds by id, so the lines follow ascending id whatever the slot order.
    std::map<int32_t, KindEntry> kinds;
    for (int slot = 0; slot < 10; ++slot) {
        const CEnemy* enemy = enemies[slot];
        if (enemy == nullptr || enemy->hp <= 0) continue;
        const ENEMY_INFO_ST& info = enemy->enemyInfo;
        auto [it, inserted] = kinds.try_emplace(
            info.id, KindEntry{1, std::string(info.name, strnlen(info.name, sizeof info.name))});
        if (!inserted) ++it->second.count;
    }

    int line = 0;
    for (const auto& [id, kind] : kinds) {
        // Only the first four kinds get a line.
        if (line == 4) break;
        if (kind.count == 1) {
            snprintf(lines[line], sizeof lines[line], "%s", kind.name.c_str());
        } else {
            // Three living enemies of one id show as the name followed by " 3"; snprintf cuts a
            // line that does not fit.
            snprintf(lines[line], sizeof lines[line], "%s %d", kind.name.c_str(), kind.count);
        }
        ++line;
    }
}
