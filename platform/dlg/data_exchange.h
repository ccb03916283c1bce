// The exchange between a dialog's members and its controls, one control at a
// time in the order the dialog gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dlg {

class Dialog;

class DataExchange {
public:
    bool IsReading() const { return reading_; }

    // Signed decimal. Reading a box that holds no integer, or one beyond the
    // 32-bit range, shows "整数を入力してください。", puts the focus on the box
    // with its text selected and stops the exchange there.
    void Integer(int id, int32_t& value);
    void Text(int id, std::string& value);
    // Showing replaces a value below 0 or above 2 by 0 first.
    void Check(int id, int32_t& value);
    // The selected entry's index; -1 when none is selected.
    void ListIndex(int id, int32_t& value);

private:
    friend class Dialog;
    struct Stopped {};
    DataExchange(Dialog& dialog, bool reading) : dialog_(dialog), reading_(reading) {}
    Dialog& dialog_;
    bool reading_;
};

// The integer in a number box's text (its first 63 characters): optional
// blanks, an optional sign, digits, optional blanks, nothing else, within the
// 32-bit range.
std::optional<int32_t> ParseIntegerText(const std::string& text);

}  // namespace dlg
