/*
 * Checks how an instrument turns local parameter indexes into names, information and values, and
 * how compressing its ids closes gaps. The fixture puts the instrument behind a filler, so that
 * host index 104 has to be mapped to local index 4 and then to id 5. The compression tests build
 * their own instruments and compare ids, ranges and bases after compressing and after undoing it.
 */
#include "AutomationTestSupport_test.h"
#include "ChangeAutomationIdCmd.h"
#include "PanelValues.h"
#include "TEnsemble.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using autotest::AutomationTest;

// A filler instrument at 0..99, then "Synth" at 100 with a macro "Filter" holding the fader
// "Cutoff" (id 5), a disabled fader "Gain" (id 2), an XY "Pad" (ids 3 and 4); id 1 is free.
class AutomationNames : public AutomationTest {
protected:
    // Ids are given out on creation, the macro taking none: Cutoff 1, Gain 2, Pad 3 and 4. Moving
    // Cutoff to 5 frees id 1 and has to come last, or the later controls would get other ids.
    void SetUp() override {
        AddInstrument(100);
        synth = AddInstrument(100, "Synth");
        TSModul* filter = Create(synth->mpModule, MT_Macro, "Filter");
        cutoff = Create(filter, MT_Fader, "Cutoff");
        gain = Create(synth->mpModule, MT_Fader, "Gain");
        Create(synth->mpModule, MT_XY, "Pad");
        undo().Execute(std::make_unique<ChangeAutomationIdCmd>(cutoff, 5, false));
        gain->SetAutomationDisabled(true);
        ASSERT_EQ(cutoff->GetAutomationId(), 5);
        ASSERT_EQ(gain->GetAutomationId(), 2);
        ASSERT_EQ(synth->GetBaseAutomationId(), 100);
    }
    // The marker characters show a write past the terminator. The count plus one must be a valid
    // index into the 64 characters, so a case may ask for 62 at most.
    std::string Name(int32_t a, int32_t count) {
        char buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        synth->GetAutomationParameterName(a, buffer, count);
        EXPECT_LE(std::strlen(buffer), static_cast<size_t>(count));
        EXPECT_EQ(buffer[count + 1], '#') << "nothing written past count + terminator";
        return buffer;
    }
    TInstr* synth = nullptr;
    TSModul* cutoff = nullptr;
    TSModul* gain = nullptr;
};

TEST_F(AutomationNames, NamesFitTheCount) {
    struct Case {
        bool hideName;
        int32_t local;
        int32_t count;
        const char* name;
    };
    // The results follow from the room in front of the name. Count 15 less the 6 of Cutoff leaves
    // 9: Synth: takes 6 and Filter: is cut to 3, giving F.. before the name. At 13 one character
    // is left for Filter:, so the second dot replaces the colon of Synth:. At 12 Synth: fits
    // exactly, but Filter is still waiting, so its last two characters become dots.
    const Case cases[] = {
        {false, 4, 24, "Synth:Filter:Cutoff"},
        {false, 4, 15, "Synth:F..Cutoff"},
        {false, 4, 13, "Synth..Cutoff"},
        {false, 4, 12, "Synt..Cutoff"},
        {false, 4, 7, "Cutoff"},
        {false, 0, 16, "Syn..{reserved1}"},
        {false, 0, 17, "Synth:{reserved1}"},
        {false, 1, 24, "Synth:{disabled}"},
        {true, 4, 24, "Filter:Cutoff"},
        {true, 4, 7, "Cutoff"},
        {true, 0, 4, "----"},
        {true, 0, 8, "{resrvd}"},
        {true, 0, 9, "{reserved"},
        {true, 0, 10, "{reserved}"},
        {true, 0, 16, "{reserved101}"},
        {true, 1, 4, "----"},
        {true, 1, 8, "{disbld}"},
        {true, 1, 10, "{disabled}"},
        {true, 2, 24, "Pad X"},
        {true, 3, 24, "Pad Y"},
        {true, 4, 0, ""},
    };
    for (const Case& k : cases) {
        // Hiding the name also changes the number of a reserved index: local 0 appears as 1 behind
        // the instrument's name and as 101, counted from base 100, without it.
        synth->SetHideNameInAutomation(k.hideName);
        EXPECT_EQ(Name(k.local, k.count), k.name)
            << "hide " << k.hideName << " local " << k.local << " count " << k.count;
    }
}

