/*
 * Builds the editor's two dialog layouts, each once, as function-local statics returned by
 * reference: the top-level main dialog and the child page of character values. Small helpers fill
 * ControlTemplate values with the style sets that many controls share, so each entry reads as
 * kind, id, text, position and size in dialog units. Each template names its own face and pixel
 * size, and those set how large its dialog units come out on screen.
 */
#include "editor/dialog_templates.h"

#include "editor/resource_ids.h"

using dlg::ControlKind;
using dlg::kNoId;

namespace {

// The installed Japanese faces stand in for the system fonts the layout was
// made for. The main dialog has the fixed-pitch face at 11 pixels: at 12 its
// labels would run into the boxes beside them. The page has the proportional
// face at 9 pixels: its dialog units then still keep the right column inside
// the tab pane (a 5-pixel average width, as the fixed-pitch face at 10), while
// its narrower kana let each status box hold its indicator and its text
// ("カエル", "ゾンビ") within the template's 29 units.
constexpr const char* kMainFace = "IPAGothic";
constexpr int kMainFontPixels = 11;
constexpr const char* kPageFace = "IPAPGothic";
constexpr int kPageFontPixels = 9;

// Shared style sets: a centred label, a left-aligned label, a sunken centred indicator, a tab-stop
// button, a sorted drop-down list with a vertical scroll bar, and below it the right-aligned
// number box.
constexpr uint32_t kLabel = dlg::kGroup | dlg::kAlignCenter;
constexpr uint32_t kLeftLabel = dlg::kGroup | dlg::kAlignLeft;
constexpr uint32_t kIndicator = dlg::kGroup | dlg::kAlignCenter | dlg::kSunken;
constexpr uint32_t kButton = dlg::kTabStop;
constexpr uint32_t kSortedList = dlg::kDropDownList | dlg::kSorted | dlg::kVScroll | dlg::kTabStop;
// Every numeric field of the page takes this set through NumberBox; the money box of the main
// dialog spells its own style without kAlignRight.
constexpr uint32_t kNumberBox =
    dlg::kDigitsOnly | dlg::kAlignRight | dlg::kAutoHScroll | dlg::kBorder | dlg::kTabStop;

// Labels all share kNoId, so none can be told apart by id; text that must change later needs an id
// of its own, as the four table indicators have.
dlg::ControlTemplate Label(const char* text, int x, int y, int cx, int cy, uint32_t style = kLabel) {
    return {ControlKind::Static, kNoId, text, x, y, cx, cy, style};
}

// No caption by default: the page frames its columns with four untitled group boxes.
dlg::ControlTemplate Group(int x, int y, int cx, int cy, const char* text = "") {
    return {ControlKind::GroupBox, kNoId, text, x, y, cx, cy, 0};
}

// Number boxes start with empty text.
dlg::ControlTemplate NumberBox(int id, int x, int y, int cx, int cy) {
    return {ControlKind::Edit, id, "", x, y, cx, cy, kNumberBox};
}

// Status boxes are check boxes with kAutoCheck and a tab stop.
dlg::ControlTemplate StatusBox(int id, const char* text, int x, int y, int cx, int cy) {
    return {ControlKind::CheckBox, id, text, x, y, cx, cy, dlg::kAutoCheck | dlg::kTabStop};
}

}  // namespace

// The main dialog: 319 by 221 units with the fixed-pitch face. The left group holds the four table
// names, each with an indicator preset to "OK" at x 86, beside the check button; to the right are
// the party size, money, enemy party and field choices, with the start button at the top right and
// load and save just above the tab control.
const dlg::DialogTemplate& MainDialogTemplate() {
    static const dlg::DialogTemplate tmpl{
        IDD_MAIN_DIALOG,
        dlg::DialogKind::TopLevel,
        "Tamvelde",
        319,
        221,
        kMainFace,
        kMainFontPixels,
        true,
        {
            Group(4, 3, 171, 80, "テーブル"),
            Label("EnemyTable", 11, 17, 66, 10, kLeftLabel),
            {ControlKind::Static, IDC_ENEMY_TABLE_STATUS, "OK", 86, 17, 32, 10, kIndicator},
            Label("EnemyPartyTable", 11, 33, 66, 10, kLeftLabel),
            {ControlKind::Static, IDC_ENEMY_PARTY_TABLE_STATUS, "OK", 86, 33, 32, 10, kIndicator},
            Label("ArrangeTable", 11, 50, 66, 10, kLeftLabel),
            {ControlKind::Static, IDC_ARRANGE_TABLE_STATUS, "OK", 86, 50, 32, 10, kIndicator},
            Label("CommandTable", 11, 66, 66, 10, kLeftLabel),
            {ControlKind::Static, IDC_COMMAND_TABLE_STATUS, "OK", 86, 66, 32, 10, kIndicator},
            {ControlKind::PushButton, IDC_CHECK, "チェック", 129, 15, 40, 17, kButton},
            Label("出撃人数", 179, 11, 32, 10),
            {ControlKind::ComboBox, IDC_PARTY_SIZE, "", 217, 8, 37, 124, kSortedList},
            Label("所有ギル", 179, 27, 29, 10),
            {ControlKind::Edit, IDC_MONEY, "", 217, 25, 45, 13,
             dlg::kDigitsOnly | dlg::kAutoHScroll | dlg::kBorder | dlg::kTabStop},
            Label("EnemyParty", 179, 61, 35, 10, kLeftLabel),
            {ControlKind::ComboBox, IDC_ENEMY_PARTY_LIST, "", 217, 59, 93, 216, kSortedList},
            {ControlKind::TabControl, IDC_TAB_CHAR, "", 4, 89, 312, 129, 0},
            {ControlKind::PushButton, IDC_LOAD, "読込", 245, 82, 34, 15, kButton},
            {ControlKind::PushButton, IDC_SAVE, "保存", 282, 82, 34, 15, kButton},
            {ControlKind::PushButton, IDC_START, "開始", 267, 5, 49, 19, kButton},
            Label("フィールド", 179, 45, 32, 10),
            {ControlKind::ComboBox, IDC_FIELD_LIST, "", 217, 42, 64, 124, kSortedList},
        },
    };
    return tmpl;
}

