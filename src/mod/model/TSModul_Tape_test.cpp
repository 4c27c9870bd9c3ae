// The tape of a tape deck: the module model makes it for a deck of an ensemble with an engine,
// whatever engine that is, and none without one.
#include "TSModul.h"

#include "ModTestSupport_test.h"
#include "ModuleTypeId.h"
#include "ProcessingTestSupport_test.h"
#include "TRecordBuffer.h"

#include "IAudioBuf.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct DeckTapeCase {
    int type;
    int32_t channels;
};

TEST(DeckTape, ADeckHasATapeOfItsChannelsExactlyWhenItsEnsembleHasAnEngine) {
    for (const DeckTapeCase c : {DeckTapeCase{MT_Tapedeck1Ch, 1}, DeckTapeCase{MT_Tapedeck2Ch, 2}}) {
        SCOPED_TRACE(c.type);
        {
            modtest::Tree alone;
            TSModul* deck = modtest::CreateThroughHistory(alone.ensemble, alone.top.get(), c.type);
            ASSERT_NE(deck, nullptr);
            EXPECT_EQ(deck->mpRecordBuffer, nullptr);
            alone.top->QueueVoiceMemoryRelease();
            alone.ensemble.ReleasePendingObjects();
        }
        proctest::Structure s; // with the stand-in of an audio controller
        TSModul* deck = modtest::CreateThroughHistory(s.ensemble, s.top.get(), c.type);
        ASSERT_NE(deck, nullptr);
        ASSERT_NE(deck->mpRecordBuffer, nullptr);
        EXPECT_EQ(deck->mpRecordBuffer->GetBuffer().GetNumChannels(), c.channels);
        EXPECT_EQ(deck->mpRecordBuffer->GetLengthMs(), 20000); // a new tape's length
        EXPECT_FALSE(deck->mpRecordBuffer->HasData());
    }
}

} // namespace
