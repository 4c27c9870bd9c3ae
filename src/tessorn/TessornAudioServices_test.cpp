// The main controller's audio services as the program runs them: the controller made by the
// program, its ensemble with the audio controller, and the audio bridge over the test device.

#include "TessornAudioBridge.h"

#include "BridgeTestSupport_test.h"
#include "MessageRecorder.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornInstrument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;

// Fixture whose tests start with audio already running. The controller is owned by the bridge, so
// `controller` and `ensemble` are borrowed pointers that are valid only while the bridge lives.
// The store is lent to the bridge's interface as a raw pointer and therefore stands before the
// bridge in the member list.
class AudioServices : public ::testing::Test {
protected:
    // The order matters: the ensemble must exist before the audio controller is attached to it,
    // and its address is taken while `owned` still holds the controller, since the next step moves
    // the controller into the bridge.
    void SetUp() override {
        auto owned = std::make_unique<TTessorn>();
        ASSERT_TRUE(owned->CreateEnsemble());
        ensemble = owned->GetAttachedEnsemble();
        ASSERT_NE(ensemble, nullptr);
        TAudioIO& audio = TAudioIO::AttachNew(*ensemble);
        bridge = std::make_unique<TessornAudioBridge>(std::move(owned), audio);
        controller = bridge->controller();
        // The keys are built by the interface's own settingName, so the test writes under the
        // names the interface uses. Device and output channel are in the store before open is
        // called.
        QX::AB::InterfaceKSA* ksa = bridge->getInterfaceKSA();
        ksa->setSettingsStore(store.get());
        store->writeString(ksa->settingName("AudioDevice").c_str(), "Test Device", false);
        store->writeInt(ksa->settingName("OutputChannel 0").c_str(), 0, false);
        ASSERT_TRUE(bridge->open(0));
        ASSERT_TRUE(controller->IsAudioRunning());
        // Messages recorded while the bridge was opening are dropped, so a test that counts
        // messages sees its own.
        clearRecordedMessages();
    }
    // The bridge goes first, while the store and the rig it was opened with still exist. The
    // controller goes with it, so neither borrowed pointer may be used after this.
    void TearDown() override { bridge.reset(); }

    // The rate as the bridge's interface reports it. Comparing it with the ensemble's rate shows
    // that a change made on the ensemble reached the other side.
    std::int32_t InstrumentRate() const { return bridge->getInterface()->getInstrumentRate(); }

    abtest::ScopedRig rig;
    std::unique_ptr<QX::GP::Registry> store = abtest::TestStore();
    std::unique_ptr<TessornAudioBridge> bridge;
    TTessorn* controller = nullptr;
    TEnsemble* ensemble = nullptr;
};

TEST_F(AudioServices, TheRateListFollowsTheDeviceRate) {
    // The list is the device rate of 44100 times simple ratios: 1/4, 1/3, 1/2, 2/3, 3/4, 1, 4/3,
    // 3/2, 2, 3 and 4. For instance 44100 * 2/3 = 29400 and 44100 * 3/2 = 66150.
    const std::vector<std::int32_t> expected = {11025, 14700, 22050, 29400,  33075, 44100,
                                                58800, 66150, 88200, 132300, 176400};
    EXPECT_EQ(controller->GetSampleRates(), expected);
    EXPECT_EQ(ensemble->GetSampleRate(), 44100);
}

