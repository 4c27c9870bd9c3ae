/*
 * Shows the ports of a module in a structure as small boxes with a marker and a label, and turns
 * mouse work on them into undoable steps. A left press starts a wire drag whose payload names the
 * source box; the box under the pointer judges it in HandleDragEvent, and on the drop DragWire
 * creates the wire or takes an existing one off. A box holds a real port or, as a placeholder,
 * just a definition; labels, hints and kinds fall back to that definition until the port is
 * attached. Input boxes can also create a control or constant already wired to them. Marker
 * pictures and the drag format are shared by all boxes, and no drag starts before the format is
 * set.
 */
#include "PortView.h"

#include "BaseException.h"
#include "CtrlViewData.h"
#include "CtrlData.h"
#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "IDrawContext.h"
#include "ModViewPorts.h"
#include "ModuleCommands.h"
#include "ModuleTreeStream.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "PDefinition.h"
#include "PanelFonts.h"
#include "PanelPicture.h"
#include "PopupMenu_KGL.h"
#include "PortCommands.h"
#include "StructureView.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TMessageText.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TextEditControl_KGL.h"
#include "UndoManager.h"
#include "ViewCommands.h"
#include "Wire.h"
#include "WireCommands.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

using QX::UIA::DragDropEvent;
using QX::UIA::DragDropFormat;

constexpr unsigned kMsgTooManyWiresOnOutput = 20015;
constexpr unsigned kMsgTooManyModulesInStructure = 20040;
constexpr int32_t kMaxModulesPerStructure = 128;
// Where Create Control puts the new module: this far left of the module's box.
constexpr int32_t kNewSourceOffset = 96;
// The shared fonts (IFnt table order) of audio and event port labels: ids 11 and 18.
constexpr int kAudioLabelFont = 1;
constexpr int kEventLabelFont = 9;
constexpr int32_t kInMarkerPicture = 156;
constexpr int32_t kOutMarkerPicture = 157;
// The frame counts bound what the two MarkerFrame methods may return: 0 to 5 for inputs, 0 to 4
// for outputs. A new marker state needs a frame in the picture and a higher count here.
constexpr int32_t kInMarkerFrames = 6;
constexpr int32_t kOutMarkerFrames = 5;
// The update code that redraws every part of a box, and that of changed panel values.
constexpr int32_t kRedrawAll = 0x7FFFFFFF;

// 0 means not set yet: BeginWireDrag then refuses to start, and HandleDragEvent skips its format
// test.
DragDropFormat gWireDragFormat = 0;
// Loaded by the first box that asks and kept until ReleasePicture. Draw fetches the picture
// through GetPicture each time, so a box drawn after a release loads it again.
IBmp* gInMarkers = nullptr;
IBmp* gOutMarkers = nullptr;

// The slot is filled only after a successful load. A failed load frees the half-made picture,
// returns null and leaves the slot empty, so the next call tries again.
IBmp* LoadMarkers(IBmp*& slot, int32_t id, int32_t frames) {
    if (slot != nullptr) return slot;
    auto picture = std::make_unique<IBmp>();
    if (!picture->LoadResource(id)) return nullptr;
    picture->setFrameLayout(1);
    picture->setFrameCount(frames);
    slot = picture.release();
    return slot;
}

bool IsEventPortKind(int32_t kind) {
    return kind == PK_MonoEvent || kind == PK_PolyEvent;
}

// A null module, or one outside an ensemble, counts as unprotected.
bool IsProtected(const TSModul* module) {
    const TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    return ensemble != nullptr && ensemble->IsPanelLocked();
}

// Null when there is no module or it belongs to no ensemble. Callers test for this and then leave
// the structure unchanged.
UndoManager* UndoOf(const TSModul* module) {
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    return ensemble != nullptr ? &ensemble->GetUndoManager() : nullptr;
}

