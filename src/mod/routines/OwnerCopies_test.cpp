// The objects and settings of a module that the MIDI Out, value, snapshot, table and control
// routines read from the module record follow the program's changes to them: the mode, the
// Sync Clock's period, the table, a value source's MIDI and snapshot switches, its value.
#include "ControlRoutines.h"
#include "EditTestSupport_test.h"
#include "MidiRoutines.h"
#include "ModuleTypeId.h"
#include "MultiTapDelay.h"
#include "ProcessingTestSupport_test.h"
#include "SnapshotEvents.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TRealArray.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using edittest::ConsumerStructure;

namespace ownercopies {

std::int32_t IntAt(TModuleMem& mem, int slot) {
    std::int32_t n = 0;
    std::memcpy(&n, mem.OutputValue(slot), sizeof n);
    return n;
}

// A Multi-Tap Delay whose first tap asks for 10 ms: the tick writes the offset in tap mode (0)
// only.
struct TapDelay {
    explicit TapDelay(ConsumerStructure& s) : module(s.Create(MT_MultiTapDelay)) {
        s.Ready(module);
        Wire();
    }
    void Wire() {
        TModuleMem& mem = *module->mpMem;
        ASSERT_GE(mem.mNumInputs, MultiTapDelay::kInputs);
        mem.mppInputs[1] = taps;
        mem.mRateFactor = 44.1f;
        *mem.OutputValue(MultiTapDelay::kMaxDelay) = 1000.0f;
    }
    // The first tap's offset (voice 0) after one tick from zero.
    std::int32_t Tick() {
        TModuleMem& mem = *module->mpMem;
        std::memset(mem.OutputValue(MultiTapDelay::kOffset), 0, sizeof(std::int32_t));
        if (mem.mNumVoices > 1)
            PolyMultiTapTick(&mem);
        else
            MonoMultiTapTick(&mem);
        return IntAt(mem, MultiTapDelay::kOffset);
    }
    TSModul* module;
    float taps[64] = {10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
};

TEST(OwnerCopies, TheTapTickFollowsTheModeSetterAndARemadeRecord) {
    ConsumerStructure s;
    TapDelay delay(s);
    ASSERT_NE(delay.module->GetMode(), 0);
    EXPECT_EQ(delay.Tick(), 0);
    delay.module->SetMode(0, false);
    EXPECT_EQ(delay.Tick(), 441);
    delay.module->SetModeQuick(2);
    EXPECT_EQ(delay.Tick(), 0);

    // Taken out by undo, switched meanwhile, put back by redo: the new record has the mode of now.
    s.undo().Undo();
    ASSERT_EQ(delay.module->mpMem, nullptr);
    delay.module->SetMode(0, false);
    s.undo().Redo();
    ASSERT_NE(delay.module->mpMem, nullptr);
    s.Ready(delay.module);
    delay.Wire();
    EXPECT_EQ(delay.Tick(), 441);
}

// An engine whose song position the test sets.
class SongEngine : public proctest::TestController {
public:
    using proctest::TestController::TestController;
    float GetSongPosition() const override { return position; }
    float position = 0.0f;
};

TEST(OwnerCopies, TheSyncClockTicksAtItsModulesRateAndLength) {
    ConsumerStructure s;
    SongEngine engine(s.ensemble);
    TSModul* clock = s.Create(MT_SyncClock);
    s.Ready(clock);
    ASSERT_EQ(clock->mSyncClockParam1, 12);
    ASSERT_EQ(clock->mSyncClockParam2, 6);
    clock->mpSrcVar->mValue = 0.75f;
    float* out = clock->mpMem->OutputValue(0);
    // Opens at the start of every period of 12 steps, closes 6 steps in, else stays.
    const struct {
        float position;
        float out;
    } steps[] = {{0.0f, 0.75f}, {5.0f, 0.75f}, {6.0f, 0.0f}, {11.0f, 0.0f}, {12.0f, 0.75f}, {18.0f, 0.0f}};
    *out = -1.0f;
    for (const auto& step : steps) {
        engine.position = step.position;
        SyncClockTick(clock->mpMem);
        EXPECT_EQ(*out, step.out) << step.position;
    }
    // A remade record keeps the period.
    s.undo().Undo();
    s.undo().Redo();
    ASSERT_NE(clock->mpMem, nullptr);
    s.Ready(clock);
    engine.position = 24.0f;
    SyncClockTick(clock->mpMem);
    EXPECT_EQ(*clock->mpMem->OutputValue(0), 0.75f);
}

// An Event Table of 4 x 1 holding 0 .. 3.
TRealArray* FillTable(TEnsemble& ensemble) {
    auto* table = new TRealArray(&ensemble);
    EXPECT_EQ(table->SetSize(4, 1), 0);
    for (int i = 0; i < 4; ++i)
        table->mpValues[i] = static_cast<float>(i);
    table->mMinimum = -100.0f;
    table->mMaximum = 100.0f;
    return table;
}

// The record follows the module's table: after the module let its table go, the record names
// neither the table nor its values (which end with the table's last module).
TEST(OwnerCopies, TheRecordLetsATableGoWithItsModule) {
    ConsumerStructure s;
    for (int type : {MT_EventTable, MT_AudioTable}) {
        SCOPED_TRACE(type);
        TSModul* module = s.Create(type);
        s.Ready(module);
        // A second module keeps the table after the first lets it go.
        TSModul* keeper = s.Create(type);
        TRealArray* table = FillTable(s.ensemble);
        module->SetTable(table);
        keeper->SetTable(table);
        TModuleMem& mem = *module->mpMem;
        EXPECT_EQ(mem.mOwner.table, table);
        EXPECT_EQ(mem.mTable.values, table->mpValues);
        module->SetTable(nullptr);
        EXPECT_EQ(mem.mOwner.table, nullptr);
        EXPECT_EQ(mem.mTable.values, nullptr);
        EXPECT_EQ(mem.mTable.modified, nullptr);
        // Its table's last module lets it go too: the table ends, and no record names it.
        keeper->SetTable(nullptr);
        EXPECT_EQ(keeper->mpMem->mOwner.table, nullptr);
        EXPECT_EQ(keeper->mpMem->mTable.values, nullptr);
    }
}

// The routines that only read or write the value of their module's value source reach it through
// the record, on set-up and in records remade by undo and redo: the Sync Clock opens at that
// value, a Controller's and a Snap Value's events leave theirs in it.
TEST(OwnerCopies, RoutinesReachTheValueOfTheirModulesValueSource) {
    edittest::EditStructure s; // one voice: the Snap Value sends from its one-voice record
    SongEngine engine(s.ensemble);
    TSModul* clock = s.Create(MT_SyncClock);
    TSModul* controller = s.Create(MT_Controller);
    TSModul* snapValue = s.Create(MT_SnapValue);
    const struct {
        const char* stage;
        float value; // the clock's value and the value the events send
    } stages[] = {{"set up", 1.0f}, {"remade by redo", 0.0f}};
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage.stage);
        for (TSModul* module : {clock, controller, snapValue}) {
            ASSERT_NE(module->mpMem, nullptr);
            ASSERT_NE(module->mpSrcVar, nullptr);
            module->mpMem->SetVoiceLayout(s.ensemble.GetModuleHeap());
        }
        clock->mpSrcVar->mValue = stage.value + 0.25f;
        engine.position = 0.0f;
        SyncClockTick(clock->mpMem);
        EXPECT_EQ(*clock->mpMem->OutputValue(0), stage.value + 0.25f);

        TModuleMem& cc = *controller->mpMem;
        ASSERT_TRUE(cc.mMidi.hasSource);
        ASSERT_NE(controller->mpSrcVar->mValue, stage.value);
        ControllerRoutine(&cc, cc.mMidi.noteNr, stage.value);
        EXPECT_EQ(controller->mpSrcVar->mValue, stage.value);

        ASSERT_FALSE(snapValue->mpMem->mOwner.audio);
        ASSERT_GE(snapValue->mpMem->mNumOut, 1);
        ASSERT_NE(snapValue->mpMem->mpOut, nullptr);
        snapValue->mpSrcVar->mValue = -1.0f;
        MonoSnapValueEvent(snapValue->mpMem, 0, stage.value + 0.5f);
        EXPECT_EQ(snapValue->mpSrcVar->mValue, stage.value + 0.5f);

        // All three taken out by undo and put back by redo, with new records.
        for (int i = 0; i < 3; ++i)
            s.undo().Undo();
        for (TSModul* module : {clock, controller, snapValue})
            ASSERT_EQ(module->mpMem, nullptr);
        for (int i = 0; i < 3; ++i)
            s.undo().Redo();
    }
}

} // namespace ownercopies
