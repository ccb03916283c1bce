/*
 * Builds a Qt window and its widgets from a DialogTemplate and implements Dialog's control access.
 * BuildWindow derives dialog base units from the template font, creates either a fixed-size
 * top-level window or a hidden child window inside another dialog's control, creates each control
 * through CreateControl, and records ids and tab order. Later calls find a control by id in
 * Impl::controls and check its widget type, throwing InvalidArgument on a mismatch. Texts pass
 * through the cp932 helpers, and edits keep the exact bytes they were given. Button and tab
 * handlers run through RunHandler, which reports errors in a message box. Combo entries live in an
 * EntryModel, inserted in sorted order when the template marks the box kSorted.
 */
#include "platform/dlg/dialog.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <numeric>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/dlg/cp932.h"
#include "platform/dlg/data_exchange.h"
#include "platform/dlg/dialog_impl.h"
#include "platform/dlg/entry_model.h"
#include "platform/dlg/errors.h"
#include "platform/dlg/icon_data.h"
#include "platform/dlg/message_box.h"
#include "platform/dlg/widgets.h"

namespace dlg {
namespace {

using detail::DecodeCp932;
using detail::EncodeCp932;

// Bytes of a text set by the program, kept with the text as shown, so that an
// unchanged box reads back exactly the bytes it was given.
constexpr char kShownTextProperty[] = "dlgShownText";
constexpr char kShownBytesProperty[] = "dlgShownBytes";

// Rounds half away from zero, with the product in long long so it cannot overflow int. For
// example, 5*3/4: (15+2)/4 = 4, and -15 gives -4.
int MulDivRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : -((-product + half) / denominator));
}

// When both flags are set, centring wins over right alignment.
Qt::Alignment HorizontalAlignment(uint32_t style) {
    if (style & kAlignCenter) return Qt::AlignHCenter;
    if (style & kAlignRight) return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Sorted boxes order their entries by their bytes, ASCII letters compared
// without regard to case.
bool EntryLess(std::string_view a, std::string_view b) {
    // Only 'a'..'z' are folded to upper case. Bytes compare as unsigned, so cp932 lead bytes sort
    // after ASCII. "apple" and "APPLE" compare equal.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) {
            return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        };
        return fold(x) < fold(y);
    });
}

// Every combo box of the layer keeps its entries in an EntryModel.
detail::EntryModel& Entries(const QComboBox* box) {
    // The static_cast relies on CreateControl giving each combo box an EntryModel.
    return *static_cast<detail::EntryModel*>(box->model());
}

const std::string& EntryBytes(const QComboBox* box, int index) {
    return Entries(box).Bytes(index);
}

// Where a sorted box puts text among its entries [from, to) (already in
// order): after every entry that is not greater, so that equal texts keep
// their insertion order.
int SortedPosition(const QComboBox* box, const std::string& text, int from, int to) {
    // An upper-bound binary search. With entries "A","B","B","C" and text "b": middle 2 ("B") is
    // not greater, so from becomes 3; middle 3 ("C") is greater, so to becomes 3; the answer is 3.
    while (from < to) {
        const int middle = from + (to - from) / 2;
        if (EntryLess(text, EntryBytes(box, middle))) {
            to = middle;
        } else {
            from = middle + 1;
        }
    }
    return from;
}

int SortedPosition(const QComboBox* box, const std::string& text) {
    return SortedPosition(box, text, 0, box->count());
}

// A label whose text is wider than its rectangle grows to the text around its
// alignment, so that no text is cut where the stand-in font is wider than the
// one the layout was made for. Check boxes keep their rectangles: a wider one
// would run into its neighbours, which sit close in their rows.
void WidenToText(QWidget* widget, const ControlTemplate& control) {
    // Only unsunken labels grow; every other control keeps its template rectangle.
    if (control.kind != ControlKind::Static || (control.style & kSunken)) return;
    const int needed = widget->sizeHint().width();
    const int extra = needed - widget->width();
    if (extra <= 0) return;
    int x = widget->x();
    // For extra 10, a centred label moves 5 px left and a right-aligned one moves 10 px, so its
    // right edge stays put.
    if (control.style & kAlignCenter) x -= extra / 2;
    if (control.style & kAlignRight) x -= extra;
    widget->setGeometry(x, widget->y(), needed, widget->height());
}

}  // namespace