// Whether the output already feeds the input: directly, or through a Voice Spreader whose first
// input it feeds.
bool FeedsAlready(const TInPort& input, const TOutPort& output) {
    const TOutPort* source = input.mpSource;
    if (source == nullptr) return false;
    if (source == &output) return true;
    // Just one spreader is looked through. With A wired to a spreader's first input and the
    // spreader feeding B, A counts as feeding B; with two spreaders in a row it does not.
    const TSModul* sourceModule = source->mpMod;
    if (sourceModule == nullptr || !sourceModule->IsVoiceSpreader()) return false;
    const TInPort* spreaderInput = InputOf(*sourceModule, 0);
    return spreaderInput != nullptr && spreaderInput->mpSource == &output;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DragDropWireData

TPoint DragDropWireData::GetWireStart() const {
    // Asked of the source box on each call, so the start follows a box that has moved. Without a
    // source the result is a default point.
    TPoint point;
    if (mpSource != nullptr) mpSource->GetWirePoint(point);
    return point;
}

// ---------------------------------------------------------------------------------------------
// PortView

PortView::PortView(TSModul* module, ModViewPorts* box, const PDefinition* definition, int32_t definitionKind)
    : TessornKGLSubFormControl<TessornKGLControlBase>(module), mpModuleBox(box),
      mDefinitionKind(definitionKind), mpDefinition(definition) {
    if (module != nullptr && module->IsVoiceSpreader()) setEnabled(false);
}

// The port points back at its box. The link is cleared only while it still names this box, because
// AttachPort on a newer box may have taken it over and that link must survive.
PortView::~PortView() {
    if (mpInPort != nullptr && mpInPort->mpView == this) mpInPort->mpView = nullptr;
    if (mpOutPort != nullptr && mpOutPort->mpView == this) mpOutPort->mpView = nullptr;
}

// Negative places become 0, so PortTop can multiply the index without giving a top above the
// module box.
void PortView::SetIndex(int32_t index) {
    mIndex = index < 0 ? 0 : index;
}

// A real port's name wins over the definition's. When the definition, its record or the name is
// missing the label is empty, which Layout takes as the sign for the narrow box.
TStr PortView::GetLabel() const {
    if (mpInPort != nullptr) return PortNameOf(*mpInPort);
    if (mpOutPort != nullptr) return PortNameOf(*mpOutPort);
    if (mIsInput) {
        const auto* definition = static_cast<const IPDefinition*>(mpDefinition);
        const TInPortData* record = definition != nullptr ? definition->GetPortRecord() : nullptr;
        return TStr(record != nullptr && record->name != nullptr ? record->name : "");
    }
    const auto* definition = static_cast<const OPDefinition*>(mpDefinition);
    const TOutPortData* record = definition != nullptr ? definition->GetPortRecord() : nullptr;
    return TStr(record != nullptr && record->name != nullptr ? record->name : "");
}

// A placeholder has no port to ask, so it answers with mDefinitionKind, which the derived
// constructors set to 1 for event definitions and 0 otherwise.
bool PortView::IsEventKind() const {
    if (mpInPort != nullptr) return IsEventPortKind(mpInPort->mKind);
    if (mpOutPort != nullptr) return IsEventPortKind(mpOutPort->mKind);
    return mDefinitionKind != 0;
}

// A box already in place is left alone, so laying out a whole module again repaints only the ports
// that moved.
void PortView::PlaceAt(const TArea& rect) {
    // Port boxes are not snapped to the grid of their module box.
    if (rect == GetRect()) return;
    layout({rect.left, rect.top, rect.right, rect.bottom});
    invalidate(0);
}

// A query with the select bit, unless it is exactly kHitWhole, is answered with yes without
// looking at the point. Everything else goes through the base control's test.
bool PortView::HitTest(int32_t code, const TPoint& point, bool relative) const {
    if ((code & kHitSelect) != 0 && code != kHitWhole) return true;
    return TessornKGLControlBase::HitTest(code, point, relative);
}

// The menu wants a point relative to this box, so the box's position is taken off: a click at (30,
// 40) on a box at (20, 28) becomes (10, 12).
int32_t PortView::ContextMenu(const TPoint& point) {
    const TPoint position = GetPosition();
    return ShowContextMenu(TPoint(point.x - position.x, point.y - position.y)) ? 1 : 0;
}

int32_t PortView::OnLeftDown(QX::UIA::MouseButtonEvent& /*event*/) {
    BeginWireDrag();
    return 1;
}

int32_t PortView::OnLeftDoubleClick(QX::UIA::MouseButtonEvent& /*event*/) {
    StartRename();
    return 1;
}

int32_t PortView::OnRightDown(QX::UIA::MouseButtonEvent& /*event*/) {
    // The menu opens on the release; the window must not take the press for its background.
    if (TessornKGLControlContainer* container = GetContainer()) container->SetBackgroundClick(false);
    return 1;
}

int32_t PortView::OnDragOver(DragDropEvent& event) {
    return HandleDragEvent(QX::UIA::kEventDragOver, event) ? 1 : 0;
}

int32_t PortView::OnDrop(DragDropEvent& event) {
    return HandleDragEvent(QX::UIA::kEventDrop, event) ? 1 : 0;
}

void PortView::SetWireDragFormat(DragDropFormat format) {
    gWireDragFormat = format;
}

DragDropFormat PortView::GetWireDragFormat() {
    return gWireDragFormat;
}

// Needs a host window, a drag format and a real port. A placeholder can therefore be the target of
// a wire but not its source.
bool PortView::BeginWireDrag() {
    StructureView* structure = StructureViewOf(*this);
    QX::UIA::WindowBase* window = structure != nullptr ? structure->GetHostWindow() : nullptr;
    if (window == nullptr || gWireDragFormat == 0 || IsPlaceholder()) return false;
    QX::UIA::DragDropInfo info;
    info.mode = QX::UIA::DragDropInfo::kCapturedDrag;
    info.format = gWireDragFormat;
    info.source = window;
    info.listener = this;
    // With ownsData set the drag takes over this payload, so nothing here deletes it.
    info.data = new DragDropWireData(this);
    info.ownsData = true;
    QX::UIA::DragDropManager::startDrag(info);
    return true;
}

// A wire may be dragged from either end, so both pairings are tried, and in each the input
// decides. Two inputs, two outputs or a placeholder end give false.
bool PortView::CanJoin(const PortView& target, const PortView& source) {
    if (target.mpOutPort != nullptr && source.mpInPort != nullptr)
        return source.mpInPort->CanConnectFrom(target.mpOutPort);
    if (source.mpOutPort != nullptr && target.mpInPort != nullptr)
        return target.mpInPort->CanConnectFrom(source.mpOutPort);
    return false;
}

// Each end is taken from whichever box has it. Two ends of the same side leave one pointer null
// and give false, as does an output of the input's own module.
bool PortView::JoinsFullOutput(const PortView& target, const PortView& source) {
    const TOutPort* output = target.mpOutPort != nullptr ? target.mpOutPort : source.mpOutPort;
    const TInPort* input = target.mpInPort != nullptr ? target.mpInPort : source.mpInPort;
    return output != nullptr && input != nullptr && output->mpMod != input->mpMod && output->IsFull();
}

// Drags of another kind are turned away first: the payload must be wire data with a source box,
// and must carry the wire format if one is set. Events other than drag-over and drop are refused.
bool PortView::HandleDragEvent(int32_t event, DragDropEvent& data) {
    const auto* payload = dynamic_cast<const DragDropWireData*>(data.data);
    if (payload == nullptr || payload->GetSource() == nullptr) return false;
    if (gWireDragFormat != 0 && data.format != gWireDragFormat) return false;
    PortView& source = *payload->GetSource();
    if (event == QX::UIA::kEventDragOver) {
        // An output that holds its 40 wires is taken over any input of another module, whatever
        // its kind: the drop then says why no wire comes (message 20015).
        if (!CanJoin(*this, source) && !JoinsFullOutput(*this, source)) return false;
        data.target = this;
        // The loose end of the drawn wire is set to this port's own wire point, so the user sees
        // which port would take it.
        if (StructureView* structure = StructureViewOf(*this)) {
            TPoint point;
            GetWirePoint(point);
            structure->SetWireDragEnd(point);
        }
        return true;
    }
    // CanJoin is not asked again here, since a drop may also remove a wire or bring up a message;
    // DragWire tests the ends itself.
    if (event == QX::UIA::kEventDrop) return DragWire(*this, source);
    return false;
}

// Returns true once the drop has been dealt with, even if no wire came of it. False is left for
// two ends of the same side and for a module without an undo manager.
bool PortView::DragWire(PortView& target, PortView& source) {
    PortView* inputBox = nullptr;
    PortView* outputBox = nullptr;
    // The sides are told by mIsInput and not by the port pointers, because a placeholder end has
    // no port yet.
    if (target.mIsInput && !source.mIsInput) {
        inputBox = &target;
        outputBox = &source;
    } else if (!target.mIsInput && source.mIsInput) {
        inputBox = &source;
        outputBox = &target;
    } else {
        return false;
    }
    TSModul* module = inputBox->GetModule();
    UndoManager* undo = UndoOf(module);
    // This test also covers a null module, which is why module can be used below without another
    // check.
    if (undo == nullptr) return false;

    TInPort* input = inputBox->mpInPort;
    TOutPort* output = outputBox->mpOutPort;
    // Dropping a wire where it already runs takes it off. The deletion is queued in the structure
    // view, and the output is asked of the wire itself because the dragged output may reach the
    // input only through a Voice Spreader.
    if (input != nullptr && output != nullptr && FeedsAlready(*input, *output)) {
        StructureView* structure = StructureViewOf(*inputBox);
        if (structure != nullptr && input->mpWire != nullptr)
            structure->QueueWireDeletion(input, input->mpWire->GetOutput());
        return true;
    }

    bool joined = false;
    // BeginGroup has a try block of its own: if it throws, no group is open, and the RollbackGroup
    // and EndGroup further down must not run.
    try {
        undo->BeginGroup("Create Wire");
    } catch (const BadDoCmdException&) {
        return true;
    }
    try {
        // Provisional ports of a growing block become real first (the step "Create Ports").
        for (PortView* end : {inputBox, outputBox})
            if (end->IsPlaceholder() && end->mpModuleBox != nullptr) end->mpModuleBox->CommitPendingPorts();
        // Both pointers are read again, because those of a placeholder were null before its ports
        // were committed.
        input = inputBox->mpInPort;
        output = outputBox->mpOutPort;
        if (input != nullptr && output != nullptr) {
            // After the message joined is still false, so the group is rolled back together with
            // any ports made for this drop.
            if (output->IsFull()) {
                MessageOkId(kMsgTooManyWiresOnOutput);
            } else if (input->CanConnectFrom(output)) {
                // An input of a Voice Spreader gets no WireCreateCommand, yet the drop counts as
                // joined and the group is kept.
                if (!module->IsVoiceSpreader())
                    undo->Execute(std::make_unique<WireCreateCommand>(input, output));
                joined = true;
            }
        }
    } catch (const BadInitCmdException&) {
        joined = false;
    } catch (const BadDoCmdException&) {
        joined = false;
    } catch (const std::bad_alloc&) {
        joined = false;
    }
    // A drop that joined nothing leaves no step: the group, with any ports it made, goes back.
    if (!joined) undo->RollbackGroup();
    // Runs after a rollback as well: BeginGroup has succeeded by this point, and the group has to
    // be closed in either case.
    undo->EndGroup();
    return true;
}

bool PortView::IsPortMuted() const {
    if (mpInPort != nullptr) return mpInPort->IsMuted();
    if (mpOutPort != nullptr) return mpOutPort->IsMuted();
    return false;
}

void PortView::ToggleMute() {
    // Placeholder boxes have no port to mute.
    if (IsPlaceholder()) return;
    UndoManager* undo = UndoOf(GetModule());
    if (undo == nullptr) return;
    ExecuteMute(*undo, !IsPortMuted());
}

// The placeholder test must come first: it ensures that, when mpInPort is null, mpOutPort can be
// read. A port without a data record cannot be renamed.
bool PortView::CanRename() const {
    if (IsPlaceholder() || IsProtected(GetModule())) return false;
    const int nameEditable =
        mpInPort != nullptr
            ? (mpInPort->GetPortData() != nullptr ? mpInPort->GetPortData()->nameEditable : 0)
            : (mpOutPort->GetPortData() != nullptr ? mpOutPort->GetPortData()->nameEditable : 0);
    return nameEditable != 0;
}

void PortView::StartRename() {
    // The double click follows the menu's rule: a renamable port in an unprotected ensemble.
    if (!CanRename()) return;
    QX::KGL::Form* form = getHostedForm();
    if (form == nullptr) return;
    const TPoint size = GetSize();
    // The field is made on the first rename and then kept, hidden, for later ones. The form takes
    // the control over through release(), and mpRenameField merely refers to it.
    if (mpRenameField == nullptr) {
        auto field = std::make_unique<QX::KGL::TextEditControl>();
        field->setId(kRenameFieldId);
        field->setFont(IFnt::At(kAudioLabelFont).getId());
        // Inputs have their marker at the left edge, so their field starts 6 to the right of it.
        // Outputs have theirs at the right and start at 0.
        const int32_t left = mIsInput ? 6 : 0;
        field->layout({left, 3, size.x - 2, size.y});
        field->addListener(this);
        mpRenameField = field.get();
        form->addControl(field.release());
    }
    // Set anew on each rename, since the kept field still holds the text of the last edit.
    mpRenameField->setTextString(GetLabel().GetText());
    mpRenameField->setEnabled(true);
    mpRenameField->setVisible(true);
    mpRenameField->beginEditAt(0, 0);
}

// Confirming and ending are separate notices. The confirmed text becomes an undoable rename but
// leaves the field showing; the end of editing hides it. An edit that ends without being confirmed
// thus keeps the old name.
bool PortView::OnEditNotify(int32_t id, int32_t code, void* /*data*/) {
    if (id != kRenameFieldId || mpRenameField == nullptr) return false;
    if (code == kTextConfirmed) {
        UndoManager* undo = UndoOf(GetModule());
        if (undo != nullptr && !IsPlaceholder()) {
            const TStr name(mpRenameField->getText().c_str());
            ExecuteRename(*undo, name);
        }
        return true;
    }
    if (code == kEditingEnded) {
        mpRenameField->setEnabled(false);
        mpRenameField->setVisible(false);
        return true;
    }
    return false;
}

// A structure's port stands for a terminal module inside it, so that module is selected instead.
// For the input with index 2 this is the MT_In child whose terminal index is 2. Without a match
// nothing happens.
void PortView::ShowPortProperties() {
    TSModul* module = GetModule();
    if (module == nullptr || !module->IsStructure()) return;
    const int32_t terminalType = mIsInput ? MT_In : MT_Out;
    for (int32_t i = 0; i < ChildCountOf(*module); ++i) {
        TSModul* child = ChildOf(*module, i);
        if (child != nullptr && ModuleTypeOf(*child) == terminalType && TerminalIndexOf(*child) == mIndex) {
            child->SelectAsObject(true);
            return;
        }
    }
}

// Returns false only for a placeholder without a definition. In a protected ensemble, or for any
// other placeholder, no item is added.
bool PortView::ShowContextMenu(const TPoint& point) {
    if (IsPlaceholder() && mpDefinition == nullptr) return false;
    TSModul* module = GetModule();
    QX::KGL::PopupMenu menu;
    if (!IsProtected(module) && !IsPlaceholder()) {
        const TSModul* parent = module != nullptr ? ParentOf(*module) : nullptr;
        const TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
        // A module standing directly in the ensemble's top structure is not offered the two Create
        // items.
        const bool inTop = parent != nullptr && ensemble != nullptr && TopStructure(*ensemble) == parent;
        if (mIsInput && !inTop) {
            menu.addItem("Create Control", nullptr, kCreateControlCommand);
            menu.addItem("Create Constant", nullptr, kCreateConstantCommand);
            menu.addSeparator();
        }
        menu.addItem("Mute Port", nullptr, kMutePortCommand);
        if (CanRename()) menu.addItem("Rename Port", nullptr, kRenamePortCommand);
        if (module != nullptr && module->IsStructure()) {
            menu.addSeparator();
            menu.addItem("Port Properties", nullptr, kPortPropertiesCommand);
        }
    }
    const int32_t chosen = ShowFormMenu(&menu, this, point.x, point.y);
    if (chosen > 0) {
        int32_t value = 0;
        // For an input box this has to arrive at InPortView's HandleCommand, because the base
        // method does not know the two Create commands.
        HandleCommand(chosen, kPhaseExecute, &value);
    }
    return true;
}

// One method serves all phases: it runs the command, or answers through value whether it is
// enabled or checked. Only muting ever reports checked. A null value is allowed, as the answer
// then goes to a local; an unknown id answers 0 and false.
bool PortView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    int32_t ignored = 0;
    int32_t& out = value != nullptr ? *value : ignored;
    switch (id) {
    case kMutePortCommand:
        if (phase == kPhaseExecute) ToggleMute();
        out = phase == kPhaseEnabled ? 1 : (phase == kPhaseChecked && IsPortMuted() ? 1 : 0);
        return true;
    case kRenamePortCommand:
        if (phase == kPhaseExecute) StartRename();
        out = phase == kPhaseEnabled ? 1 : 0;
        return true;
    case kPortPropertiesCommand:
        if (phase == kPhaseExecute) ShowPortProperties();
        out = phase == kPhaseEnabled ? 1 : 0;
        return true;
    default:
        out = 0;
        return false;
    }
}

