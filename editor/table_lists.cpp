// The table steps: which table files exist, and the field and enemy-party
// lists with their combo boxes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/csv.h"
#include "common/shared_values.h"
#include "common/text_file.h"
#include "editor/main_dlg.h"
#include "editor/resource_ids.h"
#include "platform/dlg/errors.h"
#include "platform/dlg/file_status.h"
#include "platform/dlg/text_file.h"

namespace {

constexpr unsigned kNameScratchSize = 1024;
constexpr int kNoIndicator = -1;

bool CheckTable(CMainDlg& dlg, const char* path, int indicatorId) {
    const bool exists = dlg::FileExists(path);
    dlg.SetItemText(indicatorId, exists ? "Exist" : "NotFound");
    return exists;
}

// One row's id and name. A name that no separator ends is the rest of the line.
template <class Record>
void ReadRow(char* line, Record& record) {
    char* cursor = line;
    record.id = GetCsvInt(cursor);
    char scratch[kNameScratchSize] = "";
    char* before = cursor;
    GetCsvToken(cursor, scratch, sizeof scratch);
    if (cursor == before) {
        std::strncpy(scratch, cursor, sizeof scratch - 1);
        scratch[std::strcspn(scratch, "\r\n")] = '\0';
    }
    std::strncpy(record.name, scratch, sizeof record.name - 1);
    record.name[sizeof record.name - 1] = '\0';
}

template <class Record>
struct TableSteps {
    const char* path;
    std::vector<std::unique_ptr<Record>>& list;
    std::vector<const Record*>& entries;
    void (CMainDlg::*clear)();
    int comboId;
    const char* entryFormat;
    int indicatorId;
};

template <class Record>
bool LoadTable(CMainDlg& dlg, const TableSteps<Record>& t) {
    if (!dlg::FileExists(t.path)) {
        if (t.indicatorId != kNoIndicator) dlg.SetItemText(t.indicatorId, "NotFound");
        return false;
    }
    if (t.indicatorId != kNoIndicator) dlg.SetItemText(t.indicatorId, "Exist");
    (dlg.*t.clear)();

    dlg::TextFile file;
    if (!file.OpenForReading(t.path)) return false;
    try {
        std::vector<char> line(kBattleLineBytes);
        file.ReadLine(line.data(), line.size());
        file.ReadLine(line.data(), line.size());
        while (file.ReadLine(line.data(), line.size())) {
            t.list.push_back(std::make_unique<Record>());
            ReadRow(line.data(), *t.list.back());
        }
        file.Close();
    } catch (const dlg::FileError&) {
        return false;  // the rows read so far stay; the combo box keeps its entries
    }

    // The entries with their records' ids, all added in one pass: one at a
    // time, each insert into the sorted box would cost as much as the box holds.
    std::vector<dlg::ComboEntry> added;
    added.reserve(t.list.size());
    for (const auto& record : t.list) {
        char text[sizeof record->name + 32];
        std::snprintf(text, sizeof text, t.entryFormat, record->id, record->name);
        added.push_back({text, record->id});
    }
    dlg.ClearEntries(t.comboId);
    const std::vector<int> positions = dlg.AddEntries(t.comboId, std::move(added));
    t.entries.assign(positions.size(), nullptr);
    for (size_t i = 0; i < positions.size(); ++i) t.entries[positions[i]] = t.list[i].get();
    dlg.SelectEntry(t.comboId, 0);
    return true;
}

}  // namespace

bool CMainDlg::LoadFieldTable() {
    return LoadTable<FIELD_INFO_ST>(
        *this, {kFieldTablePath, m_FieldList, m_FieldEntries, &CMainDlg::ClearFieldList, IDC_FIELD_LIST,
                "%2d:%s", kNoIndicator});
}

bool CMainDlg::LoadEnemyPartyTable() {
    return LoadTable<ENEMY_PARTY_INFO_ST>(
        *this, {kEnemyPartyTablePath, m_EnemyPartyList, m_EnemyPartyEntries, &CMainDlg::ClearEnemyPartyList,
                IDC_ENEMY_PARTY_LIST, "%5d:%s", IDC_ENEMY_PARTY_TABLE_STATUS});
}

bool CMainDlg::CheckEnemyTable() {
    return CheckTable(*this, kEnemyTablePath, IDC_ENEMY_TABLE_STATUS);
}

bool CMainDlg::CheckArrangeTable() {
    return CheckTable(*this, kArrangeTablePath, IDC_ARRANGE_TABLE_STATUS);
}

bool CMainDlg::CheckCommandTable() {
    return CheckTable(*this, kCommandTablePath, IDC_COMMAND_TABLE_STATUS);
}

void CMainDlg::OnBnClickedCheck() {
    LoadFieldTable();
    CheckEnemyTable();
    LoadEnemyPartyTable();
    CheckArrangeTable();
    CheckCommandTable();
}
