// The character page: tab switching, the exchange with its failing-integer
// case, the two set-up operations, and the rules of the name and number boxes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include <QApplication>
#include <QTest>

#include "editor/resource_ids.h"
#include "editor_fixture.h"

namespace {

// Fixture for the character page: SetUp runs the base SetUp and then Open, so each test starts
// with the dialog built, and the helpers reach the page's controls by resource id.
class TabCharTest : public MainDlgTest {
protected:
    void SetUp() override {
        MainDlgTest::SetUp();
        Open();
    }
    // Returns the page by reference, so tests read its current index, current member and slot
    // array as they are, not copies.
    CTabCharWnd& PageWnd() { return dlg_->m_wndTabChar; }
    // Clears the box first so the text replaces what was there. keyClicks sends real key events,
    // so the box's input rules apply as they would to a user's typing.
    void Type(int id, const char* text) {
        PageEdit(id)->clear();
        QTest::keyClicks(PageEdit(id), text);
    }
    // The position box's shown text. It is empty when nothing is selected, as the position cases
    // rely on.
    QString PositionText() { return qobject_cast<QComboBox*>(Page(IDC_CHAR_POSITION))->currentText(); }
    int PositionIndex() { return qobject_cast<QComboBox*>(Page(IDC_CHAR_POSITION))->currentIndex(); }
};

// Edits on slot 0 must survive a trip to slot 2 and back, and slot 2 must show its own untouched
// values rather than slot 0's.
TEST_F(TabCharTest, SwitchingTabsKeepsEachSlotsEdits) {
    Type(IDC_CHAR_ID, "3");
    PageEdit(IDC_CHAR_NAME)->setFocus();
    CommitText(PageEdit(IDC_CHAR_NAME), QString::fromUtf8("勇者"));
    Type(IDC_CHAR_LEVEL, "12");
    qobject_cast<QComboBox*>(Page(IDC_CHAR_POSITION))->setCurrentIndex(1);
    PageCheck(IDC_CHAR_SILENCE)->click();
    Type(IDC_CHAR_LUCK, "9");

    // Leaving tab 0 reads the page into slot 0 and shows slot 2. Slot 2 was never edited, so it
    // shows id "0", an empty name, the first position entry and an unchecked flag.
    ClickTab(2);
    EXPECT_EQ(PageWnd().m_nCurIndex, 2);
    EXPECT_EQ(PageEdit(IDC_CHAR_ID)->text(), "0");
    EXPECT_EQ(PageEdit(IDC_CHAR_NAME)->text(), "");
    EXPECT_EQ(PositionText(), QString::fromUtf8("前衛"));
    EXPECT_FALSE(PageCheck(IDC_CHAR_SILENCE)->isChecked());
    Type(IDC_CHAR_HP, "50");

    ClickTab(0);
    EXPECT_EQ(PageEdit(IDC_CHAR_ID)->text(), "3");
    EXPECT_EQ(PageEdit(IDC_CHAR_NAME)->text(), QString::fromUtf8("勇者"));
    EXPECT_EQ(PageEdit(IDC_CHAR_LEVEL)->text(), "12");
    EXPECT_EQ(PositionText(), QString::fromUtf8("後衛"));
    EXPECT_TRUE(PageCheck(IDC_CHAR_SILENCE)->isChecked());
    EXPECT_EQ(PageEdit(IDC_CHAR_LUCK)->text(), "9");

    // The slot array holds what was read. The name is compared as CP932 bytes, position 1 is the
    // second combo entry, and the checked box is stored as 1.
    const CHAR_INFO_ST& slot0 = PageWnd().m_CharArray[0];
    EXPECT_EQ(slot0.id, 3);
    EXPECT_EQ(std::string(slot0.name), Cp932("勇者"));
    EXPECT_EQ(slot0.position, 1);
    EXPECT_EQ(slot0.silence, 1);
    // Slot 2's hp was read when tab 0 was clicked, so the array already holds 50 before slot 2 is
    // shown again.
    EXPECT_EQ(PageWnd().m_CharArray[2].hp, 50);
    ClickTab(2);
    EXPECT_EQ(PageEdit(IDC_CHAR_HP)->text(), "50");
    EXPECT_TRUE(boxes_.empty());
}

// An empty level box is the failing integer. The page boxes are read in order: id and name are
// read before it, level keeps its old value, and hp and luck after it are not read. The tab change
// still happens, and focus is put on the failing box.
TEST_F(TabCharTest, FailingIntegerStopsTheReadAndTheTabChangeGoesOn) {
    // Known values are loaded into the controls first, so the test can tell values that were read
    // from values that were kept.
    dlg_->m_CharInfo[0].level = 5;
    dlg_->m_CharInfo[0].hp = 100;
    dlg_->m_CharInfo[0].luck = 3;
    dlg_->m_CharInfo[1].id = 2;
    dlg_->UpdateControlsFromSetup();

    Type(IDC_CHAR_ID, "7");
    PageEdit(IDC_CHAR_NAME)->setText(QString::fromUtf8("戦士"));
    PageEdit(IDC_CHAR_LEVEL)->clear();
    Type(IDC_CHAR_HP, "999");
    Type(IDC_CHAR_LUCK, "8");
    ClickTab(1);

    // Exactly one message box comes up for the one failure, even though later boxes also hold new
    // text.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Utf8(boxes_[0].text), "整数を入力してください。");
    EXPECT_EQ(boxes_[0].caption, "editor_tests");
    const CHAR_INFO_ST& slot0 = PageWnd().m_CharArray[0];
    EXPECT_EQ(slot0.id, 7) << "boxes before the failing one were read";
    EXPECT_EQ(std::string(slot0.name), Cp932("戦士"));
    EXPECT_EQ(slot0.level, 5) << "the failing box keeps its earlier value";
    EXPECT_EQ(slot0.hp, 100) << "boxes after the failing one are not read";
    EXPECT_EQ(slot0.luck, 3);
    EXPECT_EQ(PageWnd().m_nCurIndex, 1);
    // Slot 1 was given id 2 at the start, so "2" shows that the new tab's slot was displayed
    // despite the failure.
    EXPECT_EQ(PageEdit(IDC_CHAR_ID)->text(), "2") << "the new tab is shown";
    EXPECT_EQ(Window()->focusWidget(), Page(IDC_CHAR_LEVEL)) << "focus goes to the failing box";
}

// The same partial read happens through UpdateSetupFromControls. 2147483648 is INT32_MAX + 1, so
// it fails instead of wrapping to INT32_MIN. The id typed before it reaches the setup, atb and
// attack stay 0, and the failing text is selected for the user.
TEST_F(TabCharTest, FailingIntegerAtStartOrSaveTakesThePartialRead) {
    Type(IDC_CHAR_ID, "4");
    Type(IDC_CHAR_ATB, "2147483648");  // beyond the 32-bit range: fails, nothing wraps
    Type(IDC_CHAR_ATTACK, "77");
    dlg_->UpdateSetupFromControls();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Utf8(boxes_[0].text), "整数を入力してください。");
    EXPECT_EQ(dlg_->m_CharInfo[0].id, 4);
    EXPECT_EQ(dlg_->m_CharInfo[0].atb, 0);
    EXPECT_EQ(dlg_->m_CharInfo[0].attack, 0);
    EXPECT_EQ(PageEdit(IDC_CHAR_ATB)->selectedText(), "2147483648") << "the failing text is selected";
}