// The expected name has no Synth: prefix, so this test relies on the instrument's name being
// hidden from the start.
TEST_F(AutomationNames, ParameterInformation) {
    cutoff->mpSrcVar->SetRangeMin(20.0f);
    cutoff->mpSrcVar->SetRangeMax(2000.0f);
    TParameterInfo info;
    info.nameCapacity = 24;
    ensemble.GetAutomationProperties(104, info);
    EXPECT_EQ(info.name, "Filter:Cutoff");
    EXPECT_TRUE(info.automatable);
    EXPECT_EQ(info.minimum, 20.0f);
    EXPECT_EQ(info.maximum, 2000.0f);
    EXPECT_EQ(info.defaultValue, cutoff->mpSrcVar->GetDefaultRangeValue());

    TParameterInfo disabled;
    // Preset to true so that the false below proves the field was written. The capacity of 9 cuts
    // the closing brace from the 10 characters of {disabled}.
    disabled.automatable = true;
    disabled.nameCapacity = 9;
    ensemble.GetAutomationProperties(101, disabled);
    EXPECT_EQ(disabled.name, "{disabled");
    EXPECT_FALSE(disabled.automatable);
}

TEST_F(AutomationNames, HostValuesGoToTheControlWithoutComingBack) {
    controller.changes.clear();
    ensemble.SetAutomationValue(104, 0.25f);
    EXPECT_FLOAT_EQ(cutoff->mpSrcVar->mValue, ensemble.GetAutomationValue(104));
    EXPECT_NEAR(ensemble.GetAutomationValue(104), 0.25f, 0.01f);
    EXPECT_TRUE(controller.changes.empty()) << "the host's own change is not reported back";
    // A disabled control and a free id take nothing.
    const float gainBefore = gain->mpSrcVar->mValue;
    ensemble.SetAutomationValue(101, 1.0f - gainBefore);
    EXPECT_EQ(gain->mpSrcVar->mValue, gainBefore);
    // Id 1 has no entry, so the call returns before it reaches a control, and reading such an
    // index gives 0.
    ensemble.SetAutomationValue(100, 0.7f);
    EXPECT_EQ(ensemble.GetAutomationValue(100), 0.0f);
}

