/*
 * Implements the character page: OnInitDialog limits the name box and fills the position list,
 * DoDataExchange binds each control to m_CurChar or m_strName, and ChangeChar stores the shown
 * slot in m_CharArray before showing another. The name reaches the record's fixed array only
 * through CopyCharName, which the main dialog also calls before taking m_CharArray.
 */
#include "editor/tab_char_wnd.h"

#include <algorithm>
#include <cstring>

#include "editor/dialog_templates.h"
#include "editor/resource_ids.h"
#include "platform/dlg/data_exchange.h"

namespace {

// The party file has no escaping: a "," or a line end inside a name would
// corrupt the member line it is saved in.
constexpr const char* kRefusedNameBytes = ",\r\n";

}  // namespace

void CopyCharName(CHAR_INFO_ST& info, const std::string& name) {
    // One byte is kept for the terminator: a name as long as the array loses its last byte, and
    // the zero fill ends every shorter one.
    const size_t n = std::min(name.size(), sizeof info.name - 1);
    std::memset(info.name, 0, sizeof info.name);
    std::memcpy(info.name, name.data(), n);
}

CTabCharWnd::CTabCharWnd() : dlg::Dialog(TabCharTemplate()), m_CurChar{}, m_nCurIndex(0), m_CharArray{} {}

bool CTabCharWnd::OnInitDialog() {
    dlg::Dialog::OnInitDialog();
    // The same length limit as CopyCharName, plus the bytes a party file line cannot hold.
    RestrictText(IDC_CHAR_NAME, sizeof m_CurChar.name - 1, kRefusedNameBytes);
    AddEntry(IDC_CHAR_POSITION, "前衛");
    AddEntry(IDC_CHAR_POSITION, "後衛");
    SelectEntry(IDC_CHAR_POSITION, 0);
    return true;
}

void CTabCharWnd::DoDataExchange(dlg::DataExchange& dx) {
    CHAR_INFO_ST& c = m_CurChar;
    dx.Integer(IDC_CHAR_ID, c.id);
    dx.Text(IDC_CHAR_NAME, m_strName);
    dx.Integer(IDC_CHAR_LEVEL, c.level);
    dx.Integer(IDC_CHAR_JOB_LEVEL, c.jobLevel);
    dx.ListIndex(IDC_CHAR_POSITION, c.position);
    dx.Integer(IDC_CHAR_EXP, c.exp);
    dx.Integer(IDC_CHAR_HP, c.hp);
    dx.Integer(IDC_CHAR_MAX_HP, c.maxHp);
    dx.Integer(IDC_CHAR_MP, c.mp);
    dx.Integer(IDC_CHAR_MAX_MP, c.maxMp);
    dx.Integer(IDC_CHAR_ATB, c.atb);
    dx.Check(IDC_CHAR_POISON, c.poison);
    dx.Check(IDC_CHAR_TOAD, c.toad);
    dx.Check(IDC_CHAR_PARALYSIS, c.paralysis);
    dx.Check(IDC_CHAR_MINI, c.mini);
    dx.Check(IDC_CHAR_PETRIFY, c.petrify);
    dx.Check(IDC_CHAR_BLIND, c.blind);
    dx.Check(IDC_CHAR_ZOMBIE, c.zombie);
    dx.Check(IDC_CHAR_SILENCE, c.silence);
    dx.Integer(IDC_CHAR_ATTACK, c.attack);
    dx.Integer(IDC_CHAR_DEFENSE, c.defense);
    dx.Integer(IDC_CHAR_MAGIC_DEFENSE, c.magicDefense);
    dx.Integer(IDC_CHAR_EVADE, c.evade);
    dx.Integer(IDC_CHAR_MAGIC_EVADE, c.magicEvade);
    dx.Integer(IDC_CHAR_WEIGHT, c.weight);
    dx.Integer(IDC_CHAR_STRENGTH, c.strength);
    dx.Integer(IDC_CHAR_VITALITY, c.vitality);
    dx.Integer(IDC_CHAR_AGILITY, c.agility);
    dx.Integer(IDC_CHAR_MAGIC, c.magic);
    dx.Integer(IDC_CHAR_SPIRIT, c.spirit);
    dx.Integer(IDC_CHAR_LUCK, c.luck);
}

void CTabCharWnd::ChangeChar(int index) {
    // An index outside 0 to 3, such as -1, changes nothing, not even the shown slot's stored copy.
    if (index < 0 || index >= 4) return;
    ExchangeData(true);  // a failed read keeps what was read before the failing box
    CopyCharName(m_CurChar, m_strName);
    // Stored under the old index before m_nCurIndex moves; reversing the order would file the
    // edits under the new slot.
    m_CharArray[m_nCurIndex] = m_CurChar;
    m_CurChar = m_CharArray[index];
    // strnlen stops at the array end, so a name without a terminator is still bounded.
    m_strName.assign(m_CurChar.name, strnlen(m_CurChar.name, sizeof m_CurChar.name));
    m_nCurIndex = index;
    ExchangeData(false);
}
