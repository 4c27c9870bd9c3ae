// Port records of the sample players, the scope, the multiplexer, the delays and the tape decks, named by
// type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"
#include "CloudDelay.h"
#include "GrainCloud.h"
#include "GrainDelay.h"
#include "GrainPlayers.h"
#include "MultiTapDelay.h"
#include "Multiplex16.h"
#include "SamplerVoices.h"
#include "ScopeCapture.h"
#include "TapeDeck.h"

namespace type_ports {

// Compile-time descriptions of the inputs and outputs of the sample-playing and delay module
// types. Each In or Out record pairs a port label with a kind (voice-wise or mono, audio or event)
// and a number whose meaning depends on that kind: an input index or state slot for audio, an
// event id or output list for events. Ports turns each record array into a table of one common
// type, whatever the array's length. Nothing runs here: the state types supply the numbers, and
// the tables are constants that other code reads. A record's position and its number are
// independent, so reordering records moves ports without rewiring them.
constexpr TInPortData kInSamplerRecords[] = {
    In("P", kPolyEvent, kPitchId), In("Trig", kPolyEvent, kSamplerTrigId), In("A", kPolyAudio, kInA)};
// mOutL is a slot of SamplerState, so the record follows the state's layout if that changes. The
// single output uses the left slot; the loop and lookup variants below add mOutR for a second one.
constexpr TOutPortData kOutSamplerRecords[] = {Out("Out", kPolyAudio, SamplerState::mOutL)};
// The record array has to stand above its table, because Ports reads it in a constant expression.
// Being constexpr at namespace scope, arrays and tables have internal linkage: each source file
// that includes this header has its own copy, so a table's address is no identity across source
// files.
constexpr TInPortTable kInSampler = Ports(kInSamplerRecords);
constexpr TOutPortTable kOutSampler = Ports(kOutSamplerRecords);
// The trigger has its own event id here, kSamplerFmTrigId, not the plain sampler's kSamplerTrigId,
// while P keeps the shared kPitchId. Swapping the trigger ids would still compile but would name
// another event.
constexpr TInPortData kInSamplerFMRecords[] = {
    In("P", kPolyEvent, kPitchId), In("F", kPolyAudio, kInF), In("St", kPolyAudio, kInSt),
    In("Trig", kPolyEvent, kSamplerFmTrigId), In("A", kPolyAudio, kInA)};
// The number of an event output counts event lists, not ports: Len is the second port but uses
// list 0, since the audio port before it takes a state slot instead of a list.
constexpr TOutPortData kOutSamplerFMRecords[] = {Out("Out", kPolyAudio, SamplerState::mOutL),
                                                 Out("Len", kPolyEvent, 0)};
constexpr TInPortTable kInSamplerFM = Ports(kInSamplerFMRecords);
constexpr TOutPortTable kOutSamplerFM = Ports(kOutSamplerFMRecords);
// P arrives as an event under kPitchId, unlike in the grain players below, where P is an audio
// input read at kInP. The kind and the number must therefore be changed together. The gate also
// has an id of its own, kSamplerLoopGateId.
constexpr TInPortData kInSamplerLoopRecords[] = {In("G", kPolyEvent, kSamplerLoopGateId),
                                                 In("P", kPolyEvent, kPitchId),
                                                 In("Sel", kPolyAudio, kInSel),
                                                 In("F", kPolyAudio, kInF),
                                                 In("St", kPolyAudio, kInSt),
                                                 In("LS", kPolyAudio, kInLS),
                                                 In("LL", kPolyAudio, kInLL),
                                                 In("A", kPolyAudio, kInA)};
// With two audio ports in front, Len is now the third port and still sends on list 0, the same
// list as in the FM variant.
constexpr TOutPortData kOutSamplerLoopRecords[] = {Out("L", kPolyAudio, SamplerState::mOutL),
                                                   Out("R", kPolyAudio, SamplerState::mOutR),
                                                   Out("Len", kPolyEvent, 0)};
constexpr TInPortTable kInSamplerLoop = Ports(kInSamplerLoopRecords);
constexpr TOutPortTable kOutSamplerLoop = Ports(kOutSamplerLoopRecords);
// Lookup has no gate, trigger or pitch input: both of its inputs are audio, so no event id appears
// here.
constexpr TInPortData kInLookupRecords[] = {In("Pos", kPolyAudio, kInPos), In("A", kPolyAudio, kInA)};
constexpr TOutPortData kOutLookupRecords[] = {Out("L", kPolyAudio, SamplerState::mOutL),
                                              Out("R", kPolyAudio, SamplerState::mOutR),
                                              Out("Len", kPolyEvent, 0)};
constexpr TInPortTable kInLookup = Ports(kInLookupRecords);
constexpr TOutPortTable kOutLookup = Ports(kOutLookupRecords);
// The slot constants are aliases of the state types' own values, so a layout change there reaches
// users of these names without an edit here.
constexpr int kSamplerSlots = SamplerState::kSlots;
// Taken from SampleReadState, not from a type named after the scope; changing that record's slot
// count changes this value as well.
constexpr int kScopeSlots = SampleReadState::kSlots;
constexpr int kMultiplexSlots = Multiplex16State::kSlots;

// The grain players and the Beat Loop: the sample players' inputs with pitch, speed, grain size,
// offset, smoothness, pan (and the Grain Pitchformer's formant shift).
constexpr TInPortData kInResynthRecords[] = {In("G", kPolyEvent, kGrainResynthGateId),
                                             In("P", kPolyAudio, kInP),
                                             In("Sel", kPolyAudio, kInSel),
                                             In("St", kPolyAudio, kInSt),
                                             In("LS", kPolyAudio, kInLS),
                                             In("LL", kPolyAudio, kInLL),
                                             In("Sp", kPolyAudio, kInSp),
                                             In("Gr", kPolyAudio, kInGr),
                                             In("SO", kPolyAudio, kInSO),
                                             In("Sm", kPolyAudio, kInSm),
                                             In("Pan", kPolyAudio, kInPan),
                                             In("A", kPolyAudio, kInA)};
// Against the list above, FS comes in after P and Gr is absent, so both lists have twelve inputs
// but their positions differ. Sel, for example, is record 2 above and record 3 here, yet both read
// kInSel, because the number and not the position selects the input. The gate id differs too.
constexpr TInPortData kInPitchFormerRecords[] = {In("G", kPolyEvent, kPitchformerGateId),
                                                 In("P", kPolyAudio, kInP),
                                                 In("FS", kPolyAudio, kInFS),
                                                 In("Sel", kPolyAudio, kInSel),
                                                 In("St", kPolyAudio, kInSt),
                                                 In("LS", kPolyAudio, kInLS),
                                                 In("LL", kPolyAudio, kInLL),
                                                 In("Sp", kPolyAudio, kInSp),
                                                 In("SO", kPolyAudio, kInSO),
                                                 In("Sm", kPolyAudio, kInSm),
                                                 In("Pan", kPolyAudio, kInPan),
                                                 In("A", kPolyAudio, kInA)};
// One output set next to two grain player input lists: its audio slots come from
// GrainResynthState. Len and Pos are the third and fourth ports but use event lists 0 and 1.
constexpr TOutPortData kOutGrainRecords[] = {Out("L", kPolyAudio, GrainResynthState::mOutL),
                                             Out("R", kPolyAudio, GrainResynthState::mOutR),
                                             Out("Len", kPolyEvent, 0), Out("Pos", kPolyEvent, 1)};
// Clock and reset events stand in place of the gate, and neither Sp nor Gr is present. The audio
// inputs that remain use the same kIn indices as the grain players.
constexpr TInPortData kInBeatLoopRecords[] = {In("Clk", kPolyEvent, kBeatClockId),
                                              In("Rst", kPolyEvent, kBeatResetId),
                                              In("P", kPolyAudio, kInP),
                                              In("Sel", kPolyAudio, kInSel),
                                              In("St", kPolyAudio, kInSt),
                                              In("LS", kPolyAudio, kInLS),
                                              In("LL", kPolyAudio, kInLL),
                                              In("SO", kPolyAudio, kInSO),
                                              In("Sm", kPolyAudio, kInSm),
                                              In("Pan", kPolyAudio, kInPan),
                                              In("A", kPolyAudio, kInA)};
// L and R lie in the same GrainResynthState slots as the grain players' outputs. The lists diverge
// after Len: list 1 carries Pos in kOutGrainRecords but L16 here, so code that sends on a list
// must know which type it serves.
constexpr TOutPortData kOutBeatLoopRecords[] = {Out("L", kPolyAudio, GrainResynthState::mOutL),
                                                Out("R", kPolyAudio, GrainResynthState::mOutR),
                                                Out("Len", kPolyEvent, 0),
                                                Out("L16", kPolyEvent, 1),
                                                Out("P16", kPolyEvent, 2),
                                                Out("Ct16", kPolyEvent, 3)};
constexpr TInPortTable kInResynth = Ports(kInResynthRecords);
constexpr TInPortTable kInPitchFormer = Ports(kInPitchFormerRecords);
constexpr TOutPortTable kOutGrain = Ports(kOutGrainRecords);
constexpr TInPortTable kInBeatLoop = Ports(kInBeatLoopRecords);
constexpr TOutPortTable kOutBeatLoop = Ports(kOutBeatLoopRecords);
// The voice record size for types that use GrainResynthState; the Beat Loop's outputs are slots of
// that record too.
constexpr int kGrainSlots = GrainResynthState::kGrainSlots;

// 225 Grain Cloud and 344 Cloud Delay: audio inputs by index, then the gate (and freeze) events;
// L and R are slots of the voice record, the three event outputs lists 0 to 2.
constexpr TInPortData kInGrainCloudRecords[] = {
    In("P", kPolyAudio, kCloudP),          In("D/F", kPolyAudio, kCloudDF),
    In("PJ", kPolyAudio, kCloudPJ),        In("PS", kPolyAudio, kCloudPS),
    In("Sel", kPolyAudio, kCloudSel),      In("Pos", kPolyAudio, kCloudPos),
    In("PsJ", kPolyAudio, kCloudPsJ),      In("Dist", kPolyAudio, kCloudDist),
    In("DisJ", kPolyAudio, kCloudDisJ),    In("Len", kPolyAudio, kCloudLen),
    In("LnJ", kPolyAudio, kCloudLnJ),      In("Att", kPolyAudio, kCloudAtt),
    In("Dec", kPolyAudio, kCloudDec),      In("Pan", kPolyAudio, kCloudPan),
    In("PnJ", kPolyAudio, kCloudPnJ),      In("A", kPolyAudio, kCloudA),
    In("G", kPolyEvent, kGrainCloudGateId)};
// Len is both an input and an output label of this type. The two do not clash, because inputs and
// outputs are separate tables: the input is audio at kCloudLen, the output an event on list 0.
constexpr TOutPortData kOutGrainCloudRecords[] = {
    Out("L", kPolyAudio, GrainCloudState::mOutL), Out("R", kPolyAudio, GrainCloudState::mOutR),
    Out("Len", kPolyEvent, 0), Out("GTr", kPolyEvent, 1), Out("GLn", kPolyEvent, 2)};
constexpr TInPortTable kInGrainCloud = Ports(kInGrainCloudRecords);
constexpr TOutPortTable kOutGrainCloud = Ports(kOutGrainCloudRecords);
// Many labels match the Grain Cloud's, but the indices are a separate set, kDelay instead of
// kCloud, and the order differs: Dist and DisJ follow Dec here and precede Len there. Copying a
// row from one list to the other needs the constant changed as well. Sixteen audio inputs come
// first, then the two events.
constexpr TInPortData kInCloudDelayRecords[] = {
    In("P", kPolyAudio, kDelayP),           In("D/F", kPolyAudio, kDelayDF),
    In("PJ", kPolyAudio, kDelayPJ),         In("PS", kPolyAudio, kDelayPS),
    In("Dly", kPolyAudio, kDelayDly),       In("DlJ", kPolyAudio, kDelayDlJ),
    In("Len", kPolyAudio, kDelayLen),       In("LnJ", kPolyAudio, kDelayLnJ),
    In("Att", kPolyAudio, kDelayAtt),       In("Dec", kPolyAudio, kDelayDec),
    In("Dist", kPolyAudio, kDelayDist),     In("DisJ", kPolyAudio, kDelayDisJ),
    In("Pan", kPolyAudio, kDelayPan),       In("PnJ", kPolyAudio, kDelayPnJ),
    In("A", kPolyAudio, kDelayA),           In("In", kPolyAudio, kDelayIn),
    In("G", kPolyEvent, kCloudDelayGateId), In("Frz", kPolyEvent, kCloudDelayFreezeId)};
// The slots come from GrainDelayState, whereas the Grain Delay further down uses
// GrainDelayLineState. The names are close and both have mOutL and mOutR, so a mix-up compiles and
// may point at the wrong slot. List 0 carries Dly here and Len in the Grain Cloud; GTr and GLn
// keep lists 1 and 2.
constexpr TOutPortData kOutCloudDelayRecords[] = {
    Out("L", kPolyAudio, GrainDelayState::mOutL), Out("R", kPolyAudio, GrainDelayState::mOutR),
    Out("Dly", kPolyEvent, 0), Out("GTr", kPolyEvent, 1), Out("GLn", kPolyEvent, 2)};
constexpr TInPortTable kInCloudDelay = Ports(kInCloudDelayRecords);
constexpr TOutPortTable kOutCloudDelay = Ports(kOutCloudDelayRecords);

// 440 Tapedeck 1-Ch, 441 Tapedeck 2-Ch: the audio input(s), then the six deck events; the audio
// outputs are slots of the deck's state record, the five event outputs lists 0 to 4.
constexpr TInPortData kInTapedeck1ChRecords[] = {In("In", kMonoAudio, 0),
                                                 In("Rec", kMonoEvent, TapeDeckState::kRecId),
                                                 In("Play", kMonoEvent, TapeDeckState::kPlayId),
                                                 In("Lp", kMonoEvent, TapeDeckState::kLoopId),
                                                 In("Pse", kMonoEvent, TapeDeckState::kPauseId),
                                                 In("Pos", kMonoEvent, TapeDeckState::kPosId),
                                                 In("Spd", kMonoEvent, TapeDeckState::kSpdId)};
// The second audio input takes index 1 and pushes the events one position down: Rec is record 1 on
// the one-channel deck and record 2 here. Both use TapeDeckState::kRecId, so the same ids serve
// both decks.
constexpr TInPortData kInTapedeck2ChRecords[] = {In("In L", kMonoAudio, 0),
                                                 In("In R", kMonoAudio, 1),
                                                 In("Rec", kMonoEvent, TapeDeckState::kRecId),
                                                 In("Play", kMonoEvent, TapeDeckState::kPlayId),
                                                 In("Lp", kMonoEvent, TapeDeckState::kLoopId),
                                                 In("Pse", kMonoEvent, TapeDeckState::kPauseId),
                                                 In("Pos", kMonoEvent, TapeDeckState::kPosId),
                                                 In("Spd", kMonoEvent, TapeDeckState::kSpdId)};
// Pos is an audio output read from the mPosMs slot, although the input of the same name is an
// event. The mono deck's Out uses mOutL, the slot that the two-channel deck labels L.
constexpr TOutPortData kOutTapedeck1ChRecords[] = {
    Out("Out", kMonoAudio, TapeDeckState::mOutL),     Out("Pos", kMonoAudio, TapeDeckState::mPosMs),
    Out("Rec", kMonoEvent, TapeDeckState::kRecList),  Out("Play", kMonoEvent, TapeDeckState::kPlayList),
    Out("Wrp", kMonoEvent, TapeDeckState::kWrapList), Out("Pse", kMonoEvent, TapeDeckState::kPauseList),
    Out("Len", kMonoEvent, TapeDeckState::kLenList)};
// The lists are named constants shared with the one-channel deck, so the added R moves ports but
// not lists: Rec is record 2 there and record 3 here, on kRecList both times.
constexpr TOutPortData kOutTapedeck2ChRecords[] = {
    Out("L", kMonoAudio, TapeDeckState::mOutL),        Out("R", kMonoAudio, TapeDeckState::mOutR),
    Out("Pos", kMonoAudio, TapeDeckState::mPosMs),     Out("Rec", kMonoEvent, TapeDeckState::kRecList),
    Out("Play", kMonoEvent, TapeDeckState::kPlayList), Out("Wrp", kMonoEvent, TapeDeckState::kWrapList),
    Out("Pse", kMonoEvent, TapeDeckState::kPauseList), Out("Len", kMonoEvent, TapeDeckState::kLenList)};
constexpr TInPortTable kInTapedeck1Ch = Ports(kInTapedeck1ChRecords);
constexpr TOutPortTable kOutTapedeck1Ch = Ports(kOutTapedeck1ChRecords);
constexpr TInPortTable kInTapedeck2Ch = Ports(kInTapedeck2ChRecords);
constexpr TOutPortTable kOutTapedeck2Ch = Ports(kOutTapedeck2ChRecords);
// One size for both decks, since their outputs are slots of the same TapeDeckState.
constexpr int kDeckSlots = TapeDeckState::kSlots;

// 26 Scope (always one voice): In on input 0; the trigger and the display window as events, with
// the ranges of the controls made for them.
constexpr TInPortData kInScopeRecords[] = {In("In", kMonoAudio, 0),
                                           In("Trig", kMonoEvent, kScopeTrigId),
                                           InRange("TP", kMonoEvent, kScopeTimePosId, 0.0f, 10.0f, 0.0f),
                                           InRange("TS", kMonoEvent, kScopeTimeScaleId, 1.0f, 10.0f, 1.0f),
                                           InRange("YP", kMonoEvent, kScopeYPosId, -5.0f, 5.0f, 0.0f),
                                           InRange("YS", kMonoEvent, kScopeYScaleId, 1.0f, 10.0f, 1.0f)};
constexpr TInPortTable kInScope = Ports(kInScopeRecords);

// 246 Multiplex 16: Pos, Len on input 0, the step inputs "0" to "15" on inputs 1 to 16; Stp, Bar
// and Out on event outputs 0 to 2.
constexpr std::array<TInPortData, 2 + kMultiplexSteps> MultiplexInputs() {
    // The labels must keep pace with kMultiplexSteps: fewer than sixteen steps would not compile,
    // while more would leave null labels at the end. Passing these pointers on is sound after the
    // return, because they point at string literals, which outlive the local array.
    constexpr const char* kStepNames[kMultiplexSteps] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                                         "8", "9", "10", "11", "12", "13", "14", "15"};
    // The braces value-initialize the records; constant evaluation before C++20 does not allow an
    // uninitialized local in a constexpr function.
    std::array<TInPortData, 2 + kMultiplexSteps> records{};
    records[0] = In("Pos", kPolyEvent, kMultiplexPosId);
    // Pos is an event with an id, so Len is the first audio input and the steps are numbered from
    // kMultiplexFirstStepInput on.
    records[1] = In("Len", kPolyAudio, kMultiplexLenInput);
    // Step k goes to record 2 + k, behind Pos and Len. With the first step on input 1, the last
    // pass, k = 15, fills record 17 with label "15" on input 16, the end of the array. The cast
    // turns the signed sum into the unsigned index type.
    for (int k = 0; k < kMultiplexSteps; ++k)
        records[static_cast<std::size_t>(2 + k)] =
            In(kStepNames[k], kPolyAudio, kMultiplexFirstStepInput + k);
    return records;
}
// The constexpr variable forces the function to run at compile time, so an index outside the array
// would stop the build instead of failing at run time.
constexpr std::array<TInPortData, 2 + kMultiplexSteps> kInMultiplex16Records = MultiplexInputs();
constexpr TOutPortData kOutMultiplex16Records[] = {Out("Stp", kPolyEvent, 0), Out("Bar", kPolyEvent, 1),
                                                   Out("Out", kPolyEvent, 2)};
