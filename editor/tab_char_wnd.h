// The character page: a child dialog inside the main dialog's tab control
// that shows one of its four party slots at a time through its 31 exchanges.
#pragma once

#include <string>

#include "common/records.h"
#include "platform/dlg/dialog.h"

class CTabCharWnd : public dlg::Dialog {
public:
    CTabCharWnd();

    // Reads the controls back into the slot shown, then shows slot index.
    void ChangeChar(int index);

    // The members the main dialog reads and writes directly.
    CHAR_INFO_ST m_CurChar;  // bound to the controls: the slot shown, as far as exchanged
    int32_t m_nCurIndex;     // 0 to 3, follows the tab selection
    CHAR_INFO_ST m_CharArray[4];
    std::string m_strName;  // the name box's text (cp932); reaches m_CurChar.name only by copy

protected:
    bool OnInitDialog() override;
    void DoDataExchange(dlg::DataExchange& dx) override;
};

// The bounded copy of a name into a record: at most 32 bytes, terminated.
void CopyCharName(CHAR_INFO_ST& info, const std::string& name);
