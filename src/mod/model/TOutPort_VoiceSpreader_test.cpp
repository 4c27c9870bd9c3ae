#include "TOutPort.h"

#include "EditTestSupport_test.h"
#include "Wire.h"

#include <gtest/gtest.h>

using edittest::Child;
using edittest::EditStructure;
using edittest::Messages;
using modtest::In;
using modtest::Out;

namespace {

// A mono Constant and two polyphonic generators whose "A" inputs take one value per voice, always
// active, in an instrument of four voices.
struct SpreaderStructure : EditStructure {
    SpreaderStructure() : EditStructure(4) {
        constant = Create(MT_Constant);
        saw = Create(204);
        noise = Create(204);
        saw->mAlwaysActive = 1;
        noise->mAlwaysActive = 1;
    }
    int CountSpreaders() const {
        int n = 0;
        for (int i = 0; i < top->mNumChildren; ++i)
            n += top->mppChild[i]->IsVoiceSpreader() ? 1 : 0;
        return n;
    }
    TSModul* constant;
    TSModul* saw;
    TSModul* noise;
};

TEST(VoiceSpreader, AMonoSourceGainsOneSpreaderThatASecondConnectionReuses) {
    SpreaderStructure s;
    s.Wire(s.constant, 0, s.saw, 0); // the wire's refresh runs the processing update
    ASSERT_EQ(s.CountSpreaders(), 1);
    TSModul* spreader = Child(s.top.get(), 3);
    ASSERT_TRUE(spreader->IsVoiceSpreader());
    EXPECT_EQ(In(s.saw)->mpSource, Out(spreader));
    EXPECT_EQ(In(spreader)->mpSource, Out(s.constant));
    // The wire is drawn from the spreader's source.
    EXPECT_EQ(In(s.saw)->mpWire->GetOutput(), Out(s.constant));
    EXPECT_FALSE(s.undo().CanRedo());

    s.Wire(s.constant, 0, s.noise, 0);
    EXPECT_EQ(s.CountSpreaders(), 1);
    EXPECT_EQ(In(s.noise)->mpSource, Out(spreader));
    s.Process(); // a further update changes nothing
    EXPECT_EQ(s.CountSpreaders(), 1);
    EXPECT_EQ(Out(spreader)->GetNumConnections(), 2);

    // The spreader goes with the last wire behind it.
    DeleteWireCommands(&s.ensemble, In(s.saw), Out(spreader), true);
    EXPECT_EQ(s.CountSpreaders(), 1);
    EXPECT_EQ(In(s.saw)->mpSource, nullptr);
    DeleteWireCommands(&s.ensemble, In(s.noise), Out(spreader), true);
    EXPECT_EQ(s.CountSpreaders(), 0);
    EXPECT_EQ(s.top->mNumChildren, 3);
    EXPECT_EQ(Out(s.constant)->GetNumConnections(), 0);

    // Undo brings the wire back from the Constant, and the update a spreader with it.
    s.undo().Undo();
    EXPECT_EQ(s.CountSpreaders(), 1);
    ASSERT_NE(In(s.noise)->mpSource, nullptr);
    EXPECT_TRUE(In(s.noise)->mpSource->mpMod->IsVoiceSpreader());
}

TEST(VoiceSpreader, OneVoiceDissolvesTheSpreaders) {
    SpreaderStructure s;
    s.Wire(s.constant, 0, s.saw, 0);
    s.Wire(s.constant, 0, s.noise, 0);
    ASSERT_EQ(s.CountSpreaders(), 1);
    s.top->mpInstr->mVoices = 1;
    s.top->RecreateVoiceMemoryInTree(1, s.top->mpInstr);
    s.Process();
    EXPECT_EQ(s.CountSpreaders(), 0);
    EXPECT_EQ(In(s.saw)->mpSource, Out(s.constant));
    EXPECT_EQ(In(s.noise)->mpSource, Out(s.constant));
}

TEST(VoiceSpreader, APolyphonicSourceDissolvesTheSpreaderItFeeds) {
    SpreaderStructure s;
    s.Wire(s.constant, 0, s.saw, 0);
    ASSERT_EQ(s.CountSpreaders(), 1);
    TSModul* spreader = Child(s.top.get(), 3);
    // The other generator's polyphonic output now feeds the spreader.
    In(spreader)->ConnectFrom(Out(s.noise));
    s.Process();
    EXPECT_EQ(s.CountSpreaders(), 0);
    EXPECT_EQ(In(s.saw)->mpSource, Out(s.noise)) << "the consumer takes the polyphonic source";
}

TEST(VoiceSpreader, AnInactiveConsumerGetsNoSpreader) {
    SpreaderStructure s;
    s.saw->mAlwaysActive = 0;
    s.Wire(s.constant, 0, s.saw, 0);
    EXPECT_EQ(s.CountSpreaders(), 0);
    EXPECT_EQ(In(s.saw)->mpSource, Out(s.constant));
}

// A spreader inserted for an audio source runs at audio rate from the update that inserts it and
// reads its source through input entry 0.
TEST(VoiceSpreader, AnAudioSpreaderReadsItsSourceThroughEntryZero) {
    SpreaderStructure s;
    s.Wire(s.constant, 0, s.saw, 0);
    ASSERT_EQ(s.CountSpreaders(), 1);
    TSModul* spreader = Child(s.top.get(), 3);
    ASSERT_TRUE(spreader->IsVoiceSpreader());
    ASSERT_TRUE(spreader->IsAudio());
    const TModuleMem* mem = spreader->mpMem;
    ASSERT_NE(mem, nullptr);
    ASSERT_GE(mem->mNumInputs, 1);
    ASSERT_NE(mem->mppInputs, nullptr);
    EXPECT_EQ(mem->mppInputs[0], s.constant->mpMem->OutputValue(0));

    EXPECT_EQ(In(spreader)->mSlot, 0);
}

// A Constant outside `depth` nested macros, each fed through its input and In terminal, and a
// polyphonic generator in the innermost one.
struct NestedStructure : EditStructure {
    explicit NestedStructure(int depth) : EditStructure(4) {
        constant = Add(MT_Constant);
        TSModul* structure = top.get();
        TOutPort* feed = Out(constant);
        for (int d = 0; d < depth; ++d) {
            TSModul* macro = Add(structure, MT_Macro);
            TInPort* port = AddStructureInput(macro);
            port->ConnectFrom(feed);
            feed = Out(InTerminal(macro, 0));
            structure = macro;
        }
        saw = Add(structure, 204);
        In(saw)->ConnectFrom(feed);
        last = feed;
    }
    TSModul* constant;
    TSModul* saw;
    TOutPort* last;
};

TEST(VoiceSpreader, TheSearchThroughNestedStructuresStopsAtTheDepthLimit) {
    {
        NestedStructure s(39); // 40 inputs on the path: the limit
        const TOutPort::InsertPoint point = Out(s.constant)->FindInsertPoint(In(s.saw));
        EXPECT_EQ(point.input, In(s.saw));
        EXPECT_EQ(point.output, s.last) << "inside the innermost macro, which has the instrument's voices";
        EXPECT_TRUE(Messages().empty());
    }
    {
        NestedStructure s(40);
        const TOutPort::InsertPoint point = Out(s.constant)->FindInsertPoint(In(s.saw));
        EXPECT_EQ(point.input, nullptr);
        EXPECT_EQ(point.output, nullptr);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Too many ports."});
    }
    tessorn::testing::clearRecordedMessages();
    {
        // The processing update inserts nothing, reports once, and leaves the tree as it was.
        NestedStructure s(60);
        s.saw->mAlwaysActive = 1;
        s.Process();
        EXPECT_EQ(Messages(), std::vector<std::string>{"Too many ports."});
        EXPECT_EQ(s.saw->mpParent->mNumChildren, 2);
        EXPECT_EQ(In(s.saw)->mpSource, s.last);
    }
}

} // namespace