// The character page: 365 by 118 units with the proportional face, in four framed columns. The
// first holds id, name, levels, position and experience; the second current and maximum HP and MP,
// each pair split by a left-aligned slash at x 150, then ATB; the last two hold six values each,
// with labels at x 214 and 291 and boxes at 235 and 313.
const dlg::DialogTemplate& TabCharTemplate() {
    static const dlg::DialogTemplate tmpl{
        IDD_TAB_CHAR,
        dlg::DialogKind::Child,
        "",
        365,
        118,
        kPageFace,
        kPageFontPixels,
        false,
        {
            Group(1, 0, 82, 104),
            Label("ID", 5, 8, 18, 9),
            NumberBox(IDC_CHAR_ID, 27, 7, 30, 12),
            Label("名前", 5, 24, 18, 9),
            {ControlKind::Edit, IDC_CHAR_NAME, "", 27, 23, 51, 12,
             dlg::kAlignLeft | dlg::kAutoHScroll | dlg::kBorder | dlg::kTabStop},
            Label("LV", 5, 40, 18, 9),
            NumberBox(IDC_CHAR_LEVEL, 27, 39, 26, 12),
            Label("JLV", 5, 56, 18, 9),
            NumberBox(IDC_CHAR_JOB_LEVEL, 27, 55, 26, 12),
            Label("位置", 5, 72, 18, 9),
            {ControlKind::ComboBox, IDC_CHAR_POSITION, "", 27, 71, 40, 40,
             dlg::kDropDownList | dlg::kVScroll | dlg::kTabStop},
            Label("経験", 5, 88, 18, 9),
            NumberBox(IDC_CHAR_EXP, 27, 87, 51, 12),

            Group(87, 0, 115, 58),
            Label("HP", 94, 9, 14, 9),
            NumberBox(IDC_CHAR_HP, 111, 7, 38, 12),
            Label("／", 150, 9, 12, 9, kLeftLabel),
            NumberBox(IDC_CHAR_MAX_HP, 158, 7, 38, 12),
            Label("MP", 94, 25, 14, 9),
            NumberBox(IDC_CHAR_MP, 111, 24, 38, 12),
            Label("／", 150, 26, 12, 9, kLeftLabel),
            NumberBox(IDC_CHAR_MAX_MP, 158, 24, 38, 12),
            Label("ATB", 94, 42, 14, 9),
            NumberBox(IDC_CHAR_ATB, 111, 41, 26, 12),

            Group(87, 58, 115, 46),
            StatusBox(IDC_CHAR_POISON, "毒", 93, 66, 22, 9),
            StatusBox(IDC_CHAR_TOAD, "カエル", 126, 66, 29, 9),
            StatusBox(IDC_CHAR_ZOMBIE, "ゾンビ", 164, 66, 29, 9),
            StatusBox(IDC_CHAR_PARALYSIS, "マヒ", 93, 77, 24, 9),
            StatusBox(IDC_CHAR_MINI, "小人", 126, 77, 29, 9),
            StatusBox(IDC_CHAR_SILENCE, "沈黙", 164, 77, 29, 9),
            StatusBox(IDC_CHAR_PETRIFY, "石化", 93, 88, 29, 9),
            StatusBox(IDC_CHAR_BLIND, "暗闇", 126, 88, 29, 9),

            Group(206, 0, 74, 104),
            Label("攻撃", 214, 9, 17, 9),
            NumberBox(IDC_CHAR_ATTACK, 235, 7, 35, 12),
            Label("防御", 214, 25, 17, 9),
            NumberBox(IDC_CHAR_DEFENSE, 235, 23, 35, 12),
            Label("魔防", 214, 41, 17, 9),
            NumberBox(IDC_CHAR_MAGIC_DEFENSE, 235, 39, 35, 12),
            Label("回避", 214, 57, 17, 9),
            NumberBox(IDC_CHAR_EVADE, 235, 55, 35, 12),
            Label("魔避", 214, 73, 17, 9),
            NumberBox(IDC_CHAR_MAGIC_EVADE, 235, 71, 35, 12),
            Label("重量", 214, 89, 17, 9),
            NumberBox(IDC_CHAR_WEIGHT, 235, 87, 35, 12),

            Group(283, 0, 74, 104),
            Label("力", 291, 9, 17, 9),
            NumberBox(IDC_CHAR_STRENGTH, 313, 7, 35, 12),
            Label("体力", 291, 25, 17, 9),
            NumberBox(IDC_CHAR_VITALITY, 313, 23, 35, 12),
            Label("素早", 291, 41, 17, 9),
            NumberBox(IDC_CHAR_AGILITY, 313, 39, 35, 12),
            Label("魔力", 291, 57, 17, 9),
            NumberBox(IDC_CHAR_MAGIC, 313, 55, 35, 12),
            Label("精神", 291, 73, 17, 9),
            NumberBox(IDC_CHAR_SPIRIT, 313, 71, 35, 12),
            Label("運", 291, 89, 17, 9),
            NumberBox(IDC_CHAR_LUCK, 313, 87, 35, 12),
        },
    };
    return tmpl;
}
