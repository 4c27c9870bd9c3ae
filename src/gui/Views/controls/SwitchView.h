// SwitchView: the panel view of every control that selects one of several entries (the Switch
// module's inputs; the List module's entries through ListView; the Receive terminal and the
// snapshot selector through their own views). It shows the entries in one of four styles: a column
// of buttons it draws itself, or one of the panel's form-library children that it embeds: a pop-up
// menu, a list box, or a spin field with two step buttons.
//
// Positions: with P positions, position p (1 to P) selects the shown entry P - p, so position P is
// the first entry and 1 the last; 0 is "Off", reachable only when the module allows it. A user's
// choice becomes a position sent to the module; the module's notification brings the view back in
// line. Its record is a SwitchViewData (one per panel). UI thread only.
#pragma once

#include "Control_KGL.h"
#include "CtrlView.h"
#include "TessornKGLSubFormControl.h"

#include <cstdint>
#include <string>

class IBmp;
class SwitchViewData;
class TessornPanelButton;
class TessornPanelList;
class TessornPanelMenu;
class TessornPanelSpin;

class SwitchView : public TessornKGLSubFormControl<CtrlView>, public QX::KGL::ControlListener {
public:
    // The children's ids.
    static constexpr int32_t kMenuId = 1;
    static constexpr int32_t kListId = 2;
    static constexpr int32_t kSpinId = 3;
    static constexpr int32_t kDownId = 4;
    static constexpr int32_t kUpId = 5;
    // Button pictures (4 frames: off, on, off pressed, on pressed): big, and medium and small.
    static constexpr int32_t kBigButtons = 99;
    static constexpr int32_t kSmallButtons = 100;
    static constexpr int32_t kFrames = 4;
    // The height of the menu and spin styles' row.
    static constexpr int32_t kRowHeight = 17;
    // The longest column of buttons drawn (the form library's coordinates stay far inside 32 bits).
    static constexpr int32_t kMaxButtons = 4096;
    // The snapshot selector's module type, whose positions are forced on the module.
    static constexpr int32_t kSnapshotType = 461;

    SwitchView(int32_t panel, TessornKGLControlContainer* parent, SwitchViewData& data);
    ~SwitchView() override;

    // --- The entries (derived views answer for their modules) ---
    virtual int32_t GetEntryCount() const;
    virtual int32_t GetPositionCount() const { return GetEntryCount(); }
    virtual std::string GetEntryLabel(int32_t i) const;
    virtual bool IsEntryShown(int32_t i) const {
        (void)i;
        return true;
    }
    // The index of the k-th shown entry (from 0); -1 when there are fewer.
    int32_t ShownEntry(int32_t k) const;

    // --- CtrlView ---
    CtrlViewData* GetCtrlViewData() const override;
    void Draw(IDrawContext& context, const TArea& update) override;
    bool HitTest(int32_t code, const TPoint& point, bool relative) const override;
    int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnLeftUp(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnFocusLost() override;
    void OnValueChanged() override;
    void LayoutGraphic() override;
    void ComputeBounds() override;
    void UpdateChildren() override;
    // Shows the module's position in the current style (run for code 2 and after each relayout).
    void RefreshState() override { ShowPosition(); }
    virtual void ShowPosition();
    void Detach() override;

    // The children's notifications.
    bool controlChanged(int32_t controlId, int32_t code, void* data) override;
    bool isTransparent() const override;

    int32_t GetStyle() const;
    bool AllowsOff() const;
    // The module's position; 0 without a module.
    int32_t ReadPosition() const;
    int32_t GetButtonCount() const { return mButtons; }
    bool IsOneToggle() const { return mOneToggle; }
    bool IsPressed() const { return mPressed; }
    // The frame button b (from the top) shows now.
    int32_t FrameOfButton(int32_t b) const;
    const IBmp* GetButtonPicture() const { return mpButtons; }
    TessornPanelMenu* GetMenu() const { return mpMenu; }
    TessornPanelList* GetList() const { return mpList; }
    TessornPanelSpin* GetSpin() const { return mpSpin; }
    TessornPanelButton* GetDownButton() const { return mpDown; }
    TessornPanelButton* GetUpButton() const { return mpUp; }

    // The position a click at y (view coordinates) on the column of buttons gives, before the lit
    // button's rule; 0 outside the buttons.
    int32_t ButtonPositionAt(int32_t y) const;

protected:
    // Sends a position chosen by the user: 0 without off only redraws; else the module takes it.
    void Choose(int32_t position);

private:
    // The child of the id taken off the form and deleted; the pointer cleared.
    template <class C> void DropChild(C*& child);
    void RemoveUnusedChildren(int32_t style);
    void AddFormChild(QX::KGL::Control* control);

    SwitchViewData* mpData;
    IBmp* mpButtons = nullptr;
    int32_t mButtons = 0;
    bool mOneToggle = false;
    bool mPressed = false;
    bool mCaptured = false;
    TessornPanelMenu* mpMenu = nullptr;
    TessornPanelList* mpList = nullptr;
    TessornPanelSpin* mpSpin = nullptr;
    TessornPanelButton* mpDown = nullptr;
    TessornPanelButton* mpUp = nullptr;
};

class ListCtrlData;
class ListViewData;

// The List module's view: its entries are the holder's (ListCtrlData).
class ListView : public SwitchView {
public:
    ListView(int32_t panel, TessornKGLControlContainer* parent, ListViewData& data);
    int32_t GetEntryCount() const override;
    std::string GetEntryLabel(int32_t i) const override;

private:
    const ListCtrlData* Entries() const;
};
