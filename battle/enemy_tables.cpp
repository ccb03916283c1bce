#include "battle/enemy_tables.h"

#include <cstring>

#include "battle/enemy.h"
#include "battle/program.h"
#include "common/csv.h"
#include "common/shared_values.h"
#include "common/text_file.h"

namespace {

constexpr int kSlotCount = 10;
constexpr int kMaxEnemies = 10;

struct ENEMY_PARTY_ROW_ST {
    int32_t id;
    char name[129];
    int32_t enemyCount;
    int32_t arrangeId;
    int32_t enemyIds[kSlotCount];
    int32_t unused[4];
};

struct ARRANGE_INFO_ST {
    int32_t id;
    int32_t unused;
    struct {
        int32_t x;
        int32_t y;
    } homePositions[kSlotCount];
};

// An open table with its two header lines dropped; ends the program when the
// file cannot be opened or read.
class TableReader {
public:
    explicit TableReader(const char* path) : path_(path), reader_(path) {
        if (!reader_.IsOpen()) Fail();
        Next();
        Next();
    }

    // The next row into line; false at the end of the file.
    bool Next() {
        if (reader_.ReadLine(line, sizeof line)) return true;
        if (reader_.Failed()) Fail();
        return false;
    }

    const char* path() const { return path_; }

    char line[kBattleLineBytes];

private:
    [[noreturn]] void Fail() { ErrorExit("ファイル読み込み失敗 [%s]", path_); }

    const char* path_;
    TextLineReader reader_;
};

ENEMY_PARTY_ROW_ST ReadPartyRow(int32_t partyId) {
    ENEMY_PARTY_ROW_ST row{};
    TableReader table(kEnemyPartyTablePath);
    while (table.Next()) {
        char* cursor = table.line;
        if (GetCsvInt(cursor) != partyId) continue;
        row.id = partyId;
        // A name that no separator ends stays empty.
        char nameScratch[1024] = {};
        GetCsvToken(cursor, nameScratch, sizeof nameScratch);
        // The row keeps 128 bytes of a longer name (the battle does not show it).
        std::memcpy(row.name, nameScratch, strnlen(nameScratch, sizeof row.name - 1));
        row.enemyCount = GetCsvInt(cursor);
        row.arrangeId = GetCsvInt(cursor);
        for (int32_t& id : row.enemyIds) id = GetCsvInt(cursor);
        for (int32_t& value : row.unused) value = GetCsvInt(cursor);
        return row;
    }
    ErrorExit("敵パーティIDが見つかりません [%s: %d]", table.path(), partyId);
}

ARRANGE_INFO_ST ReadArrangeRow(int32_t arrangeId) {
    ARRANGE_INFO_ST row{};
    TableReader table(kArrangeTablePath);
    while (table.Next()) {
        char* cursor = table.line;
        if (GetCsvInt(cursor) != arrangeId) continue;
        row.id = arrangeId;
        row.unused = GetCsvInt(cursor);
        for (auto& position : row.homePositions) {
            position.x = GetCsvInt(cursor);
            position.y = GetCsvInt(cursor);
        }
        return row;
    }
    ErrorExit("配置IDが見つかりません [%s: %d]", table.path(), arrangeId);
}

// Fills the enemy from the rest of its row, the cursor standing after the id.
void ReadEnemyColumns(char* cursor, CEnemy& enemy) {
    ENEMY_INFO_ST& info = enemy.enemyInfo;
    GetCsvToken(cursor, info.name, sizeof info.name);
    info.column3 = GetCsvInt(cursor);
    info.maxHp = GetCsvInt(cursor);
    info.maxMp = GetCsvInt(cursor);
    info.atb = GetCsvInt(cursor);
    info.attack = GetCsvInt(cursor);
    for (int32_t& value : info.rest) value = GetCsvInt(cursor);
    enemy.hp = info.maxHp;
    enemy.mp = info.maxMp;
}

}  // namespace

bool LoadEnemyTables(int32_t partyId, CEnemy* enemies[10], int32_t& enemyCount) {
    const ENEMY_PARTY_ROW_ST party = ReadPartyRow(partyId);
    const ARRANGE_INFO_ST arrange = ReadArrangeRow(party.arrangeId);

    int32_t built = 0;
    {
        TableReader table(kEnemyTablePath);
        // Counted only after a whole row, so one row can take the count past
        // enemyCount; never past the ten slots.
        while (built < kMaxEnemies && table.Next()) {
            for (int slot = 0; slot < kSlotCount && built < kMaxEnemies; ++slot) {
                char* cursor = table.line;
                const int32_t id = GetCsvInt(cursor);
                if (id != party.enemyIds[slot]) continue;
                CEnemy* enemy = new CEnemy;
                enemies[built] = enemy;
                ++built;
                enemy->homeX = enemy->x = arrange.homePositions[slot].x;
                enemy->homeY = enemy->y = arrange.homePositions[slot].y;
                enemy->enemyInfo.id = id;
                ReadEnemyColumns(cursor, *enemy);
                enemy->LoadEnemyImage();
            }
            if (built >= party.enemyCount) break;
        }
    }
    enemyCount = built;
    return true;
}