// The report carries base 100 plus id 5 minus 1, which is 104. A maximum of 5 still covers id 5, a
// maximum of 4 does not.
TEST_F(AutomationNames, PanelChangesAreReportedToTheHost) {
    struct Case {
        const char* what;
        int32_t max;
        bool disabled;
        bool reported;
    };
    const Case cases[] = {
        {"in range", 100, false, true},
        {"the last id of the range", 5, false, true},
        {"beyond the range", 4, false, false},
        {"automation disabled", 100, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        synth->SetMaxAutomationParameters(k.max);
        cutoff->SetAutomationDisabled(k.disabled);
        controller.changes.clear();
        const float value = cutoff->mpSrcVar->mValue < 0.5f ? 0.75f : 0.25f;
        SetModuleSourceValue(cutoff->mpMem, value, kSourceUpdateAll, false);
        ASSERT_EQ(controller.changes.size(), k.reported ? 1u : 0u);
        if (k.reported) {
            EXPECT_EQ(controller.changes[0].first, 104);
            EXPECT_FLOAT_EQ(controller.changes[0].second, cutoff->mpSrcVar->mValue);
        }
    }
    // A control of the ensemble root: its instrument owns no range.
    TSModul* rootFader = Create(Top(), MT_Fader);
    controller.changes.clear();
    SetModuleSourceValue(rootFader->mpMem, 0.9f, kSourceUpdateAll, false);
    EXPECT_TRUE(controller.changes.empty());
}

TEST_F(AutomationNames, ASwitchSetOnItsPositionChangesNothing) {
    TSModul* choice = Create(synth->mpModule, MT_Switch, "Choice");
    // One input: the positions are off (0) and the input (1).
    ASSERT_EQ(choice->mpSrcVar->GetNumEntries(), 1);
    const int32_t g = synth->GetBaseAutomationId() + choice->GetAutomationId() - 1;
    const int32_t position = choice->mpSrcVar->ValueToMidi(choice->mpSrcVar->mValue);
    ensemble.SetModified(0);
    // Sending back the value just read lands on the same position, so SetAutomationValue returns
    // before it can mark the ensemble as modified.
    ensemble.SetAutomationValue(g, ensemble.GetAutomationValue(g));
    EXPECT_EQ(choice->mpSrcVar->ValueToMidi(choice->mpSrcVar->mValue), position);
    EXPECT_EQ(ensemble.GetModified(), 0);
    ensemble.SetAutomationValue(g, ensemble.GetAutomationValue(g) < 0.5f ? 1.0f : 0.0f);
    EXPECT_NE(choice->mpSrcVar->ValueToMidi(choice->mpSrcVar->mValue), position);
    EXPECT_EQ(ensemble.GetModified(), 1);
}

// Compressing renumbers the controls 1..n, sets the last id and shrinks the range; the following
// instrument moves down; one undo step restores everything.
TEST_F(AutomationTest, CompressAutomationIds) {
    struct Case {
        const char* what;
        int faders;
        std::vector<int> deleted;
        int32_t max;
        int32_t compressedMax;
    };
    // The new maximum is the last id plus 5, rounded down to a multiple of 5: 13 gives 18 and then
    // 15. It is applied where it is below the old maximum, so 15 stays. With 12 the last id
    // already exceeds the range and no shrinking is tried.
    const Case cases[] = {
        {"ids 1..13, max 100", 13, {}, 100, 15},
        {"gaps at 3 and 7", 15, {2, 6}, 100, 15},
        {"max 15 stays", 13, {}, 15, 15},
        {"max 12 stays", 13, {}, 12, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Reset();
        TInstr* a = AddInstrument(k.max);
        TInstr* b = AddInstrument(100);
        std::vector<TSModul*> faders;
        for (int i = 0; i < k.faders; ++i)
            faders.push_back(Create(a->mpModule, MT_Fader));
        // Deletes from the back so that the indexes still to come keep pointing at the intended
        // faders.
        for (int i = static_cast<int>(k.deleted.size()) - 1; i >= 0; --i) {
            ModulDeleteCommand::doDelete(
                &ensemble, faders[static_cast<size_t>(k.deleted[static_cast<size_t>(i)])], true);
            faders.erase(faders.begin() + k.deleted[static_cast<size_t>(i)]);
        }
        // Taken after the deletions, because undoing must bring back the numbering with its gaps.
        std::vector<int32_t> before;
        for (TSModul* f : faders)
            before.push_back(f->GetAutomationId());
        const int32_t lastBefore = a->GetLastAutomationId();
        controller.hostNotifications.clear();

        a->CompressAutomationIds(true);
        for (size_t i = 0; i < faders.size(); ++i)
            EXPECT_EQ(faders[i]->GetAutomationId(), static_cast<int32_t>(i) + 1);
        EXPECT_EQ(a->GetLastAutomationId(), 13);
        EXPECT_EQ(a->GetMaxAutomationParameters(), k.compressedMax);
        EXPECT_EQ(b->GetBaseAutomationId(), k.compressedMax);
        EXPECT_EQ(undo().GetUndoName(), "Compress Automation IDs");
        EXPECT_EQ(controller.hostNotifications, std::vector<int32_t>{-1});

        ensemble.Undo();
        for (size_t i = 0; i < faders.size(); ++i)
            EXPECT_EQ(faders[i]->GetAutomationId(), before[i]);
        EXPECT_EQ(a->GetLastAutomationId(), lastBefore);
        EXPECT_EQ(a->GetMaxAutomationParameters(), k.max);
        EXPECT_EQ(b->GetBaseAutomationId(), k.max);
    }
}

TEST_F(AutomationTest, SortAndCompressNumbersByName) {
    TInstr* a = AddInstrument(100);
    TSModul* c = Create(a->mpModule, MT_Fader, "c");
    TSModul* first = Create(a->mpModule, MT_Fader, "a");
    TSModul* b = Create(a->mpModule, MT_Fader, "b");
    // The faders got ids 1, 2, 3 in the order c, a, b; now their names decide. The maximum becomes
    // (3 + 5) / 5 * 5 = 5.
    a->SortAndCompressAutomationIds(true);
    EXPECT_EQ(first->GetAutomationId(), 1);
    EXPECT_EQ(b->GetAutomationId(), 2);
    EXPECT_EQ(c->GetAutomationId(), 3);
    EXPECT_EQ(a->GetMaxAutomationParameters(), 5);
    EXPECT_EQ(undo().GetUndoName(), "Sort And Compress Automation IDs");
    ensemble.Undo();
    EXPECT_EQ(c->GetAutomationId(), 1);
    EXPECT_EQ(a->GetMaxAutomationParameters(), 100);
}

} // namespace
