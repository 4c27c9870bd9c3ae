// PortView: the small box at the left (input) or right (output) edge of a module box that stands
// for one port of the module. Wires are dragged from one port box and dropped on another: the join
// is one undo step "Create Wire", and a drop on a pair that a wire joins already deletes that wire
// as the step "Delete Wire". A port box draws the port's kind and state and its name, shows the
// port's info as its hint, renames the port on a double click and offers its context menu (Create
// Control, Create Constant, Mute Port, Rename Port, Port Properties).
//
// InPortView and OutPortView carry an input or an output. A box without a port is a placeholder of
// a growing port block that a wire drag previews on a module box (ModViewPorts); it knows only its
// port definition. The module box owns its port boxes (ModViewPorts); a port knows its box through
// its view pointer, which the box clears when it goes. UI thread only.
#pragma once

#include "ControlRecord_KGL.h"
#include "TStr.h"
#include "TessornKGLControlBase.h"
#include "TessornKGLSubFormControl.h"
#include "WindowViewCore.h"

#include <cstdint>

class IBmp;
class IPDefinition;
class ModViewPorts;
class OPDefinition;
class PDefinition;
class PortView;
class TInPort;
class TOutPort;
class TSModul;
class UndoManager;

namespace QX::KGL {
class TextEditControl;
}

// The payload of a wire drag ("Tessorn::Wire"): the port box the drag started from. The rubber
// wire starts at that box's wire point.
class DragDropWireData : public WireDragData {
public:
    explicit DragDropWireData(PortView* source) : mpSource(source) {}
    PortView* GetSource() const { return mpSource; }
    TPoint GetWireStart() const override;

private:
    PortView* mpSource;
};

class PortView : public TessornKGLSubFormControl<TessornKGLControlBase>, public QX::KGL::ControlListener {
public:
    // The box's commands.
    static constexpr int32_t kCreateControlCommand = 4100;
    static constexpr int32_t kCreateConstantCommand = 4101;
    static constexpr int32_t kMutePortCommand = 4102;
    static constexpr int32_t kRenamePortCommand = 4103;
    static constexpr int32_t kPortPropertiesCommand = 4104;
    // Geometry: every box is 16 high, 26 wide with a name and 10 without.
    static constexpr int32_t kHeight = 16;
    static constexpr int32_t kNamedWidth = 26;
    static constexpr int32_t kPlainWidth = 10;
    // The rename field's control id on the box's form, and its two notifications.
    static constexpr int32_t kRenameFieldId = 1;
    static constexpr int32_t kTextConfirmed = 100001;
    static constexpr int32_t kEditingEnded = 100005;
    // The most wires that leave one output.
    static constexpr int32_t kMaxWiresPerOutput = 40;

    // The box of a port of the module in the module box; the definition (may be null) is the
    // port's, and for a placeholder all it knows.
    PortView(TSModul* module, ModViewPorts* box, const PDefinition* definition, int32_t definitionKind);
    // Clears the port's reference to this box.
    ~PortView() override;

    // A port box draws only its marker and label onto the module box's face: it covers nothing of
    // what lies under it, so a repaint inside it draws the module box there first.
    bool isTransparent() const override { return true; }
    bool getOpaqueRegion(QX::GP::Region& /*out*/) const override { return false; }

    TInPort* GetInPort() const { return mpInPort; }
    TOutPort* GetOutPort() const { return mpOutPort; }
    ModViewPorts* GetModuleBox() const { return mpModuleBox; }
    const PDefinition* GetDefinition() const { return mpDefinition; }
    // A placeholder of a growing block: no port.
    bool IsPlaceholder() const { return mpInPort == nullptr && mpOutPort == nullptr; }
    bool IsInput() const { return mIsInput; }
    // The module's number of ports on the box's side when the box was made.
    int32_t GetSideCount() const { return mSideCount; }
    int32_t GetIndex() const { return mIndex; }
    // A negative index is stored as 0.
    virtual void SetIndex(int32_t index);
    // The port's name, or for a placeholder its definition's.
    TStr GetLabel() const;
    // Whether the port (the definition for a placeholder) carries events: kind 2 or 3.
    bool IsEventKind() const;

