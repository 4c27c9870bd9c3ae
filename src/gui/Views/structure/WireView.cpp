/*
 * Shows one model wire as a straight line in a structure window and answers for its hits,
 * selection, menu and value hint. Selection and end ports are read from the wire at each call, not
 * kept in the view. UpdateGeometry sets the rectangle and mRising together, and Draw and IsOnLine
 * rebuild the line from these two, so they must stay in step. The hint's range tables are shared,
 * so a first request for one wire discards the range gathered for another.
 */
#include "WireView.h"

#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "IDrawContext.h"
#include "ModViewPorts.h"
#include "PopupMenu_KGL.h"
#include "PortView.h"
#include "StructureView.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TessornKGLControlContainer.h"
#include "ViewGeometry.h"
#include "Wire.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <string>

namespace {

using ViewGeometry::ToRect;

// The widening strip around a horizontal or vertical line in which a point still hits.
constexpr int32_t kStraightSlack = 2;
constexpr float kUnseen = FLT_MAX;

// Indexed by voice, not by wire. A first request resets only the minimum: an entry that reads
// kUnseen there makes the next value overwrite the maximum too.
std::array<float, WireViewBase::kHintVoices> gHintMinimum;
std::array<float, WireViewBase::kHintVoices> gHintMaximum;

// Judged by the ensemble of the input's module; a wire without an input counts as not protected.
bool IsProtected(const Wire* wire) {
    const TInPort* input = wire != nullptr ? wire->GetInput() : nullptr;
    const TEnsemble* ensemble =
        input != nullptr && input->mpMod != nullptr ? EnsembleOf(*input->mpMod) : nullptr;
    return ensemble != nullptr && ensemble->IsPanelLocked();
}

// The output whose values the wire's hint shows; null when the wire is inactive.
const TOutPort* HintSource(const Wire& wire) {
    const TOutPort* source = wire.GetOutput();
    const TModuleMem* memory =
        source != nullptr && source->mpMod != nullptr ? VoiceMemoryOf(*source->mpMod) : nullptr;
    // When the output's module has no output table, the source that the input finds is taken
    // instead. If that belongs to a voice spreader, the search goes one step further, to what
    // feeds the spreader's input 0.
    if (memory == nullptr || (memory->mpOut == nullptr && memory->mppOut == nullptr)) {
        const TInPort* input = wire.GetInput();
        source = input != nullptr ? input->FindSource(false) : nullptr;
        if (source != nullptr && source->mpMod != nullptr && source->mpMod->IsVoiceSpreader()) {
            const TInPort* first = InputOf(*source->mpMod, 0);
            source = first != nullptr ? first->FindSource(false) : nullptr;
        }
    }
    if (source == nullptr || source->mpMod == nullptr || IsModuleMuted(*source->mpMod)) return nullptr;
    return source;
}

// The value of the output for the voice from the memory's output table.
bool OutputValue(const TModuleMem& memory, int32_t slot, int32_t voice, float& value) {
    // A mpOut table has one value per slot, whatever the voice. On false the value stays
    // untouched, so the hint then shows its initial 0.
    if (slot < 0 || slot >= memory.mNumOut) return false;
    if (memory.mpOut != nullptr) {
        value = memory.mpOut[slot];
        return true;
    }
    if (memory.mppOut == nullptr || memory.mppOut[slot] == nullptr) return false;
    if (voice < 0 || voice >= memory.mNumVoices) return false;
    value = memory.mppOut[slot][voice];
    return true;
}

std::string FormatValue(float value) {
    char text[48];
    std::snprintf(text, sizeof(text), "% G", static_cast<double>(value));
    return text;
}

} // namespace

WireViewBase::WireViewBase(Wire* wire)
    : TessornKGLControlBase(nullptr), mpWire(wire), mpNormalColour(new uint32_t(kNormalColour)),
      mpSelectedColour(new uint32_t(kSelectedColour)) {
    SetSelectable(true);
}

// The wire is read here, so it must still exist when its view is deleted. The link is cleared only
// if it names this view, so that another view of the wire keeps its own.
WireViewBase::~WireViewBase() {
    if (mpWire != nullptr && static_cast<WireViewBase*>(mpWire->GetView()) == this) mpWire->ClearView();
    delete mpNormalColour;
    delete mpSelectedColour;
}

