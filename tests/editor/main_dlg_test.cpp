// The main dialog: its state after opening, its layout, and how Enter and Esc
// end it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "editor/dialog_templates.h"
#include "editor/resource_ids.h"
#include "editor_fixture.h"

namespace {

// Every number box on the character page. After opening, each one shows "0".
const int kPageNumberBoxes[] = {IDC_CHAR_ID,       IDC_CHAR_LEVEL,       IDC_CHAR_JOB_LEVEL,
                                IDC_CHAR_EXP,      IDC_CHAR_HP,          IDC_CHAR_MAX_HP,
                                IDC_CHAR_MP,       IDC_CHAR_MAX_MP,      IDC_CHAR_ATB,
                                IDC_CHAR_ATTACK,   IDC_CHAR_DEFENSE,     IDC_CHAR_MAGIC_DEFENSE,
                                IDC_CHAR_EVADE,    IDC_CHAR_MAGIC_EVADE, IDC_CHAR_WEIGHT,
                                IDC_CHAR_STRENGTH, IDC_CHAR_VITALITY,    IDC_CHAR_AGILITY,
                                IDC_CHAR_MAGIC,    IDC_CHAR_SPIRIT,      IDC_CHAR_LUCK};
// The page's eight status check boxes. All are unchecked after opening.
const int kPageChecks[] = {IDC_CHAR_POISON,  IDC_CHAR_TOAD,  IDC_CHAR_PARALYSIS, IDC_CHAR_MINI,
                           IDC_CHAR_PETRIFY, IDC_CHAR_BLIND, IDC_CHAR_ZOMBIE,    IDC_CHAR_SILENCE};
// Labels showing whether each table file was found.
const int kIndicators[] = {IDC_ENEMY_TABLE_STATUS, IDC_ENEMY_PARTY_TABLE_STATUS, IDC_ARRANGE_TABLE_STATUS,
                           IDC_COMMAND_TABLE_STATUS};

// Text of a control that must be a QLabel.
QString LabelText(QWidget* w) {
    return qobject_cast<QLabel*>(w)->text();
}

// Where a check box paints, in its own coordinates: the indicator and the text
// as its style lays them out.
struct CheckBoxParts {
    QRect indicator;
    QRect text;
};

// Fills a style option from the box as painting would, then asks the box's style for the indicator
// rectangle and for the text rectangle. The text is laid out left-aligned and vertically centred
// in the contents area, and both rectangles are in the box's own coordinates.
CheckBoxParts PartsOf(const QCheckBox* check) {
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = check->text();
    const QStyle* style = check->style();
    const QRect contents = style->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    return {style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check),
            style->itemTextRect(check->fontMetrics(), contents, Qt::AlignLeft | Qt::AlignVCenter, true,
                                check->text())};
}

// What a control paints, in its dialog's coordinates; group boxes paint their
// frame along their rectangle.
QRect PaintedArea(const QWidget* w) {
    // For a check box, the painted area is the indicator and text together. For a frameless label
    // it is only its text's rectangle. Anything else counts as its whole geometry. Both special
    // cases are shifted by pos into the parent's coordinates, so empty parts of those controls may
    // overlap neighbours.
    if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
        const CheckBoxParts parts = PartsOf(check);
        return parts.indicator.united(parts.text).translated(w->pos());
    }
    if (const auto* label = qobject_cast<const QLabel*>(w); label && label->frameShape() == QFrame::NoFrame) {
        return label->style()
            ->itemTextRect(label->fontMetrics(), label->contentsRect(), label->alignment(), true,
                           label->text())
            .translated(w->pos());
    }
    return w->geometry();
}

// Class name, text and position for failure messages. QAbstractButton covers both check boxes and
// push buttons.
QString Describe(const QWidget* w) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    return QString("%1 \"%2\" at %3,%4").arg(w->metaObject()->className(), text).arg(w->x()).arg(w->y());
}

