// The dialog layer on its own: integer parsing, cp932 at the toolkit edge,
// sorted entries, check states, errors leaving handlers, real message boxes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "editor_fixture.h"
#include "platform/dlg/data_exchange.h"
#include "platform/dlg/dialog.h"
#include "platform/dlg/errors.h"
#include "platform/dlg/message_box.h"
#include "platform/dlg/testing/dlg_test.h"

namespace {

// One row of the parse table. An empty expected means ParseIntegerText must refuse the text.
struct IntegerCase {
    const char* name;
    std::string text;
    std::optional<int32_t> expected;
};

// gtest calls this to print a parameter in failure output, so a case shows up as its name and not
// as raw bytes.
void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows cover signs, leading zeros, surrounding blanks, both int32 limits and one past each,
// and text with no digits or with stray characters. In CutAfter63, 62 zeros and "7x" make 64
// characters. The first 63 are 62 zeros and '7', which parse as 7. The trailing 'x', which
// TrailingLettersFail shows would otherwise refuse the text, is dropped.
const IntegerCase kIntegerCases[] = {
    {"Plain", "42", 42},
    {"Negative", "-17", -17},
    {"PlusSign", "+7", 7},
    {"LeadingZeros", "0123", 123},
    {"Blanks", "  12 \t", 12},
    {"Max", "2147483647", INT32_MAX},
    {"Min", "-2147483648", INT32_MIN},
    {"AboveMaxFails", "2147483648", std::nullopt},
    {"BelowMinFails", "-2147483649", std::nullopt},
    {"ManyDigitsFail", "99999999999999999999", std::nullopt},
    {"EmptyFails", "", std::nullopt},
    {"BlanksOnlyFail", "   ", std::nullopt},
    {"SignOnlyFails", "-", std::nullopt},
    {"LettersFail", "abc", std::nullopt},
    {"TrailingLettersFail", "12abc", std::nullopt},
    {"InnerBlankFails", "1 2", std::nullopt},
    // Only the first 63 characters take part: the 64th is never seen.
    {"CutAfter63", std::string(62, '0') + "7x", 7},
};

// Value-parameterised fixture over IntegerCase. It holds no state of its own.
class ParseIntegerTextTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerTextTest, Parses) {
    // The optionals are compared whole, so a refusal must be empty and a success must carry
    // exactly the expected value.
    EXPECT_EQ(dlg::ParseIntegerText(GetParam().text), GetParam().expected);
}

// The lambda turns each row's name into the test's name, for example
// Cases/ParseIntegerTextTest.Parses/AboveMaxFails, so every name must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Cases, ParseIntegerTextTest, ::testing::ValuesIn(kIntegerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ids of the probe's five controls. The tests reach controls only through these.
constexpr int kEditId = 10;
constexpr int kSortedId = 11;
constexpr int kPlainListId = 12;
constexpr int kButtonId = 13;
constexpr int kCheckId = 14;

// The function-local static builds the template once, and every ProbeDialog gets that same object.
// Its controls are a bordered edit, a sorted drop-down list, an unsorted drop-down list, a push
// button and an auto-check box.
const dlg::DialogTemplate& ProbeTemplate() {
    static const dlg::DialogTemplate tmpl{
        900,
        dlg::DialogKind::TopLevel,
        "Probe",
        200,
        100,
        "IPAGothic",
        12,
        false,
        {
            {dlg::ControlKind::Edit, kEditId, "", 5, 5, 80, 12, dlg::kBorder | dlg::kTabStop},
            {dlg::ControlKind::ComboBox, kSortedId, "", 5, 20, 80, 60, dlg::kDropDownList | dlg::kSorted},
            {dlg::ControlKind::ComboBox, kPlainListId, "", 90, 20, 80, 60, dlg::kDropDownList},
            {dlg::ControlKind::PushButton, kButtonId, "Go", 90, 5, 40, 14, dlg::kTabStop},
            {dlg::ControlKind::CheckBox, kCheckId, "Flag", 5, 40, 40, 10, dlg::kAutoCheck},
        },
    };
    return tmpl;
}

