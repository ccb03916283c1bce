// Dialog templates: every control with its id, text, style and rectangle in
// dialog units. Units are converted to pixels with the dialog font's average
// character width / 4 (x) and height / 8 (y), so a layout keeps its proportions
// whatever font is installed.
#pragma once

#include <cstdint>
#include <vector>

namespace dlg {

// The id of controls that are never addressed (labels, group boxes).
constexpr int kNoId = -1;

enum class ControlKind { GroupBox, Static, Edit, ComboBox, CheckBox, PushButton, TabControl };

// Style bits of a control. Kinds ignore the bits that do not concern them.
enum ControlStyle : uint32_t {
    kTabStop = 1u << 0,
    kGroup = 1u << 1,
    kAlignLeft = 1u << 2,
    kAlignCenter = 1u << 3,
    kAlignRight = 1u << 4,
    kSunken = 1u << 5,        // statics: sunken frame
    kBorder = 1u << 6,        // edits: framed
    kAutoHScroll = 1u << 7,   // edits: text scrolls instead of stopping at the edge
    kDigitsOnly = 1u << 8,    // edits: typed characters other than digits are refused
    kDropDownList = 1u << 9,  // combo boxes: pick from the list only
    kSorted = 1u << 10,       // combo boxes: entries are inserted at their sorted position
    kVScroll = 1u << 11,
    kAutoCheck = 1u << 12,  // check boxes: a click toggles the state
};

struct ControlTemplate {
    ControlKind kind;
    int id;
    const char* text;  // cp932
    int x, y, cx, cy;  // dialog units; for combo boxes cy includes the dropped list
    uint32_t style;
};

enum class DialogKind { TopLevel, Child };

struct DialogTemplate {
    int resourceId;
    DialogKind kind;
    const char* caption;  // cp932; unused for child dialogs
    int cx, cy;           // dialog units
    const char* fontFace;
    int fontPixelSize;  // em height in pixels; also fixes the dialog units
    bool minimizeBox;
    // Template order is also the tab order.
    std::vector<ControlTemplate> controls;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace dlg