// The wire holds the flag, and the layer is not changed here: DrawWireSelectedHook does that.
// Clearing the flag has no effect while a module at either end is selected.
void WireViewBase::SetSelected(bool select, bool exclusive) {
    if (mpWire == nullptr) return;
    if (exclusive) {
        const TInPort* input = mpWire->GetInput();
        if (TEnsemble* ensemble =
                input != nullptr && input->mpMod != nullptr ? EnsembleOf(*input->mpMod) : nullptr)
            DeselectAllModules(*ensemble);
    }
    mpWire->SetSelected(select);
}

bool WireViewBase::IsSelected() const {
    return mpWire != nullptr && mpWire->IsSelected();
}

bool WireViewBase::FollowsSelectedModule() const {
    if (!IsSelected()) return false;
    const TInPort* input = mpWire->GetInput();
    const TOutPort* output = mpWire->GetOutput();
    return (input != nullptr && input->mpMod != nullptr && IsModuleSelected(*input->mpMod)) ||
           (output != nullptr && output->mpMod != nullptr && IsModuleSelected(*output->mpMod));
}

void WireViewBase::Detach() {
    if (mpWire != nullptr && static_cast<WireViewBase*>(mpWire->GetView()) == this) mpWire->ClearView();
}

void WireViewBase::UpdateGeometry() {
    const TInPort* input = mpWire != nullptr ? mpWire->GetInput() : nullptr;
    const TOutPort* output = mpWire != nullptr ? mpWire->GetOutput() : nullptr;
    if (input == nullptr || output == nullptr || input->mpView == nullptr || output->mpView == nullptr)
        return;
    TPoint in;
    TPoint out;
    input->mpView->GetWirePoint(in);
    output->mpView->GetWirePoint(out);
    // Right and bottom are exclusive, hence the + 1. An output at (100, 50) and an input at (300,
    // 20) give (100, 14, 301, 57), which is 201 wide and 43 high.
    const TArea rect(std::min(in.x, out.x), std::min(in.y, out.y) - kMargin, std::max(in.x, out.x) + 1,
                     std::max(in.y, out.y) + kMargin + 1);
    // True when the left end is the lower one, whichever port it is: an input at (100, 50) and an
    // output at (300, 20) give false == false, so true.
    mRising = (in.y < out.y) == (in.x >= out.x);
    // Wires are not snapped: the rectangle goes to the control as it is.
    GetControl().layout(ToRect(rect));
}

void WireViewBase::UpdatePosition() {
    UpdateGeometry();
    GetControl().invalidate(0);
}

void WireViewBase::Draw(IDrawContext& context, const TArea& /*update*/) {
    const TPoint size = GetSize();
    const uint32_t& colour = IsSelected() ? *mpSelectedColour : *mpNormalColour;
    // For a height of 43 this is 36. A level wire is 13 high, which makes it 6, equal to kMargin,
    // so mRising does not matter there.
    const int32_t low = size.y - kMargin - 1;
    if (mRising) {
        context.MoveTo(0, low);
        context.LineTo(size.x - 1, kMargin, colour);
    } else {
        context.MoveTo(0, kMargin);
        context.LineTo(size.x - 1, low, colour);
    }
}

bool WireViewBase::IsOnLine(const TPoint& point) const {
    const TArea rect = GetRect();
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // The general test below allows slack only up and down, so an upright wire needs its own to be
    // hit from the side: at x = 200, columns 198 to 202 count.
    if (width == 1)
        return point.x >= rect.left - kStraightSlack && point.x < rect.right + kStraightSlack &&
               point.y >= rect.top && point.y < rect.bottom;
    // The rectangle already reaches 6 pixels above and below a level line; the slack makes it 8,
    // so y = 40 is hit from 32 to 48.
    if (height == 2 * kMargin + 1)
        return point.x >= rect.left && point.x < rect.right && point.y >= rect.top - kStraightSlack &&
               point.y < rect.bottom + kStraightSlack;
    if (width <= 0) return false;
    // For a rising line in a 201 by 43 rectangle the slope is 31 / 201. At dx = 100 the line is at
    // 43 - 15.4 - 6 = 21.6, cut to 21, so rows 15 to 27 hit.
    const float slope = static_cast<float>(height - 2 * kMargin) / static_cast<float>(width);
    const float dx = static_cast<float>(point.x - rect.left);
    const float line = mRising ? static_cast<float>(height) - dx * slope - static_cast<float>(kMargin)
                               : static_cast<float>(kMargin) + dx * slope;
    // The line's height inside the rectangle, truncated toward zero (it stays within the rectangle).
    const int32_t y0 = TruncToInt(line);
    const int32_t y = point.y - rect.top;
    return y >= y0 - kMargin && y <= y0 + kMargin;
}

