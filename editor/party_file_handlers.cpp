// "保存" and "読込": the party part of the set-up to and from a file the user
// names.
#include <cstring>
#include <optional>
#include <string>

#include "common/party_file.h"
#include "editor/main_dlg.h"
#include "editor/party_file_io.h"
#include "platform/dlg/file_dialog.h"
#include "platform/dlg/message_box.h"
#include "platform/dlg/text_file.h"
#include "platform/dlg/text_file_writer.h"

namespace {

constexpr const char* kPartyFileFilter = "CSVﾌｧｲﾙ(*.csv)|*.csv|すべてのファイル(*.*)|*.*|";

dlg::FileDialogRequest PartyFileDialog(dlg::FileDialogKind kind) {
    dlg::FileDialogRequest request;
    request.kind = kind;
    request.filters = dlg::ParseFileFilter(kPartyFileFilter);
    if (kind == dlg::FileDialogKind::Save) {
        request.defaultExtension = "csv";
    } else {
        request.initialFolder = ".";
    }
    return request;
}

}  // namespace

// A failure after the file was created leaves the handler as a FileError: the
// layer reports it, and the file the user chose is still what it was before,
// unless it was written in place (its folder took no new file, it has other
// names, or a new file could not take its owner, group or mode): then it holds
// the member lines flushed before the failure.
void CMainDlg::OnBnClickedSave() {
    const std::optional<std::string> path =
        dlg::RunFileDialog(this, PartyFileDialog(dlg::FileDialogKind::Save));
    if (!path) return;
    UpdateSetupFromControls();
    dlg::TextFileWriter file;
    if (!file.Create(*path)) {
        dlg::ShowMessageBox(this, "[" + *path + "]の出力に失敗しました", dlg::MessageIcon::Warning);
        return;
    }
    file.WriteString(FormatPartyHeaderLine(m_nPartyNum, m_nMoney));
    for (const CHAR_INFO_ST& member : m_CharInfo) {
        file.WriteString(FormatPartyMemberLine(member));
        file.Flush();
    }
    file.Commit();
}

// The dialog changes only once the whole file has been read; a read error
// leaves the handler as a FileError with the dialog as it was.
void CMainDlg::OnBnClickedLoad() {
    const std::optional<std::string> path =
        dlg::RunFileDialog(this, PartyFileDialog(dlg::FileDialogKind::Open));
    if (!path) return;
    const std::string cannotRead = "[" + *path + "]を読み込めませんでした";
    dlg::TextFile file;
    if (!file.OpenForReading(*path)) {
        dlg::ShowMessageBox(this, cannotRead, dlg::MessageIcon::Warning);
        return;
    }
    PARTY_SETUP_ST setup;
    const bool anyLine =
        ReadPartySetup([&file](char* buf, size_t size) { return file.ReadLine(buf, size); }, setup);
    file.Close();
    if (!anyLine) {
        dlg::ShowMessageBox(this, cannotRead, dlg::MessageIcon::Warning);
        return;
    }
    m_nPartyNum = setup.partySize;
    m_nMoney = setup.money;
    std::memcpy(m_CharInfo, setup.charInfo, sizeof m_CharInfo);
    UpdateControlsFromSetup();
}
