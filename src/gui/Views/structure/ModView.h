// ModView: the box of one module in a structure window. It is sized from the module's type and its
// number of port boxes (one row of the type's layout table), draws the module's name (or its
// processing order or load), its type icon or structure picture and its state lamp (muted, mono,
// poly, inactive), carries the module's port boxes as its children, keeps the wires of its ports in
// place when it moves (ModViewPorts: the port boxes, the wires at them and the wire drop), and
// answers the mouse, the arrow keys, the form's timer and its context menu. The menu's entries come
// from the module's menu-flag word; its commands act on the module or, for the selection commands,
// through the structure window that holds the box. Made and owned by the module's view data while a
// structure window shows the module (a Voice Spreader gets none). UI thread only.
#pragma once

#include "ModViewPorts.h"
#include "TArea.h"
#include "TStr.h"
#include "TessornKGLControlBase.h"
#include "TessornKGLSubFormControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class IBmp;
class IFnt;
class StructureView;
class TSModul;

class ModView : public TessornKGLSubFormControl<TessornKGLControlBase>, public ModViewPorts {
public:
    // Box commands (the context menu's and those that reach the box from elsewhere).
    static constexpr int32_t kCmdProperties = 4000;
    static constexpr int32_t kCmdOpenSampleMap = 4001;
    static constexpr int32_t kCmdReloadAudio = 4002;
    static constexpr int32_t kCmdSaveAudio = 4003;
    static constexpr int32_t kCmdDeckOperation = 4004;
    static constexpr int32_t kCmdSaveStructure = 4011;
    static constexpr int32_t kCmdStructure = 4012;
    static constexpr int32_t kCmdPanel = 4013;
    static constexpr int32_t kCmdMute = 4014;
    static constexpr int32_t kCmdMono = 4015;
    static constexpr int32_t kCmdSolo = 4016;
    static constexpr int32_t kCmdMidiLearn = 4017;
    static constexpr int32_t kCmdRenumber = 4018;
    // The structure window's selection commands, also offered by the box.
    static constexpr int32_t kCmdCut = 1550;
    static constexpr int32_t kCmdCopy = 1551;
    static constexpr int32_t kCmdDelete = 1553;
    static constexpr int32_t kCmdToggleMute = 1555;
    static constexpr int32_t kCmdToggleMono = 1556;
    static constexpr int32_t kCmdNothing = 1560;
    static constexpr int32_t kCmdDuplicate = 1561;

    // Bits of the menu-flag word: which entries the menu offers.
    static constexpr int32_t kMenuMidiLearn = 0x10;
    static constexpr int32_t kMenuMute = 0x20;
    static constexpr int32_t kMenuMono = 0x40;
    static constexpr int32_t kMenuSolo = 0x80;
    static constexpr int32_t kMenuSaveAs = 0x100;
    static constexpr int32_t kMenuStructure = 0x200;
    static constexpr int32_t kMenuPanel = 0x400;
    static constexpr int32_t kMenuProperties = 0x800;
    static constexpr int32_t kMenuRenumber = 0x1000;
    static constexpr int32_t kMenuCut = 0x2000;
    static constexpr int32_t kMenuCopy = 0x4000;
    static constexpr int32_t kMenuDelete = 0x8000;
    static constexpr int32_t kMenuDuplicate = 0x10000;
    // Cut, Copy, Delete and Duplicate.
    static constexpr int32_t kMenuEditSet = kMenuCut | kMenuCopy | kMenuDelete | kMenuDuplicate;

    // The update code of a full redraw of the box.
    static constexpr int32_t kRedrawAll = 0x7FFFFFFF;
    // The form's anchor (layer) of an unselected and of a selected box.
    static constexpr int32_t kAnchorNormal = 3;
    static constexpr int32_t kAnchorRaised = 4;

    // Shared picture resources: the state lamps (9 x 9) and the box icons (11 x 14).
    static constexpr int32_t kLampMuted = 7600;
    static constexpr int32_t kLampPoly = 7601;
    static constexpr int32_t kLampMono = 7602;
    static constexpr int32_t kLampOff = 7603;
    static constexpr int32_t kIconMeter = 8016;
    static constexpr int32_t kIconButton = 8088;
    static constexpr int32_t kIconKnob = 8089;
    static constexpr int32_t kIconList = 8090;
    static constexpr int32_t kIconMidi = 8091;
    static constexpr int32_t kIconLamp = 12005;
    static constexpr int32_t kIconFader = 12006;
    static constexpr int32_t kIconText = 12009;

