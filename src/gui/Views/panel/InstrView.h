// InstrView: an instrument box, the view that shows the panel controls of one instrument below a
// header strip. Record A of the instrument's holder places the box in the instrument's own panel
// window, record B on the ensemble panel (the top structure's box there shows the ensemble's own
// controls). A box shows one of the instrument's two panel layouts and can be minimized to its
// header. Its children are the views of the controls of the panel it shows, held by its container
// and shown on its hosted form; a child moved inside the box is one entry of the window's undoable
// "Move Module" step. UI thread only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLSubFormControl.h"

#include <cstdint>
#include <map>

class IBmp;
class InstrViewData;
class InstrViewHeaderControl;

class InstrView : public TessornKGLSubFormControl<CtrlView> {
public:
    static constexpr int32_t kHeaderHeight = 23;
    static constexpr int32_t kMinWidth = 100;
    // Commands of the box's menu.
    static constexpr int32_t kCmdToggleView = 4094;
    static constexpr int32_t kCmdToggleMinimized = 4095;
    static constexpr int32_t kCmdSelectAll = 4096;
    static constexpr int32_t kCmdToggleLock = 4097;
    static constexpr int32_t kCmdCopyToOther = 4098;
    static constexpr int32_t kCmdCopyFromOther = 4099;
    static constexpr int32_t kCmdAutomaticLayout = 1353;

    // The panel number and the parent are those of the container the box goes into; the record is
    // not owned.
    InstrView(int32_t panel, TessornKGLControlContainer* parent, InstrViewData& data);
    ~InstrView() override;

    CtrlViewData* GetCtrlViewData() const override;
    InstrViewData& GetData() const { return mData; }
    // Whether the box is the ensemble panel's (record B) rather than the instrument's own window's.
    bool IsOnEnsemblePanel() const;
    bool IsTopStructureBox() const;
    bool IsMinimized() const;
    // 1 (panel A) or 2 (panel B).
    int32_t GetShownPanel() const;
    InstrViewHeaderControl* GetHeader() const { return mpHeader; }

    // --- The view ---
    void Draw(IDrawContext& context, const TArea& update) override;
    int32_t Notify(int32_t code) override;
    bool HitTest(int32_t code, const TPoint& point, bool relative) const override;
    // A box on the ensemble panel is held by the ensemble's protection, one in its own window by
    // the instrument's panel lock.
    bool IsLocked() const override;
    int32_t ContextMenu(const TPoint& point) override;
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) override;
    // Macro files, and module types of which one at least has a panel control (not on the top
    // structure's box), are taken below the header while the ensemble is not protected and the
    // instrument's panel is unlocked; the point becomes the insert point. The drop opens every
    // macro file into the instrument, or inserts every module type.
    int32_t OnDragOver(QX::UIA::DragDropEvent& event) override;
    int32_t OnDrop(QX::UIA::DragDropEvent& event) override;
    // Whether the box takes the drag's data at the box point.
    bool AcceptsDrop(const QX::UIA::DragDropData* data, const TPoint& point) const;
    // The picture below the header and how it is drawn (0 once at the top-left, else fitted into
    // the content by the picture's borders): the instrument's panel picture in the holder's
    // picture option while its panel is locked, the same picture at the top-left while it is
    // edited (the instrument keeps one panel picture for both states); null without one.
    IBmp* ContentPicture(int32_t& mode) const;
    // At least 100 wide; as tall as the header while minimized (always for the top structure's).
    void SetSize(const TPoint& size) override;
    void SetRect(const TArea& rect) override;
    void Detach() override;
    void attach(QX::KGL::Form* form) override;
    void LayoutLabel() override;
    void LayoutGraphic() override;
    void FitSize() override;

    // --- The container of the controls ---
    // Child controls go onto the hosted form.
    void AddChild(TessornKGLControlBase* view, bool redraw) override;
    void RemoveChild(TessornKGLControlBase* view, bool redraw) override;
    // The grid is measured from the header's bottom edge.
    void SnapPoint(TPoint& point) const override;
    void GetExtent(TPoint& out) const override;
    // The moved control's entry (its module, the panel shown, where it started) goes into the
    // window's move step.
    bool RecordMovedChild(TessornKGLControlBase* view) override;

private:
    TArea AdjustedRect(const TArea& rect) const;
    void DrawContent(IDrawContext& context, const TArea& update, const TArea& content);
    void PlaceHeader();
    // Tells the window that holds the box when the instrument's panel lock changed since last seen.
    void FollowLock();

    InstrViewData& mData;
    InstrViewHeaderControl* mpHeader = nullptr;
    std::map<TessornKGLControlBase*, int32_t> mChildIds;
    // The instrument's panel lock when the box last looked: -1 before it did.
    int32_t mSeenLock = -1;
    int32_t mNextChildId = 1;
};

// The instrument box's maker for the panel-control view table, and the panel side of the moves'
// undo (a moved control's record of the panel takes the position, its views follow). Runs at the
// program's start with the other panel hooks; again changes nothing.
void InstallInstrViewHooks();