// Works out how the marker shows the port's kind. Both flags set select frame 2, event alone frame
// 0; without event, open makes no difference to the frame. A fixed definition keeps the port's own
// kind and is never open.
void PortView::ResolveKind(bool structurePortIsEvent, bool& event, bool& open) const {
    event = IsEventKind();
    open = false;
    if (mpDefinition == nullptr || !mpDefinition->IsVariable()) return;
    const TSModul* module = GetModule();
    // The port takes the kind its module settles on. While the module is neither event nor audio
    // both flags are true; an event module clears open, and an audio module clears event.
    if (mpDefinition->FollowsModuleKind()) {
        open = module == nullptr || !module->IsEvent();
        event = module == nullptr || !module->IsAudio();
        return;
    }
    open = true;
    // On a structure the real port's present kind decides: once it is an event port it is no
    // longer open. Placeholders stay open.
    if (module != nullptr && module->IsStructure() && !IsPlaceholder()) open = !structurePortIsEvent;
}

// If the picture could not be loaded the label is still drawn, and a port without a name shows its
// marker alone.
void PortView::DrawMarkerAndLabel(IDrawContext& context, IBmp* markers, const TPoint& marker,
                                  const TPoint& label) {
    if (markers != nullptr) context.DrawBitmap(markers, marker, MarkerFrame(), nullptr);
    const TStr text = GetLabel();
    if (text.GetLength() <= 0) return;
    IFnt& font = IFnt::At(IsEventKind() ? kEventLabelFont : kAudioLabelFont);
    context.DrawText(label, TArea(), font, nullptr, text);
}

