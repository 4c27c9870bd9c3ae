/*
 * Chooses the audio or event routine that fits a routing module's present settings. Each pick
 * reduces the mode byte, port counts and signal kind to the key of a routine family and answers
 * the family's member for one voice or for several, or null where the module has none. The event
 * picks first turn the event id into an input number relative to the module type's first id, where
 * 0 is the control input. The table at the end ties each pair of picks to its module type. The
 * picks change nothing in the module, so an answer holds only for the settings and ports it was
 * made from.
 */
#include "RoutingPicks.h"

#include "EventProcessorEvents.h"
#include "OscillatorEvents.h"
#include "PortKind.h"
#include "RoutingEvents.h"
#include "RoutingRoutines.h"
#include "TInPort.h"
#include "TSModul.h"
#include "VoiceTransferRoutines.h"

namespace {

// The GetMode value without a fade curve. The Selector leaves the Scanner members for the Selector
// ones at this value, and its Wrap bit then makes no difference with a single input.
constexpr int kNoCurve = 3;

// The mode byte that the routine families are chosen by: the two mode bits and Wrap.
std::uint32_t ModeByte(const TSModul& module) {
    // The bits stay where they are in mFlags1, so the result can still be tested with the TSModul
    // masks, as SinglePositionMode does.
    return module.mFlags1 & (TSModul::kF1ModeMask | TSModul::kF1Variant);
}

// The mode byte for a module with `positions` inputs or outputs to choose from. With a single one
// Wrap makes no difference, and the settings that act alike share one member: Wrap is dropped
// (when `dropWrap`), and Sine is taken as Linear (when `mergeCurves`).
std::uint32_t SinglePositionMode(const TSModul& module, int positions, bool dropWrap, bool mergeCurves) {
    std::uint32_t mode = ModeByte(module);
    // Zero positions pass through unchanged too; only a count of exactly 1 is folded.
    if (positions != 1) return mode;
    if (dropWrap) mode &= ~std::uint32_t{TSModul::kF1Variant};
    // Only mode 1 is folded into 0; modes 2 and 3 keep their members. With one position, mode 1
    // and Wrap set, both options together give key 0.
    if (mergeCurves && (mode & TSModul::kF1ModeMask) == 1) mode &= ~std::uint32_t{TSModul::kF1ModeMask};
    return mode;
}

bool HasWrap(const TSModul& module) {
    return (module.mFlags1 & TSModul::kF1Variant) != 0;
}

bool IsNone(const TSModul& module) {
    return module.GetMode() == kNoCurve;
}

// The member of an audio family for the voice form of `voices` (one voice: the one-voice form).
template <AudioRoutine (*Mono)(int, std::uint32_t), AudioRoutine (*Poly)(int, std::uint32_t)>
AudioRoutine ByVoices(int voices, int count, std::uint32_t mode) {
    // Any count other than 1 takes the several-voice member.
    return voices == 1 ? Mono(count, mode) : Poly(count, mode);
}

// The member of an event family for the voice form of `voices`.
template <class... Key>
EventRoutine ByForm(int voices, EventRoutine (*mono)(Key...), EventRoutine (*poly)(Key...), Key... key) {
    // Key is deduced from both function pointers and from the arguments, and all of them must
    // agree exactly. The two members therefore need the same signature, and an int handed over for
    // a bool key does not compile.
    return voices <= 1 ? mono(key...) : poly(key...);
}

// `count` when it lies within 1 .. max, else 0: the module's layout holds no event member.
int WithinLayout(int count, int max) {
    // With a limit of 8, a count of 8 stays 8, while 9, 0 and -1 all become 0, which the event
    // picks take as "no member".
    return count >= 1 && count <= max ? count : 0;
}

// The channels of an event module of whole channels of `ins` inputs and `outs` outputs past the one
// control input, 1 to 8; 0 for an audio module or ports that form no such layout.
int FadeChannels(const TSModul& module, int ins, int outs) {
    // Outputs that do not fill whole channels are refused before the division can hide the
    // remainder: 3 outputs at 2 per channel give 0.
    if (module.IsAudio() || module.mNumOutPorts % outs != 0) return 0;
    const int channels = module.mNumOutPorts / outs;
    // The inputs must match exactly. Stereo Pan (1 in, 2 out) with 4 outputs has 2 channels and
    // needs 3 inputs; Crossfade (2 in, 1 out) with 3 outputs has 3 channels and needs 7.
    if (module.mNumInPorts != 1 + ins * channels) return 0;
    return WithinLayout(channels, kRoutingEventChannels);
}

// One input value for the control (Pos or Ctl) while it carries audio.
bool ControlIsAudio(const TSModul& module) {
    // The count alone does not prove that there is a port array, so the array and its first entry
    // are tested before the port's kind is read.
    return module.mNumInPorts > 0 && module.mppInPort != nullptr && module.mppInPort[0] != nullptr &&
           IsAudioKind(module.mppInPort[0]->mKind);
}

} // namespace

