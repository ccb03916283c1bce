/*
 * Builds the main dialog: the constructor binds the four buttons and the tab-change notification
 * to handlers, and OnInitDialog sets up the controls, then runs the table steps in the same order
 * as the check button does. InitControls creates the character page inside the tab control; if
 * that fails it warns and returns, so the page is neither placed nor shown and the money box is
 * not set. Each clear method empties the entry pointers before freeing the records they point to.
 */
#include "editor/main_dlg.h"

#include <string>

#include "editor/dialog_templates.h"
#include "editor/resource_ids.h"
#include "platform/dlg/message_box.h"

CMainDlg::CMainDlg()
    : dlg::Dialog(MainDialogTemplate()),
      m_CharInfo{},
      m_nMoney(0),
      m_nPartyNum(0),
      m_hIcon(dlg::Icon::FromResources({":/tamvelde/icon_16.png", ":/tamvelde/icon_24.png",
                                        ":/tamvelde/icon_32.png", ":/tamvelde/icon_48.png",
                                        ":/tamvelde/icon_256.png"})) {
    OnClicked(IDC_START, [this] { OnBnClickedStart(); });
    OnClicked(IDC_CHECK, [this] { OnBnClickedCheck(); });
    OnClicked(IDC_SAVE, [this] { OnBnClickedSave(); });
    OnSelectionChanged(IDC_TAB_CHAR,
                       [this](const dlg::Notification* n, long* r) { OnTcnSelchangeTabChar(n, r); });
    OnClicked(IDC_LOAD, [this] { OnBnClickedLoad(); });
}

CMainDlg::~CMainDlg() {
    ClearEnemyPartyList();
    ClearFieldList();
}

void CMainDlg::ClearEnemyPartyList() {
    m_EnemyPartyEntries.clear();
    // Swapping with an empty vector frees the storage, which clear alone would keep.
    std::vector<std::unique_ptr<ENEMY_PARTY_INFO_ST>>().swap(m_EnemyPartyList);
}

void CMainDlg::ClearFieldList() {
    m_FieldEntries.clear();
    std::vector<std::unique_ptr<FIELD_INFO_ST>>().swap(m_FieldList);
}

bool CMainDlg::OnInitDialog() {
    dlg::Dialog::OnInitDialog();
    SetIcon(m_hIcon);  // one icon serves every size here
    InitControls();
    LoadFieldTable();
    CheckEnemyTable();
    LoadEnemyPartyTable();
    CheckArrangeTable();
    CheckCommandTable();
    return true;
}

void CMainDlg::InitControls() {
    for (const char* size : {"1人", "2人", "3人", "4人"}) AddEntry(IDC_PARTY_SIZE, size);
    // Index 3 is "4人", so a new set-up starts with four members.
    SelectEntry(IDC_PARTY_SIZE, 3);

    for (int i = 0; i < 4; ++i) InsertTab(IDC_TAB_CHAR, i, "CHAR " + std::to_string(i + 1));
    SelectTab(IDC_TAB_CHAR, 0);

    if (!m_wndTabChar.CreateInside(*this, IDC_TAB_CHAR)) {
        dlg::ShowMessageBox(this, "m_wndTabChar.Create error", dlg::MessageIcon::Warning);
        return;
    }
    // Below the row of tabs, inside the pane's border.
    const dlg::Rect tab = ClientRect(IDC_TAB_CHAR);
    m_wndTabChar.MoveTo({tab.x + 4, tab.y + 20, tab.width - 8, tab.height - 24});
    m_wndTabChar.Show(true);
    SetItemText(IDC_MONEY, "0");
}
