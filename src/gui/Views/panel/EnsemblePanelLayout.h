// EnsemblePanelLayout: the ensemble panel's side of the automatic layout (EnsembleLayout) on its
// instrument boxes. The panel window passes its container operations here while the ensemble's
// automatic layout is on: a box added goes into the layout at the last insertion point (the top
// structure's box becomes the top box), a box removed leaves it, a box's geometry request and a
// relayout run a pass, and a box dragged by more than 20 pixels leaves the layout and is dropped
// back into it where the button is released. Switching the ensemble's flag puts every box in (at its
// stored place, else where it stands) or takes them all out. While the window is being built the
// boxes wait and go in together when it is shown. UI thread only.
#pragma once

#include "EnsembleLayout.h"
#include "TArea.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class InstrView;
class TessornKGLControlBase;
class TEnsemble;
class WindowViewCore;

class EnsemblePanelLayout {
public:
    // Pixels the pointer moves from the press before a dragged box leaves the layout.
    static constexpr int32_t kDragThreshold = 20;

    // The panel (not owned) shows the ensemble's top structure. The layout starts being built.
    explicit EnsemblePanelLayout(WindowViewCore& panel);
    ~EnsemblePanelLayout();
    EnsemblePanelLayout(const EnsemblePanelLayout&) = delete;
    EnsemblePanelLayout& operator=(const EnsemblePanelLayout&) = delete;

    // The window is shown: with automatic layout on, every box goes in and a pass runs.
    void FinishBuilding();
    bool IsBuilding() const { return mBuilding; }
    // Whether the boxes are laid out now.
    bool IsActive() const { return mActive; }
    const EnsembleLayout& GetLayout() const { return mLayout; }
    InstrView* GetTopBox() const { return mpTop; }

    // --- The panel's container operations ---
    void OnChildAdded(TessornKGLControlBase* child);
    void OnChildRemoving(TessornKGLControlBase* child);
    // A geometry request of a child; true when the layout took it (the panel does nothing more).
    bool OnChildRect(TessornKGLControlBase* child, const TArea& rect);
    // The moves of a drag of the selection; true when the layout took them.
    bool OnMoveSelection(const TPoint& delta);
    // The end of a drag; true when it was a box's drag of the layout.
    bool OnEndDrag();

    // Renumbers and runs a pass (automatic layout on).
    void Relayout();
    // A pass; the panel's content takes the layout's size.
    void Pass();
    // Follows the ensemble's flag: switches when it differs, else (on) rebuilds the rows from the
    // boxes' stored places.
    void Apply();
    void SetAutomaticLayout(bool on);
    // The content point where the next box added goes.
    void SetLastInsertion(const TPoint& point) { mLastInsertion = point; }
    TPoint GetLastInsertion() const { return mLastInsertion; }

private:
    class Box;
    TEnsemble* Ensemble() const;
    bool FlagOn() const;
    Box* BoxOf(const TessornKGLControlBase* child) const;
    std::vector<EnsembleLayoutBox*> LaidOutBoxes() const;
    EnsembleLayoutBox* TopAdapter() const;
    // The size the box's controls need: their extent with the margins, at least 100 wide.
    static TPoint NaturalSize(InstrView& box);

    WindowViewCore& mPanel;
    EnsembleLayout mLayout;
    std::map<const TessornKGLControlBase*, std::unique_ptr<Box>> mBoxes;
    InstrView* mpTop = nullptr;
    std::unique_ptr<Box> mpTopAdapter;
    bool mBuilding = true;
    bool mActive = false;
    TPoint mLastInsertion;

    struct Drag {
        InstrView* box = nullptr;
        TPoint total;
        TPoint grab;
        bool detached = false;
    };
    Drag mDrag;
};