AudioRoutine PickStereoPanAudio(const TSModul& module, int voices) {
    if (!module.IsAudio()) return nullptr;
    // The family counts pairs of outputs: 6 outputs ask for the member of 3 pairs.
    return ByVoices<AudioStereoPanRoutine<false>, AudioStereoPanRoutine<true>>(
        voices, module.mNumOutPorts / 2, ModeByte(module));
}

EventRoutine PickStereoPanEvent(const TSModul& module, int voices, std::int32_t eventId) {
    const int pairs = FadeChannels(module, 1, 2);
    const int input = eventId - kStereoPanEventId;
    // With 2 pairs the input numbers 0 (the control), 1 and 2 are served; 3 answers null.
    if (pairs == 0 || input < 0 || input > pairs) return nullptr;
    const int curve = module.GetMode();
    if (input == 0) return ByForm(voices, &MonoStereoPanPanEvent, &StereoPanPanEvent, pairs, curve);
    // This family numbers its inputs from 1, as the event ids do, whereas Crossfade and Selector
    // pass input - 1. Mixing up the two would address the neighbouring input.
    return ByForm(voices, &MonoStereoPanInEvent, &StereoPanInEvent, input, curve);
}

AudioRoutine PickCrossfadeAudio(const TSModul& module, int voices) {
    if (!module.IsAudio()) return nullptr;
    return ByVoices<AudioXFadeRoutine<false>, AudioXFadeRoutine<true>>(voices, module.mNumOutPorts,
                                                                       ModeByte(module));
}

EventRoutine PickCrossfadeEvent(const TSModul& module, int voices, std::int32_t eventId) {
    const int channels = FadeChannels(module, 2, 1);
    const int input = eventId - kXFadeEventId;
    // Each channel has two inputs after the control, so 3 channels accept the input numbers 0 to
    // 6.
    if (channels == 0 || input < 0 || input > 2 * channels) return nullptr;
    const int curve = module.GetMode();
    if (input == 0) return ByForm(voices, &MonoXFadeXEvent, &XFadeXEvent, channels, curve);
    // Takes the control out of the count: the first data input has key 0, the last 2 * channels -
    // 1.
    return ByForm(voices, &MonoXFadeInEvent, &XFadeInEvent, input - 1, curve);
}

AudioRoutine PickSelectorAudio(const TSModul& module, int voices) {
    if (!module.IsAudio()) return nullptr;
    // The first input is the position control, so one less than the port count can be selected.
    // With a single one Wrap is dropped only in the mode without a curve; the curve modes keep
    // their Wrap members, and no curves are merged.
    return ByVoices<RelayManyOneRoutine<false>, RelayManyOneRoutine<true>>(
        voices, module.mNumInPorts - 1,
        SinglePositionMode(module, module.mNumInPorts - 1, IsNone(module), false));
}

