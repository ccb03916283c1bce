// Values the battle program, the editor and their harnesses must spell alike:
// written here once, so that one side cannot drift from the other.
#pragma once

// The battle program's window; the editor finds it by this title (compared
// without regard to case) to send it the battle start message.
constexpr const char* kBattleWindowTitle = "Olvarin";

// The table files, relative to the working folder. The battle program reads
// the enemy party, arrangement and enemy tables; the editor lists fields and
// enemy parties and checks that the others exist.
constexpr const char* kFieldTablePath = "./res/tables/Field.csv";
constexpr const char* kEnemyPartyTablePath = "./res/tables/EnemyPartyTable.csv";
constexpr const char* kArrangeTablePath = "./res/tables/ArrangeTable.csv";
constexpr const char* kEnemyTablePath = "./res/tables/EnemyTable.csv";
constexpr const char* kCommandTablePath = "./res/tables/CommandTable.csv";

// The party of the default battle, in the party file format the editor saves.
constexpr const char* kDefaultSetupPath = "./res/default.csv";

// The battle program's font face, "ＭＳ ゴシック", spelt in its cp932 bytes so
// that a build whose literals stay UTF-8 (the fuzz build) asks for the same face.
constexpr const char* kDefaultFontFace = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