// Opening with no tables: four party-size entries with "4人" selected, four tabs with the first
// current, money "0", page defaults, every indicator "NotFound" and both lists empty.
TEST_F(MainDlgTest, OpensWithoutTablesFolderInItsStartState) {
    Open();
    EXPECT_EQ(Combo(IDC_PARTY_SIZE)->currentText(), QString::fromUtf8("4人"));
    EXPECT_EQ(EntriesUtf8(IDC_PARTY_SIZE), (std::vector<std::string>{"1人", "2人", "3人", "4人"}));
    ASSERT_EQ(Tabs()->count(), 4);
    EXPECT_EQ(Tabs()->tabText(0), "CHAR 1");
    EXPECT_EQ(Tabs()->tabText(3), "CHAR 4");
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Main(IDC_MONEY))->text(), "0");

    ASSERT_TRUE(Page(IDC_CHAR_ID)->isVisible()) << "the page is shown inside the tab control";
    for (int id : kPageNumberBoxes) EXPECT_EQ(PageEdit(id)->text(), "0") << "box " << id;
    EXPECT_EQ(PageEdit(IDC_CHAR_NAME)->text(), "");
    auto* position = qobject_cast<QComboBox*>(Page(IDC_CHAR_POSITION));
    EXPECT_EQ(position->currentText(), QString::fromUtf8("前衛"));
    EXPECT_EQ(position->count(), 2);
    EXPECT_EQ(position->itemText(1), QString::fromUtf8("後衛"));
    for (int id : kPageChecks) EXPECT_FALSE(PageCheck(id)->isChecked()) << "box " << id;

    for (int id : kIndicators) EXPECT_EQ(LabelText(Main(id)), "NotFound") << "indicator " << id;
    EXPECT_EQ(dlg_->EntryCount(IDC_FIELD_LIST), 0);
    EXPECT_EQ(dlg_->EntryCount(IDC_ENEMY_PARTY_LIST), 0);
    EXPECT_TRUE(dlg_->m_FieldList.empty());
    EXPECT_TRUE(dlg_->m_EnemyPartyList.empty());

    // Until a start, save or load, the dialog's own set-up stays untouched.
    EXPECT_EQ(dlg_->m_nPartyNum, 0);
    EXPECT_EQ(dlg_->m_nMoney, 0);
    // All four character records must still be zero bytes.
    const CHAR_INFO_ST zero[4]{};
    EXPECT_EQ(std::memcmp(dlg_->m_CharInfo, zero, sizeof zero), 0);

    // Focus starts on IDC_CHECK, and no message box has been raised.
    EXPECT_EQ(Window()->focusWidget(), Main(IDC_CHECK)) << "focus starts on the first tab stop";
    EXPECT_EQ(Window()->windowTitle(), "Tamvelde");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainDlgTest, ControlsSitAtTheirTemplatePositions) {
    Open();
    const dlg::DialogTemplate& main = MainDialogTemplate();
    // The window's size is the template's cx and cy converted by ToPixels.
    EXPECT_EQ(Window()->size(), QSize(dlg_->ToPixels({0, 0, main.cx, main.cy}).width,
                                      dlg_->ToPixels({0, 0, main.cx, main.cy}).height));
    for (const dlg::ControlTemplate& c : main.controls) {
        // Controls without an id cannot be looked up, so they are skipped.
        if (c.id == dlg::kNoId) continue;
        const dlg::Rect r = dlg_->ToPixels({c.x, c.y, c.cx, c.cy});
        const QRect g = Main(c.id)->geometry();
        EXPECT_EQ(g.topLeft(), QPoint(r.x, r.y)) << "control " << c.id;
        EXPECT_EQ(g.width(), r.width) << "control " << c.id;
        // Combo boxes are checked for position and width only.
        if (c.kind != dlg::ControlKind::ComboBox) {
            EXPECT_EQ(g.height(), r.height) << "control " << c.id;
        }
    }
}

// The page is a child of the tab control, inset 4 px at the left, right and bottom and 20 px at
// the top. For example, a 400×300 tab control gives a 392×276 page at (4,20). The page has exactly
// one direct child per template control, and each one lies wholly inside it.
TEST_F(MainDlgTest, PageFillsTheTabPaneAndEveryPageControlFitsInIt) {
    Open();
    QWidget* tab = Main(IDC_TAB_CHAR);
    QWidget* page = Page(IDC_CHAR_ID)->parentWidget();
    EXPECT_EQ(page->parentWidget(), tab);
    EXPECT_EQ(page->geometry(), QRect(4, 20, tab->width() - 8, tab->height() - 24));
    const auto controls = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(controls.size(), static_cast<qsizetype>(TabCharTemplate().controls.size()));
    for (QWidget* control : controls) {
        EXPECT_TRUE(page->rect().contains(control->geometry()))
            << control->metaObject()->className() << " at " << control->x() << "," << control->y()
            << " is cut off by the tab pane";
    }
}

