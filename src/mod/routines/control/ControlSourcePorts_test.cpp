// The control-rate sources, clocks and event generators as a user builds them: made by the
// creation command, every input fed by a Constant or a Fader and every output wired to an Integrator's "Set"
// (whose output goes through an Audio Voice Combiner to an Audio Out, so that the chain is
// processed). Each gets its ports, a
// voice memory with the inputs, values and lists its routine reads, and its routine.
#include "AudioRoutineChooser.h"
#include "ControlRoutines.h"
#include "EditTestSupport_test.h"
#include "ModuleRoutineTable.h"
#include "TModuleMem.h"
#include "TickRoutineGetters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using edittest::EditStructure;

// Each port as name:kind/slot, inputs, then ">" and the outputs.
std::string Ports(const TSModul& m) {
    std::string text;
    for (int i = 0; i < m.mNumInPorts; ++i) {
        const TInPort& p = *m.mppInPort[i];
        text += std::string(p.mName.GetText()) + ":" + std::to_string(p.mKind) + "/" +
                std::to_string(p.mSlot) + " ";
    }
    text += ">";
    for (int i = 0; i < m.mNumOutPorts; ++i) {
        const TOutPort& p = *m.mppOutPort[i];
        text += " " + std::string(p.mName.GetText()) + ":" + std::to_string(p.mKind) + "/" +
                std::to_string(p.mSlot);
    }
    return text;
}

// The memory that list `list` of `mem` reaches: its one target, or, when that is the Voice
// Spreader that the processing update puts between a monophonic output and a polyphonic input,
// the spreader's one target.
const TModuleMem* Reached(const TModuleMem* mem, int list) {
    if (mem->mpListLengths[list] != 1) return nullptr;
    const TModuleMem* target = mem->mpppTargets[list][0];
    if (target->mType == MT_VoiceSpreader && target->mpListLengths[0] == 1) return target->mpppTargets[0][0];
    return target;
}

enum class Via { Tick, Clock, Tempo, Audio };

struct Row {
    int type;
    const char* ports;
    int inputs;
    int values;
    int lists;
    Via via;
    // The tick or clock routines by voice count (one voice, four voices); none for audio and tempo.
    TickRoutine mono;
    TickRoutine poly;
};

const Row kRows[] = {
    {MT_Clock96, "> Clk:2/0", 0, 1, 1, Via::Clock, &Clock96Tick, &Clock96Tick},
    {MT_SongPosition, "> Pos:2/0", 0, 1, 1, Via::Clock, &SongPositionTick, &SongPositionTick},
    {MT_SyncClock, "> Out:2/0", 0, 1, 1, Via::Clock, &SyncClockTick, &SyncClockTick},
    {MT_ClockOsc, "F:3/41 A:1/1 W:1/0 Snc:3/42 > Out:3/0", 2, 3, 1, Via::Audio, nullptr, nullptr},
    {MT_Sequencer, "Clk:1/0 Rst:1/1 GA:1/2 S1:1/3 S2:1/4 S3:1/5 S4:1/6 S5:1/7 S6:1/8 > Out:3/0 G:3/1 Stp:3/2",
     9, 6, 3, Via::Audio, nullptr, nullptr},
    {MT_Sequencer2,
     "Clk:1/0 Rst:1/1 GA:1/2 S1:1/3 S2:1/4 S3:1/5 S4:1/6 S5:1/7 S6:1/8 S7:1/9 S8:1/10 > Out:3/0 G:3/1 "
     "Stp:3/2",
     11, 6, 3, Via::Audio, nullptr, nullptr},
    {MT_Sequencer3,
     "Clk:1/0 Rst:1/1 GA:1/2 S1:1/3 S2:1/4 S3:1/5 S4:1/6 S5:1/7 S6:1/8 S7:1/9 S8:1/10 S9:1/11 S10:1/12 "
     "S11:1/13 S12:1/14 > Out:3/0 G:3/1 Stp:3/2",
     15, 6, 3, Via::Audio, nullptr, nullptr},
    {MT_Sequencer4,
     "Clk:1/0 Rst:1/1 GA:1/2 S1:1/3 S2:1/4 S3:1/5 S4:1/6 S5:1/7 S6:1/8 S7:1/9 S8:1/10 S9:1/11 S10:1/12 "
     "S11:1/13 S12:1/14 S13:1/15 S14:1/16 S15:1/17 S16:1/18 > Out:3/0 G:3/1 Stp:3/2",
     19, 6, 3, Via::Audio, nullptr, nullptr},
    {MT_LFO, "F:1/0 A:1/1 W:1/2 Snc:1/3 Ph:1/4 > Sin:3/0 Tri:3/1 Pls:3/2", 5, 6, 3, Via::Tick, &MonoLfoTick,
     &PolyLfoTick},
    {MT_SlowRandom, "F:1/0 A:1/1 > Out:3/0", 2, 3, 1, Via::Tick, &MonoSlowRandomTick, &PolySlowRandomTick},
    {MT_AToE, "In:1/0 > E:3/0", 1, 1, 1, Via::Tick, &MonoAToETick, &PolyAToETick},
    {MT_EventSmoother, "In:1/0 > Out:3/0", 1, 3, 1, Via::Tick, &MonoEventSmootherTick,
     &PolyEventSmootherTick},
    {MT_TempoInfo, "> BPS:2/0", 0, 1, 1, Via::Tempo, nullptr, nullptr},
    // Only the monophonic library serves System Info: four voices get no tick routine.
    {MT_SystemInfo, "> SR:2/0 CR:2/1 DClk:2/2 CPU:2/3", 0, 4, 4, Via::Tick, &MonoSystemInfoTick, nullptr},
};

