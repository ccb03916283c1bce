// The enemy tables: EnemyPartyTable.csv, ArrangeTable.csv and EnemyTable.csv
// under ./res/tables, read anew for every battle.
#pragma once

#include <cstdint>

class CEnemy;

// Builds the enemies of party partyId into enemies[0..enemyCount-1] (all null
// on entry), at most ten, each at its slot's home position with its picture
// loaded. Ends the program when a table cannot be read or does not hold the
// party or its arrangement. Returns true.
bool LoadEnemyTables(int32_t partyId, CEnemy* enemies[10], int32_t& enemyCount);