// Dialog over the probe template. The using declaration puts OnClicked in the public section so
// tests can attach click handlers.
class ProbeDialog : public dlg::Dialog {
public:
    ProbeDialog() : dlg::Dialog(ProbeTemplate()) {}
    using dlg::Dialog::OnClicked;
};

// Fixture whose probe is built after the base set-up, so any message box from then on lands in
// boxes_ and never on screen.
class DialogLayerTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Build must follow TempDirTest::SetUp, which installs the message-box handler and creates
        // the work folder.
        probe_.Build();
    }
    // Finds the toolkit widget behind a control id. Callers cast it to the concrete widget type
    // they expect.
    QWidget* Control(int id) { return dlg::test::ControlOf(probe_, id); }
    ProbeDialog probe_;
};

// Each AddEntry answers where the entry stands at that moment. The text is read back and the data
// attached right there, before later inserts shift the position. Trace: b; D after b; a in front;
// c between b and D; B equal to b ignoring case, so it goes after it. Result: a, b, B, c, D.
TEST_F(DialogLayerTest, SortedBoxAnswersPositionAndKeepsItemData) {
    const std::vector<std::pair<std::string, int>> added{{"b", 2}, {"D", 4}, {"a", 1}, {"c", 3}, {"B", 5}};
    for (const auto& [text, data] : added) {
        const int position = probe_.AddEntry(kSortedId, text);
        EXPECT_EQ(probe_.EntryText(kSortedId, position), text);
        probe_.SetEntryData(kSortedId, position, data);
    }
    // Case is ignored for ASCII letters; equal texts keep their insertion order.
    const std::vector<std::pair<std::string, int>> expected{{"a", 1}, {"b", 2}, {"B", 5}, {"c", 3}, {"D", 4}};
    // The count is asserted first so the loop below never indexes past the expected list.
    ASSERT_EQ(probe_.EntryCount(kSortedId), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(probe_.EntryText(kSortedId, i), expected[i].first);
        EXPECT_EQ(probe_.EntryData(kSortedId, i), expected[i].second);
    }
    EXPECT_EQ(probe_.EntrySelection(kSortedId), -1) << "adding entries selects nothing";
}