    // Box colours (ARGB).
    static constexpr uint32_t kBodyColour = 0xFFCCCCCC;
    static constexpr uint32_t kLightEdge = 0xFFF0F0F0;
    static constexpr uint32_t kDarkEdge = 0xFF282828;
    struct LabelColours {
        uint32_t fill;
        uint32_t line;
    };
    static constexpr LabelColours kDefaultLabel = {0xFF607B79, 0xFF8DAEAC};
    static constexpr LabelColours kGreyLabel = {0xFF85827F, 0xFFB3B0AE};
    static constexpr LabelColours kBlueLabel = {0xFF5B708A, 0xFF8F9FB6};
    static constexpr LabelColours kSelectedLabel = {0xFF974444, 0xFFC17878};
    // Label fonts: the name, the second order number of a Unit Delay, the port-growth marks.
    static constexpr int32_t kLabelFont = 13;
    static constexpr int32_t kOrderFont = 12;
    static constexpr int32_t kMarkFont = 11;

    // The box's rows: where the label strip and the lamp go and how the size follows the ports.
    enum class Height : int32_t {
        Fixed,     // the row's height
        Ports,     // max(56, 16n + 24)
        PortsSmall // 16n + 16
    };
    enum class Lamp : int32_t { None, BottomRight, TopRight, TopLeft, AtRowPoint };
    struct LayoutRow {
        int32_t width;
        Height height;
        int32_t fixedHeight;
        bool bottomStrip;
        TArea strip; // when not the bottom strip
        Lamp lamp;
        TPoint lampPoint; // Lamp::AtRowPoint
    };
    // The layout row of a module type.
    static const LayoutRow& LayoutOf(int32_t type);
    // The box size, label strip and lamp position of a type with n port rows; hasLamp tells
    // whether there is a lamp.
    struct Geometry {
        TPoint size;
        TArea strip;
        TPoint lamp;
        bool hasLamp = false;
    };
    static Geometry GeometryOf(int32_t type, int32_t portRows);
    // The icon of a type: its picture resource (0 none) and position for a box h high. A Fader's
    // icon follows its panel-A style (faderStyle 1: the knob icon).
    struct Icon {
        int32_t resource = 0;
        TPoint position;
    };
    static Icon IconOf(int32_t type, int32_t boxHeight, int32_t faderStyle);
    // The menu-flag word of a type in a protected or unprotected ensemble.
    static int32_t MenuFlagsOf(int32_t type, bool isProtected);
    // The menu lines of a flag word for a type ("-" lines are separators, id -1).
    struct MenuLine {
        const char* text;
        int32_t id;
    };
    static std::vector<MenuLine> MenuLinesOf(int32_t type, int32_t flags);
    // Whether one more port block can be added on a side of the module (the port-growth marks).
    static bool CanGrowInputs(const TSModul& module);
    static bool CanGrowOutputs(const TSModul& module);

    // The module is shown, not owned. Lays the box out at once.
    explicit ModView(TSModul* module);
    // A new box for the module (a Voice Spreader's is disabled).
    static ModView* Create(TSModul& module);
    // The box of a child in its structure window, at the child's stored place, with its port boxes
    // and the views of its wires, raised when the child is selected and drawn whole; none for a
    // Voice Spreader. The model's view data makes its boxes through it (ModuleViewHooks::createBox)
    // and keeps the box.
    static ModView* MakeInWindow(StructureView& window, TSModul& child);
    // Installs MenuFlagsOf as the structure windows' question which selection commands a child's
    // box offers.
    static void InstallMenuFlagsQuery();
    ~ModView() override;

