// The math modules' type data gives their voice memory the value words and event lists that their
// routines use, and each output its own list.
#include "EventDispatcher.h"
#include "ProcessingTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MathTypeData, ModuloKeepsItsFourWordsAndSendsEachOutputOnItsOwnList) {
    proctest::Structure s;
    TSModul* modulo = s.Add(121);
    // Each output drives the pitch of a sawtooth that is heard, so every module is active.
    TSModul* out = s.Add(MT_AudioOut);
    TSModul* divTarget = s.Add(170);
    TSModul* modTarget = s.Add(170);
    proctest::Structure::Connect(divTarget, 0, out, 0);
    proctest::Structure::Connect(modTarget, 0, out, 1);
    proctest::Structure::Connect(modulo, 0, divTarget, 0); // "Div"
    proctest::Structure::Connect(modulo, 1, modTarget, 0); // "Mod"
    s.Update();

    TModuleMem* mem = modulo->mpMem;
    ASSERT_NE(mem, nullptr);
    ASSERT_EQ(mem->mNumVoices, 1);
    ASSERT_EQ(mem->mNumLists, 2);
    ASSERT_EQ(mem->mNumOut, 4);
    ASSERT_EQ(mem->mpListLengths[0], 1);
    ASSERT_EQ(mem->mpListLengths[1], 1);
    EXPECT_EQ(mem->mpppTargets[0][0], divTarget->mpMem); // the lists follow the outputs' order
    EXPECT_EQ(mem->mpppTargets[1][0], modTarget->mpMem);

    // B = 3, then A = 7: 7 mod 3 = 1 (word 0), 7 div 3 = 2 (word 1).
    ChooseMonoEventRoutine(211)(mem, 0, 3.0f);
    ChooseMonoEventRoutine(210)(mem, 0, 7.0f);
    EXPECT_EQ(mem->mpOut[0], 1.0f);
    EXPECT_EQ(mem->mpOut[1], 2.0f);
}

struct MathCounts {
    int type;
    int lists;
    int values;
};

TEST(MathTypeData, EveryMathTypeHasTheWordsItsRoutinesUse) {
    const MathCounts cases[] = {
        {112, 1, 1},
        {113, 1, 1},
        {114, 1, 3},
        {117, 1, 1},
        {118, 1, 1},
        {119, 1, 1},
        {120, 1, 1},
        {121, 2, 4},
        {122, 1, 1},
        {123, 2, 2},
        {126, 1, 3},
        {127, 1, 1},
        {128, 1, 1},
        {129, 1, 1},
        {130, 2, 2},
        {131, 1, 1},
        {132, 1, 1},
        {133, 1, 1},
        {134, 2, 2},
        // Subtract, Mult/Add, the comparators, the logic gates and Order.
        {115, 1, 3},
        {116, 1, 4},
        {124, 2, 4},
        {125, 4, 6},
        {408, 2, 4},
        {409, 2, 4},
        {410, 2, 4},
        {411, 2, 2},
        {412, 3, 3},
    };
    for (const MathCounts& c : cases) {
        const TModDat* data = GetModDat(c.type);
        ASSERT_NE(data, nullptr) << c.type;
        EXPECT_EQ(data->numEventOutLists, c.lists) << c.type;
        EXPECT_EQ(data->numOutputValues, c.values) << c.type;
        // Every output of the type sends on a list of its own.
        for (int i = 0; i < data->outPorts->count; ++i)
            for (int j = i + 1; j < data->outPorts->count; ++j)
                EXPECT_NE(data->outPorts->At(i)->slot, data->outPorts->At(j)->slot) << c.type;
    }
}

// The shapers and modifiers: one input-table entry per audio input, each input at its own entry,
// and the output in the slot that their routines write.
TEST(MathTypeData, EveryShaperHasItsAudioInputsAndSlots) {
    struct ShaperCounts {
        int type;
        int audioInputs;
        int values;
        int outSlot;
    };
    const ShaperCounts cases[] = {
        {360, 1, 1, 0}, {361, 1, 16, 0}, {362, 3, 1, 0}, {363, 2, 1, 0}, {364, 2, 1, 0}, {365, 3, 1, 0},
        {366, 3, 1, 0}, {367, 3, 1, 0},  {368, 5, 1, 0}, {369, 7, 1, 0}, {370, 3, 1, 0}, {371, 4, 1, 0},
        {372, 3, 1, 0}, {373, 1, 2, 0},  {374, 2, 2, 1}, {376, 4, 5, 1},
    };
    for (const ShaperCounts& c : cases) {
        const TModDat* data = GetModDat(c.type);
        ASSERT_NE(data, nullptr) << c.type;
        EXPECT_EQ(data->numAudioInputs, c.audioInputs) << c.type;
        EXPECT_EQ(data->numOutputValues, c.values) << c.type;
        ASSERT_EQ(data->outPorts->count, 1) << c.type;
        EXPECT_EQ(data->outPorts->At(0)->slot, c.outSlot) << c.type;
        std::vector<bool> used(static_cast<std::size_t>(c.audioInputs), false);
        for (int i = 0; i < data->inPorts->count; ++i) {
            const TInPortData* port = data->inPorts->At(i);
            if (port->kind != 1) continue; // event inputs carry their event ids
            ASSERT_GE(port->slot, 0) << c.type;
            ASSERT_LT(port->slot, c.audioInputs) << c.type;
            EXPECT_FALSE(used[static_cast<std::size_t>(port->slot)]) << c.type << " entry " << port->slot;
            used[static_cast<std::size_t>(port->slot)] = true;
        }
        for (int k = 0; k < c.audioInputs; ++k)
            EXPECT_TRUE(used[static_cast<std::size_t>(k)]) << c.type << " entry " << k;
    }
}

} // namespace