// UpdateSetupFromControls first reads the shown slot from the controls, so max MP typed on tab 1
// only reaches the setup through this call. Money "0123" becomes 123, and party-size index 1
// becomes 2. Afterwards the setup array equals the page's array byte for byte.
TEST_F(TabCharTest, SetupFromControlsTakesAllSlotsMoneyAndPartySize) {
    Type(IDC_CHAR_ID, "1");
    ClickTab(1);
    Type(IDC_CHAR_ID, "2");
    Type(IDC_CHAR_MAX_MP, "40");  // not yet read back: still only in the controls
    qobject_cast<QLineEdit*>(Main(IDC_MONEY))->setText("0123");
    Combo(IDC_PARTY_SIZE)->setCurrentIndex(1);
    dlg_->UpdateSetupFromControls();
    EXPECT_EQ(dlg_->m_nMoney, 123);
    EXPECT_EQ(dlg_->m_nPartyNum, 2);
    EXPECT_EQ(dlg_->m_CharInfo[0].id, 1);
    EXPECT_EQ(dlg_->m_CharInfo[1].id, 2);
    EXPECT_EQ(dlg_->m_CharInfo[1].maxMp, 40);
    EXPECT_EQ(std::memcmp(dlg_->m_CharInfo, PageWnd().m_CharArray, sizeof dlg_->m_CharInfo), 0);

    // 99999999999 is beyond 32 bits. The money box clamps it to INT32_MAX without a message,
    // unlike a page box, which would fail and show one.
    qobject_cast<QLineEdit*>(Main(IDC_MONEY))->setText("99999999999");
    dlg_->UpdateSetupFromControls();
    EXPECT_EQ(dlg_->m_nMoney, INT32_MAX) << "the money box takes the nearest 32-bit limit";
    EXPECT_TRUE(boxes_.empty()) << "the money box is not part of the exchange";
}