    // --- The view ---
    void SetSelected(bool select, bool exclusive) override;
    bool IsSelected() const override;
    bool IsLocked() const override { return false; }
    void Draw(IDrawContext& context, const TArea& update) override;
    // After a press selected the box: SelectForProperties.
    void SelectObject() override { SelectForProperties(); }
    // The module becomes the properties object (without showing the window).
    void SelectForProperties();
    bool GetInfoText(TStr& text, int32_t kind) override;
    // -1: the whole box; the select, menu and drag bits hit the label strip and the whole box; bit 1
    // the label strip; bit 0x10 anywhere in the box.
    bool HitTest(int32_t code, const TPoint& point, bool relative) const override;
    // Adds 1 unless the module is the ensemble's Audio In or Audio Out.
    void CountForMenu(int32_t* counts) override;
    void AddToSelectionCount(int32_t& counter) const;
    int32_t ContextMenu(const TPoint& point) override;
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    int32_t OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnKeyDown(QX::UIA::KeyEvent& event) override;
    void OnGeometryChanged(bool now) override;
    // The views of the module's wires leave the window, and the module's view data forgets the box
    // when it is the data's box.
    void Detach() override;
    // The form's timer (order display and load), then the base; at the end of every event the port
    // boxes waiting for removal are taken off.
    int handleEvent(int code, void* record) override;
    // The port boxes are on the hosted form.
    bool HostsChildControls() const override { return true; }
    // A wire dragged with Ctrl over the box offers its ports (ModViewPorts).
    int32_t OnDragOver(QX::UIA::DragDropEvent& event) override;
    int32_t OnDrop(QX::UIA::DragDropEvent& event) override;
    int32_t OnDragLeave(QX::UIA::DragDropShortEvent& event) override;
    int32_t OnDragEnd(QX::UIA::DragDropShortEvent& event) override;
    // Code -1 (the module's ports changed) brings the port boxes up to the module's ports.
    int32_t Notify(int32_t code) override;
    // The box sizes itself by its port boxes, then they are placed and the wires follow.
    void PortViewsChanged() override;

    // --- Layout and state ---
    // Sizes the box from the type and the port rows (keeping its top-left corner), chooses the icon
    // and puts the wires in place.
    void Layout();
    // The port rows the box is laid out for: the larger of the numbers of input and output port
    // boxes (provisional ones of a wire drag included), or of the module's ports before it has
    // port boxes.
    int32_t PortRows() const;
    void ChooseIcon();
    // After the box moved or was resized: the wires follow and the module's view data takes the
    // box's rectangle.
    void OnMoved();
    // The anchor of a selected (raised) or unselected box.
    void RaiseBox();
    void LowerBox();
    int32_t GetAnchor() const { return getLayer(); }
    // The box covers its whole rectangle.
    TArea GetOpaqueRegion() const;
    // The menu-flag word of the box's module.
    int32_t GetMenuFlags() const;
    // The menu, shown by the structure window at the point (box coordinates); the chosen id runs in
    // phase 0. Answers true.
    bool ShowContextMenu(const TPoint& point);
    // The module's properties, or the audio and MIDI settings for the Audio In and Out.
    void ShowProperties();
    void ShowPanel();
    void ToggleSolo();
    void ToggleMidiLearn();
    bool CanOpenStructure() const { return true; }
    // One timer tick: the processing order or the load.
    void OnTimerRefresh();

    // The label text and colours the box draws now (the name, the order or the load).
    struct Label {
        TStr text;
        TStr second; // a Unit Delay's first order number
        int32_t font = kLabelFont;
        TPoint offset;
        uint32_t fill = 0;
        uint32_t line = 0;
        bool order = false;
    };
    Label ComputeLabel() const;
    // The lamp resource the box draws now; 0 for none.
    int32_t LampResource() const;

    const TArea& GetLabelStrip() const { return mStrip; }
    const TPoint& GetLampPosition() const { return mLampPosition; }
    bool HasLamp() const { return mHasLamp; }
    int32_t GetIconResource() const { return mIconResource; }
    const TPoint& GetIconPosition() const { return mIconPosition; }
    IBmp* GetIcon() const { return mpIcon.get(); }
    int32_t GetOrderFirst() const { return mOrderFirst; }
    int32_t GetOrderSecond() const { return mOrderSecond; }
    int32_t GetOrderLength() const { return mOrderLength; }

    // --- Shared resources ---
    // The four lamp pictures; loaded at start-up, released at shut-down.
    static void CreateSharedResources();
    static void ReleaseSharedResources();
    static IBmp* SharedLamp(int32_t resource);

private:
    // Runs a selection command through the structure window's handler.
    bool ForwardToWindow(int32_t id);
    bool IsEnsembleProtected() const;

    std::unique_ptr<IBmp> mpIcon;
    int32_t mIconResource = 0;
    TPoint mIconPosition;
    TPoint mLampPosition;
    bool mHasLamp = false;
    TArea mStrip;
    // The processing-order cache: first and second position (-1 none), the list's length.
    int32_t mOrderFirst = -1;
    int32_t mOrderSecond = -1;
    int32_t mOrderLength = 0;
};
