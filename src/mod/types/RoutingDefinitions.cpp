#include "RoutingDefinitions.h"

#include "EventProcessorEvents.h"
#include "OscillatorEvents.h"
#include "PortKind.h"
#include "RoutingEvents.h"
#include "RoutingRoutines.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "VoiceTransferRoutines.h"

#include <cstdint>

namespace MODDEFS {

namespace {

constexpr int kSineCurve = 1;
constexpr int kNoCurve = 3;

// The mode byte that the routine families are chosen by: the two mode bits and Wrap.
std::uint32_t ModeByte(const TSModul& module) {
    return module.mFlags1 & (TSModul::kF1ModeMask | TSModul::kF1Variant);
}

// The mode byte for a module with `positions` inputs or outputs to choose from. With a single one
// Wrap makes no difference, and the settings that act alike share one member: Wrap is dropped
// (when `dropWrap`), and Sine is taken as Linear (when `mergeCurves`).
std::uint32_t SinglePositionMode(const TSModul& module, int positions, bool dropWrap, bool mergeCurves) {
    std::uint32_t mode = ModeByte(module);
    if (positions != 1) return mode;
    if (dropWrap) mode &= ~std::uint32_t{TSModul::kF1Variant};
    if (mergeCurves && (mode & TSModul::kF1ModeMask) == 1) mode &= ~std::uint32_t{TSModul::kF1ModeMask};
    return mode;
}

bool HasWrap(const TSModul& module) {
    return (module.mFlags1 & TSModul::kF1Variant) != 0;
}

bool IsNone(const TSModul& module) {
    return module.GetMode() == kNoCurve;
}

// Sets the mode bits and clears or keeps Wrap without choosing routines anew: the module has none
// yet.
void SetDefaultMode(TSModul& module, int mode, bool clearWrap) {
    std::uint8_t flags = module.mFlags1;
    if (clearWrap) flags = static_cast<std::uint8_t>(flags & ~TSModul::kF1Variant);
    module.mFlags1 = static_cast<std::uint8_t>((flags & ~TSModul::kF1ModeMask) | mode);
}

void SetOutputSlot(TSModul& module, int index, int slot) {
    if (index >= 0 && index < module.mNumOutPorts) module.mppOutPort[index]->mSlot = slot;
}

// The member of an audio family for the voice form of `voices` (one voice: the one-voice form).
template <AudioRoutine (*Mono)(int, std::uint32_t), AudioRoutine (*Poly)(int, std::uint32_t)>
AudioRoutine ByVoices(int voices, int count, std::uint32_t mode) {
    return voices == 1 ? Mono(count, mode) : Poly(count, mode);
}

// The member of an event family for the voice form of `voices`.
template <class... Key>
EventRoutine ByForm(int voices, EventRoutine (*mono)(Key...), EventRoutine (*poly)(Key...), Key... key) {
    return voices <= 1 ? mono(key...) : poly(key...);
}

// `count` when it lies within 1 .. max, else 0: the module's layout holds no event member.
int WithinLayout(int count, int max) {
    return count >= 1 && count <= max ? count : 0;
}

// Growing ports of a side with blocks of `size` past `first` fixed ports.
int Groups(int ports, int first, int size) {
    return GIOPModuleDefinition::BlockCount(ports, first, size);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// RoutingDefinition

void RoutingDefinition::SetMemorySizes(TModuleMem& mem) const {
    if (mem.mpModule == nullptr) return;
    const RoutingMemorySizes sizes = MemorySizes(*mem.mpModule);
    mem.mNumInputs = sizes.inputs;
    mem.mNumOut = sizes.outputs;
}

bool RoutingDefinition::InputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumInputs != MemorySizes(module).inputs;
}

bool RoutingDefinition::OutputCountChanged(const TSModul& module) const {
    return module.mpMem != nullptr && module.mpMem->mNumOut != MemorySizes(module).outputs;
}

bool RoutingDefinition::AcceptsStoredPortCounts(const TSModul& module, int inputs, int outputs) const {
    if (!GIOPModuleDefinition::AcceptsStoredPortCounts(module, inputs, outputs)) return false;
    return Groups(inputs, mInBlock.GetFirstIndex(), mInBlock.Count()) <= mMaxBlocks &&
           Groups(outputs, mOutBlock.GetFirstIndex(), mOutBlock.Count()) <= mMaxBlocks;
}

std::int32_t RoutingDefinition::GetInPortEventId(int index) const {
    if (index < 0 || index >= mIdCount) return 0;
    return GetInPortDefinition(0).GetEventId() + index;
}

// ---------------------------------------------------------------------------------------------
// Stereo Pan and Crossfade: an audio module has one input and one output value per port; an event
// module keeps its inputs' values among the outputs.

namespace {

RoutingMemorySizes FadeSizes(const TSModul& module) {
    if (module.IsAudio()) return {module.mNumInPorts, module.mNumOutPorts};
    return {0, module.mNumOutPorts + module.mNumInPorts};
}

// The channels of an event module of whole channels of `ins` inputs and `outs` outputs past the one
// control input, 1 to 8; 0 for an audio module or ports that form no such layout.
int FadeChannels(const TSModul& module, int ins, int outs) {
    if (module.IsAudio() || module.mNumOutPorts % outs != 0) return 0;
    const int channels = module.mNumOutPorts / outs;
    if (module.mNumInPorts != 1 + ins * channels) return 0;
    return WithinLayout(channels, kRoutingEventChannels);
}

} // namespace

AudioStereoPanDef::AudioStereoPanDef() : RoutingDefinition((MT_StereoPan)) {
    AddFixedIn(0, true, true);
    FinishConstruction();
    AddInBlockPort(1, true, true);
    AddOutBlockPort(0, true, true);
    AddOutBlockPort(1, true, true);
    SetLimits(kMaxFadeChannels, kMaxFadeChannels + 1);
}

void AudioStereoPanDef::InitModuleDefaults(TSModul& module) const {
    SetDefaultMode(module, kSineCurve, false);
}

void AudioStereoPanDef::OnOutPortChanged(TSModul& module, int index) const {
    SetOutputSlot(module, index, module.IsAudio() ? index : 3 * (index / 2) + 1 + index % 2);
}

AudioRoutine AudioStereoPanDef::GetAudioFkt(const TSModul& module, int voices) const {
    if (!module.IsAudio()) return nullptr;
    return ByVoices<AudioStereoPanRoutine<false>, AudioStereoPanRoutine<true>>(
        voices, module.mNumOutPorts / 2, ModeByte(module));
}

EventRoutine AudioStereoPanDef::GetEventFkt(const TSModul& module, int voices, int eventId) const {
    const int pairs = FadeChannels(module, 1, 2);
    const int input = eventId - kStereoPanEventId;
    if (pairs == 0 || input < 0 || input > pairs) return nullptr;
    const int curve = module.GetMode();
    if (input == 0) return ByForm(voices, &MonoStereoPanPanEvent, &StereoPanPanEvent, pairs, curve);
    return ByForm(voices, &MonoStereoPanInEvent, &StereoPanInEvent, input, curve);
}

RoutingMemorySizes AudioStereoPanDef::MemorySizes(const TSModul& module) const {
    return FadeSizes(module);
}

AudioXFadeDef::AudioXFadeDef() : RoutingDefinition((MT_Crossfade)) {
    AddFixedIn(0, true, true);
    FinishConstruction();
    AddInBlockPort(1, true, true);
    AddInBlockPort(2, true, true);
    AddOutBlockPort(0, true, true);
    SetLimits(kMaxFadeChannels, 2 * kMaxFadeChannels + 1);
}

void AudioXFadeDef::InitModuleDefaults(TSModul& module) const {
    SetDefaultMode(module, kSineCurve, false);
}

void AudioXFadeDef::OnOutPortChanged(TSModul& module, int index) const {
    SetOutputSlot(module, index, module.IsAudio() ? index : 3 * index + 1);
}

AudioRoutine AudioXFadeDef::GetAudioFkt(const TSModul& module, int voices) const {
    if (!module.IsAudio()) return nullptr;
    return ByVoices<AudioXFadeRoutine<false>, AudioXFadeRoutine<true>>(voices, module.mNumOutPorts,
                                                                       ModeByte(module));
}

EventRoutine AudioXFadeDef::GetEventFkt(const TSModul& module, int voices, int eventId) const {
    const int channels = FadeChannels(module, 2, 1);
    const int input = eventId - kXFadeEventId;
    if (channels == 0 || input < 0 || input > 2 * channels) return nullptr;
    const int curve = module.GetMode();
    if (input == 0) return ByForm(voices, &MonoXFadeXEvent, &XFadeXEvent, channels, curve);
    return ByForm(voices, &MonoXFadeInEvent, &XFadeInEvent, input - 1, curve);
}

RoutingMemorySizes AudioXFadeDef::MemorySizes(const TSModul& module) const {
    return FadeSizes(module);
}

// ---------------------------------------------------------------------------------------------
// Selector and Distributor: a new one starts with the Linear curve and without Wrap. An event
// module keeps the pair of neighbours and its gains (3 values) unless the curve is None.

namespace {

constexpr int kLinearCurve = 0;

int CurveValues(const TSModul& module) {
    return IsNone(module) ? 0 : 3;
}

} // namespace

RelayManyOneDef::RelayManyOneDef() : RoutingDefinition((MT_Selector)) {
    AddFixedIn(0, true, true);
    AddFixedOut(0, true, true);
    FinishConstruction();
    AddInBlockPort(1, true, true);
    SetLimits(kMaxRoutePositions, kMaxRoutePositions + 1);
}

void RelayManyOneDef::InitModuleDefaults(TSModul& module) const {
    SetDefaultMode(module, kLinearCurve, true);
}

AudioRoutine RelayManyOneDef::GetAudioFkt(const TSModul& module, int voices) const {
    if (!module.IsAudio()) return nullptr;
    return ByVoices<RelayManyOneRoutine<false>, RelayManyOneRoutine<true>>(
        voices, module.mNumInPorts - 1,
        SinglePositionMode(module, module.mNumInPorts - 1, IsNone(module), false));
}

EventRoutine RelayManyOneDef::GetEventFkt(const TSModul& module, int voices, int eventId) const {
    const int inputs = module.IsAudio() || module.mNumOutPorts != 1
                           ? 0
                           : WithinLayout(module.mNumInPorts - 1, kRoutingEventPositions);
    const int input = eventId - kSelectorEventId;
    const int curve = module.GetMode();
    if (inputs == 0 || input < 0 || input > inputs || curve == 2) return nullptr;
    const bool wrap = HasWrap(module);
    const bool none = curve == kNoCurve;
    if (voices > 1)
        return input == 0 ? RelayManyOnePosEvent(inputs, curve, wrap) : RelayManyOneInEvent(input - 1, none);
    if (input == 0) return none ? SelectorPosMono(inputs, wrap) : ScannerPosMono(inputs, curve, wrap);
    return none ? SelectorInMono(input - 1) : ScannerInMono(input - 1);
}

RoutingMemorySizes RelayManyOneDef::MemorySizes(const TSModul& module) const {
    if (module.IsAudio()) return {module.mNumInPorts, module.mNumOutPorts};
    return {0, module.mNumOutPorts + module.mNumInPorts + CurveValues(module)};
}

RelayOneManyDef::RelayOneManyDef() : RoutingDefinition((MT_Distributor)) {
    AddFixedIn(0, true, true);
    AddFixedIn(1, true, true);
    FinishConstruction();
    AddOutBlockPort(0, true, true);
    SetLimits(kMaxRoutePositions, 2);
}

void RelayOneManyDef::InitModuleDefaults(TSModul& module) const {
    SetDefaultMode(module, kLinearCurve, true);
}

void RelayOneManyDef::OnOutPortChanged(TSModul& module, int index) const {
    // Before the outputs: the index (None) or the pair (a curve), and in an event module the values
    // of "Pos" and "In" and the gains.
    const int first = module.IsAudio() ? (IsNone(module) ? 1 : 2) : (IsNone(module) ? 2 : 5);
    SetOutputSlot(module, index, index + first);
}

AudioRoutine RelayOneManyDef::GetAudioFkt(const TSModul& module, int voices) const {
    if (!module.IsAudio()) return nullptr;
    return ByVoices<RelayOneManyRoutine<false>, RelayOneManyRoutine<true>>(
        voices, module.mNumOutPorts, SinglePositionMode(module, module.mNumOutPorts, true, true));
}

EventRoutine RelayOneManyDef::GetEventFkt(const TSModul& module, int voices, int eventId) const {
    const int outputs = module.IsAudio() || module.mNumInPorts != 2
                            ? 0
                            : WithinLayout(module.mNumOutPorts, kRoutingEventPositions);
    const int input = eventId - kDistributorEventId;
    if (outputs == 0 || input < 0 || input > 1) return nullptr;
    const int curve = module.GetMode();
    const bool poly = voices > 1;
    if (input == 0) {
        const bool wrap = HasWrap(module);
        return poly ? DistributorPosEvent<true>(outputs, curve, wrap)
                    : DistributorPosEvent<false>(outputs, curve, wrap);
    }
    return poly ? DistributorInEvent<true>(outputs, curve) : DistributorInEvent<false>(outputs, curve);
}

RoutingMemorySizes RelayOneManyDef::MemorySizes(const TSModul& module) const {
    if (module.IsAudio()) return {module.mNumInPorts, module.mNumOutPorts + (IsNone(module) ? 1 : 2)};
    return {0, module.mNumOutPorts + 2 + CurveValues(module)};
}

// ---------------------------------------------------------------------------------------------
// Routers and relay. A new router with Pos starts without Wrap and keeps its mode bits (it does not
// read them).

namespace {

// One input value for the control (Pos or Ctl) while it carries audio.
int ControlInputs(const TSModul& module) {
    return module.mNumInPorts > 0 && IsAudioKind(module.mppInPort[0]->mKind) ? 1 : 0;
}

void ClearWrap(TSModul& module) {
    SetDefaultMode(module, module.GetMode(), true);
}

} // namespace

RouterManyOneDef::RouterManyOneDef() : RoutingDefinition((MT_RouterMTo1)) {
    AddFixedIn(0, true, true);
    AddFixedOut(0, false, false);
    FinishConstruction();
    AddInBlockPort(1, false, false);
    SetLimits(kMaxRoutePositions, kMaxRoutePositions + 1);
}

void RouterManyOneDef::InitModuleDefaults(TSModul& module) const {
    ClearWrap(module);
}

AudioRoutine RouterManyOneDef::GetAudioFkt(const TSModul& module, int voices) const {
    if (!module.IsAudio()) return nullptr;
    return ByVoices<RouterManyOneRoutine<false>, RouterManyOneRoutine<true>>(
        voices, module.mNumInPorts - 1, SinglePositionMode(module, module.mNumInPorts - 1, true, false));
}

EventRoutine RouterManyOneDef::GetEventFkt(const TSModul& module, int voices, int eventId) const {
    const int inputs = WithinLayout(module.mNumInPorts - 1, kRoutingEventPositions);
    const int input = eventId - kRouterManyOneEventId;
    if (inputs == 0 || input < 0 || input > inputs) return nullptr;
    // The data inputs carry events whatever the module is; Pos only in an event module.
    if (input > 0) return voices > 1 ? RelayManyOneInEvent(input - 1, true) : SelectorInMono(input - 1);
    if (module.IsAudio()) return nullptr;
    const bool wrap = HasWrap(module);
    return ByForm(voices, &MonoRouterManyOnePosEvent, &RouterManyOnePosEvent, inputs, wrap);
}

RoutingMemorySizes RouterManyOneDef::MemorySizes(const TSModul& module) const {
    return {ControlInputs(module), module.mNumInPorts + 2};
}

RouterOneManyDef::RouterOneManyDef() : RoutingDefinition((MT_Router1ToM)) {
    AddFixedIn(0, true, true);
    AddFixedIn(1, false, false);
    FinishConstruction();
    AddOutBlockPort(0, false, false);
    SetLimits(kMaxRoutePositions, 2);
}

void RouterOneManyDef::InitModuleDefaults(TSModul& module) const {
    ClearWrap(module);
}

void RouterOneManyDef::OnOutPortChanged(TSModul& module, int index) const {
    SetOutputSlot(module, index, index + 1);
}

AudioRoutine RouterOneManyDef::GetAudioFkt(const TSModul& module, int voices) const {
    if (!module.IsAudio()) return nullptr;
    return ByVoices<RouterOneManyRoutine<false>, RouterOneManyRoutine<true>>(
        voices, module.mNumOutPorts, SinglePositionMode(module, module.mNumOutPorts, true, false));
}

EventRoutine RouterOneManyDef::GetEventFkt(const TSModul& module, int voices, int eventId) const {
    // Without an output to route to (or past the limit) In has no member: it passes nothing on.
    const int outputs = WithinLayout(module.mNumOutPorts, kRoutingEventPositions);
    const int input = eventId - kRouterOneManyEventId;
    if (outputs == 0 || module.mNumInPorts != 2 || input < 0 || input > 1) return nullptr;
    if (input == 1) return voices > 1 ? RouterOneManyInEvent<true>() : RouterOneManyInEvent<false>();
    if (module.IsAudio()) return nullptr;
    const bool wrap = HasWrap(module);
    return ByForm(voices, &MonoRouterOneManyPosEvent, &RouterOneManyPosEvent, outputs, wrap);
}

RoutingMemorySizes RouterOneManyDef::MemorySizes(const TSModul& module) const {
    return {ControlInputs(module), module.mNumOutPorts + 1};
}

Relay21Def::Relay21Def() : RoutingDefinition((MT_Relay)) {
    AddFixedIn(0, true, true);
    AddFixedOut(0, true, true);
    FinishConstruction();
    AddInBlockPort(1, true, true);
    SetLimits(2, 3);
}

AudioRoutine Relay21Def::GetAudioFkt(const TSModul& module, int voices) const {
    if (!module.IsAudio()) return nullptr;
    return voices == 1 ? Relay21Routine<false>(module.mNumInPorts) : Relay21Routine<true>(module.mNumInPorts);
}

EventRoutine Relay21Def::GetEventFkt(const TSModul& module, int voices, int eventId) const {
    const int inputs = module.IsAudio() ? 0 : WithinLayout(module.mNumInPorts - 1, 2);
    const int input = eventId - kRelay21EventId;
    if (inputs == 0 || input < 0 || input > inputs) return nullptr;
    if (input == 0) return ByForm(voices, &MonoRelay21CtlEvent, &Relay21CtlEvent, inputs);
    return ByForm(voices, &MonoRelay21InEvent, &Relay21InEvent, inputs, input - 1);
}

RoutingMemorySizes Relay21Def::MemorySizes(const TSModul& module) const {
    if (module.IsAudio()) return {module.mNumInPorts, 1};
    return {0, module.mNumInPorts + 1};
}

Router21Def::Router21Def() : RoutingDefinition((MT_Router)) {
    AddFixedIn(0, true, true);
    AddFixedOut(0, false, false);
    FinishConstruction();
    AddInBlockPort(1, false, false);
    SetLimits(2, 3);
}

AudioRoutine Router21Def::GetAudioFkt(const TSModul& module, int voices) const {
    if (ControlInputs(module) == 0) return nullptr;
    return voices == 1 ? &MonoRouterControl : &PolyRouterControl;
}

RoutingMemorySizes Router21Def::MemorySizes(const TSModul& module) const {
    return {ControlInputs(module), 2};
}

EventRoutine Router21Def::GetEventFkt(const TSModul& module, int voices, int eventId) const {
    const bool mono = voices == 1;
    switch (eventId) {
    case 341:
        return mono ? &StoreValueWordEvent<1> : &RouterCtlEvent;
    case 342:
        return mono ? &MonoRouterUpperEvent : &RouterUpperEvent;
    case 343:
        if (module.mNumInPorts <= 2) return nullptr;
        return mono ? &MonoRouterLowerEvent : &RouterLowerEvent;
    default:
        return nullptr;
    }
}

} // namespace MODDEFS