// On the line any code other than kHitWhole hits. Off it, the select, right press and drag bits
// are dropped and the base class judges what remains, so clicks in the empty corners of the
// rectangle miss.
bool WireViewBase::HitTest(int32_t code, const TPoint& point, bool relative) const {
    if (code == kHitWhole) return TessornKGLControlBase::HitTest(code, point, relative);
    const TPoint absolute = relative ? ViewGeometry::Sum(point, GetPosition()) : point;
    if (IsOnLine(absolute)) return true;
    const int32_t rest = code & ~(kHitSelect | kHitRightPress | kHitDrag);
    return rest != 0 && TessornKGLControlBase::HitTest(rest, absolute, false);
}

bool WireViewBase::ShowContextMenu(const TPoint& point) {
    TessornKGLControlContainer* container = GetContainer();
    if (container == nullptr) return false;
    QX::KGL::PopupMenu menu;
    if (!IsProtected(mpWire)) menu.addItem("Delete Wire", nullptr, kDeleteWireCommand);
    const int32_t chosen = container->ShowFormMenu(&menu, this, point.x, point.y);
    if (chosen > 0) {
        int32_t value = 0;
        HandleCommand(chosen, kPhaseExecute, &value);
    }
    return true;
}

bool WireViewBase::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    if (id != kDeleteWireCommand) {
        if (value != nullptr) *value = 0;
        return false;
    }
    if (phase == kPhaseExecute) QueueForDeletion();
    if (value != nullptr) *value = phase == kPhaseEnabled ? 1 : 0;
    return true;
}

// Hands the window the two ports and deletes nothing itself: it runs inside the view's own menu
// and command handlers, which would otherwise go on in a deleted object.
void WireViewBase::QueueForDeletion() {
    if (mpWire == nullptr || IsProtected(mpWire)) return;
    if (StructureView* structure = StructureViewOf(*this))
        structure->QueueWireDeletion(mpWire->GetInput(), mpWire->GetOutput());
}

void WireViewBase::RaiseLine() {
    GetControl().setAnchor(kSelectedAnchor);
    if (TessornKGLControlContainer* container = GetContainer()) container->RequestLayout();
}

void WireViewBase::LowerLine() {
    GetControl().setAnchor(kNormalAnchor);
}

// The base method is named in full because OnLeftDown is overridden to call this one; a plain call
// would recurse without end.
int32_t WireViewBase::OnMouseDown(QX::UIA::MouseButtonEvent& event) {
    TessornKGLControlBase::OnLeftDown(event);
    return 1;
}

int32_t WireViewBase::HandleEvent(int32_t event, void* data) {
    using namespace QX::UIA;
    if ((event == kEventMouseButton || event == kEventMouseMove) && data != nullptr) {
        // Mouse records begin with the position, in the coordinates of the wire's container.
        const auto* mouse = static_cast<const MouseMoveEvent*>(data);
        const TPoint point(mouse->x, mouse->y);
        if (!IsOnLine(point)) return 0;
        // A selected wire lies above the boxes and would otherwise swallow a press meant for the
        // box under its end.
        if (event == kEventMouseButton && IsSelected() && mpWire != nullptr) {
            auto* button = static_cast<MouseButtonEvent*>(data);
            if (button->button == 1 && button->action == 1) {
                // A press on a selected wire inside an end's box drags the selection with that box.
                for (PortView* end :
                     {static_cast<PortView*>(mpWire->GetInput() ? mpWire->GetInput()->mpView : nullptr),
                      static_cast<PortView*>(mpWire->GetOutput() ? mpWire->GetOutput()->mpView : nullptr)}) {
                    ModViewPorts* box = end != nullptr ? end->GetModuleBox() : nullptr;
                    // The box's rectangle and the event's position share coordinates only within
                    // one container, which also lets the event be passed on unchanged.
                    if (box == nullptr || box->GetBoxView().GetContainer() != GetContainer()) continue;
                    if (!box->GetBoxView().GetRect().Contains(point)) continue;
                    return box->GetBoxView().HandleUiEvent(event, data);
                }
            }
        }
    }
    return TessornKGLControlBase::HandleUiEvent(event, data);
}