// Each request goes the ensemble's way (a rate without re-preparation); the rates run one after
// the other, so the last one also returns from a ratio to the device's own rate.
TEST_F(AudioServices, RequestedRatesAreSetOrReplacedByTheNearestListedRate) {
    struct Case {
        std::int32_t requested;
        std::int32_t resulting;
        bool replaced;
    };
    // Nearest is measured in Hz: 48000 lies 3900 from 44100 but 10800 from 58800, while 52000 lies
    // 7900 from 44100 and 6800 from 58800. 8000 and 200000 fall outside the list and take its
    // first and last entry.
    const Case cases[] = {
        {48000, 44100, true},  {52000, 58800, true},  {8000, 11025, true},   {200000, 176400, true},
        {88200, 88200, false}, {22050, 22050, false}, {44100, 44100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        // Cleared for each case, so the count of one message below belongs to this request alone.
        clearRecordedMessages();
        ensemble->SetSampleRate(c.requested, false);
        EXPECT_EQ(ensemble->GetSampleRate(), c.resulting);
        EXPECT_EQ(InstrumentRate(), c.resulting);
        if (c.replaced) {
            // An assertion that ends the test, because the next check reads element 0.
            ASSERT_EQ(recordedMessages().size(), 1u);
            EXPECT_EQ(recordedMessages()[0].text,
                      "Could not set the desired samplerate " + std::to_string(c.requested) +
                          " Hz !\nNew samplerate is now " + std::to_string(c.resulting) + " Hz.");
        } else {
            EXPECT_TRUE(recordedMessages().empty());
        }
    }
}

TEST_F(AudioServices, OverloadedChecksBeyondTheGoodOnesStopAudio) {
    struct Case {
        const char* checks; // B overloaded, G good, S a check that must not count
        int stopsAt;        // index of the check that stops audio, -1 none
    };
    // The results fit a count that rises by one on an overload, falls by one on a good check but
    // not below zero, and stops audio at five. "BBBBGBB" runs 1 2 3 4 3 4 5 and stops at index 6;
    // "BBBBGBGB" runs 1 2 3 4 3 4 3 4 and never stops. The leading G's of "GGGGBBBBB" earn no
    // credit, and the S in "BBBBSB" leaves the count at 4.
    const Case cases[] = {
        {"BBBBGBB", 6}, {"BBBBB", 4},     {"BBBBGBGB", -1}, {"GGGGBBBBB", 8},
        {"BBBBSB", 5},  {"BBBBGGBB", -1}, {"BBBBBS", 4},    {"BBBBBG", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checks);
        // A new controller for each case, so no count carries over from the one before. It has no
        // ensemble, which the counting does not need.
        auto owned = std::make_unique<TTessorn>();
        TTessorn& guard = *owned;
        const std::string checks = c.checks;
        int stoppedAt = -1;
        for (std::size_t i = 0; i < checks.size(); ++i) {
            const bool stopped = guard.CountAudioOverloads(checks[i] == 'B', checks[i] == 'S');
            // Keeps the first stop; checks after it still run but do not move the index.
            if (stopped && stoppedAt < 0) stoppedAt = static_cast<int>(i);
        }
        EXPECT_EQ(stoppedAt, c.stopsAt);
        // The flag is expected only if the stop came on the last check. In "BBBBBS" and "BBBBBG"
        // the stop is at index 4 and the check at index 5 clears the flag again.
        EXPECT_EQ(guard.WasStoppedByOverload(), c.stopsAt == static_cast<int>(checks.size()) - 1);
    }
}

TEST_F(AudioServices, AnOverloadStopSuspendsTheBridgeAndTheFollowUpReportsWhenNoVoiceCanGo) {
    // The same course as "BBBBGBB" above, this time through the bridge: four overloads, a good
    // check and one more overload leave audio running, and the next overload stops it.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(bridge->CountAudioOverloads(true));
    EXPECT_FALSE(bridge->CountAudioOverloads(false));
    EXPECT_FALSE(bridge->CountAudioOverloads(true));
    EXPECT_TRUE(controller->IsAudioRunning());
    EXPECT_TRUE(bridge->CountAudioOverloads(true));
    EXPECT_FALSE(controller->IsAudioRunning());
    EXPECT_TRUE(controller->WasStoppedByOverload());
    // The stop itself is silent; the message comes from the follow-up call.
    EXPECT_TRUE(recordedMessages().empty());

    // The top instrument cannot give up a voice: the follow-up reports it and audio stays off
    // until the user starts it.
    controller->OnOverloadStopped();
    EXPECT_FALSE(controller->WasStoppedByOverload());
    ASSERT_EQ(recordedMessages().size(), 1u);
    // rfind with position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(recordedMessages()[0].text.rfind("Processor Overload!", 0), 0u);
    EXPECT_FALSE(controller->IsAudioRunning());
    // The first follow-up cleared the stop flag, so a second one finds nothing to do and adds no
    // message.
    controller->OnOverloadStopped();
    EXPECT_EQ(recordedMessages().size(), 1u);
    controller->StartAudio();
    EXPECT_TRUE(controller->IsAudioRunning());
}

TEST_F(AudioServices, TheFollowUpTakesAVoiceAndRestartsAudio) {
    TSModul* top = ensemble->mpTopModule;
    ASSERT_NE(top, nullptr);
    // Two things let the follow-up take a voice here: the module has the automatic reduction flag
    // set, and its instrument has voices to spare. The test above sets neither and gets the
    // message instead.
    top->mFlags2 |= TSModul::kF2AutoVoiceReduction;
    top->mpInstr->SetVoiceNumbers(4, -1, -1);
    // Five overloads in a row, the shortest run that stops audio.
    for (int i = 0; i < 5; ++i)
        bridge->CountAudioOverloads(true);
    ASSERT_FALSE(controller->IsAudioRunning());
    controller->OnOverloadStopped();
    // One voice is taken for one stop: 4 becomes 3.
    EXPECT_EQ(top->mpInstr->mVoices, 3);
    EXPECT_TRUE(controller->IsAudioRunning());
    EXPECT_TRUE(recordedMessages().empty());
}

// Starts and stops are not counted against each other: one start undoes two stops, and one stop
// undoes two starts.
TEST_F(AudioServices, TheRunSwitchIsASwitch) {
    controller->StopAudio();
    controller->StopAudio();
    EXPECT_FALSE(controller->IsAudioRunning());
    controller->StartAudio();
    EXPECT_TRUE(controller->IsAudioRunning());
    controller->StartAudio();
    controller->StopAudio();
    EXPECT_FALSE(controller->IsAudioRunning());
}

TEST_F(AudioServices, ChannelsAreNamedInPairsAsLongAsTheHostAllows) {
    struct Case {
        std::int32_t maxLength;
        std::int32_t channel;
        const char* name;
    };
    // The limit picks the form of the name: "T" at 4 and 7, "Tesso" at 10, the full word with a
    // blank from 11, and no name at 3 or below. Both channels of a pair give the same text,
    // counted from one: channels 0 and 1 give 1+2, channel 3 gives 3+4, channel 19 gives 19+20.
    const Case cases[] = {
        {7, 0, "T1+2"},          {7, 1, "T1+2"},         {10, 0, "Tesso1+2"},
        {10, 3, "Tesso3+4"},     {11, 2, "Tessorn 3+4"}, {11, 19, "Tessorn 19+20"},
        {64, 8, "Tessorn 9+10"}, {4, 5, "T5+6"},         {3, 0, "kept"},
        {0, 0, "kept"},
    };
    QX::AB::IInstrument* instrument = bridge->getInstrument();
    ASSERT_NE(instrument, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxLength) + " " + std::to_string(c.channel));
        for (bool input : {true, false}) {
            QX::AB::ChannelProperties record;
            record.maxLength = c.maxLength;
            // A marker that shows whether the name was written. With a limit of 0 or 3 it must
            // survive, although the flags are still filled in.
            record.name = "kept";
            if (input)
                instrument->getInputProperties(c.channel, record);
            else
                instrument->getOutputProperties(c.channel, record);
            EXPECT_EQ(record.name, c.name);
            EXPECT_EQ(record.flags, 3);
        }
    }
}

