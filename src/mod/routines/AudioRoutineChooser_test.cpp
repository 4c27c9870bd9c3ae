#include "AudioRoutineChooser.h"

#include "ModuleRoutineTable.h"
#include "MonoModifierRoutines.h"
#include "NInputAudioRoutines.h"
#include "RoutineTestSupport_test.h"
#include "TickRoutineGetters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using routinetest::FakeMem;
using routinetest::MakeModule;
using routinetest::Subject;

TEST(AudioRoutineChooser, ChoiceByTypeVoicesInputsAndMode) {
    constexpr int32_t kAudio = TSModul::kSignalAudio;
    constexpr int32_t kEvent = TSModul::kSignalEvent;
    struct Case {
        int type;
        int voices;
        int inputs;
        int32_t signal;
        AudioRoutine expected;
    };
    const Case cases[] = {
        // Add and Multiply: one input is the shared copy, 2 to 64 their members, others none.
        {110, 1, 1, kAudio, &MonoCopy},
        {110, 4, 1, kAudio, &PolyCopy},
        {111, 1, 1, kAudio, &MonoCopy},
        {111, 3, 1, kAudio, &PolyCopy},
        {110, 1, 64, kAudio, MonoAddRoutine(64)},
        {110, 8, 2, kAudio, PolyAddRoutine(2)},
        {111, 2, 40, kAudio, PolyMultiplyRoutine(40)},
        {110, 1, 65, kAudio, nullptr},
        {111, 1, 0, kAudio, nullptr},
        {111, 4, 65, kAudio, nullptr},
        // Add carrying events has no audio routine.
        {110, 1, 3, kEvent, nullptr},
        {110, 4, 3, kEvent, nullptr},
        // Amp/Mixer: even counts only; Stereo Amp/Mixer: multiples of three.
        {156, 1, 5, kAudio, nullptr},
        {156, 1, 6, kAudio, MonoMixerRoutine(3)},
        {156, 5, 6, kAudio, PolyMixerRoutine(3)},
        {156, 1, 64, kAudio, MonoMixerRoutine(32)},
        {156, 1, 66, kAudio, nullptr},
        {156, 1, 0, kAudio, nullptr},
        {157, 1, 4, kAudio, nullptr},
        {157, 1, 6, kAudio, MonoStereoMixerRoutine(2)},
        {157, 2, 6, kAudio, PolyStereoMixerRoutine(2)},
        {157, 1, 63, kAudio, MonoStereoMixerRoutine(21)},
        {157, 1, 66, kAudio, nullptr},
        // The mixers' signal kind does not follow their inputs.
        {156, 1, 2, kEvent, MonoMixerRoutine(1)},
        // Level Meter and Level Lamp: monophonic only.
        {31, 1, 1, kAudio, &MonoLevelFollower},
        {28, 1, 1, kAudio, &MonoLevelFollower},
        {31, 4, 1, kAudio, nullptr},
        // A one-voice Voice Spreader runs the Audio Voice Combiner's routine.
        {520, 1, 1, kAudio, &MonoCopy},
        {442, 1, 1, kAudio, &MonoCopy},
        {345, 1, 1, kAudio, &MonoUnitDelay},
        {376, 1, 4, kAudio, &MonoFrequencyDivider},
        // Ladder types have no entry in the type choosers; types outside 25 to 520 none.
        {312, 1, 3, kAudio, nullptr},
        {313, 4, 3, kAudio, nullptr},
        {24, 1, 1, kAudio, nullptr},
        {521, 1, 1, kAudio, nullptr},
        {100, 1, 1, kAudio, nullptr},
    };
    for (const Case& c : cases) {
        Subject s(c.type, c.voices, c.inputs, 0, c.signal);
        const AudioRoutine chosen =
            c.voices <= 1 ? ChooseMonoAudioRoutine(*s.module) : ChoosePolyAudioRoutine(*s.module);
        EXPECT_EQ(chosen, c.expected)
            << "type " << c.type << ", " << c.voices << " voices, " << c.inputs << " inputs";
    }
}

// A one-voice memory holds values where a polyphonic routine reads per-voice arrays: no chooser or
// getter may give it a polyphonic routine, and the monophonic ones never serve several voices.
TEST(AudioRoutineChooser, OneVoiceNeverGetsAPolyphonicRoutine) {
    std::set<AudioRoutine> polyRoutines;
    // The rows that pick by the module's ports (VoicedAudioPick) need real port arrays, which a
    // Subject has not; their voice forms are checked on real modules in ModuleRoutineTable_test.
    for (const TypeRoutines& row : AllTypeRoutines()) {
        if (row.audio != nullptr) continue;
        Subject many(row.typeId, 4, 0);
        for (int inputs = 0; inputs <= 70; ++inputs) {
            for (int mode = 0; mode < 8; ++mode) {
                many.module->mNumInPorts = inputs;
                many.module->mFlags1 = static_cast<uint8_t>(mode);
                if (AudioRoutine r = ChoosePolyAudioRoutine(*many.module)) polyRoutines.insert(r);
                EXPECT_EQ(ChooseMonoAudioRoutine(*many.module), nullptr) << row.typeId;
            }
        }
    }
    ASSERT_FALSE(polyRoutines.empty());
    for (const TypeRoutines& row : AllTypeRoutines()) {
        if (row.audio != nullptr) continue;
        Subject one(row.typeId, 1, 0);
        for (int inputs = 0; inputs <= 70; ++inputs) {
            for (int mode = 0; mode < 8; ++mode) {
                one.module->mNumInPorts = inputs;
                one.module->mFlags1 = static_cast<uint8_t>(mode);
                EXPECT_EQ(ChoosePolyAudioRoutine(*one.module), nullptr) << row.typeId;
                EXPECT_EQ(ChoosePolyLadderRoutine(*one.module), nullptr) << row.typeId;
                EXPECT_EQ(ChoosePolyTableRoutine(*one.module), nullptr) << row.typeId;
                const AudioRoutine mono = ChooseMonoAudioRoutine(*one.module);
                EXPECT_EQ(polyRoutines.count(mono), 0u) << row.typeId << " inputs " << inputs;
                EXPECT_EQ(GetPolyTickRoutine(*one.module), nullptr);
                EXPECT_EQ(GetPolyClockRoutine(*one.module), nullptr);
                EXPECT_EQ(GetPolyTempoRoutine(*one.module), nullptr);
                EXPECT_EQ(GetPolyGraphRoutine(*one.module), nullptr);
            }
        }
    }
}

TEST(AudioRoutineChooser, NoOutputStorageGivesNone) {
    Subject mono(110, 1, 2);
    mono.mem.mem.mpOut = nullptr;
    EXPECT_EQ(ChooseMonoAudioRoutine(*mono.module), nullptr);
    Subject poly(110, 4, 2);
    poly.mem.mem.mppOut = nullptr;
    EXPECT_EQ(ChoosePolyAudioRoutine(*poly.module), nullptr);
    Subject none(110, 1, 2);
    none.module->mpMem = nullptr;
    EXPECT_EQ(ChooseMonoAudioRoutine(*none.module), nullptr);
    EXPECT_EQ(ChoosePolyAudioRoutine(*none.module), nullptr);
    EXPECT_EQ(ChooseTickRoutine(*none.module), nullptr);
}

} // namespace