    // Where a wire touches the box, in the coordinates of the structure window's content.
    virtual void GetWirePoint(TPoint& point) const = 0;
    // With wanted set fills the hint and answers true; false otherwise.
    virtual bool GetHintText(TStr& text, bool wanted) = 0;
    // Places the box inside its module box by the module's input and output counts.
    virtual void Layout(int32_t inputs, int32_t outputs) = 0;

    // ---- the view base ----
    void SetSelected(bool /*select*/, bool /*exclusive*/) override {}
    bool IsSelected() const override { return false; }
    bool IsLocked() const override { return true; }
    bool IsMovable() const override { return false; }
    void SelectObject() override {}
    bool OpensMenuOnRelease() const override { return true; }
    bool GetInfoText(TStr& text, int32_t kind) override { return GetHintText(text, kind != 0); }
    // A code with the select bit always hits; every other code goes to the base rule.
    bool HitTest(int32_t code, const TPoint& point, bool relative) const override;
    int32_t ContextMenu(const TPoint& point) override;
    int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnRightDown(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnDragOver(QX::UIA::DragDropEvent& event) override;
    int32_t OnDrop(QX::UIA::DragDropEvent& event) override;
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    // The rename field's notifications (OnEditNotify).
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnEditNotify(controlId, code, data);
    }

    // ---- operations ----
    // The context menu at a point of the box (box coordinates); false when none was shown.
    bool ShowContextMenu(const TPoint& point);
    // Starts the drag of a wire from this box; true when a drag started.
    bool BeginWireDrag();
    // The drag events of the box: 1300 accepts a wire drag whose two ends can join, 1301 drops it
    // (DragWire); true when taken.
    bool HandleDragEvent(int32_t event, QX::UIA::DragDropEvent& data);
    // Joins the output and the input that the two boxes hold, as the step "Create Wire"; or, when
    // a wire joins them already, notes that wire for deletion. False for two boxes of one side.
    static bool DragWire(PortView& target, PortView& source);
    // Whether a wire dragged from source may be dropped on target.
    static bool CanJoin(const PortView& target, const PortView& source);
    // Whether the two boxes hold an output that has its 40 wires and an input of another module.
    static bool JoinsFullOutput(const PortView& target, const PortView& source);
    // Mutes or unmutes the port as one step "Mute Inport" / "Mute Outport".
    void ToggleMute();
    bool IsPortMuted() const;
    // Opens the rename field over the box (command 4103 and a double click).
    void StartRename();
    // Whether the port may be renamed: a renamable port in an unprotected ensemble.
    bool CanRename() const;
    bool OnEditNotify(int32_t id, int32_t code, void* data);
    // Shows the properties of the terminal inside an instrument or macro that stands for the port.
    void ShowPortProperties();
    QX::KGL::TextEditControl* GetRenameField() const { return mpRenameField; }

    // The registered drag format of wires ("Tessorn::Wire"), set by the program at start; 0 until
    // then (no wire drag starts).
    static void SetWireDragFormat(QX::UIA::DragDropFormat format);
    static QX::UIA::DragDropFormat GetWireDragFormat();

protected:
    // Gives the box the rectangle in its module box as it is (no grid).
    void PlaceAt(const TArea& rect);
    // The frame of the marker picture that the box draws.
    virtual int32_t MarkerFrame() const = 0;
    // Whether the port's kind is "open" and "event" after the definition's variable-kind rules.
    void ResolveKind(bool structurePortIsEvent, bool& event, bool& open) const;
    // Draws the marker and the label at the given places of the box.
    void DrawMarkerAndLabel(IDrawContext& context, IBmp* markers, const TPoint& marker, const TPoint& label);
    // The port's mute and rename steps.
    void ExecuteMute(UndoManager& undo, bool mute);
    void ExecuteRename(UndoManager& undo, const TStr& name);

