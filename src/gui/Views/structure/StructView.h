// The two structure windows: StructView shows an instrument's or a macro's structure,
// EnsembleStructView the ensemble's top structure, whose children are the ensemble's instruments.
// Both are StructViewBase with everything described there; they differ in which insert entries
// they enable and, for the ensemble, in the background menu. UI thread only.
#pragma once

#include "StructViewBase.h"

class StructView : public StructViewBase {
public:
    StructView(TSModul& structure, TTessorn* controller);

    // The structure window's commands first; then, asked whether they are enabled, the library
    // file entries (8000 to 11999) and the module types (5000 to 6999: In and Out terminals, Send
    // and Receive only below the top structure, every other type always).
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
};

class EnsembleStructView : public StructViewBase {
public:
    EnsembleStructView(TSModul& structure, TTessorn* controller);

    // The structure window's commands first; then, asked whether they are enabled, instrument
    // files (10000 to 11999) are and macro files (8000 to 9999) and module types (5000 to 6999)
    // are not: only instruments go into the ensemble's structure.
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    // The ensemble's background menu.
    bool ShowBackgroundMenu(const TPoint& point) override { return ShowContextMenu(point); }
    bool ShowContextMenu(const TPoint& point);
    std::vector<MenuLine> BackgroundMenuLines() const override;
};
