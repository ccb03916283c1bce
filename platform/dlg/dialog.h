// A dialog built from a template: a modal top-level dialog, or a child dialog
// living inside a control of another dialog (a page inside a tab control).
// Controls are addressed by id, each dialog looking up only its own controls.
// Texts cross this interface as cp932 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dlg/dialog_template.h"

namespace dlg {

class DataExchange;
class Icon;

// How a modal run ended.
constexpr int kEndOk = 1;      // Enter on a control that is not a push button
constexpr int kEndCancel = 2;  // Esc or the close box

// An entry of a combo box: its text and its item data.
struct ComboEntry {
    std::string text;
    int64_t data = 0;
};

struct Notification {
    int controlId;
    int code;
};
constexpr int kSelectionChanged = 1;  // Notification::code of a tab control

class Dialog {
public:
    explicit Dialog(const DialogTemplate& tmpl);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Top-level dialogs. Build creates the hidden window and its controls and
    // runs OnInitDialog; RunModal builds when needed, shows the dialog and
    // returns its end code once it has ended.
    void Build();
    int RunModal();
    void EndDialog(int code);

    // Child dialogs: creates the hidden window inside control controlId of
    // owner and runs OnInitDialog. False when owner is not built or has no
    // such control.
    bool CreateInside(Dialog& owner, int controlId);

    bool IsBuilt() const;
    // The window system's id of the dialog's window (an X window id); 0 while
    // the window does not exist on the window system.
    uint64_t NativeWindowId() const;
    void Show(bool show);
    // Position and size in pixels, in the parent's coordinates.
    void MoveTo(const Rect& pixels);
    void SetIcon(const Icon& icon);
    Rect ToPixels(const Rect& dialogUnits) const;

    // Reading (true) takes the controls into the members; showing (false)
    // puts the members into the controls. Reading stops at the first box that
    // fails (the user has then been told) and returns false.
    bool ExchangeData(bool read);

    // Unknown ids throw InvalidArgument.
    void SetItemText(int id, const std::string& text);
    std::string ItemText(int id) const;
    // The control's own rectangle, origin 0, 0, in pixels.
    Rect ClientRect(int id) const;
    void FocusItem(int id, bool selectText);

    // Edits: refuse typed or pasted text whose cp932 form is longer than
    // maxBytes, holds one of refusedBytes, or has characters cp932 lacks.
    void RestrictText(int id, size_t maxBytes, const std::string& refusedBytes);

    // Check boxes: 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int id, int state);
    int CheckState(int id) const;

    // Combo boxes. AddEntry answers the position where the entry went (its
    // sorted position in a sorted box). Selecting an index out of range leaves
    // no selection; EntrySelection answers -1 for none.
    int AddEntry(int id, const std::string& text);
    // The same as AddEntry then SetEntryData for each entry in turn, in one
    // pass (one sort, and one insert into the box instead of one per entry,
    // each of which moves every entry after it): answers, for each entry, its
    // position once all are in.
    std::vector<int> AddEntries(int id, std::vector<ComboEntry> entries);
    void SetEntryData(int id, int index, int64_t data);
    int64_t EntryData(int id, int index) const;
    std::string EntryText(int id, int index) const;
    int EntryCount(int id) const;
    void ClearEntries(int id);
    void SelectEntry(int id, int index);
    int EntrySelection(int id) const;

    // Tab controls. SelectTab does not notify; a user's change does.
    void InsertTab(int id, int index, const std::string& text);
    void SelectTab(int id, int index);
    int TabSelection(int id) const;

    struct Impl;

protected:
    // Runs once the controls exist. The base shows the members.
    virtual bool OnInitDialog();
    // The exchanges of this dialog, in order; the base has none.
    virtual void DoDataExchange(DataExchange& dx);

    // Handlers may throw: an error that leaves a handler is reported in a
    // stop-icon box with its text, and the dialog goes on.
    void OnClicked(int id, std::function<void()> handler);
    void OnSelectionChanged(int id, std::function<void(const Notification*, long* result)> handler);

private:
    friend struct Impl;
    friend struct DialogAccess;  // the layer and its test face (platform/dlg/testing)
    std::unique_ptr<Impl> impl_;
};

}  // namespace dlg