float* WireViewBase::HintMinimum() {
    return gHintMinimum.data();
}

float* WireViewBase::HintMaximum() {
    return gHintMaximum.data();
}

bool WireViewBase::GetInfoText(TStr& text, int32_t kind) {
    // A nonzero kind starts the ranges anew; with zero they go on growing, and an inactive source
    // gives no text.
    const bool first = kind != 0;
    const TOutPort* source = mpWire != nullptr ? HintSource(*mpWire) : nullptr;
    const TModuleMem* memory = source != nullptr ? VoiceMemoryOf(*source->mpMod) : nullptr;
    if (source == nullptr || memory == nullptr || (memory->mpOut == nullptr && memory->mppOut == nullptr)) {
        if (!first) return false;
        text = TStr("Inactive");
        return true;
    }
    if (first) gHintMinimum.fill(kUnseen);
    const int32_t valueKind = source->mKind;
    const bool perVoice = valueKind == PK_PolyAudio || valueKind == PK_PolyEvent;
    const bool widens = valueKind == PK_MonoAudio || valueKind == PK_PolyAudio;
    const TSModul* module = source->mpMod;
    const TInstr* instrument = OwningInstrument(*module);
    // Without an owning instrument there are no keys or voice order to show, so even a polyphonic
    // source gets a single line, from slot 0.
    const bool multiVoice = perVoice && memory->mNumVoices > 1 && memory->mppOut != nullptr &&
                            !module->IsVoiceSpreader() && instrument != nullptr;
    // Voice counts past the tables' size show the first kHintVoices lines.
    const int32_t lines = multiVoice ? std::clamp(memory->mNumVoices, 1, kHintVoices) : 1;
    std::string out;
    int32_t voice = multiVoice ? instrument->GetLastPlayedVoice() : 0;
    for (int32_t i = 0; i < lines; ++i) {
        // A voice outside the tables reads slot 0 instead, which keeps the index below
        // kHintVoices; the walk goes on from the real voice.
        const int32_t slot = voice >= 0 && voice < kHintVoices ? voice : 0;
        float current = 0.0f;
        OutputValue(*memory, source->mSlot, slot, current);
        float& minimum = gHintMinimum[static_cast<size_t>(slot)];
        float& maximum = gHintMaximum[static_cast<size_t>(slot)];
        // Audio kinds widen the range: 3 and then 5 show as 3 ... 5. Other kinds set both ends to
        // the current value and show one number.
        if (minimum != kUnseen && widens) {
            if (current < minimum)
                minimum = current;
            else if (current > maximum)
                maximum = current;
        } else {
            minimum = current;
            maximum = current;
        }
        if (i > 0) out += "\n";
        if (multiVoice) {
            char head[64];
            std::snprintf(head, sizeof(head), "%3d:Note :", static_cast<int>(i));
            out += head;
            const int32_t note = instrument->GetVoiceKey(slot);
            if (note < -299) {
                out += " Off, ";
            } else {
                std::snprintf(head, sizeof(head), "%4d, ", static_cast<int>(note));
                out += head;
            }
        }
        if (minimum != maximum)
            out += FormatValue(minimum) + " ..." + FormatValue(maximum);
        else
            out += FormatValue(current);
        if (multiVoice) {
            // A negative answer keeps the voice, so the next line shows the same one again.
            const int32_t next = instrument->GetNextVoice(voice);
            voice = next >= 0 ? next : voice;
        }
    }
    text = TStr(out.c_str());
    return true;
}

WireView::WireView(Wire* wire) : TessornKGLControl<WireViewBase>(wire) {
    GetControl().setAnchor(kNormalAnchor);
    const TInPort* input = wire != nullptr ? wire->GetInput() : nullptr;
    if (input != nullptr && input->mpMod != nullptr && input->mpMod->IsVoiceSpreader()) setEnabled(false);
}

// If a port has no view yet, UpdateGeometry sets no rectangle, and the wire waits for a later
// call. RemoveWireViewHook is the counterpart that settles who deletes the object.
WireView* CreateWireViewIn(StructureView& view, Wire& wire) {
    auto* created = new WireView(&wire);
    view.GetBoxContainer().AddChild(created, true);
    created->UpdateGeometry();
    return created;
}