// Picks a Selector event member from two sets of families: for several voices one family takes the
// curve as a key, for one voice the Scanner and Selector families share the work. An audio module,
// or one without exactly one output, gets a layout of 0 and so no member.
EventRoutine PickSelectorEvent(const TSModul& module, int voices, std::int32_t eventId) {
    const int inputs = module.IsAudio() || module.mNumOutPorts != 1
                           ? 0
                           : WithinLayout(module.mNumInPorts - 1, kRoutingEventPositions);
    const int input = eventId - kSelectorEventId;
    const int curve = module.GetMode();
    // Mode 2 has no event members, neither for the position nor for the data inputs.
    if (inputs == 0 || input < 0 || input > inputs || curve == 2) return nullptr;
    const bool wrap = HasWrap(module);
    const bool none = curve == kNoCurve;
    // A data input needs to know only whether there is a curve, not which one; the position needs
    // the curve, Wrap and the number of inputs.
    if (voices > 1)
        return input == 0 ? RelayManyOnePosEvent(inputs, curve, wrap) : RelayManyOneInEvent(input - 1, none);
    if (input == 0) return none ? SelectorPosMono(inputs, wrap) : ScannerPosMono(inputs, curve, wrap);
    return none ? SelectorInMono(input - 1) : ScannerInMono(input - 1);
}

AudioRoutine PickDistributorAudio(const TSModul& module, int voices) {
    if (!module.IsAudio()) return nullptr;
    // With a single output both foldings apply, so mode 1 with Wrap shares the member of mode 0
    // without it.
    return ByVoices<RelayOneManyRoutine<false>, RelayOneManyRoutine<true>>(
        voices, module.mNumOutPorts, SinglePositionMode(module, module.mNumOutPorts, true, true));
}

EventRoutine PickDistributorEvent(const TSModul& module, int voices, std::int32_t eventId) {
    // Exactly two inputs are expected, the position (0) and the signal (1); the outputs are what
    // varies.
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
    // Wrap is a key of the position's member only; the signal's member is chosen by outputs and
    // curve.
    return poly ? DistributorInEvent<true>(outputs, curve) : DistributorInEvent<false>(outputs, curve);
}

AudioRoutine PickRouterMTo1Audio(const TSModul& module, int voices) {
    if (!module.IsAudio()) return nullptr;
    // Wrap is dropped for a single input, but the mode bits are kept as they are, since here the
    // curves are not merged.
    return ByVoices<RouterManyOneRoutine<false>, RouterManyOneRoutine<true>>(
        voices, module.mNumInPorts - 1, SinglePositionMode(module, module.mNumInPorts - 1, true, false));
}

// The data inputs borrow the Selector's members for the mode without a curve; only the position
// has members of its own. The layout is therefore counted without asking whether the module is an
// audio one.
EventRoutine PickRouterMTo1Event(const TSModul& module, int voices, std::int32_t eventId) {
    const int inputs = WithinLayout(module.mNumInPorts - 1, kRoutingEventPositions);
    const int input = eventId - kRouterManyOneEventId;
    if (inputs == 0 || input < 0 || input > inputs) return nullptr;
    // The data inputs carry events whatever the module is; Pos only in an event module.
    if (input > 0) return voices > 1 ? RelayManyOneInEvent(input - 1, true) : SelectorInMono(input - 1);
    // Reached only for input 0, the position, because the data inputs have returned above.
    if (module.IsAudio()) return nullptr;
    const bool wrap = HasWrap(module);
    return ByForm(voices, &MonoRouterManyOnePosEvent, &RouterManyOnePosEvent, inputs, wrap);
}

AudioRoutine PickRouter1ToMAudio(const TSModul& module, int voices) {
    if (!module.IsAudio()) return nullptr;
    return ByVoices<RouterOneManyRoutine<false>, RouterOneManyRoutine<true>>(
        voices, module.mNumOutPorts, SinglePositionMode(module, module.mNumOutPorts, true, false));
}