// UpdateControlsFromSetup keeps the current tab (2), so slot 2 is shown, while the other slots
// appear only when their tabs are clicked. The extreme integers and the negative money round-trip
// through text with their signs.
TEST_F(TabCharTest, LoadedSetupShowsTheSlotOnItsTabAndTheOthersWhenChosen) {
    ClickTab(2);
    for (int i = 0; i < 4; ++i) {
        dlg_->m_CharInfo[i].id = i + 1;
        // snprintf is bounded by the name array, so each name stays terminated.
        std::snprintf(dlg_->m_CharInfo[i].name, sizeof dlg_->m_CharInfo[i].name, "Member%d", i + 1);
    }
    dlg_->m_CharInfo[2].hp = -5;
    dlg_->m_CharInfo[2].exp = INT32_MAX;
    dlg_->m_CharInfo[2].attack = INT32_MIN;
    dlg_->m_nMoney = -300;
    dlg_->UpdateControlsFromSetup();

    EXPECT_EQ(PageWnd().m_nCurIndex, 2);
    EXPECT_EQ(Tabs()->currentIndex(), 2);
    EXPECT_EQ(PageEdit(IDC_CHAR_ID)->text(), "3");
    EXPECT_EQ(PageEdit(IDC_CHAR_NAME)->text(), "Member3");
    EXPECT_EQ(PageEdit(IDC_CHAR_HP)->text(), "-5");
    EXPECT_EQ(PageEdit(IDC_CHAR_EXP)->text(), "2147483647");
    EXPECT_EQ(PageEdit(IDC_CHAR_ATTACK)->text(), "-2147483648");
    EXPECT_EQ(qobject_cast<QLineEdit*>(Main(IDC_MONEY))->text(), "-300");

    // Read back unchanged, minus signs included.
    dlg_->UpdateSetupFromControls();
    EXPECT_EQ(dlg_->m_CharInfo[2].hp, -5);
    EXPECT_EQ(dlg_->m_CharInfo[2].exp, INT32_MAX);
    EXPECT_EQ(dlg_->m_CharInfo[2].attack, INT32_MIN);
    EXPECT_EQ(dlg_->m_nMoney, -300);

    ClickTab(0);
    EXPECT_EQ(PageEdit(IDC_CHAR_ID)->text(), "1");
    ClickTab(3);
    EXPECT_EQ(PageEdit(IDC_CHAR_NAME)->text(), "Member4");
    EXPECT_TRUE(boxes_.empty());
}

struct PositionCase {
    const char* name;
    int32_t loaded;
    const char* shown;  // UTF-8; empty when nothing is selected
    int32_t readBack;
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.name;
}

// Positions 0 and 1 select their entries. Any other value, such as 2 or -1, selects nothing, shows
// empty text and reads back as -1, the box's index for no selection.
const PositionCase kPositionCases[] = {
    {"FrontRow", 0, "前衛", 0},
    {"BackRow", 1, "後衛", 1},
    {"OtherShowsNoSelection", 2, "", -1},
    {"NegativeShowsNoSelection", -1, "", -1},
};

