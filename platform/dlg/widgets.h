// The toolkit widgets behind the template's control kinds. Internal to
// platform/dlg.
#pragma once

#include <cstddef>
#include <string>

#include <QDialog>
#include <QObject>
#include <QProxyStyle>
#include <QTabBar>
#include <QValidator>
#include <QWidget>

namespace dlg::detail {

// A modal top-level dialog: Esc and the close box cancel it; Enter on a
// control other than a push button ends it with OK (there is no default push
// button).
class TopLevelWindow : public QDialog {
public:
    explicit TopLevelWindow(Qt::WindowFlags flags) : QDialog(nullptr, flags) {}
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A child dialog: Enter and Esc inside it do nothing and never reach the
// dialog it lives in.
class ChildWindow : public QWidget {
public:
    explicit ChildWindow(QWidget* parent) : QWidget(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A row of tabs over a framed pane. Its client area is the whole widget, tab
// row included; the pane frame is drawn below the tab row.
class TabControl : public QWidget {
public:
    explicit TabControl(QWidget* parent);
    QTabBar* Bar() const { return bar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTabBar* bar_;
};

// The style of every check box of the layer: the indicator is sized to the
// control's height (a pixel free above and below), so that a box as low as
// its text is drawn whole. Shared; owned by the toolkit's application object.
class CheckBoxStyle : public QProxyStyle {
public:
    static QStyle* Instance();
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;

private:
    CheckBoxStyle() = default;
};

// Refuses typed characters other than digits (keys and input-method
// commits); text set by the program or pasted is not filtered.
class DigitsOnlyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Refuses any change whose cp932 form is longer than maxBytes, holds one of
// refusedBytes, or holds a character cp932 lacks.
class Cp932TextValidator : public QValidator {
public:
    Cp932TextValidator(size_t maxBytes, std::string refusedBytes, QObject* parent)
        : QValidator(parent), maxBytes_(maxBytes), refused_(std::move(refusedBytes)) {}
    State validate(QString& input, int& pos) const override;

private:
    size_t maxBytes_;
    std::string refused_;
};

}  // namespace dlg::detail
