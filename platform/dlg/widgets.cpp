/*
 * The toolkit widgets that the dialog layer builds its controls from: a top-level dialog whose Esc
 * and Enter end it with a result code, a child pane that swallows those keys, a tab row drawn over
 * a framed pane, one shared check box style, a key filter that lets only digits through, and a
 * validator that measures text in its cp932 form.
 */
#include "platform/dlg/widgets.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionTabWidgetFrame>

#include "platform/dlg/cp932.h"
#include "platform/dlg/dialog.h"

namespace dlg::detail {
namespace {

// Both keys count as Enter: Return on the main keyboard, Enter on the keypad.
bool IsEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Height of the tab row; a page placed 20 pixels down starts just below it.
constexpr int kTabRowHeight = 20;

bool AllDigits(const QString& text) {
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

}  // namespace

// The QPointer turns null once the application object deletes the style, so a later call makes a
// fresh one instead of handing out a dangling pointer.
QStyle* CheckBoxStyle::Instance() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new CheckBoxStyle();
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

// Only the indicator's size and its gap to the label depend on the box; every other metric and
// every other widget go to the base style.
int CheckBoxStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const auto* check = qobject_cast<const QCheckBox*>(widget);
    const bool sized =
        metric == PM_IndicatorWidth || metric == PM_IndicatorHeight || metric == PM_CheckBoxLabelSpacing;
    if (check == nullptr || !sized) return QProxyStyle::pixelMetric(metric, option, widget);
    // Never larger than the base style draws it.
    const int side =
        std::clamp(check->height() - 2, 1, QProxyStyle::pixelMetric(PM_IndicatorHeight, option, widget));
    // For example, a box 16 pixels high over a base indicator of 13 gets side clamp(14, 1, 13) =
    // 13 and a gap of max(2, 3) = 3. A box 3 pixels high gets side 1 and gap 2.
    return metric == PM_CheckBoxLabelSpacing ? std::max(2, side / 4) : side;
}

void TopLevelWindow::reject() {
    done(kEndCancel);
}

void TopLevelWindow::keyPressEvent(QKeyEvent* event) {
    // Keypad is let through because a keypad Enter carries it. Any Ctrl, Alt or Meta combination
    // goes to QDialog untouched.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QDialog::keyPressEvent(event);
    } else if (event->key() == Qt::Key_Escape) {
        done(kEndCancel);
    } else if (IsEnter(event)) {
        // Enter on a focused push button clicks that button and does not end the dialog.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else {
            done(kEndOk);
        }
    } else {
        QDialog::keyPressEvent(event);
    }
}

void ChildWindow::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(event) || event->key() == Qt::Key_Escape) {
        // Accepting the event keeps it from propagating to the enclosing dialog, where it would
        // end that dialog.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(true);
    // Click focus only, so Tab moves between the page's controls and never lands on the tab row.
    bar_->setFocusPolicy(Qt::ClickFocus);
}

void TabControl::resizeEvent(QResizeEvent*) {
    bar_->setGeometry(2, 0, width() - 4, kTabRowHeight);
}

void TabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    // The frame starts one pixel above the bottom of the tab row, so the selected tab overlaps the
    // frame's top edge.
    option.rect = QRect(0, kTabRowHeight - 1, width(), height() - kTabRowHeight + 1);
    option.tabBarSize = bar_->sizeHint();
    option.tabBarRect = bar_->geometry();
    // tabRect is in the bar's coordinates; shifting it by the bar's position puts it in this
    // widget's coordinates, as the style expects.
    option.selectedTabRect = bar_->tabRect(bar_->currentIndex()).translated(bar_->pos());
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

bool DigitsOnlyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Keys without printable text (arrows, Backspace) and Ctrl, Alt or Meta combinations pass,
        // so editing and shortcuts keep working.
        if (printable && !command && !AllDigits(text)) return true;
    } else if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        // Any preedit is refused as well as a non-digit commit. An empty input-method event is
        // sent first to clear the composition the widget holds.
        if (!AllDigits(input->commitString()) || !input->preeditString().isEmpty()) {
            QInputMethodEvent cleared;
            QCoreApplication::sendEvent(watched, &cleared);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QValidator::State Cp932TextValidator::validate(QString& input, int&) const {
    bool exact = true;
    const std::string bytes = EncodeCp932(input, &exact);
    // Never Intermediate: an edit that is too long or unencodable is refused outright, and the
    // text stays as it was.
    if (!exact || bytes.size() > maxBytes_) return Invalid;
    if (bytes.find_first_of(refused_) != std::string::npos) return Invalid;
    return Acceptable;
}

}  // namespace dlg::detail
