/*
 * Fills the model's table of view callbacks with functions that act on live panel views, and keeps
 * a second table that maps a panel-control kind to the function that builds its view. Creation
 * runs from the record to the kind of its module, to the maker, to a new view, which is linked to
 * the record, placed, added to the container and then given its children. Removal runs the other
 * way: the view leaves its container, detaches and is deleted. InstallPanelViewHooks has to run
 * before views are wanted, since CreateViewIn finds no maker in an empty table and then makes no
 * view for the record itself.
 */
#include "PanelViewHooks.h"

#include "ArrayView.h"
#include "BitmapView.h"
#include "ButtonView.h"
#include "Control_KGL.h"
#include "CtrlView.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "FaderView.h"
#include "GraphView.h"
#include "LampView.h"
#include "MeterView.h"
#include "ReceiveTerminalView.h"
#include "SnapView.h"
#include "MacroView.h"
#include "SwitchView.h"
#include "TessornKGLControlContainer.h"
#include "TextView.h"
#include "ViewCommands.h"
#include "SamplerView.h"
#include "XYView.h"

#include <array>
#include <vector>

namespace {

// Panel-control kinds are 1 to 21 (0 none).
constexpr int32_t kKinds = 22;
// Each value is used directly as an index into Makers(). Kinds 9 and 10 have no constant here, so
// the table in InstallPanelViewHooks does not set a maker for them.
constexpr int32_t kFaderKind = 1;
constexpr int32_t kButtonKind = 2;
constexpr int32_t kSwitchKind = 3;
constexpr int32_t kSnapKind = 14;
constexpr int32_t kListKind = 20;
constexpr int32_t kLampKind = 4;
constexpr int32_t kRGBLampKind = 5;
constexpr int32_t kMeterKind = 6;
constexpr int32_t kXYKind = 8;
constexpr int32_t kTapedeckKind = 17;
constexpr int32_t kSamplerKind = 18;
constexpr int32_t kTextKind = 11;
constexpr int32_t kMultiTextKind = 12;
constexpr int32_t kReceiveKind = 21;
constexpr int32_t kEventTableKind = 15;
constexpr int32_t kAudioTableKind = 16;
constexpr int32_t kGraphKind = 7;
constexpr int32_t kPictureKind = 13;
constexpr int32_t kDelayGraphKind = 19;

// A local static is built on the first call, so a maker can be registered during static
// initialisation without depending on the order of source files. The empty braces set the slots to
// null, and slot 0 stays null because RegisterCtrlViewMaker refuses kind 0.
std::array<CtrlViewMaker, kKinds>& Makers() {
    static std::array<CtrlViewMaker, kKinds> makers{};
    return makers;
}

// The maker is picked by the module's kind, but the view needs a record of one exact class, so the
// cast checks that the two agree. On a mismatch the null result makes CreateViewIn treat the
// record as one without a view of its own.
CtrlView* MakeFaderView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    auto* data = dynamic_cast<FaderViewData*>(&record);
    return data != nullptr ? new FaderView(panel, &container, *data) : nullptr;
}

// The view of a record of class Data, made as View; null for a record of another class.
template <class Data, class View>
CtrlView* MakeView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    auto* data = dynamic_cast<Data*>(&record);
    return data != nullptr ? new View(panel, &container, *data) : nullptr;
}

CtrlView* MakeButtonView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    auto* data = dynamic_cast<ButtonViewData*>(&record);
    return data != nullptr ? new ButtonView(panel, &container, *data) : nullptr;
}

CtrlView* MakeSwitchView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    auto* data = dynamic_cast<SwitchViewData*>(&record);
    return data != nullptr ? new SwitchView(panel, &container, *data) : nullptr;
}

CtrlView* MakeListView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    auto* data = dynamic_cast<ListViewData*>(&record);
    return data != nullptr ? new ListView(panel, &container, *data) : nullptr;
}

CtrlView* MakeSnapView(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    auto* data = dynamic_cast<SnapViewData*>(&record);
    return data != nullptr ? new SnapView(panel, &container, *data) : nullptr;
}

CtrlView* MakeReceiveTerminalView(CtrlViewData& record, TessornKGLControlContainer& container,
                                  int32_t panel) {
    auto* data = dynamic_cast<ReceiveTerminalViewData*>(&record);
    return data != nullptr ? new ReceiveTerminalView(panel, &container, *data) : nullptr;
}

int32_t NotifyView(CtrlView& view, int32_t code) {
    return view.Notify(code);
}

TArea ViewRect(const CtrlView& view) {
    return view.GetRect();
}

