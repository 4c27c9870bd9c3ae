// MacroView: a macro box, the frame that groups the controls of a macro's inner structure inside an
// instrument box or another macro box. It is a panel control and at the same time the container of
// its children's views, whose controls sit on its hosted form. Three styles (the record's style
// field): a frame with the macro's name as label, a header bar carrying the name, and an invisible
// frame, which is never hit or selected itself while its children are. While the instrument's
// panel is locked the holder's background picture, when it has one, covers the box (and, with the
// holder's flag, replaces the frame lines and the bar). UI thread only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLSubFormControl.h"

#include <cstdint>
#include <map>

class MacroData;
class MacroViewData;

class MacroView : public TessornKGLSubFormControl<CtrlView> {
public:
    enum Style : int32_t { kFrameStyle = 0, kHeaderStyle = 1, kInvisibleStyle = 2 };
    // The label field's height and the header bar's.
    static constexpr int32_t kLabelHeight = 12;
    static constexpr int32_t kHeaderBarHeight = 13;

    // The panel number and the parent are those of the container the box goes into; the record is
    // not owned.
    MacroView(int32_t panel, TessornKGLControlContainer* parent, MacroViewData& data);
    ~MacroView() override;

    CtrlViewData* GetCtrlViewData() const override;
    MacroViewData& GetData() const { return mData; }
    // The style of the record's style field: 0 frame, 0x20000 header bar, any other invisible.
    Style GetStyle() const;
    static Style StyleOf(int32_t flags);
    // The content margins (left, top, right, bottom) of a style.
    static TArea MarginsOf(Style style);
    bool IsLabelHidden() const;

    // --- The view ---
    void Draw(IDrawContext& context, const TArea& update) override;
    // Frame queries hit only in the margin band (never for the invisible style); what is left of
    // the query goes to the control's own test.
    bool HitTest(int32_t code, const TPoint& point, bool relative) const override;
    // The invisible style is never selected by a rubber band; the others when wholly inside it.
    bool IsInArea(const TArea& area) const override;
    int32_t OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) override;
    void OnValueChanged() override;
    void LayoutLabel() override;
    void LayoutGraphic() override;
    void FitSize() override;
    void Detach() override;

    // --- The container of the controls ---
    void AddChild(TessornKGLControlBase* view, bool redraw) override;
    void RemoveChild(TessornKGLControlBase* view, bool redraw) override;
    bool RecordMovedChild(TessornKGLControlBase* view) override;

private:
    MacroData* Holder() const;
    // Whether the holder's picture is drawn now (the instrument's panel locked).
    bool ShowsPicture() const;

    MacroViewData& mData;
    std::map<TessornKGLControlBase*, int32_t> mChildIds;
    int32_t mNextChildId = 1;
};

// The macro box's maker for the panel-control view table. Runs at the program's start with the
// other panel hooks; again changes nothing.
void InstallMacroViewHooks();