// Labels must be at least as wide as their size hint. Check boxes keep their template rectangle,
// so the laid-out text must fit inside that rectangle instead.
TEST_F(MainDlgTest, NoLabelOrCheckBoxCutsItsText) {
    Open();
    for (QWidget* dialog : {Window(), Page(IDC_CHAR_ID)->parentWidget()}) {
        for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QLabel*>(w)) {
                EXPECT_GE(w->width(), w->sizeHint().width()) << Describe(w).toStdString();
            } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
                // Its rectangle is kept: the text as laid out must fit in it.
                EXPECT_TRUE(check->rect().contains(PartsOf(check).text)) << Describe(w).toStdString();
            }
        }
    }
}

// For each template check box: the geometry equals the template rectangle, and the indicator lies
// inside the box and apart from the text. Once checked and drawn, the indicator's columns are
// scanned for pixels that differ from the window background. The first such row must be below row
// 0, and the last above the bottom row. There must be eight boxes.
TEST_F(MainDlgTest, StatusBoxesKeepTheirRectanglesAndDrawWholeInsideThem) {
    Open();
    const dlg::DialogTemplate& page = TabCharTemplate();
    int boxes = 0;
    for (const dlg::ControlTemplate& c : page.controls) {
        if (c.kind != dlg::ControlKind::CheckBox) continue;
        ++boxes;
        QCheckBox* check = PageCheck(c.id);
        SCOPED_TRACE(Describe(check).toStdString());
        const dlg::Rect r = dlg_->m_wndTabChar.ToPixels({c.x, c.y, c.cx, c.cy});
        EXPECT_EQ(check->geometry(), QRect(r.x, r.y, r.width, r.height)) << "not stretched";

        const CheckBoxParts parts = PartsOf(check);
        EXPECT_TRUE(check->rect().contains(parts.indicator)) << "indicator cut";
        EXPECT_FALSE(parts.indicator.intersects(parts.text));

        // Drawn, the indicator's ink stays clear of the control's top and
        // bottom rows, where the toolkit would cut it.
        check->setChecked(true);
        const QImage image = check->grab().toImage();
        const QRgb background = check->palette().color(QPalette::Window).rgb();
        int firstInk = -1, lastInk = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = parts.indicator.left(); x <= parts.indicator.right(); ++x) {
                // Masking with 0xFFFFFF drops alpha, so only colour decides what counts as ink.
                if ((image.pixel(x, y) & 0xFFFFFFu) == (background & 0xFFFFFFu)) continue;
                if (firstInk < 0) firstInk = y;
                lastInk = y;
            }
        }
        EXPECT_GT(firstInk, 0) << "ink from row " << firstInk;
        EXPECT_LT(lastInk, image.height() - 1) << "ink to row " << lastInk << " of " << image.height();
    }
    EXPECT_EQ(boxes, 8);
}

TEST_F(MainDlgTest, NoTwoPageControlsPaintOverEachOther) {
    Open();
    std::vector<QWidget*> groups, others;
    // Direct children of the page are split into group boxes and all other controls.
    for (QWidget* w : Page(IDC_CHAR_ID)->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        (qobject_cast<QGroupBox*>(w) ? groups : others).push_back(w);
    }
    ASSERT_EQ(groups.size(), 5u);
    // Every pair of other controls is compared once, with j starting after i.
    for (size_t i = 0; i < others.size(); ++i) {
        const QRect painted = PaintedArea(others[i]);
        for (size_t j = i + 1; j < others.size(); ++j) {
            EXPECT_FALSE(painted.intersects(PaintedArea(others[j])))
                << Describe(others[i]).toStdString() << " meets " << Describe(others[j]).toStdString();
        }
        // Inside a group, clear of its frame, or outside it altogether.
        for (QWidget* group : groups) {
            const QRect frame = group->geometry();
            // adjusted(2,2,-2,-2) shrinks the frame by 2 px on each side. For example, a 100×50
            // group at (10,10) leaves 96×46 at (12,12).
            EXPECT_TRUE(frame.adjusted(2, 2, -2, -2).contains(painted) || !frame.intersects(painted))
                << Describe(others[i]).toStdString() << " meets the frame of the group at " << group->x()
                << "," << group->y();
        }
    }
}