// A view that sits in a container is placed through it, so the container takes part in the change;
// a view without one takes the rectangle directly. MoveView follows the same rule.
void SetViewRect(CtrlView& view, const TArea& rect) {
    if (TessornKGLControlContainer* container = view.GetContainer())
        container->SetChildRect(&view, rect, false);
    else
        view.SetRect(rect);
}

void MoveView(CtrlView& view, TPoint position) {
    if (TessornKGLControlContainer* container = view.GetContainer())
        container->MoveChild(&view, position, false);
    else
        view.MoveTo(position);
}

// The repaint is asked for in either case, the new layout just where a container exists to do it.
void RelayoutView(CtrlView& view) {
    view.GetControl().update();
    if (TessornKGLControlContainer* container = view.GetContainer()) container->RequestLayout();
}

// On false the caller's bounds are left as they were, so the result has to be tested before they
// are used.
bool ContainerBounds(const CtrlView& view, TArea& bounds) {
    const TessornKGLControlContainer* container = view.GetContainer();
    if (container == nullptr) return false;
    container->BoundingRectOfChildren(bounds, nullptr);
    return true;
}

// Null for a view that cannot hold children; ShowBoxChildren and CreateViewIn both test for it.
TessornKGLControlContainer* BoxContainer(CtrlView& box) {
    return box.AsContainer();
}

// Shown: the box's record makes its children's views in the box and the box fits itself around
// them. Hidden: the children's views go without redrawing the box.
void ShowBoxChildren(CtrlView& box, bool show) {
    TessornKGLControlContainer* children = box.AsContainer();
    CtrlViewData* record = box.GetCtrlViewData();
    if (children == nullptr || record == nullptr) return;
    if (show) {
        // The hook is told just the box and the flag, so the panel number comes from the box's own
        // record.
        record->CreateChildViews(*children, record->mPanel);
        children->UpdateLayout();
        return;
    }
    // DestroyView takes each view out of this same child list, so the views are gathered first;
    // destroying them inside the loop would change the list while it is being walked. Children
    // that are not CtrlViews are passed over and stay.
    std::vector<CtrlView*> views;
    for (TessornKGLControlBase* child : children->GetChildren()) {
        if (auto* view = dynamic_cast<CtrlView*>(child)) views.push_back(view);
    }
    for (CtrlView* view : views)
        panelhooks::DestroyView(*view);
}

} // namespace

void RegisterCtrlViewMaker(int32_t kind, CtrlViewMaker maker) {
    // The range is tested before the cast: -1 turned into size_t would be a huge index. A kind out
    // of range is ignored without notice, and registering twice replaces the earlier maker.
    if (kind > 0 && kind < kKinds) Makers()[static_cast<size_t>(kind)] = maker;
}

CtrlViewMaker GetCtrlViewMaker(int32_t kind) {
    // A kind out of range answers null just as an empty slot does, so callers need one test for
    // both.
    return kind > 0 && kind < kKinds ? Makers()[static_cast<size_t>(kind)] : nullptr;
}