TEST_F(AudioServices, ProgramNamesAreTheTargetInstrumentsSnapshots) {
    QX::AB::IInstrument* instrument = bridge->getInstrument();
    TInstr* target = controller->GetTargetInstrument();
    ASSERT_NE(target, nullptr);
    // A slot must hold a snapshot before its name shows. Storing slot 0 last makes it the current
    // one, so index -1 below names slot 0, and the cases read "Current" from both -1 and 0.
    target->StoreSnapshotDirect(3);
    instrument->setProgramName(0, 3, "Warm Pad");
    target->StoreSnapshotDirect(0);
    instrument->setProgramName(0, -1, "Current");

    struct Case {
        std::int32_t index;
        std::int32_t length;
        const char* text;
    };
    // The length counts the terminator: 5 leaves room for "Warm", 4 for "<em" and 1 for the empty
    // string. An unused slot such as 7 and indices outside the slots, 200 and -5, read the same
    // placeholder.
    const Case cases[] = {
        {3, 64, "Warm Pad"}, {3, 5, "Warm"}, {-1, 64, "Current"},  {0, 64, "Current"},  {7, 64, "<empty>"},
        {7, 4, "<em"},       {7, 1, ""},     {200, 64, "<empty>"}, {-5, 64, "<empty>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.length));
        // Filled with 'x' and four bytes longer than announced, so a missing or late terminator
        // shows up as a wrong string.
        std::vector<char> buffer(static_cast<std::size_t>(c.length) + 4, 'x');
        instrument->getProgramName(0, c.index, c.length, buffer.data());
        EXPECT_STREQ(buffer.data(), c.text);
    }
    // Without an ensemble there is no target: every slot reads "<empty>".
    TTessorn bare;
    TessornInstrument plain(bare);
    char buffer[16];
    plain.getProgramName(0, 3, 16, buffer);
    EXPECT_STREQ(buffer, "<empty>");
    // With no target the name goes nowhere; the call just has to return.
    plain.setProgramName(0, 3, "Lost");
}

} // namespace
