// Port records of the filters, named by type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"
#include "FilterState.h"

namespace type_ports {

// Inputs in their order on the module (event inputs with their event id, audio inputs with their
// input index), then the outputs (audio: the index of the per-voice value array; events: the
// connection list).

// 300 1-Pole Filter: "P" (event id 39), "In" (input 0); "HP" and "LP" are arrays 1 and 2 of 3.
constexpr TInPortData kInOnePoleFilterRecords[] = {In("P", kPolyEvent, 39), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutOnePoleFilterRecords[] = {Out("HP", kPolyAudio, OnePoleSlot::kHighPass),
                                                     Out("LP", kPolyAudio, OnePoleSlot::kLowPass)};
constexpr TInPortTable kInOnePoleFilter = Ports(kInOnePoleFilterRecords);
constexpr TOutPortTable kOutOnePoleFilter = Ports(kOutOnePoleFilterRecords);
// The form with "F" takes "P" on event id 34 in place of 39. "F" is audio input 1 and "In" stays
// input 0, though "F" stands before it on the module. In every filter here "In" is the last port
// and input 0, so audio input numbers do not follow the port order.
constexpr TInPortData kInOnePoleFilterFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                                     In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutOnePoleFilterFMRecords[] = {Out("HP", kPolyAudio, OnePoleSlot::kHighPass),
                                                       Out("LP", kPolyAudio, OnePoleSlot::kLowPass)};
constexpr TInPortTable kInOnePoleFilterFM = Ports(kInOnePoleFilterFMRecords);
constexpr TOutPortTable kOutOnePoleFilterFM = Ports(kOutOnePoleFilterFMRecords);
// "P" has an id of its own here, 374, which no other filter in this list uses.
constexpr TInPortData kInOnePoleAllpassRecords[] = {In("P", kPolyEvent, 374), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutOnePoleAllpassRecords[] = {Out("Out", kPolyAudio, AllpassSlot::kOut)};
constexpr TInPortTable kInOnePoleAllpass = Ports(kInOnePoleAllpassRecords);
constexpr TOutPortTable kOutOnePoleAllpass = Ports(kOutOnePoleAllpassRecords);
// "P" 57 and "Res" 58 are shared by the two-pole, notch, four-pole, four-pole HP and peak types
// without "F", so a change to what these ids do reaches all five.
constexpr TInPortData kInTwoPoleFilterRecords[] = {In("P", kPolyEvent, 57), In("Res", kPolyEvent, 58),
                                                   In("In", kPolyAudio, 0)};
// These three slots open the output list of all eight types built on MultiSlot; what the larger
// ones add comes after them, so the first three port indices agree.
constexpr TOutPortData kOutTwoPoleFilterRecords[] = {Out("HP", kPolyAudio, MultiSlot::kHighPass),
                                                     Out("BP", kPolyAudio, MultiSlot::kBandPass),
                                                     Out("LP", kPolyAudio, MultiSlot::kLowPass)};
constexpr TInPortTable kInTwoPoleFilter = Ports(kInTwoPoleFilterRecords);
constexpr TOutPortTable kOutTwoPoleFilter = Ports(kOutTwoPoleFilterRecords);
// With "F" both event ids change: "P" goes from 57 to 34 and "Res" from 58 to 53. The positions
// change too, as "F" comes between them: "Res" is port 2 here and port 1 without "F".
constexpr TInPortData kInTwoPoleFilterFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                                     In("Res", kPolyEvent, 53), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutTwoPoleFilterFMRecords[] = {Out("HP", kPolyAudio, MultiSlot::kHighPass),
                                                       Out("BP", kPolyAudio, MultiSlot::kBandPass),
                                                       Out("LP", kPolyAudio, MultiSlot::kLowPass)};
constexpr TInPortTable kInTwoPoleFilterFM = Ports(kInTwoPoleFilterFMRecords);
constexpr TOutPortTable kOutTwoPoleFilterFM = Ports(kOutTwoPoleFilterFMRecords);
constexpr TInPortData kInTwoPoleNotchRecords[] = {In("P", kPolyEvent, 57), In("Res", kPolyEvent, 58),
                                                  In("In", kPolyAudio, 0)};
// Adds "N" as a fourth output to those of the two-pole filter; the inputs are the same as there.
constexpr TOutPortData kOutTwoPoleNotchRecords[] = {
    Out("HP", kPolyAudio, MultiSlot::kHighPass), Out("BP", kPolyAudio, MultiSlot::kBandPass),
    Out("LP", kPolyAudio, MultiSlot::kLowPass), Out("N", kPolyAudio, MultiSlot::kNotch)};
constexpr TInPortTable kInTwoPoleNotch = Ports(kInTwoPoleNotchRecords);
constexpr TOutPortTable kOutTwoPoleNotch = Ports(kOutTwoPoleNotchRecords);
constexpr TInPortData kInTwoPoleNotchFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                                    In("Res", kPolyEvent, 53), In("In", kPolyAudio, 0)};
// "N" is the one output whose slot name changes with "F", kNotchFM in place of kNotch, so the
// output records of the form without "F" cannot simply be reused.
constexpr TOutPortData kOutTwoPoleNotchFMRecords[] = {
    Out("HP", kPolyAudio, MultiSlot::kHighPass), Out("BP", kPolyAudio, MultiSlot::kBandPass),
    Out("LP", kPolyAudio, MultiSlot::kLowPass), Out("N", kPolyAudio, MultiSlot::kNotchFM)};
constexpr TInPortTable kInTwoPoleNotchFM = Ports(kInTwoPoleNotchFMRecords);
constexpr TOutPortTable kOutTwoPoleNotchFM = Ports(kOutTwoPoleNotchFMRecords);
constexpr TInPortData kInFourPoleFilterRecords[] = {In("P", kPolyEvent, 57), In("Res", kPolyEvent, 58),
                                                    In("In", kPolyAudio, 0)};
// The second stage has three slots in a row from kSecondStage, and their labels depend on the
// type. Here offsets 0, 1 and 2 are "BP4", "BL4" and "LP4"; in the HP type below they are "HP4",
// "BH4" and "BP4". So "BP4" is offset 0 here and offset 2 there.
constexpr TOutPortData kOutFourPoleFilterRecords[] = {
    Out("HP2", kPolyAudio, MultiSlot::kHighPass),        Out("BP2", kPolyAudio, MultiSlot::kBandPass),
    Out("LP2", kPolyAudio, MultiSlot::kLowPass),         Out("BP4", kPolyAudio, MultiSlot::kSecondStage),
    Out("BL4", kPolyAudio, MultiSlot::kSecondStage + 1), Out("LP4", kPolyAudio, MultiSlot::kSecondStage + 2)};
constexpr TInPortTable kInFourPoleFilter = Ports(kInFourPoleFilterRecords);
constexpr TOutPortTable kOutFourPoleFilter = Ports(kOutFourPoleFilterRecords);
constexpr TInPortData kInFourPoleFilterFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                                      In("Res", kPolyEvent, 53), In("In", kPolyAudio, 0)};
// With "F" the second stage is counted from kSecondStageFM. All three offsets move with that base,
// while the first stage keeps its slots.
constexpr TOutPortData kOutFourPoleFilterFMRecords[] = {
    Out("HP2", kPolyAudio, MultiSlot::kHighPass),
    Out("BP2", kPolyAudio, MultiSlot::kBandPass),
    Out("LP2", kPolyAudio, MultiSlot::kLowPass),
    Out("BP4", kPolyAudio, MultiSlot::kSecondStageFM),
    Out("BL4", kPolyAudio, MultiSlot::kSecondStageFM + 1),
    Out("LP4", kPolyAudio, MultiSlot::kSecondStageFM + 2)};
constexpr TInPortTable kInFourPoleFilterFM = Ports(kInFourPoleFilterFMRecords);
constexpr TOutPortTable kOutFourPoleFilterFM = Ports(kOutFourPoleFilterFMRecords);
constexpr TInPortData kInFourPoleHPRecords[] = {In("P", kPolyEvent, 57), In("Res", kPolyEvent, 58),
                                                In("In", kPolyAudio, 0)};
// The same six slots as in the four-pole filter, with other labels on the last three. Swapping the
// two tables would still compile and give valid slots, but under the wrong labels.
constexpr TOutPortData kOutFourPoleHPRecords[] = {
    Out("HP2", kPolyAudio, MultiSlot::kHighPass),        Out("BP2", kPolyAudio, MultiSlot::kBandPass),
    Out("LP2", kPolyAudio, MultiSlot::kLowPass),         Out("HP4", kPolyAudio, MultiSlot::kSecondStage),
    Out("BH4", kPolyAudio, MultiSlot::kSecondStage + 1), Out("BP4", kPolyAudio, MultiSlot::kSecondStage + 2)};
constexpr TInPortTable kInFourPoleHP = Ports(kInFourPoleHPRecords);
constexpr TOutPortTable kOutFourPoleHP = Ports(kOutFourPoleHPRecords);
constexpr TInPortData kInFourPoleHPFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                                  In("Res", kPolyEvent, 53), In("In", kPolyAudio, 0)};
// Joins the base of the "F" form with the labels of the HP type, so "BP4" is kSecondStageFM + 2.
constexpr TOutPortData kOutFourPoleHPFMRecords[] = {Out("HP2", kPolyAudio, MultiSlot::kHighPass),
                                                    Out("BP2", kPolyAudio, MultiSlot::kBandPass),
                                                    Out("LP2", kPolyAudio, MultiSlot::kLowPass),
                                                    Out("HP4", kPolyAudio, MultiSlot::kSecondStageFM),
                                                    Out("BH4", kPolyAudio, MultiSlot::kSecondStageFM + 1),
                                                    Out("BP4", kPolyAudio, MultiSlot::kSecondStageFM + 2)};