// Entries added together stand where adding them one by one would put them:
// among the entries already there, equal texts (ASCII case ignored) after
// those added before them, each with its own item data.
TEST_F(DialogLayerTest, EntriesAddedTogetherStandAsIfAddedOneByOne) {
    // Three entries go in first, giving b(1), B(3), d(2) in that order.
    for (const auto& [text, data] : std::vector<std::pair<std::string, int>>{{"b", 1}, {"d", 2}, {"B", 3}}) {
        probe_.SetEntryData(kSortedId, probe_.AddEntry(kSortedId, text), data);
    }
    // The batch repeats a text already present ("b"), has two entries equal ignoring case ("c" and
    // "C"), and holds "b" twice.
    const std::vector<dlg::ComboEntry> added{{"c", 10}, {"b", 11}, {"a", 12},
                                             {"e", 13}, {"C", 14}, {"b", 15}};
    const std::vector<int> positions = probe_.AddEntries(kSortedId, added);
    // The old b(1) and B(3) come before the new b(11) and b(15), which keep their batch order.
    // c(10) comes before C(14) because it comes first in the batch.
    const std::vector<std::pair<std::string, int>> expected{
        {"a", 12}, {"b", 1}, {"B", 3}, {"b", 11}, {"b", 15}, {"c", 10}, {"C", 14}, {"d", 2}, {"e", 13}};
    ASSERT_EQ(probe_.EntryCount(kSortedId), static_cast<int>(expected.size()));
    for (int i = 0; i < probe_.EntryCount(kSortedId); ++i) {
        EXPECT_EQ(probe_.EntryText(kSortedId, i), expected[i].first) << "position " << i;
        EXPECT_EQ(probe_.EntryData(kSortedId, i), expected[i].second) << "position " << i;
    }
    // Each answered position must hold its own entry's data. This checks that positions refer to
    // the list after the whole batch is in, not to where each entry stood partway through.
    ASSERT_EQ(positions.size(), added.size());
    for (size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(probe_.EntryData(kSortedId, positions[i]), added[i].data) << "entry " << i << " answered";
    EXPECT_EQ(probe_.EntrySelection(kSortedId), -1) << "adding entries selects nothing";

    // In an unsorted box the answers are plain appends: 0 and 1, then 2 for the next batch.
    EXPECT_EQ(probe_.AddEntries(kPlainListId, {{"z", 1}, {"a", 2}}), (std::vector<int>{0, 1}));
    EXPECT_EQ(probe_.AddEntries(kPlainListId, {{"m", 3}}), std::vector<int>{2}) << "an unsorted box appends";
    EXPECT_EQ(probe_.EntryText(kPlainListId, 1), "a");
    EXPECT_EQ(probe_.EntrySelection(kPlainListId), -1);
    // An empty batch answers an empty list.
    EXPECT_TRUE(probe_.AddEntries(kSortedId, {}).empty());
}

// Selecting past the end (2 of two entries) or a negative index clears the selection instead of
// keeping the old one. Index 0 is selected first so that -5 is seen to clear a real selection.
TEST_F(DialogLayerTest, UnsortedBoxAppendsAndSelectionOutOfRangeClears) {
    EXPECT_EQ(probe_.AddEntry(kPlainListId, "z"), 0);
    EXPECT_EQ(probe_.AddEntry(kPlainListId, "a"), 1);
    probe_.SelectEntry(kPlainListId, 1);
    EXPECT_EQ(probe_.EntrySelection(kPlainListId), 1);
    probe_.SelectEntry(kPlainListId, 2);
    EXPECT_EQ(probe_.EntrySelection(kPlainListId), -1);
    probe_.SelectEntry(kPlainListId, 0);
    probe_.SelectEntry(kPlainListId, -5);
    EXPECT_EQ(probe_.EntrySelection(kPlainListId), -1);
}

// An id with no control and a control of the wrong kind both raise dlg::InvalidArgument.
TEST_F(DialogLayerTest, UnknownIdRaisesInvalidArgument) {
    EXPECT_THROW(probe_.SetItemText(999, "x"), dlg::InvalidArgument);
    EXPECT_THROW(probe_.AddEntry(kEditId, "x"), dlg::InvalidArgument) << "an edit is not a combo box";
}

// cp932 bytes reach the QLineEdit as the same characters in Unicode, and toolkit text comes back
// as cp932. The backslash and tilde must come back as themselves both ways.
TEST_F(DialogLayerTest, Cp932TextCrossesToTheToolkitAndBack) {
    auto* edit = qobject_cast<QLineEdit*>(Control(kEditId));
    // "①" is refused by glibc's SHIFT_JIS but is cp932.
    probe_.SetItemText(kEditId, Cp932("①勇者ｱ\\~"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("①勇者ｱ\\~"));
    // setText stands in for an edit on the toolkit side, and ItemText must convert that text back
    // to cp932.
    edit->setText(QString::fromUtf8("②魔王"));
    EXPECT_EQ(probe_.ItemText(kEditId), Cp932("②魔王"));
}

// The last byte is half of a double-byte character, so it has no Unicode form. The layer must keep
// the bytes so that reading back gives exactly what was set.
TEST_F(DialogLayerTest, BrokenCp932BytesSurviveShowAndReadBack) {
    // A name cut inside a double-byte character, as a bounded copy can leave it.
    const std::string cut = Cp932("勇者") + "\x82";
    probe_.SetItemText(kEditId, cut);
    EXPECT_EQ(probe_.ItemText(kEditId), cut);
    // Also after an edit elsewhere in the text.
    auto* edit = qobject_cast<QLineEdit*>(Control(kEditId));
    edit->setCursorPosition(0);
    // Types "A" at the cursor, which is at the start of the text. The broken tail must still come
    // back unchanged.
    CommitText(edit, "A");
    EXPECT_EQ(probe_.ItemText(kEditId), "A" + cut);
}

// SetCheck takes 0, 1 or 2 for unchecked, checked and indeterminate. The test shows 2 becomes
// Qt::PartiallyChecked and reads back as 2.
TEST_F(DialogLayerTest, CheckStatesIncludingIndeterminate) {
    auto* check = qobject_cast<QCheckBox*>(Control(kCheckId));
    probe_.SetCheck(kCheckId, 1);
    EXPECT_EQ(check->checkState(), Qt::Checked);
    probe_.SetCheck(kCheckId, 2);
    EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(probe_.CheckState(kCheckId), 2);
    check->click();  // the user's click makes it a two-state box again
    // From indeterminate, clicks go 1, 0, 1. The box never returns to 2.
    EXPECT_EQ(probe_.CheckState(kCheckId), 1);
    check->click();
    EXPECT_EQ(probe_.CheckState(kCheckId), 0);
    check->click();
    EXPECT_EQ(probe_.CheckState(kCheckId), 1);
}

// The handler throws on each click. The layer catches the error, reports its message through a
// Stop box captioned with the program name, and leaves the dialog working, so the second click
// runs the handler again and raises a second box.
TEST_F(DialogLayerTest, ErrorLeavingHandlerIsReportedWithStopIconAndDialogGoesOn) {
    int runs = 0;
    probe_.OnClicked(kButtonId, [&runs] {
        ++runs;
        throw dlg::InvalidArgument();
    });
    auto* button = qobject_cast<QPushButton*>(Control(kButtonId));
    button->click();
    button->click();
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(Utf8(boxes_[0].text), "引数が正しくありません。");
    EXPECT_EQ(boxes_[0].icon, dlg::MessageIcon::Stop);
    EXPECT_EQ(boxes_[0].caption, "editor_tests");
}

// The window must be shown and active for the key to reach the focused button. Return clicks the
// button exactly once and does not close the window.
TEST_F(DialogLayerTest, EnterOnFocusedPushButtonPressesItOnce) {
    int runs = 0;
    probe_.OnClicked(kButtonId, [&runs] { ++runs; });
    QWidget* window = dlg::test::WindowOf(probe_);
    window->show();
    QApplication::setActiveWindow(window);
    Control(kButtonId)->setFocus();
    QTest::keyClick(Control(kButtonId), Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(window->isVisible());
}

// A bare file name is reported joined to the current folder, which is dir_ in these tests.
TEST_F(DialogLayerTest, FileErrorNamesTheFullPath) {
    const dlg::FileError diskFull(dlg::FileError::Cause::DiskFull, "party.csv");
    EXPECT_EQ(Utf8(diskFull.what()),
              (dir_ / "party.csv").string() + " へのアクセス中にディスクがいっぱいになりました。");
}

// With the handler cleared, ShowMessageBox opens a real QMessageBox. The zero timer fires inside
// its modal loop, records the box and presses OK, and that ends the call with kResultOk.
TEST_F(DialogLayerTest, RealMessageBoxIsCaptionedWithProgramNameAndOwned) {
    dlg::test::SetMessageBoxHandler({});
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(dlg::ShowMessageBox(&probe_, Cp932("整数を入力してください。"), dlg::MessageIcon::Warning),
              dlg::kResultOk);
    EXPECT_EQ(title, "editor_tests");
    EXPECT_EQ(text, QString::fromUtf8("整数を入力してください。"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    // The box's parent is the probe's own window, so the box is owned by that dialog.
    EXPECT_EQ(parent, dlg::test::WindowOf(probe_));
}

}  // namespace
