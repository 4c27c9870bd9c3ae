#include "TableCommands.h"

#include "EditTestSupport_test.h"
#include "TArrayModParams.h"
#include "TEnsemble.h"
#include "TModuleMem.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TableRoutines.h"

#include <gtest/gtest.h>

#include <memory>

namespace tablecommandstest {

// An Audio Table of the structure, with a table of 8 by 2 as its views make one.
TSModul* TableModule(edittest::EditStructure& s) {
    TSModul* module = s.Create(MT_AudioTable);
    auto* table = new TRealArray(&s.ensemble);
    EXPECT_EQ(table->SetSize(8, 2), 0);
    module->SetTable(table);
    s.Process();
    return module;
}

} // namespace tablecommandstest

using namespace tablecommandstest;

// Each setting through the history: Do and Redo set the new value, Undo the former one; the two
// that change how the table is read choose the module's routine again each time.
TEST(TableCommands, SettingsThroughTheHistory) {
    struct Case {
        const char* name;
        int32_t TArrayModParams::*field;
        int32_t value;
        bool rechooses;
    } cases[] = {
        {"Backup Data", &TArrayModParams::mBackupData, 0, false},
        {"Table Interpolation", &TArrayModParams::mInterpolation, 3, true},
        {"Table ClipWrap", &TArrayModParams::mClip, 1, true},
    };
    for (const auto& c : cases) {
        edittest::EditStructure s;
        TSModul* module = TableModule(s);
        ASSERT_NE(module->mpMem, nullptr);
        TArrayModParams& params = *module->mpArrayParams;
        const int32_t before = params.*c.field;
        ASSERT_NE(before, c.value) << c.name;
        const AudioRoutine first = PickPolyTableRoutine(*module);

        std::unique_ptr<BaseCommand> command;
        if (c.field == &TArrayModParams::mBackupData)
            command = std::make_unique<SetBackupDataCmd>(module, c.value);
        if (c.field == &TArrayModParams::mInterpolation)
            command = std::make_unique<SetArrayInterpolTypeCmd>(module, c.value);
        if (c.field == &TArrayModParams::mClip) command = std::make_unique<SetClipWrapCmd>(module, c.value);
        EXPECT_EQ(command->GetName(), c.name);
        s.undo().Execute(std::move(command));
        EXPECT_EQ(params.*c.field, c.value) << c.name;
        EXPECT_EQ(PickPolyTableRoutine(*module) != first, c.rechooses) << c.name;

        s.undo().Undo();
        EXPECT_EQ(params.*c.field, before) << c.name;
        EXPECT_EQ(PickPolyTableRoutine(*module), first) << c.name;
        s.undo().Redo();
        EXPECT_EQ(params.*c.field, c.value) << c.name;
    }
}

// A change of the sample rate starts the run-time states anew, and a table module takes its table
// again there: a value range that the table got without telling its modules reaches their value
// sources, for both table types.
TEST(TableModuleRuntime, ARateChangeEntersTheirTableAgain) {
    for (const int type : {MT_AudioTable, MT_EventTable}) {
        SCOPED_TRACE(type);
        edittest::EditStructure s;
        TSModul* module = s.Create(type);
        auto* table = new TRealArray(&s.ensemble);
        ASSERT_EQ(table->SetSize(8, 2), 0);
        module->SetTable(table);
        s.Process();
        ASSERT_NE(module->mpMem, nullptr);
        ASSERT_NE(module->mpSrcVar, nullptr);
        table->SetMinimum(-2.0f);
        table->SetMaximum(3.0f);
        ASSERT_NE(module->mpSrcVar->mRangeLow, -2.0f);

        s.ensemble.PrepareForSampleRate();

        EXPECT_EQ(module->mpSrcVar->mRangeLow, -2.0f);
        EXPECT_EQ(module->mpSrcVar->mRangeHigh, 3.0f);
        EXPECT_EQ(module->mpMem->mTable.values, table->mpValues);
        EXPECT_EQ(module->mpMem->mTable.nx, 8);
    }
}
