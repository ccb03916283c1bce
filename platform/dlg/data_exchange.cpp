/*
 * Carries out one exchange step per control kind between a dialog member and its control. When
 * showing, the member is written into the control; when reading, the control's value goes into the
 * member. Integer parses the box's text with ParseIntegerText; if that fails, it warns the user,
 * focuses and selects the box, and throws Stopped, which Dialog::ExchangeData catches to end the
 * exchange.
 */
#include "platform/dlg/data_exchange.h"

#include "platform/dlg/dialog.h"
#include "platform/dlg/message_box.h"

namespace dlg {
namespace {

constexpr size_t kIntegerTextLimit = 63;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::optional<int32_t> ParseIntegerText(const std::string& full) {
    // Only the first 63 characters count: 63 blanks followed by "5" leaves no digits and fails.
    const std::string text = full.substr(0, kIntegerTextLimit);
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The magnitude 2147483648 is allowed only with '-'. Because each digit is checked at once,
    // value stays within int64 however many digits follow, and leading zeros pass.
    const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : INT32_MAX;
    int64_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) return std::nullopt;
    }
    while (i < text.size() && IsBlank(text[i])) ++i;
    // Fails on "", "+", "  " and "12a"; "  -7 " gives -7.
    if (digits == 0 || i != text.size()) return std::nullopt;
    return static_cast<int32_t>(negative ? -value : value);
}

void DataExchange::Integer(int id, int32_t& value) {
    if (!reading_) {
        dialog_.SetItemText(id, std::to_string(value));
        return;
    }
    if (auto parsed = ParseIntegerText(dialog_.ItemText(id))) {
        value = *parsed;
        return;
    }
    ShowMessageBox(&dialog_, "整数を入力してください。", MessageIcon::Warning);
    dialog_.FocusItem(id, true);
    throw Stopped{};
}

void DataExchange::Text(int id, std::string& value) {
    if (reading_) {
        value = dialog_.ItemText(id);
    } else {
        dialog_.SetItemText(id, value);
    }
}

void DataExchange::Check(int id, int32_t& value) {
    if (reading_) {
        value = dialog_.CheckState(id);
        return;
    }
    // The reference is corrected too, so the member also holds 0 afterwards.
    if (value < 0 || value > 2) value = 0;
    dialog_.SetCheck(id, value);
}

void DataExchange::ListIndex(int id, int32_t& value) {
    if (reading_) {
        value = dialog_.EntrySelection(id);
    } else {
        // SelectEntry treats -1 and any other index out of range as no selection.
        dialog_.SelectEntry(id, value);
    }
}

}  // namespace dlg