    TInPort* mpInPort = nullptr;
    TOutPort* mpOutPort = nullptr;
    bool mIsInput = false;
    int32_t mSideCount = 0;

private:
    ModViewPorts* mpModuleBox;
    int32_t mIndex = 0;
    // For a placeholder: 1 when its definition's port kind is 2 or 3.
    int32_t mDefinitionKind = 0;
    const PDefinition* mpDefinition;
    QX::KGL::TextEditControl* mpRenameField = nullptr;
};

class InPortView : public PortView {
public:
    // A new box of the input (null for a placeholder) in the module box; a Voice Spreader's box is
    // disabled.
    static InPortView* Create(TInPort* port, ModViewPorts& box, const IPDefinition* definition);
    // Stores the port; the index becomes its place among the module's inputs (0 when absent).
    void SetPort(TInPort* port);
    // A provisional box becomes the box of the port made for it: it keeps its index.
    void AttachPort(TInPort* port);
    void Layout(int32_t inputs, int32_t outputs) override;
    // The top of the box in the module box.
    int32_t PortTop(int32_t inputs, int32_t outputs) const;
    void GetWirePoint(TPoint& point) const override;
    bool GetHintText(TStr& text, bool wanted) override;
    void Draw(IDrawContext& context, const TArea& update) override;
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;

    // A panel control (Fader, Knob look or Button, by the port's control kind) wired to this
    // input, one step "Create Control"; message 20040 when the structure is full.
    void CreateControl();
    // A Constant at the port's default value wired to this input, one step "Create Constant";
    // message 20040 when the structure is full.
    void CreateConstant();
    // Wires the output to this input (not into a Voice Spreader) and updates the processing.
    void JoinNewSource(TOutPort* output);
    // For a placeholder: whether its definition takes an output of that kind.
    bool AcceptsOutputKind(int32_t kind) const;
    const IPDefinition* GetInDefinition() const;

    // Frees the shared marker picture (at shut-down).
    static void ReleasePicture();
    // The shared marker picture of inputs (resource 156, 6 frames of 6 x 7); null when it does not
    // load.
    static IBmp* GetPicture();

protected:
    InPortView(TSModul* module, ModViewPorts* box, const IPDefinition* definition);
    int32_t MarkerFrame() const override;

private:
    // The steps shared by Create Control and Create Constant: group, placement, new module, wire.
    TSModul* CreateWiredModule(int32_t type, const char* groupName);
};

class OutPortView : public PortView {
public:
    static OutPortView* Create(TOutPort* port, ModViewPorts& box, const OPDefinition* definition);
    void SetPort(TOutPort* port);
    void AttachPort(TOutPort* port);
    void Layout(int32_t inputs, int32_t outputs) override;
    int32_t PortTop(int32_t inputs, int32_t outputs) const;
    void GetWirePoint(TPoint& point) const override;
    bool GetHintText(TStr& text, bool wanted) override;
    void Draw(IDrawContext& context, const TArea& update) override;
    // For a placeholder: whether its definition can feed the input.
    bool CanFeed(const TInPort* input) const;
    const OPDefinition* GetOutDefinition() const;

    static void ReleasePicture();
    // Resource 157, 5 frames of 6 x 7.
    static IBmp* GetPicture();

protected:
    OutPortView(TSModul* module, ModViewPorts* box, const OPDefinition* definition);
    int32_t MarkerFrame() const override;
};

// The step of Create Control's position: steps * (default - minimum) / (maximum - minimum) truncated
// toward zero; 0 for an empty or non-finite range and for a result out of the integer range.
int32_t ControlPositionForDefault(float steps, float minimum, float maximum, float value);
