// The editor's main dialog: the set-up being edited, the field and
// enemy-party lists read from the tables, and the character page inside its
// tab control. Painting, the minimised window included, is the toolkit's.
#pragma once

#include <memory>
#include <vector>

#include "common/records.h"
#include "editor/tab_char_wnd.h"
#include "platform/dlg/dialog.h"
#include "platform/dlg/icon.h"

class CMainDlg : public dlg::Dialog {
public:
    CMainDlg();
    ~CMainDlg() override;

    // Delete every record of the list and leave it empty, storage freed.
    void ClearEnemyPartyList();
    void ClearFieldList();

    // The table steps; the callers do not look at their results.
    bool LoadFieldTable();
    bool CheckEnemyTable();
    bool LoadEnemyPartyTable();
    bool CheckArrangeTable();
    bool CheckCommandTable();

    // Takes the page's four slots, the money and the party size into the
    // dialog; and shows the dialog's set-up in the page and the controls.
    void UpdateSetupFromControls();
    void UpdateControlsFromSetup();

    // Handlers.
    void OnBnClickedStart();
    void OnBnClickedCheck();
    void OnBnClickedSave();
    void OnTcnSelchangeTabChar(const dlg::Notification* pNMHDR, long* pResult);
    void OnBnClickedLoad();

    CHAR_INFO_ST m_CharInfo[4];
    std::vector<std::unique_ptr<ENEMY_PARTY_INFO_ST>> m_EnemyPartyList;  // file order
    CTabCharWnd m_wndTabChar;
    int32_t m_nMoney;
    int32_t m_nPartyNum;  // 1 to 4; 0 until first read from the party-size list
    std::vector<std::unique_ptr<FIELD_INFO_ST>> m_FieldList;  // file order
    dlg::Icon m_hIcon;

    // The record each combo entry was made from, by entry position; emptied
    // with its list, so an entry left over from an earlier load names nothing.
    std::vector<const FIELD_INFO_ST*> m_FieldEntries;
    std::vector<const ENEMY_PARTY_INFO_ST*> m_EnemyPartyEntries;

protected:
    bool OnInitDialog() override;
    void InitControls();
};
