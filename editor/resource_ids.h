// Ids of the editor's dialogs and controls. The character page has its own
// control 1019 beside the main dialog's: each dialog looks up its own.
#pragma once

// Main dialog, template 102.
constexpr int IDD_MAIN_DIALOG = 102;
// The main dialog's controls, looked up in CMainDlg by these numbers; each must match its control
// in template 102.
constexpr int IDC_START = 1000;
constexpr int IDC_CHECK = 1001;
constexpr int IDC_ENEMY_TABLE_STATUS = 1002;
constexpr int IDC_ENEMY_PARTY_TABLE_STATUS = 1003;
constexpr int IDC_ARRANGE_TABLE_STATUS = 1004;
constexpr int IDC_COMMAND_TABLE_STATUS = 1005;
constexpr int IDC_ENEMY_PARTY_LIST = 1006;
// Entries 0 to 3 stand for 1 to 4 members: the selected index plus one becomes m_nPartyNum.
constexpr int IDC_PARTY_SIZE = 1008;
constexpr int IDC_SAVE = 1009;
constexpr int IDC_LOAD = 1010;
constexpr int IDC_FIELD_LIST = 1011;
// The character page is created inside this control and placed in its client area.
constexpr int IDC_TAB_CHAR = 1012;
// Only CMainDlg's ItemText and SetItemText use it, so it never reaches the page's experience box
// of the same number.
constexpr int IDC_MONEY = 1019;

// Character page, template 129.
constexpr int IDD_TAB_CHAR = 129;
// The character page's controls, each bound in DoDataExchange to m_strName or one field of
// m_CurChar; each must match template 129.
constexpr int IDC_CHAR_ID = 1013;
constexpr int IDC_CHAR_NAME = 1014;
constexpr int IDC_CHAR_LEVEL = 1015;
constexpr int IDC_CHAR_JOB_LEVEL = 1016;
// A two-entry list whose selected index is exchanged as the record's position.
constexpr int IDC_CHAR_POSITION = 1017;
constexpr int IDC_CHAR_POISON = 1018;
constexpr int IDC_CHAR_EXP = 1019;
constexpr int IDC_CHAR_HP = 1020;
constexpr int IDC_CHAR_MAX_HP = 1021;
constexpr int IDC_CHAR_MP = 1022;
constexpr int IDC_CHAR_MAX_MP = 1023;
constexpr int IDC_CHAR_ATB = 1024;
constexpr int IDC_CHAR_PARALYSIS = 1025;
constexpr int IDC_CHAR_PETRIFY = 1026;
constexpr int IDC_CHAR_TOAD = 1027;
constexpr int IDC_CHAR_MINI = 1028;
constexpr int IDC_CHAR_BLIND = 1029;
constexpr int IDC_CHAR_ATTACK = 1030;
constexpr int IDC_CHAR_DEFENSE = 1031;
constexpr int IDC_CHAR_MAGIC_DEFENSE = 1032;
constexpr int IDC_CHAR_EVADE = 1033;
constexpr int IDC_CHAR_MAGIC_EVADE = 1034;
constexpr int IDC_CHAR_WEIGHT = 1035;
constexpr int IDC_CHAR_STRENGTH = 1036;
constexpr int IDC_CHAR_VITALITY = 1037;
constexpr int IDC_CHAR_AGILITY = 1038;
constexpr int IDC_CHAR_MAGIC = 1039;
constexpr int IDC_CHAR_SPIRIT = 1040;
constexpr int IDC_CHAR_LUCK = 1041;
constexpr int IDC_CHAR_ZOMBIE = 1042;
constexpr int IDC_CHAR_SILENCE = 1043;