namespace panelhooks {

// Returns 1 when the record got a view of its own and 0 otherwise. The 0 does not mean that the
// container is unchanged, because children may have been added to it.
int32_t CreateViewIn(CtrlViewData& record, TessornKGLControlContainer& container, int32_t panel) {
    // A hidden record stops here, so its children get no views from this call either. That differs
    // from a visible record without a maker, whose children are still made below.
    if (!record.IsVisible() || record.mpModule == nullptr) return 0;
    CtrlViewMaker maker = GetCtrlViewMaker(ControlKindOf(*record.mpModule));
    CtrlView* view = maker != nullptr ? maker(record, container, panel) : nullptr;
    if (view == nullptr) {
        // With no view to hold them, the children go straight into the outer container.
        record.CreateChildViews(container, panel);
        return 0;
    }
    // The first view takes slot A and the next slot B. A record shown on two panels thus has both
    // linked, and when A goes, B can move up.
    if (record.mpViewA == nullptr)
        record.mpViewA = view;
    else
        record.mpViewB = view;
    // The area is set before AddChild so that the layout starts from the record's position and
    // size.
    view->SetRect(record.mArea);
    // A box is brought up to its value once its children exist, a plain control before it is shown.
    if (!view->IsBox()) view->OnValueChanged();
    container.AddChild(view, true);
    // The record keeps the size the first layout gave and the place the grid gave.
    if (view->GetRect() != record.mArea) view->OnGeometryChanged(false);
    // A box receives its children itself; for a plain control they become its neighbours in the
    // same container.
    TessornKGLControlContainer* children = view->AsContainer();
    record.CreateChildViews(children != nullptr ? *children : container, panel);
    if (view->IsBox()) view->OnValueChanged();
    view->RefreshHook();
    return 1;
}

// The view is deleted here, so the caller's reference and any saved pointer to it are dead
// afterwards. It leaves the container and detaches first, while it is still a whole object.
void DestroyView(CtrlView& view) {
    if (TessornKGLControlContainer* container = view.GetContainer()) container->RemoveChild(&view, true);
    view.Detach();
    delete &view;
}

void DestroyChildViews(TessornKGLControlContainer& box) {
    // Copied for the same reason as in ShowBoxChildren: each removal changes the list of the box.
    std::vector<CtrlView*> children;
    for (TessornKGLControlBase* child : box.GetChildren())
        if (auto* view = dynamic_cast<CtrlView*>(child)) children.push_back(view);
    for (CtrlView* view : children)
        DestroyView(*view);
}

// The answer is true on each path, also when there is no pending move or the view has no module,
// in which case nothing is recorded.
bool RecordMovedChildOnce(TessornKGLControlContainer& box, TessornKGLControlBase* view, int32_t panel) {
    ModulMoveCommand* move = box.GetMoveCommand();
    TSModul* module = view != nullptr ? view->GetModule() : nullptr;
    if (move == nullptr || module == nullptr) return true;
    // A drag records each control once, where it started.
    for (const ModuleMoveEntry& entry : move->GetEntries())
        if (entry.module == module) return true;
    // The position is read at the first call for a module, and later calls find its entry and
    // leave it alone. A control dragged from 20,20 over 30,20 to 44,36 therefore keeps 20,20, if
    // the first call comes before it moves.
    move->AddEntry(module, ModuleViewHooks::kControlView, panel, view->GetPosition());
    return true;
}

} // namespace panelhooks

void InstallPanelViewHooks() {
    // Starts from the hooks now installed, so the fields not assigned below are written back with
    // their present values.
    ModuleViewHooks hooks = GetModuleViewHooks();
    hooks.createViewIn = panelhooks::CreateViewIn;
    hooks.destroyView = panelhooks::DestroyView;
    hooks.notifyView = NotifyView;
    hooks.viewRect = ViewRect;
    hooks.setViewRect = SetViewRect;
    hooks.moveView = MoveView;
    hooks.relayoutView = RelayoutView;
    hooks.containerBounds = ContainerBounds;
    hooks.showBoxChildren = ShowBoxChildren;
    hooks.boxContainer = BoxContainer;
    SetModuleViewHooks(hooks);
    const struct {
        int32_t kind;
        CtrlViewMaker maker;
    } makers[] = {
        {kFaderKind, MakeFaderView},
        {kButtonKind, MakeButtonView},
        {kSwitchKind, MakeSwitchView},
        {kListKind, MakeListView},
        {kLampKind, MakeView<LampBiViewData, LampBiView>},
        {kRGBLampKind, MakeView<LampRGBViewData, LampRGBView>},
        // A meter's record is a two-colour lamp's too: the meter's maker is asked by its own kind.
        {kMeterKind, MakeView<MeterViewData, MeterView>},
        {kTextKind, MakeView<TextViewData, TextView>},
        {kMultiTextKind, MakeView<TextViewData, TextView>},
        {kSnapKind, MakeSnapView},
        {kReceiveKind, MakeReceiveTerminalView},
        {kEventTableKind, MakeView<EventArrayViewData, EventArrayView>},
        {kAudioTableKind, MakeView<AudioArrayViewData, AudioArrayView>},
        {kGraphKind, MakeView<GraphViewData, GraphView>},
        {kPictureKind, MakeView<BitmapViewData, BitmapView>},
        {kDelayGraphKind, MakeView<DelayGraphViewData, DelayGraphView>},
        {kXYKind, MakeView<XYViewData, XYView>},
        {kTapedeckKind, MakeView<TapedeckViewData, TapedeckView>},
        {kSamplerKind, MakeView<SamplerViewData, SamplerView>},
    };
    // A slot that already holds a maker is kept, so one registered before this call wins over the
    // built-in one, and a second run finds the slots filled.
    for (const auto& entry : makers) {
        if (GetCtrlViewMaker(entry.kind) == nullptr) RegisterCtrlViewMaker(entry.kind, entry.maker);
    }
    InstallMacroViewHooks();
    InstallTablePanelHook();
}