class PositionTest : public TabCharTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionTest, ShowsAndReadsBack) {
    dlg_->m_CharInfo[0].position = GetParam().loaded;
    dlg_->UpdateControlsFromSetup();
    EXPECT_EQ(PositionText(), QString::fromUtf8(GetParam().shown));
    dlg_->UpdateSetupFromControls();
    EXPECT_EQ(dlg_->m_CharInfo[0].position, GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(Positions, PositionTest, ::testing::ValuesIn(kPositionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Flags of 0 or 1 show as they are. 5 and -1 show unchecked, and the page's current member is set
// to 0 when shown. 2 shows partly checked and reads back unchanged, because an untouched
// indeterminate box keeps its value.
TEST_F(TabCharTest, StatusFlagsOutOfRangeShowUncheckedAndBecomeZero) {
    CHAR_INFO_ST& loaded = dlg_->m_CharInfo[0];
    loaded.poison = 5;
    loaded.paralysis = -1;
    loaded.blind = 1;
    loaded.toad = 2;  // shown indeterminate and kept until the user clicks
    dlg_->UpdateControlsFromSetup();
    EXPECT_FALSE(PageCheck(IDC_CHAR_POISON)->isChecked());
    EXPECT_EQ(PageWnd().m_CurChar.poison, 0) << "the member itself is reset when shown";
    EXPECT_EQ(PageWnd().m_CurChar.paralysis, 0);
    EXPECT_TRUE(PageCheck(IDC_CHAR_BLIND)->isChecked());
    EXPECT_EQ(PageCheck(IDC_CHAR_TOAD)->checkState(), Qt::PartiallyChecked);
    dlg_->UpdateSetupFromControls();
    EXPECT_EQ(dlg_->m_CharInfo[0].poison, 0);
    EXPECT_EQ(dlg_->m_CharInfo[0].paralysis, 0);
    EXPECT_EQ(dlg_->m_CharInfo[0].blind, 1);
    EXPECT_EQ(dlg_->m_CharInfo[0].toad, 2);
}

struct PartySizeCase {
    const char* name;
    int32_t loaded;
    int selection;
    int32_t readBack;
};

void PrintTo(const PartySizeCase& c, std::ostream* os) {
    *os << c.name;
}

// Sizes 1 to 4 select index size − 1 (1 → 0, 4 → 3). 0, 5, negatives and INT32_MIN select nothing
// and read back as 0, not as the loaded value.
const PartySizeCase kPartySizeCases[] = {
    {"One", 1, 0, 1},
    {"Four", 4, 3, 4},
    {"ZeroSelectsNothing", 0, -1, 0},
    {"FiveSelectsNothing", 5, -1, 0},
    {"NegativeSelectsNothing", -3, -1, 0},
    {"MinimumSelectsNothing", INT32_MIN, -1, 0},
};

class PartySizeTest : public TabCharTest, public ::testing::WithParamInterface<PartySizeCase> {};

TEST_P(PartySizeTest, SelectsItsEntryOrNone) {
    dlg_->m_nPartyNum = GetParam().loaded;
    dlg_->UpdateControlsFromSetup();
    EXPECT_EQ(Combo(IDC_PARTY_SIZE)->currentIndex(), GetParam().selection);
    dlg_->UpdateSetupFromControls();
    EXPECT_EQ(dlg_->m_nPartyNum, GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(PartySizes, PartySizeTest, ::testing::ValuesIn(kPartySizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char* before;  // UTF-8
    const char* typed;
    const char* after;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

// The name holds at most 32 CP932 bytes. あ takes two bytes, so 16 of them fill the field and a
// further "a" is refused. 31 ASCII bytes plus あ would need 33 bytes and are refused, while
// half-width ｱ is one byte and fits. A commit containing a comma, a line end or a character CP932
// lacks is refused whole, and CP932 extension characters are kept.
const NameCase kNameCases[] = {
    {"ThirtyTwoBytesAccepted", "", "ああああああああああああああああ", "ああああああああああああああああ"},
    {"TypingPastThirtyTwoBytesRefused", "ああああああああああああああああ", "a",
     "ああああああああああああああああ"},
    {"DoubleByteAtByte32Refused", "abcdefghijklmnopqrstuvwxyz01234", "あ", "abcdefghijklmnopqrstuvwxyz01234"},
    {"HalfWidthKanaIsOneByte", "abcdefghijklmnopqrstuvwxyz01234", "ｱ", "abcdefghijklmnopqrstuvwxyz01234ｱ"},
    {"CommaRefused", "Ann", "a,b", "Ann"},
    {"LineEndRefused", "Ann", "a\nb", "Ann"},
    {"CharacterOutsideCp932Refused", "Ann", "😀", "Ann"},
    {"Cp932ExtensionAccepted", "", "①髙", "①髙"},
};

class NameBoxTest : public TabCharTest, public ::testing::WithParamInterface<NameCase> {};

// end(false) moves the cursor to the end without selecting, so the committed text is appended to
// the existing name instead of replacing it.
TEST_P(NameBoxTest, KeepsOnlyWhatThePartyFileCanHold) {
    QLineEdit* name = PageEdit(IDC_CHAR_NAME);
    name->setText(QString::fromUtf8(GetParam().before));
    name->end(false);
    CommitText(name, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(name->text(), QString::fromUtf8(GetParam().after));
    dlg_->UpdateSetupFromControls();
    EXPECT_EQ(std::string(dlg_->m_CharInfo[0].name), Cp932(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Names, NameBoxTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Typed letters, signs and spaces are dropped, and only ASCII digits stay. A committed full-width
// digit is refused, while a committed "45" is appended, giving "12345". Loaded negatives can still
// show a minus sign, as the loaded-setup test shows.
TEST_F(TabCharTest, NumberBoxesAcceptOnlyTypedDigits) {
    QLineEdit* level = PageEdit(IDC_CHAR_LEVEL);
    level->clear();
    QTest::keyClicks(level, "1a2-3 +");
    EXPECT_EQ(level->text(), "123");
    CommitText(level, QString::fromUtf8("４"));  // full-width digits are not digits here
    CommitText(level, "45");
    EXPECT_EQ(level->text(), "12345");
    EXPECT_EQ(level->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QLineEdit* money = qobject_cast<QLineEdit*>(Main(IDC_MONEY));
    money->clear();
    QTest::keyClicks(money, "x9");
    EXPECT_EQ(money->text(), "9");
}

}  // namespace