constexpr TInPortTable kInMultiplex16 = Ports(kInMultiplex16Records);
constexpr TOutPortTable kOutMultiplex16 = Ports(kOutMultiplex16Records);

// 340 Single Delay, 342 Diffuser Delay: one delay line per voice, so every port carries one value
// per voice. Dly, and the Single Delay's In and Out, turn between audio and events with their
// connection or the module; the Diffuser's Dffs is always an event input, its In and Out audio.
constexpr TInPortData kInSingleDelayRecords[] = {In("Dly", kPolyAudio, 60), In("In", kPolyAudio, 61)};
// The slot argument is left out, so the default of Out applies, as for the Diffuser's output.
constexpr TOutPortData kOutSingleDelayRecords[] = {Out("Out", kPolyAudio)};
constexpr TInPortData kInDiffuserDelayRecords[] = {In("Dly", kPolyAudio, 60), In("Dffs", kPolyEvent, 62),
                                                   In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutDiffuserDelayRecords[] = {Out("Out", kPolyAudio)};

// 341 Multi-Tap Delay: In and the tap times Dly1 to Dly8 on input entries 0 to 8, the taps' outputs
// in slots 0 to 7.
constexpr TInPortData kInMultiTapDelayRecords[] = {
    In("In", kPolyAudio, 0),   In("Dly1", kPolyAudio, 1), In("Dly2", kPolyAudio, 2),
    In("Dly3", kPolyAudio, 3), In("Dly4", kPolyAudio, 4), In("Dly5", kPolyAudio, 5),
    In("Dly6", kPolyAudio, 6), In("Dly7", kPolyAudio, 7), In("Dly8", kPolyAudio, 8)};
constexpr TOutPortData kOutMultiTapDelayRecords[] = {Out("Out1", kPolyAudio, 0), Out("Out2", kPolyAudio, 1),
                                                     Out("Out3", kPolyAudio, 2), Out("Out4", kPolyAudio, 3),
                                                     Out("Out5", kPolyAudio, 4), Out("Out6", kPolyAudio, 5),
                                                     Out("Out7", kPolyAudio, 6), Out("Out8", kPolyAudio, 7)};

// 343 Grain Delay: the ports in panel order, In on input entry 0.
constexpr TInPortData kInGrainDelayRecords[] = {
    In("P", kPolyAudio, GrainDelay::kP),     In("Dly", kPolyAudio, GrainDelay::kDly),
    In("Gr", kPolyAudio, GrainDelay::kGr),   In("Sm", kPolyAudio, GrainDelay::kSm),
    In("Pan", kPolyAudio, GrainDelay::kPan), In("A", kPolyAudio, GrainDelay::kA),
    In("In", kPolyAudio, GrainDelay::kIn)};
// These slots belong to GrainDelayLineState, the record whose size kGrainDelaySlots gives. Dly is
// an audio input and an event output of this type, and the output uses list 0.
constexpr TOutPortData kOutGrainDelayRecords[] = {Out("L", kPolyAudio, GrainDelayLineState::mOutL),
                                                  Out("R", kPolyAudio, GrainDelayLineState::mOutR),
                                                  Out("Dly", kPolyEvent, 0)};
constexpr int kMultiTapSlots = MultiTapDelay::kSlots;
constexpr int kGrainDelaySlots = GrainDelayLineState::kSlots;
constexpr TInPortTable kInMultiTapDelay = Ports(kInMultiTapDelayRecords);
constexpr TOutPortTable kOutMultiTapDelay = Ports(kOutMultiTapDelayRecords);
constexpr TInPortTable kInGrainDelay = Ports(kInGrainDelayRecords);
constexpr TOutPortTable kOutGrainDelay = Ports(kOutGrainDelayRecords);
constexpr TInPortTable kInSingleDelay = Ports(kInSingleDelayRecords);
constexpr TOutPortTable kOutSingleDelay = Ports(kOutSingleDelayRecords);
constexpr TInPortTable kInDiffuserDelay = Ports(kInDiffuserDelayRecords);
constexpr TOutPortTable kOutDiffuserDelay = Ports(kOutDiffuserDelayRecords);

} // namespace type_ports