// inPage chooses whether id names a control on the character page or on the main dialog.
struct KeyCase {
    const char* name;
    bool inPage;
    int id;
    Qt::Key key;
    int expectedEnd;  // 0: the dialog goes on
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// Enter and Esc on main-dialog controls end it with kEndOk and kEndCancel. The same keys on page
// controls leave it open.
const KeyCase kKeyCases[] = {
    {"EscOnMoneyCancels", false, IDC_MONEY, Qt::Key_Escape, dlg::kEndCancel},
    {"EnterOnMoneyEnds", false, IDC_MONEY, Qt::Key_Return, dlg::kEndOk},
    {"KeypadEnterOnPartySizeEnds", false, IDC_PARTY_SIZE, Qt::Key_Enter, dlg::kEndOk},
    {"EscOnFieldListCancels", false, IDC_FIELD_LIST, Qt::Key_Escape, dlg::kEndCancel},
    {"EnterInPageNumberBoxDoesNothing", true, IDC_CHAR_LEVEL, Qt::Key_Return, 0},
    {"EscInPageNumberBoxDoesNothing", true, IDC_CHAR_LEVEL, Qt::Key_Escape, 0},
    {"EnterInPageNameDoesNothing", true, IDC_CHAR_NAME, Qt::Key_Return, 0},
    {"EnterOnPageCheckDoesNothing", true, IDC_CHAR_POISON, Qt::Key_Return, 0},
    {"EscOnPagePositionDoesNothing", true, IDC_CHAR_POSITION, Qt::Key_Escape, 0},
};

class MainDlgKeyTest : public MainDlgTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MainDlgKeyTest, EndsTheDialogOnlyOnItsOwnControls) {
    Open();
    auto* window = qobject_cast<QDialog*>(Window());
    QWidget* target = GetParam().inPage ? Page(GetParam().id) : Main(GetParam().id);
    target->setFocus();
    // An ended dialog is hidden, and its result must equal the expected end code.
    QTest::keyClick(target, GetParam().key);
    if (GetParam().expectedEnd == 0) {
        EXPECT_TRUE(window->isVisible());
    } else {
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), GetParam().expectedEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, MainDlgKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table is written after opening, and pressing Enter on IDC_CHECK then shows "Exist". This
// shows the button's action checks the folder when pressed, and the dialog stays open.
TEST_F(MainDlgTest, EnterOnFocusedPushButtonPressesItAndDialogGoesOn) {
    Open();
    WriteTable("EnemyTable.csv", {"1,Slime"});
    QWidget* check = Main(IDC_CHECK);
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Return);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(LabelText(Main(IDC_ENEMY_TABLE_STATUS)), "Exist");
}

// The main window has four push buttons. None of them may be default or auto-default after
// opening, after six Tab and six Shift+Tab presses, or after each one gets mouse focus.
TEST_F(MainDlgTest, NoPushButtonBecomesTheDefaultWhereverTheFocusGoes) {
    Open();
    const auto buttons = Window()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 4);
    auto expectNoDefault = [&](const char* after) {
        for (QPushButton* button : buttons) {
            EXPECT_FALSE(button->isDefault()) << Describe(button).toStdString() << " after " << after;
            EXPECT_FALSE(button->autoDefault()) << Describe(button).toStdString() << " after " << after;
        }
    };
    expectNoDefault("opening");
    // Round the dialog's tab stops and back, as the keyboard moves the focus.
    for (int i = 0; i < 12; ++i) {
        // The key goes to whichever widget holds focus now, as a real keyboard would send it.
        QTest::keyClick(QApplication::focusWidget(), i < 6 ? Qt::Key_Tab : Qt::Key_Backtab);
        expectNoDefault(i < 6 ? "Tab" : "Shift+Tab");
    }
    for (QPushButton* button : buttons) {
        button->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(button->hasFocus());
        expectNoDefault("a click");
    }
}

}  // namespace