EventRoutine PickRouter1ToMEvent(const TSModul& module, int voices, std::int32_t eventId) {
    // Without an output to route to (or past the limit) In has no member: it passes nothing on.
    const int outputs = WithinLayout(module.mNumOutPorts, kRoutingEventPositions);
    const int input = eventId - kRouterOneManyEventId;
    if (outputs == 0 || module.mNumInPorts != 2 || input < 0 || input > 1) return nullptr;
    // One member per voice form serves the signal input, whatever the number of outputs, mode or
    // Wrap. It is answered before the audio test, so an audio module gets it as well.
    if (input == 1) return voices > 1 ? RouterOneManyInEvent<true>() : RouterOneManyInEvent<false>();
    if (module.IsAudio()) return nullptr;
    const bool wrap = HasWrap(module);
    return ByForm(voices, &MonoRouterOneManyPosEvent, &RouterOneManyPosEvent, outputs, wrap);
}

AudioRoutine PickRelayAudio(const TSModul& module, int voices) {
    if (!module.IsAudio()) return nullptr;
    // The audio family is keyed by all inputs including the control, the event family below by the
    // data inputs alone: a Relay with three inputs asks here for 3 and there for 2.
    return voices == 1 ? Relay21Routine<false>(module.mNumInPorts) : Relay21Routine<true>(module.mNumInPorts);
}

EventRoutine PickRelayEvent(const TSModul& module, int voices, std::int32_t eventId) {
    const int inputs = module.IsAudio() ? 0 : WithinLayout(module.mNumInPorts - 1, 2);
    const int input = eventId - kRelay21EventId;
    if (inputs == 0 || input < 0 || input > inputs) return nullptr;
    if (input == 0) return ByForm(voices, &MonoRelay21CtlEvent, &Relay21CtlEvent, inputs);
    // The member needs the number of data inputs as well as its own position among them, counted
    // from 0.
    return ByForm(voices, &MonoRelay21InEvent, &Relay21InEvent, inputs, input - 1);
}

AudioRoutine PickRouterAudio(const TSModul& module, int voices) {
    // The kind of the control port decides, not that of the module: with an event control there is
    // nothing to sample, and the event member for 341 stores the value instead.
    if (!ControlIsAudio(module)) return nullptr;
    return voices == 1 ? &MonoRouterControl : &PolyRouterControl;
}

EventRoutine PickRouterEvent(const TSModul& module, int voices, std::int32_t eventId) {
    const bool mono = voices == 1;
    switch (eventId) {
    case 341:
        return mono ? &StoreValueWordEvent<1> : &RouterCtlEvent;
    case 342:
        return mono ? &MonoRouterUpperEvent : &RouterUpperEvent;
    case 343:
        // The lower input exists only as a third port.
        if (module.mNumInPorts <= 2) return nullptr;
        return mono ? &MonoRouterLowerEvent : &RouterLowerEvent;
    default:
        return nullptr;
    }
}

namespace {

// A routing type is served through its row here, so a new type needs a row as well as its two
// picks.
constexpr TypeRoutines kRoutingTypeRows[] = {
    PickRow(MT_StereoPan, &PickStereoPanAudio, &PickStereoPanEvent),
    PickRow(MT_Crossfade, &PickCrossfadeAudio, &PickCrossfadeEvent),
    PickRow(MT_Selector, &PickSelectorAudio, &PickSelectorEvent),
    PickRow(MT_Distributor, &PickDistributorAudio, &PickDistributorEvent),
    PickRow(MT_RouterMTo1, &PickRouterMTo1Audio, &PickRouterMTo1Event),
    PickRow(MT_Router1ToM, &PickRouter1ToMAudio, &PickRouter1ToMEvent),
    PickRow(MT_Relay, &PickRelayAudio, &PickRelayEvent),
    PickRow(MT_Router, &PickRouterAudio, &PickRouterEvent),
};

} // namespace

// The span refers to a constant array of static duration, so it stays valid for as long as the
// program runs.
std::span<const TypeRoutines> RoutingTypeRows() {
    return kRoutingTypeRows;
}
