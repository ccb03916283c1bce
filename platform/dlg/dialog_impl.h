// Dialog's state behind its interface. Internal to platform/dlg.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QFont>
#include <QPointer>
#include <QWidget>

#include "platform/dlg/dialog.h"

namespace dlg {

struct Dialog::Impl {
    Impl(Dialog& self, const DialogTemplate& tmpl) : self(self), tmpl(tmpl) {}
    ~Impl() { delete window.data(); }

    // Creates the window and every control of the template inside parent
    // (null for a top-level window), hidden.
    void BuildWindow(QWidget* parent);
    QWidget* CreateControl(const ControlTemplate& control);
    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QWidget* Control(int id) const;  // throws InvalidArgument for an unknown id
    template <class W>
    W* ControlAs(int id) const;
    void RunHandler(const std::function<void()>& handler);
    bool IsSorted(int comboId) const;

    Dialog& self;
    const DialogTemplate& tmpl;
    QPointer<QWidget> window;  // deleting it deletes the controls and any child dialog inside
    QFont font;
    int baseX = 0;
    int baseY = 0;
    std::map<int, QWidget*> controls;
    std::vector<QWidget*> tabStops;
    std::vector<std::pair<int, std::function<void()>>> clickHandlers;
    std::vector<std::pair<int, std::function<void(const Notification*, long*)>>> selectionHandlers;
    bool selectingProgrammatically = false;
};

struct DialogAccess {
    static Dialog::Impl& Of(const Dialog& dialog) { return *dialog.impl_; }
};

}  // namespace dlg
