// "開始": the set-up, with the chosen field and enemy party, to the running
// battle program.
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "common/shared_values.h"
#include "editor/main_dlg.h"
#include "editor/resource_ids.h"
#include "platform/dlg/application.h"
#include "platform/dlg/errors.h"
#include "platform/winmsg/winmsg.h"

namespace {

// The record the selected entry was made from. Throws InvalidArgument when
// nothing is selected or the record has left its list since (a reload that
// failed after clearing it).
template <class Record>
const Record& SelectedRecord(const CMainDlg& dlg, int comboId, const std::vector<const Record*>& entries,
                             const std::vector<std::unique_ptr<Record>>& list) {
    const int selection = dlg.EntrySelection(comboId);
    if (selection < 0 || static_cast<size_t>(selection) >= entries.size()) throw dlg::InvalidArgument();
    const Record* record = entries[selection];
    for (const auto& owned : list) {
        if (owned.get() == record) return *record;
    }
    throw dlg::InvalidArgument();
}

}  // namespace

void CMainDlg::OnBnClickedStart() {
    UpdateSetupFromControls();

    // Records are copied whole, filler bytes included: the receiver reads the
    // 904 bytes as they are.
    BATTLE_SETUP_ST setup;
    std::memset(&setup, 0, sizeof setup);
    std::memcpy(&setup.fieldInfo, &SelectedRecord(*this, IDC_FIELD_LIST, m_FieldEntries, m_FieldList),
                sizeof setup.fieldInfo);
    std::memcpy(&setup.enemyPartyInfo,
                &SelectedRecord(*this, IDC_ENEMY_PARTY_LIST, m_EnemyPartyEntries, m_EnemyPartyList),
                sizeof setup.enemyPartyInfo);
    setup.money = m_nMoney;
    setup.partySize = m_nPartyNum;
    std::memcpy(setup.charInfo, m_CharInfo, sizeof setup.charInfo);

    const std::optional<winmsg::Window> battle = winmsg::FindWindow(kBattleWindowTitle);
    if (!battle) return;
    const dlg::Application* app = dlg::Application::Instance();
    const dlg::Dialog* mainWindow = app != nullptr ? app->MainWindow() : nullptr;
    // Blocks until the battle program has set the battle up (within one of its
    // frames), or gives up after winmsg::kSendDeadlineMs when it does not answer
    // (stopped, hung, or in its error box): the click then ends as when no
    // window is found, nothing shown.
    winmsg::SendCopyData(*battle, mainWindow != nullptr ? mainWindow->NativeWindowId() : 0,
                         BATTLE_SETUP_DATA_ID, sizeof setup, &setup);
}
