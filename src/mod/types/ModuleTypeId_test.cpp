/*
 * Checks the conversion of old (category, index) pairs into current type ids, and checks the type
 * table against the enumerators and the range tests built on it. The conversion tests compare
 * ConvertTypeId with expected tables or with literal ids, and look at the flag word after the
 * call, because the function both returns a type and may set a bit. The table tests read rows
 * through GetModDat, where a null result means that the id has no row. The tests share just the
 * constant kOtherFlags and keep no state between them, so they can run in any order.
 */
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "testdata/ModuleTypeExpected.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>

namespace {

// Bit 30 is clear here while bit 31 and several low bits are set. A conversion that sets
// kConvertedForcedMonoBit therefore turns the word into 0xC0001235, and one that clears,
// overwrites or shifts the word shows up as a different value.
constexpr std::uint32_t kOtherFlags = 0x8000'1235u; // bits the conversion must leave alone

// The position in each expected table is the old index, so the loops need no separate list of
// codes and grow with the tables. The upper limits are not tested here;
// IndexesOutsideTheTablesGiveNoType has the first index past each end.
TEST(ConvertTypeId, EveryOldCodeOfBothCategories) {
    // std::size is unsigned, and the cast keeps the comparison with the signed index free of a
    // mixed-sign conversion. The index itself stays an int because that is what ConvertTypeId
    // takes.
    for (int i = 0; i < static_cast<int>(std::size(expected::kOldCodesCategory0)); ++i) {
        // The word is set afresh for each index. If it lived outside the loop, a bit set by one
        // code would still be there for the codes after it and would be blamed on them.
        std::uint32_t flags = kOtherFlags;
        EXPECT_EQ(ConvertTypeId(0, i, flags), expected::kOldCodesCategory0[i]) << "(0, " << i << ")";
        // No code of category 0 may touch the flags, so the whole word is compared and not just
        // the forced-mono bit.
        EXPECT_EQ(flags, kOtherFlags) << "(0, " << i << ")";
    }
    // Same walk for category 1, with one difference: a single index of this category changes the
    // flags as well as giving a type.
    for (int i = 0; i < static_cast<int>(std::size(expected::kOldCodesCategory1)); ++i) {
        std::uint32_t flags = kOtherFlags;
        EXPECT_EQ(ConvertTypeId(1, i, flags), expected::kOldCodesCategory1[i]) << "(1, " << i << ")";
        // The expected word is the old one with one bit added. For the flagged index it is
        // 0x80001235 | 0x40000000 = 0xC0001235, and for the others it is 0x80001235 unchanged.
        const std::uint32_t want =
            i == expected::kOldCodeFlaggedIndex ? (kOtherFlags | kConvertedForcedMonoBit) : kOtherFlags;
        EXPECT_EQ(flags, want) << "(1, " << i << ")";
    }
}

// Links the conversion to the type table: an id that the conversion hands out must have a record,
// or a module read from an older file would have a type without ports or a name. It doesn't check
// which type comes out, as the expected tables do that.
TEST(ConvertTypeId, EveryConvertedTypeHasTypeData) {
    for (int category : {0, 1}) {
        // 300 lies beyond the end of both old tables, whose first outside indexes are 252 and 37,
        // so the loop covers them fully and also runs through indexes that give no type.
        for (int i = 0; i < 300; ++i) {
            std::uint32_t flags = 0;
            const int id = ConvertTypeId(category, i, flags);
            // MT_None is 0, which is below kMinModuleTypeId and has no record. Without this
            // condition each pair that names no type would fail the check.
            if (id != MT_None) {
                EXPECT_NE(GetModDat(id), nullptr) << "(" << category << ", " << i << ") gives " << id;
            }
        }
    }
}

// An index that a table doesn't hold must give MT_None and leave the flags alone, so a damaged or
// unknown code can be told from a real one by the return value.
TEST(ConvertTypeId, IndexesOutsideTheTablesGiveNoType) {
    struct Case {
        int category;
        int index;
    };
    // Each category gets the first index past its end (252 and 37), the nearest negative index and
    // both ends of the int range. The negative ones matter because a signed test against the upper
    // limit alone would let them through and read before the table.
    const Case cases[] = {{0, 252}, {0, -1}, {0, INT_MIN}, {0, INT_MAX}, {0, 1000},
                          {1, 37},  {1, -1}, {1, INT_MIN}, {1, INT_MAX}, {1, -35}};
    for (const auto& c : cases) {
        // Starting with bits set shows that the failing path doesn't clear the word either;
        // starting with 0 would hide that.
        std::uint32_t flags = kOtherFlags;
        EXPECT_EQ(ConvertTypeId(c.category, c.index, flags), MT_None) << c.category << ", " << c.index;
        EXPECT_EQ(flags, kOtherFlags) << c.category << ", " << c.index;
    }
}

// Apart from 0 and 1, a category either names one type directly, chooses between two types by the
// index, or names nothing. The expected value is worked out here by a second, independent switch
// and not taken from the expected tables.
TEST(ConvertTypeId, OtherCategories) {
    // 13, 14 and 15 surround the one index that matters, 14 in category 7, so a comparison that is
    // off by one or uses an order instead of equality fails. The other values show that the index
    // is ignored elsewhere, even when negative or extreme.
    const int indexes[] = {INT_MIN, -1, 0, 5, 13, 14, 15, 99, 123, INT_MAX};
    for (int category = -3; category <= 40; ++category) {
        // These two categories look their index up in a table and have tests of their own; the
        // rule below doesn't hold for them.
        if (category == 0 || category == 1) continue;
        for (int index : indexes) {
            int want = MT_None;
            switch (category) {
            case 4:
            case 5:
            case 6:
            case 9:
            case 11:
            case 12:
                // For these six categories the old number equals the current id, whatever the
                // index: (9, -1) and (9, 99) both give 9, the Instrument.
                want = category;
                break;
            case 7:
                // The only category here in which the index decides: (7, 14) gives 523, the 2x2
                // switch, while (7, 13) and (7, 15) give 24, the plain switch.
                want = index == 14 ? 523 : 24;
                break;
            case 10:
                // The old number 10 is not an id of the type table today; the pair gives 522 for
                // any index.
                want = 522;
                break;
            default:
                break;
            }
            std::uint32_t flags = kOtherFlags;
            EXPECT_EQ(ConvertTypeId(category, index, flags), want) << category << ", " << index;
            EXPECT_EQ(flags, kOtherFlags) << category << ", " << index;
        }
    }
    // The ends of the int range for the category, which the loop from -3 to 40 doesn't reach. One
    // flag word serves both calls, so the last check covers the two together.
    std::uint32_t flags = 0;
    EXPECT_EQ(ConvertTypeId(INT_MIN, 0, flags), MT_None);
    EXPECT_EQ(ConvertTypeId(INT_MAX, 0, flags), MT_None);
    EXPECT_EQ(flags, 0u);
}

// Pins the one pair that changes the flags with literal numbers, so this test doesn't depend on
// the expected tables being right.
TEST(ConvertTypeId, ForcedMonoGate) {
    std::uint32_t flags = 0;
    EXPECT_EQ(ConvertTypeId(1, 2, flags), MT_Gate);
    EXPECT_EQ(flags, kConvertedForcedMonoBit);
    // The bit's value is fixed as a number as well as by name, because comparing the result with
    // the constant alone would still pass if the constant itself changed.
    EXPECT_EQ(kConvertedForcedMonoBit, 0x4000'0000u);
    // Already set: stays set, nothing else changes.
    EXPECT_EQ(ConvertTypeId(1, 2, flags), MT_Gate);
    // Converting with the bit already set must be harmless. Setting it by OR gives 0x40000000
    // again, whereas adding it would give 0x80000000 and toggling it would give 0.
    EXPECT_EQ(flags, kConvertedForcedMonoBit);
    // The other old Gate code is not forced mono.
    flags = 0;
    // Two old codes lead to the same type, 52, so the type alone can't tell them apart; the flag
    // bit carries the difference. The word was reset to 0 just before, or the bit left by the
    // earlier calls would make the next check fail.
    EXPECT_EQ(ConvertTypeId(1, 6, flags), MT_Gate);
    EXPECT_EQ(flags, 0u);
}

// Every enumerator against the default name of its row in the type table, and every row of the
// table named by exactly one enumerator: a wrong number shows up as a wrong name.
TEST(ModuleTypeId, EveryEnumeratorNamesItsTypeTableRow) {
    // Pairs an enumerator with the text expected in the table. The text is written out here and
    // not read from the table, so that the two sources can disagree.
    struct Named {
        ModuleTypeId id;
        const char* name;
    };
    const Named named[] = {
        {MT_Macro, "Macro"},
        {MT_In, "In"},
        {MT_Out, "Out"},
        {MT_Instrument, "Instrument"},
        {MT_Send, "Send"},
        {MT_Receive, "Receive"},
        {MT_OscSend, "OSC Send"},
        {MT_OscReceive, "OSC Receive"},
        {MT_Fader, "Fader"},
        {MT_Knob, "Fader"},
        {MT_Button, "Button"},
        {MT_List, "List"},
        {MT_Switch, "Switch"},
        {MT_XY, "XY"},
        {MT_Scope, "Scope"},
        {MT_Lamp, "Lmp"},
        {MT_LampLevel, "Lvl"},
        {MT_RGBLamp, "RGB Lamp"},
        {MT_Meter, "Mtr"},
        {MT_MeterLevel, "Lvl"},
        {MT_Picture, "Picture"},
        {MT_MultiPicture, "Multi Picture"},
        {MT_Comment, "Comment"},
        {MT_Text, "Text"},
        {MT_MultiText, "Multi Text"},
        {MT_NotePitch, "NotePitch"},
        {MT_PitchBend, "PitchBend"},
        {MT_Gate, "Gate"},
        {MT_STGate, "ST Gate"},
        {MT_SelGate, "Sel. Gate"},
        {MT_OnVel, "On. Vel"},
        {MT_OffVel, "Off Vel."},
        {MT_Controller, "Controller"},
        {MT_ChanAT, "Chan. AT"},
        {MT_PolyAT, "Poly AT"},
        {MT_SelPolyAT, "SelPolyAT"},
        {MT_ProgCh, "Prog. Ch."},
        {MT_StartStop, "Start/Stop"},
        {MT_Clock96, "1/96 Clock"},
        {MT_SongPosition, "Song Position"},
        {MT_NoteOut, "Note"},
        {MT_PitchbendOut, "Pitchbend"},
        {MT_ControllerOut, "Controller"},
        {MT_ChanATOut, "Chan. AT"},
        {MT_PolyATOut, "Poly AT"},
        {MT_SelPolyATOut, "SelPolyAT"},
        {MT_ProgChOut, "Prog. Ch."},
        {MT_StartStopOut, "Start/Stop"},
        {MT_ClockOut, "Clock"},
        {MT_SongPositionOut, "Song Position"},
        {MT_Constant, "1"},
        {MT_Adder, "+"},
        {MT_Multiply, "X"},
        {MT_Invert, "-1"},
        {MT_Reciprocal, "1/x"},
        {MT_Divide, "/"},
        {MT_Subtract, "-"},
        {MT_MultAdd, "X+"},
        {MT_ExpF, "Exp"},
        {MT_ExpA, "Exp"},
        {MT_LogA, "Log"},
        {MT_LogF, "Log"},
        {MT_Modulo, "Modulo"},
        {MT_Rectify, "Rectify"},
        {MT_RectifySign, "Rectify/Sign"},
        {MT_Compare, "Compare"},
        {MT_CompareEqual, "Compare/Equal"},
        {MT_Power, "Power"},
        {MT_SquareRoot, "Square Root"},
        {MT_InvSquareRoot, "1 / Sq. Root"},
        {MT_MathSine, "Sine"},
        {MT_SineCosine, "Sine/Cosine"},
        {MT_ArcSin, "ArcSin"},
        {MT_ArcCos, "ArcCos"},
        {MT_ArcTan, "ArcTan"},
        {MT_Quantize, "Quantize"},
        {MT_Selector, "Selector"},
        {MT_Distributor, "Distributor"},
        {MT_Mixer, "Mixer"},
        {MT_StereoMixer, "Stereo Mixer"},
        {MT_Crossfade, "Crossfade"},
        {MT_StereoPan, "Stereo Pan"},
        {MT_RouterMTo1, "Router M->1"},
        {MT_Router1ToM, "Router 1->M"},
        {MT_Relay, "Relay"},
        {MT_Router, "Router"},
        {MT_Sawtooth, "Sawtooth"},
        {MT_SawFM, "Saw FM"},
        {MT_SawSync, "Saw Sync"},
        {MT_SawPulse, "Saw Pulse"},
        {MT_BiSaw, "Bi-Saw"},
        {MT_Triangle, "Triangle"},
        {MT_TriFM, "Tri FM"},
        {MT_TriSync, "Tri Sync"},
        {MT_TriParSymm, "Tri/Par Symm"},
        {MT_Parabol, "Parabol"},
        {MT_ParFM, "Par FM"},
        {MT_ParSync, "Par Sync"},
        {MT_ParPWM, "Par PWM"},
        {MT_Sine, "Sine"},
        {MT_SineFM, "Sine FM"},
        {MT_SineSync, "Sine Sync"},
        {MT_MultiSine, "Multi-Sine"},
        {MT_Pulse, "Pulse"},
        {MT_PulseFM, "Pulse FM"},
        {MT_PulseSync, "Pulse Sync"},
        {MT_Pulse1Ramp, "Pulse 1-Ramp"},
        {MT_Pulse2Ramp, "Pulse 2-Ramp"},
        {MT_BiPulse, "Bi-Pulse"},
        {MT_Impulse, "Impulse"},
        {MT_ImpulseFM, "Impulse FM"},
        {MT_ImpulseSync, "Impulse Sync"},
        {MT_Step4, "4-Step"},
        {MT_Ramp4, "4-Ramp"},
        {MT_Step5, "5-Step"},
        {MT_Ramp5, "5-Ramp"},
        {MT_Step6, "6-Step"},
        {MT_Ramp6, "6-Ramp"},
        {MT_Step8, "8-Step"},
        {MT_Ramp8, "8-Ramp"},
        {MT_Noise, "Noise"},
        {MT_Random, "Random"},
        {MT_Geiger, "Geiger"},
        {MT_RampOsc, "Ramp Osc"},
        {MT_AudioTable, "Audio Table"},
        {MT_Sampler, "Sampler"},
        {MT_SamplerFM, "Sampler FM"},
        {MT_SamplerLoop, "Sampler Loop"},
        {MT_Resynth, "Resynth"},
        {MT_PitchFormer, "Pitch Former"},
        {MT_GrainCloud, "Grain Cloud"},
        {MT_BeatLoop, "Beat Loop"},
        {MT_Lookup, "Lookup"},
        {MT_SyncClock, "Sync Clock"},
        {MT_ClockOsc, "Clock Osc"},
        {MT_Sequencer, "Sequencer"},
        {MT_Sequencer2, "Sequencer"},
        {MT_Sequencer3, "Sequencer"},
        {MT_Sequencer4, "Sequencer"},
        {MT_Multiplex16, "Multiplex 16"},
        {MT_LFO, "LFO"},
        {MT_SlowRandom, "Slow Random"},
        {MT_HEnv, "H - Env"},
        {MT_HREnv, "HR - Env"},
        {MT_DEnv, "D - Env"},
        {MT_DREnv, "DR - Env"},
        {MT_DSREnv, "DSR - Env"},
        {MT_DBDREnv, "DBDR - Env"},
        {MT_DBDSREnv, "DBDSR - Env"},
        {MT_ADEnv, "AD - Env"},
        {MT_AREnv, "AR - Env"},
        {MT_ADREnv, "ADR - Env"},
        {MT_ADSREnv, "ADSR - Env"},
        {MT_ADBDREnv, "ADBDR - Env"},
        {MT_ADBDSREnv, "ADBDSR-Env"},
        {MT_AHDSREnv, "AHDSR - Env"},
        {MT_AHDBDREnv, "AHDBDR - Env"},
        {MT_Ramp4Env, "4-Ramp - Env"},
        {MT_Ramp5Env, "5-Ramp - Env"},
        {MT_Ramp6Env, "6-Ramp - Env"},
        {MT_OnePoleFilter, "1-Pole Filter"},
        {MT_OnePoleFilterFM, "1-Pole Filter"},
        {MT_OnePoleAllpass, "1-Pole Allpass"},
        {MT_TwoPoleFilter, "2-Pole Filter"},
        {MT_TwoPoleFilterFM, "2-Pole Filter"},
        {MT_TwoPoleNotch, "2-Pole Notch"},
        {MT_TwoPoleNotchFM, "2-Pole Notch"},
        {MT_FourPoleFilter, "4-Pole Filter"},
        {MT_FourPoleFilterFM, "4-Pole Filter"},
        {MT_FourPoleHP, "4-Pole HP"},
        {MT_FourPoleHPFM, "4-Pole HP"},
        {MT_Lyndrel7Filter, "Lyndrel-7 Filter"},
        {MT_LadderFilter, "Ladder Filter"},
        {MT_LadderFilterFM, "Ladder Filter"},
        {MT_PeakEQ, "Peak EQ"},
        {MT_PeakEQFM, "Peak EQ"},
        {MT_HiShelfEQ, "Hi Shelf EQ"},
        {MT_HiShelfEQFM, "Hi Shelf EQ"},
        {MT_LoShelfEQ, "Lo Shelf EQ"},
        {MT_LoShelfEQFM, "Lo Shelf EQ"},
        {MT_Differentiator, "Differentiator"},
        {MT_Integrator, "Integrator"},
        {MT_SingleDelay, "Single Delay"},
        {MT_MultiTapDelay, "Multi-Tap Delay"},
        {MT_DiffuserDelay, "Diffuser Delay"},
        {MT_GrainDelay, "Grain Delay"},
        {MT_CloudDelay, "Cloud Delay"},
        {MT_UnitDelay, "T"},
        {MT_Saturator, "Saturator"},
        {MT_Saturator2, "Saturator 2"},
        {MT_Clipper, "Clipper"},
        {MT_ModClipper, "Mod. Clipper"},
        {MT_Mirror1, "Mirror 1"},
        {MT_Mirror2, "Mirror 2"},
        {MT_Chopper, "Chopper"},
        {MT_Shaper1BP, "Shaper 1 BP"},
        {MT_Shaper2BP, "Shaper 2 BP"},
        {MT_Shaper3BP, "Shaper 3 BP"},
        {MT_ParabolShp, "Parabol Shp"},
        {MT_CubicShp, "Cubic Shp"},
        {MT_SlewLimiter, "Slew Limiter"},
        {MT_PeakDetect, "Peak Detect."},
        {MT_SampleHold, "Sample & H."},
        {MT_AudioQuantize, "Quantize"},
        {MT_AudioFreqDivider, "Freq. Divider"},
        {MT_Accumulator, "Accumulator"},
        {MT_Counter, "Counter"},
        {MT_Randomize, "Randomize"},
        {MT_FreqDivider, "Freq. Divider"},
        {MT_CtrlShp1, "Ctrl. Shp 1"},
        {MT_CtrlShp2, "Ctrl. Shp 2"},
        {MT_CtrlShp3, "Ctr. Shp 3"},
        {MT_And, "And"},
        {MT_Or, "Or"},
        {MT_Exor, "Exor"},
        {MT_Not, "Not"},
        {MT_Order, "Order"},
        {MT_Iteration, "Iteration"},
        {MT_Separator, "Separator"},
        {MT_Value, "Value"},
        {MT_Merge, ">>"},
        {MT_StpFlt, "StpFlt"},
        {MT_Timer, "Timer"},
        {MT_Hold, "Hold"},
        {MT_EventTable, "Event Table"},
        {MT_Tapedeck1Ch, "Tapedeck 1-Ch"},
        {MT_Tapedeck2Ch, "Tapedeck 2-Ch"},
        {MT_AudioVoiceCombiner, "}"},
        {MT_EventVoiceCombiner, "}"},
        {MT_SelectMax, "Select Max"},
        {MT_SelectMin, "Select Min"},
        {MT_AToE, "A/E"},
        {MT_AToETrig, "A to E Trig"},
        {MT_AToEPerm, "A to E Perm"},
        {MT_AToGate, "A to Gate"},
        {MT_ToVoice, "To Voice"},
        {MT_FromVoice, "From Voice"},
        {MT_AudioSmoother, "S"},
        {MT_EventSmoother, "S"},
        {MT_Master, "Master"},
        {MT_TempoInfo, "Tempo Info"},
        {MT_VoiceInfo, "Voice Info"},
        {MT_Tuning, "Tuning"},
        {MT_SystemInfo, "System Info"},
        {MT_NoteRange, "Note Range"},
        {MT_MidiChannel, "Midi Channel"},
        {MT_Snapshot, "Snapshot"},
        {MT_SetRandom, "Set Random"},
        {MT_Spread, "Spread"},
        {MT_SnapValue, "Snap Value"},
        {MT_AudioIn, "Audio In"},
        {MT_AudioOut, "Audio Out"},
        {MT_GIOPTest, "GIOPTest"},
        {MT_VoiceSpreader, "{"},
        {MT_Deco, "Deco"},
        {MT_Switch2x2, "Sw. 2x2"},
    };
    // Collects the ids met in the list for two purposes: to find an id that is listed twice, and
    // to find a table row that no entry names. Several rows have equal names, such as "Sequencer"
    // on 242 to 245, so a matching name doesn't prove that the ids differ.
    std::set<int> ids;
    for (const Named& n : named) {
        const TModDat* dat = GetModDat(n.id);
        // ASSERT and not EXPECT, because the next line reads through the pointer. A missing row
        // ends the whole test here instead of crashing it.
        ASSERT_NE(dat, nullptr) << n.id;
        // Compares the characters of the two names; a plain comparison would compare the addresses
        // of two separate strings.
        EXPECT_STREQ(dat->name, n.name) << n.id;
        // insert reports in `second` whether the id was new, so the second entry with the same
        // number fails.
        EXPECT_TRUE(ids.insert(n.id).second) << n.id << " named twice";
    }
    // The reverse direction: walks the whole id range and demands an entry for each id that has a
    // record. Ids in the gaps, such as 7 and 8, have no record and are passed over. A new table
    // row thus needs an entry in the list above.
    for (int id = kMinModuleTypeId; id <= kMaxModuleTypeId; ++id) {
        if (GetModDat(id) != nullptr) {
            EXPECT_EQ(ids.count(id), 1u) << id << " has no enumerator";
        }
    }
    // Both enumerators stand for 21. Just MT_Knob is in the list, since an entry for MT_Fader2 as
    // well would be reported as named twice.
    EXPECT_EQ(MT_Fader2, MT_Knob);
}

// The families that code tests as a range: the samplers and delays are exactly the types with
// the family's trait in the type table; the panel controls and MIDI modules have no gap.
TEST(ModuleTypeId, RangesHoldTheirFamilies) {
    // True if the type has a row and its name contains the text. The null test comes first because
    // ids in the gaps reach GetModDat too, and a null record has no name to read.
    auto nameHas = [](int id, const char* part) {
        const TModDat* dat = GetModDat(id);
        return dat != nullptr && std::string(dat->name).find(part) != std::string::npos;
    };
    // The range tests are compared with facts of each row, so adding a type inside or beside a
    // family without adjusting its range shows up here. Ids without a row are skipped, as they
    // have no facts to compare.
    for (int id = kMinModuleTypeId; id <= kMaxModuleTypeId; ++id) {
        const TModDat* dat = GetModDat(id);
        if (dat == nullptr) continue;
        // Holds in both directions: rows 220 to 227 have control kind 18 and must be in the range,
        // and a type with another kind must be outside. Cloud Delay (344) has kind 19 and so
        // doesn't count as a sampler.
        EXPECT_EQ(IsSamplerType(id), dat->ctrlKind == 18) << id; // sample display
        // The leading blank makes the text match "Single Delay" or "Grain Delay" as a last word.
        // Rows 340 to 344 match, while 345, named "T", doesn't and must lie outside the range.
        EXPECT_EQ(IsDelayType(id), nameHas(id, " Delay")) << id;
        // Tested in one direction only: a type in the range must have a panel control, but a type
        // outside it may have a control kind as well. Kind 0 means none and 10 is the kind of the
        // Instrument row. Rows 20 to 33 meet the condition; row 34 has kind 0 and would fail if
        // the range reached it.
        if (IsPanelElementRange(id)) {
            EXPECT_TRUE(dat->ctrlKind != 0 && dat->ctrlKind != 10) << id; // shows a panel control
        }
    }
    // The MIDI modules: inputs 50 to 64 and outputs 80 to 89, each range without a gap, the
    // outputs ending on the same type as the inputs.
    for (int id = kMinModuleTypeId; id <= kMaxModuleTypeId; ++id) {
        // Any id that either range test accepts must have a row, so a gap inside a MIDI range
        // fails for its id.
        if (IsMidiInType(id) || IsMidiOutType(id)) {
            EXPECT_NE(GetModDat(id), nullptr) << id;
        }
    }
    // The ids just outside both ranges (49, 65, 79 and 90) have no row. Together with the loop
    // above this fixes each range as one complete block: it can't be too long, because of the
    // loop, nor too short, because the row beyond its end would then be found.
    EXPECT_EQ(GetModDat(MT_FirstMidiIn - 1), nullptr);
    EXPECT_EQ(GetModDat(MT_LastMidiIn + 1), nullptr);
    EXPECT_EQ(GetModDat(MT_FirstMidiOut - 1), nullptr);
    EXPECT_EQ(GetModDat(MT_LastMidiOut + 1), nullptr);
    // Both last rows, 64 and 89, are named "Song Position". The texts are compared, since the two
    // rows have separate records.
    EXPECT_STREQ(GetModDat(MT_LastMidiIn)->name, GetModDat(MT_LastMidiOut)->name);
}

} // namespace
