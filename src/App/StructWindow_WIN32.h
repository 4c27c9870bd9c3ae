// The structure windows in the program: a structure view (StructView, EnsembleStructView) hosted
// in its MDI child window like the panel windows' views, with its menus shown as the window's
// popup menus (the insert catalogue as nested submenus) and the hosting window as the target of the
// drags it accepts. InstallStructureWindows gives the structure views the program's insert
// catalogue and last used file folders.
#pragma once

#include "StructView.h"
#include "WindowView_WIN32.h"

#include <vector>

// Builds the popup of the lines (submenus nested) and tracks it at the content point, its items
// enabled by the view's commands; the chosen id, -1 for none.
int32_t TrackStructureMenu(StructViewBase& view, const std::vector<StructViewBase::MenuLine>& lines,
                           const TPoint& point);
// The hosting window of the view (null without one).
QX::UIA::EventTarget* HostingWindowOf(WindowViewHost& host);
// Shift, Ctrl and Alt as held now (the bits of the mouse events' modifiers).
int32_t KeyboardModifiers();

template <class View> class StructWindow : public HostedView<View> {
public:
    using HostedView<View>::HostedView;

protected:
    int32_t ShowMenuLines(const std::vector<StructViewBase::MenuLine>& lines, const TPoint& point) override {
        return TrackStructureMenu(*this, lines, point);
    }
    QX::UIA::EventTarget* GetDropTarget() override;
    // The keyboard's modifier keys now (a Ctrl-drag of a wire over a box offers its ports).
    int32_t GetModifierKeys() const override { return KeyboardModifiers(); }
};

template <class View> QX::UIA::EventTarget* StructWindow<View>::GetDropTarget() {
    return HostingWindowOf(*this);
}

// The insert catalogue of the structure windows' menus (Insert Module, Insert Macro, Insert
// Instrument) and their last used macro and instrument folders. Runs at the program's start;
// again changes nothing.
void InstallStructureWindows();