int Dialog::Impl::ToPixelsX(int units) const {
    // One horizontal unit is baseX/4 px and one vertical unit is baseY/8 px. With baseX 7, 100
    // units gives 175 px.
    return MulDivRounded(units, baseX, 4);
}
int Dialog::Impl::ToPixelsY(int units) const {
    return MulDivRounded(units, baseY, 8);
}

void Dialog::Impl::BuildWindow(QWidget* parent) {
    font = QFont(QString::fromLatin1(tmpl.fontFace));
    font.setPixelSize(tmpl.fontPixelSize);
    const QFontMetrics metrics(font);
    // Dividing by 26 gives twice the average letter width; adding 1 and halving rounds it to the
    // nearest pixel. A total advance of 364 gives 14, then 7.
    baseX =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
             26 +
         1) /
        2;
    baseY = metrics.height();

    // A null parent means a top-level dialog; otherwise the window is placed inside the given
    // widget.
    if (parent == nullptr) {
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (tmpl.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
        auto* top = new detail::TopLevelWindow(flags);
        top->setWindowTitle(DecodeCp932(tmpl.caption));
        top->setFont(font);
        top->setFixedSize(ToPixelsX(tmpl.cx), ToPixelsY(tmpl.cy));
        window = top;
    } else {
        auto* child = new detail::ChildWindow(parent);
        child->setFont(font);
        child->setGeometry(0, 0, ToPixelsX(tmpl.cx), ToPixelsY(tmpl.cy));
        child->hide();
        window = child;
    }

    for (const ControlTemplate& control : tmpl.controls) {
        // Geometry is set after creation, so WidenToText compares the size hint with the
        // template's size.
        QWidget* widget = CreateControl(control);
        widget->setGeometry(ToPixelsX(control.x), ToPixelsY(control.y), ToPixelsX(control.cx),
                            ToPixelsY(control.cy));
        WidenToText(widget, control);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // The template's height includes the dropped list. Closed, the box
            // is as high as a framed line of its font, as the layouts expect:
            // the style's own height would reach into the row below.
            const int itemHeight = QFontMetrics(font).height() + 2;
            const int closed = std::min(combo->sizeHint().height(), itemHeight + 6);
            combo->setMaxVisibleItems(std::max(1, (ToPixelsY(control.cy) - closed) / itemHeight));
            combo->setFixedHeight(closed);
        }
        // Controls with kNoId cannot be reached through the id-based calls.
        if (control.id != kNoId) controls.emplace(control.id, widget);
        if (control.style & kTabStop) tabStops.push_back(widget);
    }
    // Tab order follows the template order of the kTabStop controls.
    for (size_t i = 1; i < tabStops.size(); ++i) QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
}