TEST(ControlSourcePorts, EachTypeIsWiredAndGetsItsRoutine) {
    for (const int voices : {1, 4}) {
        for (const Row& row : kRows) {
            SCOPED_TRACE("type " + std::to_string(row.type) + ", " + std::to_string(voices) + " voices");
            EditStructure s(voices);
            TSModul* m = s.Create(row.type);
            ASSERT_NE(m, nullptr);
            // A Constant feeds each audio input, a Fader each event input.
            std::vector<TSModul*> sources;
            for (int i = 0; i < m->mNumInPorts; ++i) {
                const bool audio = m->mppInPort[i]->mKind == PK_PolyAudio;
                sources.push_back(s.Create(audio ? MT_Constant : MT_Fader));
                s.Wire(sources.back(), 0, m, i);
            }
            TSModul* audioOut = s.Create(MT_AudioOut);
            std::vector<TSModul*> integrators;
            for (int k = 0; k < m->mNumOutPorts; ++k) {
                integrators.push_back(s.Create(MT_Integrator));
                TSModul* combiner = s.Create(MT_AudioVoiceCombiner);
                s.Wire(m, k, integrators.back(), 0);
                s.Wire(integrators.back(), 0, combiner, 0);
                s.Wire(combiner, 0, audioOut, k);
            }

            EXPECT_EQ(Ports(*m), row.ports);
            const TModuleMem* mem = m->mpMem;
            ASSERT_NE(mem, nullptr);
            EXPECT_FALSE(m->IsInactive());
            EXPECT_EQ(mem->mNumVoices, voices);
            EXPECT_EQ(mem->mNumInputs, row.inputs);
            EXPECT_EQ(mem->mNumOut, row.values);
            ASSERT_EQ(mem->mNumLists, row.lists);

            // Each audio input reads its Constant; each event input is a target of its Fader.
            for (int i = 0; i < m->mNumInPorts; ++i) {
                const TInPort& input = *m->mppInPort[i];
                const TModuleMem* source = sources[static_cast<std::size_t>(i)]->mpMem;
                if (input.mKind == PK_PolyAudio) {
                    ASSERT_LT(input.mSlot, mem->mNumInputs) << i;
                    EXPECT_NE(mem->mppInputs[input.mSlot], ZeroBuffer) << i;
                    if (voices == 1) {
                        EXPECT_EQ(mem->mppInputs[input.mSlot], source->mpOut) << i;
                    }
                } else {
                    EXPECT_EQ(Reached(source, 0), mem) << i;
                }
            }
            // Output k sends on list k to its Integrator.
            for (int k = 0; k < m->mNumOutPorts; ++k)
                EXPECT_EQ(Reached(mem, k), integrators[static_cast<std::size_t>(k)]->mpMem) << k;

            const bool one = voices == 1;
            const TypeRoutines* routines = FindTypeRoutines(row.type);
            ASSERT_NE(routines, nullptr);
            switch (row.via) {
            case Via::Tick:
                EXPECT_EQ(ChooseTickRoutine(*m), one ? row.mono : row.poly);
                break;
            case Via::Clock:
                EXPECT_EQ(ChooseClockRoutine(*m), one ? row.mono : row.poly);
                break;
            case Via::Tempo:
                EXPECT_EQ(ChooseTempoRoutine(*m), &TempoInfoEvent);
                break;
            case Via::Audio: {
                const AudioRoutine chosen = one ? ChooseMonoAudioRoutine(*m) : ChoosePolyAudioRoutine(*m);
                EXPECT_NE(chosen, nullptr);
                EXPECT_EQ(chosen, one ? routines->mono.routine : routines->poly.routine);
                break;
            }
            }
        }
    }
}

} // namespace
