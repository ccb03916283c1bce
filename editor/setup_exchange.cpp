// Moving the set-up between the controls and the main dialog.
#include <cstring>
#include <string>

#include "common/csv.h"
#include "editor/main_dlg.h"
#include "editor/resource_ids.h"

void CMainDlg::OnTcnSelchangeTabChar(const dlg::Notification*, long* pResult) {
    m_wndTabChar.ChangeChar(TabSelection(IDC_TAB_CHAR));
    *pResult = 0;
}

void CMainDlg::UpdateSetupFromControls() {
    m_nMoney = ParseDecimalInt(ItemText(IDC_MONEY).c_str());
    m_nPartyNum = EntrySelection(IDC_PARTY_SIZE) + 1;
    if (!m_wndTabChar.IsBuilt()) return;  // without the page there is nothing to read
    CTabCharWnd& page = m_wndTabChar;
    page.ExchangeData(true);  // a failed read keeps what was read before the failing box
    CopyCharName(page.m_CurChar, page.m_strName);
    page.m_CharArray[page.m_nCurIndex] = page.m_CurChar;
    std::memcpy(m_CharInfo, page.m_CharArray, sizeof m_CharInfo);
}

void CMainDlg::UpdateControlsFromSetup() {
    CTabCharWnd& page = m_wndTabChar;
    page.m_CurChar = m_CharInfo[page.m_nCurIndex];
    page.m_strName.assign(page.m_CurChar.name, strnlen(page.m_CurChar.name, sizeof page.m_CurChar.name));
    std::memcpy(page.m_CharArray, m_CharInfo, sizeof m_CharInfo);
    if (page.IsBuilt()) page.ExchangeData(false);
    SetItemText(IDC_MONEY, std::to_string(m_nMoney));
    SelectEntry(IDC_PARTY_SIZE, m_nPartyNum >= 1 ? m_nPartyNum - 1 : -1);  // no entry for other sizes
}