constexpr TInPortTable kInFourPoleHPFM = Ports(kInFourPoleHPFMRecords);
constexpr TOutPortTable kOutFourPoleHPFM = Ports(kOutFourPoleHPFMRecords);
// This type is listed only with "F", and no other filter here uses its event ids 233 and 234.
constexpr TInPortData kInLyndrel7FilterRecords[] = {In("P", kPolyEvent, 233), In("F", kPolyAudio, 1),
                                                    In("Res", kPolyEvent, 234), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutLyndrel7FilterRecords[] = {Out("Out", kPolyAudio, Lyndrel7Slot::kOut)};
constexpr TInPortTable kInLyndrel7Filter = Ports(kInLyndrel7FilterRecords);
constexpr TOutPortTable kOutLyndrel7Filter = Ports(kOutLyndrel7FilterRecords);
constexpr TInPortData kInLadderFilterRecords[] = {In("P", kPolyEvent, 222), In("Res", kPolyEvent, 223),
                                                  In("In", kPolyAudio, 0)};
// "LP1" to "LP3" take the slots of stages 1 to 3, while "LP4" takes kOut. The form with "F" names
// the same four slots.
constexpr TOutPortData kOutLadderFilterRecords[] = {
    Out("LP1", kPolyAudio, LadderSlot::kStage1Out), Out("LP2", kPolyAudio, LadderSlot::kStage2Out),
    Out("LP3", kPolyAudio, LadderSlot::kStage3Out), Out("LP4", kPolyAudio, LadderSlot::kOut)};
constexpr TInPortTable kInLadderFilter = Ports(kInLadderFilterRecords);
constexpr TOutPortTable kOutLadderFilter = Ports(kOutLadderFilterRecords);
// Only "P" changes its id with "F", from 222 to 232. "Res" stays 223, unlike in the two-pole and
// four-pole types, where both change.
constexpr TInPortData kInLadderFilterFMRecords[] = {In("P", kPolyEvent, 232), In("F", kPolyAudio, 1),
                                                    In("Res", kPolyEvent, 223), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutLadderFilterFMRecords[] = {
    Out("LP1", kPolyAudio, LadderSlot::kStage1Out), Out("LP2", kPolyAudio, LadderSlot::kStage2Out),
    Out("LP3", kPolyAudio, LadderSlot::kStage3Out), Out("LP4", kPolyAudio, LadderSlot::kOut)};
constexpr TInPortTable kInLadderFilterFM = Ports(kInLadderFilterFMRecords);
constexpr TOutPortTable kOutLadderFilterFM = Ports(kOutLadderFilterFMRecords);
// "B" is 54 here, 55 in the high shelf and 56 in the low shelf, with or without "F", so each of
// the three equalizers has its own id for it.
constexpr TInPortData kInPeakEQRecords[] = {In("P", kPolyEvent, 57), In("Res", kPolyEvent, 58),
                                            In("B", kPolyEvent, 54), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutPeakEQRecords[] = {Out("Out", kPolyAudio, PeakSlot::kOut)};
constexpr TInPortTable kInPeakEQ = Ports(kInPeakEQRecords);
constexpr TOutPortTable kOutPeakEQ = Ports(kOutPeakEQRecords);
constexpr TInPortData kInPeakEQFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                              In("Res", kPolyEvent, 53), In("B", kPolyEvent, 54),
                                              In("In", kPolyAudio, 0)};
// The output slot changes with "F" here, kOutFM in place of kOut, whereas each shelf keeps one
// slot for both forms.
constexpr TOutPortData kOutPeakEQFMRecords[] = {Out("Out", kPolyAudio, PeakSlot::kOutFM)};
constexpr TInPortTable kInPeakEQFM = Ports(kInPeakEQFMRecords);
constexpr TOutPortTable kOutPeakEQFM = Ports(kOutPeakEQFMRecords);
// The shelves have no "Res", and their "P" has id 40, not the 57 that goes with "Res" 58 in the
// peak equalizer.
constexpr TInPortData kInHiShelfEQRecords[] = {In("P", kPolyEvent, 40), In("B", kPolyEvent, 55),
                                               In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutHiShelfEQRecords[] = {Out("Out", kPolyAudio, HighShelfSlot::kOut)};
constexpr TInPortTable kInHiShelfEQ = Ports(kInHiShelfEQRecords);
constexpr TOutPortTable kOutHiShelfEQ = Ports(kOutHiShelfEQRecords);
// "P" moves from 40 to 34, the id it has in every form with "F" except those of the ladder and the
// Lyndrel7; "B" keeps its id.
constexpr TInPortData kInHiShelfEQFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                                 In("B", kPolyEvent, 55), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutHiShelfEQFMRecords[] = {Out("Out", kPolyAudio, HighShelfSlot::kOut)};
constexpr TInPortTable kInHiShelfEQFM = Ports(kInHiShelfEQFMRecords);
constexpr TOutPortTable kOutHiShelfEQFM = Ports(kOutHiShelfEQFMRecords);
// Among the inputs only the id of "B" tells the low shelf from the high one, 56 against 55.
// Labels, kinds and order are the same, so a row pointing at the wrong input table would not show
// on the module.
constexpr TInPortData kInLoShelfEQRecords[] = {In("P", kPolyEvent, 40), In("B", kPolyEvent, 56),
                                               In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutLoShelfEQRecords[] = {Out("Out", kPolyAudio, LowShelfSlot::kOut)};
constexpr TInPortTable kInLoShelfEQ = Ports(kInLoShelfEQRecords);
constexpr TOutPortTable kOutLoShelfEQ = Ports(kOutLoShelfEQRecords);
constexpr TInPortData kInLoShelfEQFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                                 In("B", kPolyEvent, 56), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutLoShelfEQFMRecords[] = {Out("Out", kPolyAudio, LowShelfSlot::kOut)};
constexpr TInPortTable kInLoShelfEQFM = Ports(kInLoShelfEQFMRecords);
constexpr TOutPortTable kOutLoShelfEQFM = Ports(kOutLoShelfEQFMRecords);
// The one type here with no event input; its single port is audio input 0.
constexpr TInPortData kInDifferentiatorRecords[] = {In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutDifferentiatorRecords[] = {Out("Out", kPolyAudio, DifferentiatorSlot::kOut)};
constexpr TInPortTable kInDifferentiator = Ports(kInDifferentiatorRecords);
constexpr TOutPortTable kOutDifferentiator = Ports(kOutDifferentiatorRecords);
// "Set" comes first but is an event port and takes up no audio input index, so "In" is still input
// 0.
constexpr TInPortData kInIntegratorRecords[] = {In("Set", kPolyEvent, 59), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutIntegratorRecords[] = {Out("Out", kPolyAudio, IntegratorSlot::kOut)};
constexpr TInPortTable kInIntegrator = Ports(kInIntegratorRecords);
constexpr TOutPortTable kOutIntegrator = Ports(kOutIntegratorRecords);

} // namespace type_ports