namespace {

// The place of the port among the first count ports of its side (port(module, i)); 0 when it is
// none of them.
template <class Port, class PortAt>
int32_t PortIndex(const TSModul* module, const Port* port, int32_t count, PortAt portAt) {
    if (port == nullptr || module == nullptr) return 0;
    for (int32_t i = 0; i < count; ++i)
        if (portAt(*module, i) == port) return i;
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// InPortView

InPortView::InPortView(TSModul* module, ModViewPorts* box, const IPDefinition* definition)
    : PortView(module, box, definition,
               definition != nullptr && IsEventPortKind(definition->GetKind()) ? 1 : 0) {
    mIsInput = true;
    // Must be set before SetPort, which searches just this many ports for the index. With a count
    // of 0 every port would get index 0.
    mSideCount = module != nullptr ? InputCountOf(*module) : 0;
    GetPicture();
}

// With a null port the view remains a placeholder that lives on its definition.
InPortView* InPortView::Create(TInPort* port, ModViewPorts& box, const IPDefinition* definition) {
    auto* view = new InPortView(box.GetBoxModule(), &box, definition);
    if (port != nullptr) view->SetPort(port);
    return view;
}

// The cast holds because the constructor accepts nothing but an IPDefinition.
const IPDefinition* InPortView::GetInDefinition() const {
    return static_cast<const IPDefinition*>(GetDefinition());
}

// Sets the port and finds its index, but leaves the port's mpView alone. Linking the port back to
// this box is the work of AttachPort.
void InPortView::SetPort(TInPort* port) {
    mpInPort = port;
    SetIndex(PortIndex(GetModule(), port, mSideCount, InputOf));
}

// The counterpart of SetPort: it links the port back to this box and counts the side again, but
// keeps the index. A placeholder that receives its real port therefore stays in its place.
void InPortView::AttachPort(TInPort* port) {
    mpInPort = port;
    if (port != nullptr) port->mpView = this;
    mSideCount = GetModule() != nullptr ? InputCountOf(*GetModule()) : 0;
}

int32_t InPortView::PortTop(int32_t inputs, int32_t outputs) const {
    const int32_t i = GetIndex();
    const int32_t n = std::max(inputs, outputs);
    const TSModul* module = GetModule();
    switch (module != nullptr ? ModuleTypeOf(*module) : 0) {
    case MT_Adder:
    case MT_Multiply:
    case MT_Divide:
    case MT_Subtract:
    case MT_MultAdd:
    case MT_Merge:
        return 16 * i;
    case MT_Invert:
    case MT_Reciprocal:
    case MT_ExpF:
    case MT_ExpA:
    case MT_LogA:
    case MT_LogF:
    case MT_UnitDelay:
    case MT_AudioVoiceCombiner:
    case MT_EventVoiceCombiner:
    case MT_AToE:
    case MT_AudioSmoother:
    case MT_EventSmoother:
    case MT_VoiceSpreader:
        return 4;
    case MT_Out:
    case MT_Send:
    case MT_Lamp:
    case MT_LampLevel:
    case MT_Meter:
    case MT_MeterLevel:
    case MT_MultiText:
    case MT_PitchbendOut:
    case MT_ControllerOut:
    case MT_ChanATOut:
    case MT_SelPolyATOut:
    case MT_ProgChOut:
    case MT_ClockOut:
    case MT_SetRandom:
    case MT_Spread:
        return 0;
    default:
        // The shorter side is centred on the longer one. With 2 inputs and 4 outputs n is 4, so
        // the inputs stand at 20 and 36 beside outputs at 4, 20, 36 and 52. When neither side has
        // more than one port, the top is 12.
        return n < 2 ? 12 : 16 * i + 8 * (n - inputs) + 4;
    }
}

// The width depends on whether there is a label, so a port that gains or loses its name needs a
// new layout.
void InPortView::Layout(int32_t inputs, int32_t outputs) {
    const int32_t width = GetLabel().GetLength() > 0 ? kNamedWidth : kPlainWidth;
    const int32_t top = PortTop(inputs, outputs);
    PlaceAt(TArea(0, top, width, top + kHeight));
}

// Gives the point in the coordinates of the module box's position, one left of the port box. For a
// module box at (100, 50) and a port box at left 0, top 20, it is (99, 78).
void InPortView::GetWirePoint(TPoint& point) const {
    const TPoint box = GetModuleBox() != nullptr ? GetModuleBox()->GetBoxView().GetPosition() : TPoint();
    const TArea rect = GetRect();
    point = TPoint(box.x + rect.left - 1, box.y + rect.top + 8);
}

// A placeholder gives the info text of its definition. A missing text still returns true, with an
// empty hint.
bool InPortView::GetHintText(TStr& text, bool wanted) {
    if (!wanted) return false;
    if (mpInPort != nullptr) {
        text = PortInfoOf(*mpInPort);
    } else {
        const IPDefinition* definition = GetInDefinition();
        const TInPortData* record = definition != nullptr ? definition->GetPortRecord() : nullptr;
        text = TStr(record != nullptr && record->info != nullptr ? record->info : "");
    }
    return true;
}

// The order of the tests is the order of weight: a disabled port shows frame 5 whatever else
// holds, and an unconnected one frame 4 whatever its kind. The late-source frame is reached only
// by ports that do not show as event.
int32_t InPortView::MarkerFrame() const {
    const uint32_t flags = mpInPort != nullptr ? mpInPort->mFlags : 0;
    if ((flags & TInPort::kDisabled) != 0) return 5;
    if ((flags & TInPort::kUnconnectedMask) != 0) return 4;
    bool event = false;
    bool open = false;
    ResolveKind(mpInPort != nullptr && mpInPort->IsEvent(), event, open);
    if (event && open) return 2;
    if (event) return 0;
    if (mpInPort != nullptr && mpInPort->IsLateSource()) return 3;
    return 1;
}

void InPortView::Draw(IDrawContext& context, const TArea& /*update*/) {
    DrawMarkerAndLabel(context, GetPicture(), TPoint(0, 5), TPoint(8, 3));
}

// An output that is not audio may feed any input, while audio needs an input that can be audio. A
// variable input refuses audio only if it follows its module's kind and that module is already
// event. The definition answers, so this works for placeholders too.
bool InPortView::AcceptsOutputKind(int32_t kind) const {
    if (kind != PK_MonoAudio && kind != PK_PolyAudio) return true;
    const IPDefinition* definition = GetInDefinition();
    if (definition == nullptr) return false;
    const TSModul* module = GetModule();
    if (definition->IsVariable())
        return !definition->FollowsModuleKind() || module == nullptr || !module->IsEvent();
    return definition->GetKind() == PK_MonoAudio || definition->GetKind() == PK_PolyAudio;
}

// Takes just the two commands that inputs add to the port menu. They are reported as enabled and
// never as checked.
bool InPortView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    if (id != kCreateControlCommand && id != kCreateConstantCommand)
        return PortView::HandleCommand(id, phase, value);
    if (phase == kPhaseExecute) {
        if (id == kCreateControlCommand)
            CreateControl();
        else
            CreateConstant();
    }
    if (value != nullptr) *value = phase == kPhaseEnabled ? 1 : 0;
    return true;
}

// Called while the group of CreateWiredModule is open, so the wire belongs to the same undo step,
// and a failing command is caught there. For a Voice Spreader no wire command runs; the ensemble
// updates its processing instead.
void InPortView::JoinNewSource(TOutPort* output) {
    TSModul* module = GetModule();
    UndoManager* undo = UndoOf(module);
    if (mpInPort == nullptr || output == nullptr || undo == nullptr) return;
    if (!module->IsVoiceSpreader()) {
        undo->Execute(std::make_unique<WireCreateCommand>(mpInPort, output));
    } else if (TEnsemble* ensemble = EnsembleOf(*module)) {
        ensemble->UpdateProcessing();
    }
}

// Shared by Create Control and Create Constant: makes a module beside this one and wires it to
// this port as one undo group. Null means that nothing could be made or that a step failed, so
// callers must test the result before setting the module up.
TSModul* InPortView::CreateWiredModule(int32_t type, const char* groupName) {
    TSModul* module = GetModule();
    TSModul* parent = module != nullptr ? ParentOf(*module) : nullptr;
    UndoManager* undo = UndoOf(module);
    if (parent == nullptr || undo == nullptr || mpInPort == nullptr) return nullptr;
    // A structure with 127 modules can take one more; one with 128 gets the message, whose
    // argument names the limit.
    if (ChildCountOf(*parent) + 1 > kMaxModulesPerStructure) {
        TMessageText message(kMsgTooManyModulesInStructure);
        message.SetArgNumber(1, static_cast<float>(kMaxModulesPerStructure));
        MessageOkMsg(message);
        return nullptr;
    }
    TSModul* created = nullptr;
    try {
        UndoGroup group(*undo, groupName);
        // Type 0 is what ChooseControl gives when no control fits the port.
        if (type == 0) return nullptr;
        if (TEnsemble* ensemble = EnsembleOf(*module)) DeselectAllModules(*ensemble);
        created = parent->NewModule(type, 1);
        if (created == nullptr) return nullptr;
        // The new module stands 96 to the left of the module, level with this port.
        ModViewData* own = module->GetModViewData();
        ModViewData* data = created->GetModViewData();
        if (own != nullptr && data != nullptr) {
            // The new module keeps its size and just moves. With the module at (300, 80), this
            // port's top at 20 and a new module 60 wide, the area runs from 204 to 264 and starts
            // at height 100. It is set before ModulCreateCommand runs.
            const TArea area = data->mArea;
            const int32_t left = own->mArea.left - kNewSourceOffset;
            const int32_t top = own->mArea.top + GetRect().top;
            data->SetArea(TArea(left, top, left + area.right - area.left, top + area.bottom - area.top),
                          false);
        }
        undo->Execute(std::make_unique<ModulCreateCommand>(created));
        undo->Execute(std::make_unique<ShowInVisibleViewsCommand>(created, false, true));
        // The new module's first output feeds this port. If it has none, JoinNewSource returns
        // without doing anything.
        JoinNewSource(OutputOf(*created, 0));
    } catch (const BadInitCmdException&) {
        return nullptr;
    } catch (const BadDoCmdException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return created;
}

namespace {

// The module Create Control makes for a port's control kind, and what it sets on it.
struct ControlChoice {
    // 0 stands for no fitting control; CreateWiredModule then makes nothing.
    int32_t type = 0;
    // CreateControl sets the mode only if it is not 0, so 0 leaves the new button's mode as it was
    // created.
    int32_t buttonMode = 0;
    int32_t sizeField = -1;  // the label/value size field on both panels; -1 unchanged
    int32_t styleField = -1; // the display-style field on both panels; -1 unchanged
};

// Kind 41, for example, gives a button with size field 2, and kind 20 a fader with style field
// 0x10000. Kinds not listed, and the 0 used when a port has no record, end in the default with
// type 0.
ControlChoice ChooseControl(int32_t controlKind) {
    switch (controlKind) {
    case 3:
        return {MT_Button, 1, -1, -1};
    case 4:
        return {MT_Button, 2, -1, -1};
    case 5:
    case 40:
        return {MT_Button, 0, -1, -1};
    case 41:
        return {MT_Button, 0, 2, -1};
    case 42:
        return {MT_Button, 0, 4, -1};
    case 10:
    case 11:
    case 12:
        // The style field of 0 is a real value: SetPanelFields clears the style bits for it,
        // whereas -1 would leave them as they are.
        return {MT_Fader, 0, -1, 0};
    case 20:
    case 21:
    case 22:
    case 30:
    case 31:
    case 32:
        return {MT_Fader, 0, -1, 0x10000};
    default:
        return {};
    }
}

// Writes the chosen fields into panels 1 and 2 and leaves all other flag bits alone. The fields
// are combined without a shift, so their values must already lie inside their masks.
void SetPanelFields(TSModul& module, const ControlChoice& choice) {
    ICtrlData* data = ControlDataOf(module);
    if (data == nullptr) return;
    for (int32_t panel = 1; panel <= 2; ++panel) {
        CtrlViewData* view = data->GetData(panel);
        if (view == nullptr) continue;
        int32_t flags = view->GetFlags();
        if (choice.sizeField >= 0) flags = (flags & ~CtrlViewData::kSizeClassMask) | choice.sizeField;
        if (choice.styleField >= 0) flags = (flags & ~CtrlViewData::kStyleMask) | choice.styleField;
        // Views are notified only when a flag really changes.
        if (flags == view->GetFlags()) continue;
        view->SetFlags(flags);
        view->NotifyViews(-1);
    }
}

} // namespace

// Turns a default value into a step of the control, dropping the fraction: 127 steps over 0 to 1
// with a default of 0.5 give 63.5 and so 63. An empty or non-finite range gives 0. Nothing is
// clamped: a value past the maximum gives a step past the last one.
int32_t ControlPositionForDefault(float steps, float minimum, float maximum, float value) {
    const float range = maximum - minimum;
    if (!std::isfinite(range) || range == 0.0f) return 0;
    const float position = steps * (value - minimum) / range;
    const int32_t step = TruncToInt(position);
    // NaN, infinities and values past the integer range come back as INT_MIN.
    return step == INT32_MIN ? 0 : step;
}

void InPortView::CreateControl() {
    const TInPortData* record = mpInPort != nullptr ? mpInPort->GetPortData() : nullptr;
    const ControlChoice choice = ChooseControl(record != nullptr ? record->controlKind : 0);
    TSModul* created = CreateWiredModule(choice.type, "Create Control");
    // From here on mpInPort and record are known to be set: without a record the control kind is
    // 0, the type is 0 and no module is made.
    if (created == nullptr) return;
    if (choice.buttonMode != 0) created->SetButtonMode(choice.buttonMode);
    SetPanelFields(*created, choice);
    TSModul* module = GetModule();
    const int32_t type = ModuleTypeOf(*module);
    // The name comes from whatever tells the user most: the port's name for a structure or switch,
    // the module's name for an MT_Out terminal, and otherwise the record's label. Without a label
    // the new module keeps its own name.
    if (module->IsStructure() || type == MT_Switch)
        created->Rename(PortNameOf(*mpInPort));
    else if (type == MT_Out)
        created->Rename(TStr(ModuleName(*module).c_str()));
    else if (record->label != nullptr)
        created->Rename(TStr(record->label));
    // Range and step size must be set before the position is worked out, since the number of steps
    // and both limits are read back from the new module below.
    created->SetRangeMin(record->rangeMin);
    created->SetRangeMax(record->rangeMax);
    created->SetStepSize(record->step);
    const int32_t position =
        ControlPositionForDefault(static_cast<float>(created->GetNumSteps()), created->GetRangeMin(),
                                  created->GetRangeMax(), record->defaultValue);
    created->SetControlStep(position, true, false);
    SetModuleSelected(*created, true);
    created->UpdateStructureView(kRedrawAll);
    created->SelectAsObject(false);
}

void InPortView::CreateConstant() {
    const TInPortData* record = mpInPort != nullptr ? mpInPort->GetPortData() : nullptr;
    TSModul* created = CreateWiredModule(MT_Constant, "Create Constant");
    if (created == nullptr) return;
    // The port's default value goes into the constant through SetRangeMin. Unlike in CreateControl
    // the record may be missing here, because the module type does not depend on it; the constant
    // then keeps its own value.
    if (record != nullptr) created->SetRangeMin(record->defaultValue);
    SetModuleSelected(*created, true);
    created->UpdateStructureView(kRedrawAll);
    created->SelectAsObject(false);
}

IBmp* InPortView::GetPicture() {
    return LoadMarkers(gInMarkers, kInMarkerPicture, kInMarkerFrames);
}

// Makes pointers obtained from GetPicture earlier invalid. Clearing the slot lets the next
// GetPicture load the picture again, and a second release does no harm.
void InPortView::ReleasePicture() {
    delete gInMarkers;
    gInMarkers = nullptr;
}

// ---------------------------------------------------------------------------------------------
// OutPortView

OutPortView::OutPortView(TSModul* module, ModViewPorts* box, const OPDefinition* definition)
    : PortView(module, box, definition,
               definition != nullptr && IsEventPortKind(definition->GetKind()) ? 1 : 0) {
    mIsInput = false;
    // As for inputs, the count has to stand before SetPort looks for the index.
    mSideCount = module != nullptr ? OutputCountOf(*module) : 0;
    GetPicture();
}

OutPortView* OutPortView::Create(TOutPort* port, ModViewPorts& box, const OPDefinition* definition) {
    auto* view = new OutPortView(box.GetBoxModule(), &box, definition);
    if (port != nullptr) view->SetPort(port);
    return view;
}

const OPDefinition* OutPortView::GetOutDefinition() const {
    return static_cast<const OPDefinition*>(GetDefinition());
}

void OutPortView::SetPort(TOutPort* port) {
    mpOutPort = port;
    SetIndex(PortIndex(GetModule(), port, mSideCount, OutputOf));
}

// Keeps the index, so an output placeholder also stays in its place when its port becomes real.
void OutPortView::AttachPort(TOutPort* port) {
    mpOutPort = port;
    if (port != nullptr) port->mpView = this;
    mSideCount = GetModule() != nullptr ? OutputCountOf(*GetModule()) : 0;
}

int32_t OutPortView::PortTop(int32_t inputs, int32_t outputs) const {
    const int32_t i = GetIndex();
    const int32_t n = std::max(inputs, outputs);
    const TSModul* module = GetModule();
    switch (module != nullptr ? ModuleTypeOf(*module) : 0) {
    case MT_Adder:
    case MT_Multiply:
    case MT_Divide:
    case MT_Subtract:
    case MT_MultAdd:
    case MT_Merge:
        // Centres the single output on inputs that stand 16 apart from 0: with 2 inputs at 0 and
        // 16 it is at 8, with 3 inputs at 16.
        return 8 * inputs - 8;
    case MT_Invert:
    case MT_Reciprocal:
    case MT_ExpF:
    case MT_ExpA:
    case MT_LogA:
    case MT_LogF:
    case MT_UnitDelay:
    case MT_AudioVoiceCombiner:
    case MT_EventVoiceCombiner:
    case MT_AToE:
    case MT_AudioSmoother:
    case MT_EventSmoother:
    case MT_VoiceSpreader:
        return 4;
    case MT_In:
    case MT_Receive:
    case MT_Fader:
    case MT_Knob:
    case MT_Button:
    case MT_List:
    case MT_NotePitch:
    case MT_PitchBend:
    case MT_Gate:
    case MT_STGate:
    case MT_SelGate:
    case MT_OnVel:
    case MT_OffVel:
    case MT_Controller:
    case MT_ChanAT:
    case MT_PolyAT:
    case MT_SelPolyAT:
    case MT_ProgCh:
    case MT_Clock96:
    case MT_Constant:
    case MT_SyncClock:
    case MT_TempoInfo:
    case MT_Spread:
        return 0;
    default:
        // The mirror of the rule for inputs: with 4 inputs and 1 output, n is 4 and the output
        // stands at 28, midway between the inputs at 4 and 52.
        return n < 2 ? 12 : 16 * i + 8 * (n - outputs) + 4;
    }
}

// Outputs are aligned to the right edge of the module box, so its width must be final before this
// runs, and a change of width needs a new layout. Without a module box the port box starts at 0.
void OutPortView::Layout(int32_t inputs, int32_t outputs) {
    const int32_t width = GetLabel().GetLength() > 0 ? kNamedWidth : kPlainWidth;
    const int32_t top = PortTop(inputs, outputs);
    const int32_t boxWidth = GetModuleBox() != nullptr ? GetModuleBox()->GetBoxView().GetSize().x : width;
    PlaceAt(TArea(boxWidth - width, top, boxWidth, top + kHeight));
}

// The wire leaves at the right edge: for a module box at (100, 50) and a port box with right 60
// and top 12, the point is (159, 70).
void OutPortView::GetWirePoint(TPoint& point) const {
    const TPoint box = GetModuleBox() != nullptr ? GetModuleBox()->GetBoxView().GetPosition() : TPoint();
    const TArea rect = GetRect();
    point = TPoint(box.x + rect.right - 1, box.y + rect.top + 8);
}

bool OutPortView::GetHintText(TStr& text, bool wanted) {
    if (!wanted) return false;
    if (mpOutPort != nullptr) {
        text = PortInfoOf(*mpOutPort);
    } else {
        const OPDefinition* definition = GetOutDefinition();
        const TOutPortData* record = definition != nullptr ? definition->GetPortRecord() : nullptr;
        text = TStr(record != nullptr && record->info != nullptr ? record->info : "");
    }
    return true;
}

// Disabled outweighs muted, and muted outweighs the kind, so a muted output shows frame 3 whether
// it is event or audio.
int32_t OutPortView::MarkerFrame() const {
    if (mpOutPort != nullptr && mpOutPort->IsDisabled()) return 4;
    if (mpOutPort != nullptr && mpOutPort->IsMuted()) return 3;
    bool event = false;
    bool open = false;
    ResolveKind(mpOutPort != nullptr && mpOutPort->IsEvent(), event, open);
    if (event && open) return 2;
    if (event) return 0;
    return 1;
}

void OutPortView::Draw(IDrawContext& context, const TArea& /*update*/) {
    DrawMarkerAndLabel(context, GetPicture(), TPoint(GetSize().x - 7, 5), TPoint(18, 3));
}

// The counterpart of AcceptsOutputKind, seen from the output: an input that is not event takes
// anything, while an event input needs an output that can be event. A variable output is refused
// only if it follows a module that is already audio.
bool OutPortView::CanFeed(const TInPort* input) const {
    if (input == nullptr) return false;
    if (!input->IsEvent()) return true;
    const OPDefinition* definition = GetOutDefinition();
    if (definition == nullptr) return false;
    const TSModul* module = GetModule();
    if (definition->IsVariable())
        return !definition->FollowsModuleKind() || module == nullptr || !module->IsAudio();
    return IsEventPortKind(definition->GetKind());
}

IBmp* OutPortView::GetPicture() {
    return LoadMarkers(gOutMarkers, kOutMarkerPicture, kOutMarkerFrames);
}

void OutPortView::ReleasePicture() {
    delete gOutMarkers;
    gOutMarkers = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The port's own steps

void PortView::ExecuteMute(UndoManager& undo, bool mute) {
    // The command is typed by the port's side, hence the two branches. A placeholder matches
    // neither, and no step is recorded.
    if (mpInPort != nullptr)
        undo.Execute(std::make_unique<MutePortCmd<TInPort>>(mpInPort, mute, "Mute Inport"));
    else if (mpOutPort != nullptr)
        undo.Execute(std::make_unique<MutePortCmd<TOutPort>>(mpOutPort, mute, "Mute Outport"));
}

void PortView::ExecuteRename(UndoManager& undo, const TStr& name) {
    if (mpInPort != nullptr)
        undo.Execute(std::make_unique<PortLabelCmd>(mpInPort, name));
    else if (mpOutPort != nullptr)
        undo.Execute(std::make_unique<PortLabelCmd>(mpOutPort, name));
}
