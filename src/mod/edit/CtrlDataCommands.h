// The undoable edits of whole panel-control holders: copying one control's record between its
// panels, and hiding or showing the child controls of the boxes (instrument and macro views) that
// show a panel, which a copy of a whole panel layout (ICtrlData::CopyBetweenPanels) runs around
// the copies of the children.
#pragma once

#include "BaseCommand.h"
#include "TArea.h"

#include <cstdint>
#include <memory>

class ICtrlData;
class InstrView;
class MacroView;
class TSModul;

// Copies the module's record of panel `from` onto its record of panel `to`. On its own (asPart
// false) it is named "Appearance '<name>' Panel A->B" (B->A when `from` is panel B), the
// destination keeps its top-left corner and its views follow at once; as part of a panel copy it
// has no name, the position is copied too and the views are left to the enclosing boxes. Undo
// restores the destination as it was when the command was recorded.
class CtrlDataCopyCmd : public BaseCommand {
public:
    CtrlDataCopyCmd(TSModul* module, int32_t from, int32_t to, bool asPart);
    ~CtrlDataCopyCmd() override;
    void OnRecord() override;
    void Do() override;
    void Undo() override;
    void OnDiscard() override;

private:
    void CopyOnto(int32_t sourcePanel);

    TSModul* mpModule;
    int32_t mFrom;
    int32_t mTo;
    bool mAsPart;
    // The module's records of both panels as they were when the command was recorded.
    std::unique_ptr<ICtrlData> mpBackup;
};

// Hides (the views of the children leave the boxes, which wait to be rebuilt) or shows (the boxes
// make their children's views anew and lay themselves out) the child controls in every view of
// the holder's records that show the panel. Undo does the opposite. Box names the kind of box.
template <class Box> class CtrlDataPanelHideShowCmd : public BaseCommand {
public:
    CtrlDataPanelHideShowCmd(ICtrlData* holder, int32_t panel, bool show);
    void Do() override { Apply(mShow); }
    void Undo() override { Apply(!mShow); }

private:
    void Apply(bool show);

    ICtrlData* mpHolder;
    int32_t mPanel;
    bool mShow;
};

extern template class CtrlDataPanelHideShowCmd<InstrView>;
extern template class CtrlDataPanelHideShowCmd<MacroView>;

// Copies the record of panel `from` onto that of panel `to` of every child of the module that is
// not an instrument and has a holder, in child order, recursing into macros: as CtrlDataCopyCmd
// parts executed by the ensemble's undo manager (asCommands), or directly, position included.
void CopyChildrenData(TSModul* module, int32_t from, int32_t to, bool asCommands);

// Moves the panel's record of every child of the module that is not an instrument and has a holder
// by the offset, its views with it (a box moving its content).
void MoveChildrenData(TSModul* module, int32_t panel, TPoint offset);