QWidget* Dialog::Impl::CreateControl(const ControlTemplate& control) {
    QWidget* parent = window.data();
    // A null template text counts as empty.
    const QString text = DecodeCp932(control.text ? control.text : "");
    const uint32_t style = control.style;
    switch (control.kind) {
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(text, parent);
            box->setFocusPolicy(Qt::NoFocus);
            return box;
        }
        case ControlKind::Static: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            if (style & kSunken) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                label->setLineWidth(1);
                label->setAlignment(HorizontalAlignment(style) | Qt::AlignVCenter);
            } else {
                label->setAlignment(HorizontalAlignment(style) | Qt::AlignTop);
            }
            return label;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(text, parent);
            edit->setFrame(style & kBorder);
            edit->setAlignment(HorizontalAlignment(style) | Qt::AlignVCenter);
            edit->setTextMargins(0, 0, 0, 0);
            if (style & kDigitsOnly) edit->installEventFilter(new detail::DigitsOnlyFilter(edit));
            edit->setFocusPolicy((style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
            return edit;
        }
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(parent);
            combo->setModel(new detail::EntryModel(combo));
            combo->setEditable(false);
            combo->setFocusPolicy((style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
            return combo;
        }
        case ControlKind::CheckBox: {
            auto* check = new QCheckBox(text, parent);
            check->setStyle(detail::CheckBoxStyle::Instance());
            check->setFocusPolicy((style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
            // A box shown indeterminate becomes two-state again at the user's first click.
            QObject::connect(check, &QCheckBox::clicked, check, [check] { check->setTristate(false); });
            return check;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, parent);
            // No button is the default: Enter on a focused one presses it (see
            // TopLevelWindow), and on any other control ends the dialog.
            button->setAutoDefault(false);
            button->setFocusPolicy((style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
            const int id = control.id;
            // Handlers are looked up at click time, so every handler registered for this id runs,
            // in registration order, including ones added after the window was built.
            QObject::connect(button, &QPushButton::clicked, button, [this, id] {
                for (auto& [handlerId, handler] : clickHandlers) {
                    if (handlerId == id) RunHandler(handler);
                }
            });
            return button;
        }
        case ControlKind::TabControl: {
            auto* tabs = new detail::TabControl(parent);
            const int id = control.id;
            QObject::connect(tabs->Bar(), &QTabBar::currentChanged, tabs, [this, id] {
                // Set by InsertTab and SelectTab, so only the user's changes reach the handlers.
                if (selectingProgrammatically) return;
                for (auto& [handlerId, handler] : selectionHandlers) {
                    if (handlerId != id) continue;
                    // The handler's result value is ignored.
                    RunHandler([&handler, id] {
                        Notification notification{id, kSelectionChanged};
                        long result = 0;
                        handler(&notification, &result);
                    });
                }
            });
            return tabs;
        }
    }
    // Reached only for a kind value outside the enumerators above.
    std::abort();
}

QWidget* Dialog::Impl::Control(int id) const {
    auto it = controls.find(id);
    if (it == controls.end()) throw InvalidArgument();
    return it->second;
}

template <class W>
W* Dialog::Impl::ControlAs(int id) const {
    // dynamic_cast makes an id of the wrong control kind throw as well.
    if (auto* widget = dynamic_cast<W*>(Control(id))) return widget;
    throw InvalidArgument();
}

// std::bad_alloc is caught before std::exception, because it is one too; exceptions not derived
// from std::exception pass through.
void Dialog::Impl::RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ShowMessageBox(&self, OutOfMemoryText(), MessageIcon::Stop);
    } catch (const std::exception& e) {
        ShowMessageBox(&self, e.what(), MessageIcon::Stop);
    }
}

Dialog::Dialog(const DialogTemplate& tmpl) : impl_(std::make_unique<Impl>(*this, tmpl)) {}

Dialog::~Dialog() = default;

void Dialog::Build() {
    // Does nothing once built, and does nothing for child templates, which use CreateInside.
    if (impl_->window || impl_->tmpl.kind != DialogKind::TopLevel) return;
    impl_->BuildWindow(nullptr);
    // An OnInitDialog that returns false leaves the focus where it put it.
    if (OnInitDialog() && !impl_->tabStops.empty()) impl_->tabStops.front()->setFocus();
}

int Dialog::RunModal() {
    Build();
    auto* top = qobject_cast<QDialog*>(impl_->window.data());
    // A child template is never built by Build, so it ends at once with kEndCancel.
    if (top == nullptr) return kEndCancel;
    // exec returns the code that EndDialog passes to done.
    return top->exec();
}

void Dialog::EndDialog(int code) {
    if (auto* top = qobject_cast<QDialog*>(impl_->window.data())) top->done(code);
}

bool Dialog::CreateInside(Dialog& owner, int controlId) {
    // Also false when this dialog is already built or its template is not a child one.
    if (impl_->window || impl_->tmpl.kind != DialogKind::Child || !owner.impl_->window) return false;
    auto it = owner.impl_->controls.find(controlId);
    if (it == owner.impl_->controls.end()) return false;
    impl_->BuildWindow(it->second);
    OnInitDialog();
    return true;
}

bool Dialog::IsBuilt() const {
    return impl_->window != nullptr;
}

uint64_t Dialog::NativeWindowId() const {
    return impl_->window ? static_cast<uint64_t>(impl_->window->effectiveWinId()) : 0;
}

void Dialog::Show(bool show) {
    if (impl_->window) impl_->window->setVisible(show);
}

void Dialog::MoveTo(const Rect& r) {
    if (impl_->window) impl_->window->setGeometry(r.x, r.y, r.width, r.height);
}

void Dialog::SetIcon(const Icon& icon) {
    if (impl_->window && !icon.IsNull()) impl_->window->setWindowIcon(icon.data()->icon);
}

// Each field is converted and rounded on its own, so width and height are not derived from the
// edges.
Rect Dialog::ToPixels(const Rect& u) const {
    return {impl_->ToPixelsX(u.x), impl_->ToPixelsY(u.y), impl_->ToPixelsX(u.width),
            impl_->ToPixelsY(u.height)};
}

// Only Stopped is caught; any other exception leaves ExchangeData.
bool Dialog::ExchangeData(bool read) {
    DataExchange dx(*this, read);
    try {
        DoDataExchange(dx);
    } catch (const DataExchange::Stopped&) {
        return false;
    }
    return true;
}

bool Dialog::OnInitDialog() {
    // Showing never throws Stopped, so the result is not needed.
    ExchangeData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnClicked(int id, std::function<void()> handler) {
    impl_->clickHandlers.emplace_back(id, std::move(handler));
}

void Dialog::OnSelectionChanged(int id, std::function<void(const Notification*, long*)> handler) {
    impl_->selectionHandlers.emplace_back(id, std::move(handler));
}

// Only edits record the shown text and bytes; ItemText reads the other kinds back by encoding.
void Dialog::SetItemText(int id, const std::string& text) {
    QWidget* widget = impl_->Control(id);
    const QString shown = DecodeCp932(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(shown);
        edit->setProperty(kShownTextProperty, shown);
        edit->setProperty(kShownBytesProperty, QByteArray::fromStdString(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(shown);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(shown);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(shown);
    } else {
        throw InvalidArgument();
    }
}

std::string Dialog::ItemText(int id) const {
    QWidget* widget = impl_->Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const QVariant shown = edit->property(kShownTextProperty);
        // When the user has not changed the text, the original bytes come back exactly, invalid
        // ones included. Once it has changed, the text is encoded again and may be lossy.
        if (shown.isValid() && shown.toString() == edit->text()) {
            return edit->property(kShownBytesProperty).toByteArray().toStdString();
        }
        return EncodeCp932(edit->text());
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) return EncodeCp932(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return EncodeCp932(button->text());
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The selected entry's stored bytes, or empty when nothing is selected.
        return combo->currentIndex() < 0 ? std::string() : EntryBytes(combo, combo->currentIndex());
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) return EncodeCp932(box->title());
    throw InvalidArgument();
}

Rect Dialog::ClientRect(int id) const {
    QWidget* widget = impl_->Control(id);
    return {0, 0, widget->width(), widget->height()};
}

void Dialog::FocusItem(int id, bool selectText) {
    QWidget* widget = impl_->Control(id);
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && selectText) edit->selectAll();
}

void Dialog::RestrictText(int id, size_t maxBytes, const std::string& refusedBytes) {
    auto* edit = impl_->ControlAs<QLineEdit>(id);
    edit->setValidator(new detail::Cp932TextValidator(maxBytes, refusedBytes, edit));
}

void Dialog::SetCheck(int id, int state) {
    auto* check = impl_->ControlAs<QCheckBox>(id);
    // Tristate is turned on only for state 2 and off otherwise, so a box set to 0 or 1 cycles
    // through two states only.
    if (state == 2) {
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
    } else {
        check->setTristate(false);
        check->setCheckState(state == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

int Dialog::CheckState(int id) const {
    switch (impl_->ControlAs<QCheckBox>(id)->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        // Any state other than checked or partly checked reads as 0.
        default:
            return 0;
    }
}

bool Dialog::Impl::IsSorted(int id) const {
    // Whether a box is sorted is fixed by its template style and is found by a scan of the
    // template on each call.
    return std::any_of(tmpl.controls.begin(), tmpl.controls.end(),
                       [id](const ControlTemplate& c) { return c.id == id && (c.style & kSorted); });
}

int Dialog::AddEntry(int id, const std::string& text) {
    auto* combo = impl_->ControlAs<QComboBox>(id);
    // A sorted box inserts after equal entries; an unsorted one appends.
    const int position = impl_->IsSorted(id) ? SortedPosition(combo, text) : combo->count();
    Entries(combo).InsertEntries(position, {{text, 0}});
    if (combo->count() == 1) combo->setCurrentIndex(-1);  // adding selects nothing
    return position;
}

std::vector<int> Dialog::AddEntries(int id, std::vector<ComboEntry> entries) {
    auto* combo = impl_->ControlAs<QComboBox>(id);
    const int before = combo->count();
    // The stable sort keeps equal texts in input order, as repeated AddEntry calls would.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    const bool sorted = impl_->IsSorted(id);
    if (sorted) {
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return EntryLess(entries[a].text, entries[b].text); });
    }
    // In their final order, each new entry goes after the same or a later old
    // entry than the one before it; found before anything moves.
    std::vector<int> after(order.size(), before);
    for (size_t k = 0; sorted && k < order.size(); ++k)
        after[k] = SortedPosition(combo, entries[order[k]].text, k == 0 ? 0 : after[k - 1], before);
    std::vector<int> positions(entries.size());
    // Runs of new entries between the same two old ones go in with one insert each.
    for (size_t k = 0; k < order.size();) {
        const size_t runStart = k;
        size_t runEnd = k;
        while (runEnd < order.size() && after[runEnd] == after[runStart]) ++runEnd;
        std::vector<detail::EntryModel::Entry> run;
        run.reserve(runEnd - runStart);
        for (; k < runEnd; ++k) {
            ComboEntry& entry = entries[order[k]];
            run.push_back({std::move(entry.text), entry.data});
            // The final position is the old entries before it plus the new entries placed earlier.
            // With old "B","D" and new "C","A","E", after is 0,1,2, giving A 0, C 2 and E 4 in
            // A,B,C,D,E.
            positions[order[k]] = after[k] + static_cast<int>(k);
        }
        // Runs go in from front to back, so each insert lands after the previous runs and the
        // positions already computed stay valid.
        Entries(combo).InsertEntries(after[runStart] + static_cast<int>(runStart), std::move(run));
    }
    if (before == 0 && combo->count() > 0) combo->setCurrentIndex(-1);  // adding selects nothing
    return positions;
}

void Dialog::SetEntryData(int id, int index, int64_t data) {
    auto* combo = impl_->ControlAs<QComboBox>(id);
    // An index out of range throws InvalidArgument instead of reaching the box.
    if (index < 0 || index >= combo->count()) throw InvalidArgument();
    // Stored at Qt::UserRole as qlonglong; EntryData reads the same role back.
    combo->setItemData(index, QVariant::fromValue<qlonglong>(data), Qt::UserRole);
}

int64_t Dialog::EntryData(int id, int index) const {
    auto* combo = impl_->ControlAs<QComboBox>(id);
    if (index < 0 || index >= combo->count()) throw InvalidArgument();
    return combo->itemData(index, Qt::UserRole).toLongLong();
}

std::string Dialog::EntryText(int id, int index) const {
    auto* combo = impl_->ControlAs<QComboBox>(id);
    if (index < 0 || index >= combo->count()) throw InvalidArgument();
    return EntryBytes(combo, index);
}

int Dialog::EntryCount(int id) const {
    return impl_->ControlAs<QComboBox>(id)->count();
}

void Dialog::ClearEntries(int id) {
    impl_->ControlAs<QComboBox>(id)->clear();
}

void Dialog::SelectEntry(int id, int index) {
    auto* combo = impl_->ControlAs<QComboBox>(id);
    // Any index out of range, -1 included, clears the selection.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int Dialog::EntrySelection(int id) const {
    return impl_->ControlAs<QComboBox>(id)->currentIndex();
}

void Dialog::InsertTab(int id, int index, const std::string& text) {
    auto* tabs = impl_->ControlAs<detail::TabControl>(id);
    // Inserting can change the current tab (the first tab inserted becomes current), which would
    // otherwise notify the handlers.
    impl_->selectingProgrammatically = true;
    tabs->Bar()->insertTab(index, DecodeCp932(text));
    impl_->selectingProgrammatically = false;
}

void Dialog::SelectTab(int id, int index) {
    auto* tabs = impl_->ControlAs<detail::TabControl>(id);
    impl_->selectingProgrammatically = true;
    tabs->Bar()->setCurrentIndex(index);
    impl_->selectingProgrammatically = false;
    tabs->update();
}

int Dialog::TabSelection(int id) const {
    // -1 while the bar has no tabs.
    return impl_->ControlAs<detail::TabControl>(id)->Bar()->currentIndex();
}

}  // namespace dlg
