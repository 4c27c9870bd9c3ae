// Monitoring a module with the ensemble's own engine: the output module hears the monitored
// module through the processing update, and the device channels follow.
#include "TSModul.h"

#include "AudioTestSupport_test.h"
#include "ModuleCommands.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TModuleMem.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// --- Monitoring

// An ensemble as the program makes it, with its audio controller and a main controller that
// records the device calls. Modules are made and wired through the commands of its history, whose
// follow-up runs the processing update.
class Monitoring : public ::testing::Test, protected audiotest::EditedEnsemble {
protected:
    using BridgeCall = std::tuple<int, int, int>;

    // A structure output with the Out terminal that stands for it inside.
    TSModul* AddStructureOutput(TSModul* structure) {
        TOutPort* port = structure->AddOutPort();
        TSModul* terminal = structure->CreateModule(MT_Out);
        terminal->mTerminalIndex = port->GetIndex();
        ensemble.GetUndoManager().Execute(std::make_unique<ModulCreateCommand>(terminal));
        return terminal;
    }
    // The processing update that the monitor switch's command runs after it.
    void Update() { TAudioIO::Of(ensemble)->UpdateProcessing(top); }
    // What the output module's input reads in the chain.
    const float* Heard(int input) const { return output->mpMem->mppInputs[output->mppInPort[input]->mSlot]; }
    static const float* Value(TSModul* module, int output) {
        return module->mpMem->OutputValue(module->mppOutPort[output]->mSlot);
    }
    // The processing update; then `heard` runs and its outputs `left` and `right` are what the
    // output module's inputs 0 and 1 read, while `idle` is inactive.
    void ExpectAfterUpdate(TSModul* heard, int left, int right, TSModul* idle) {
        Update();
        EXPECT_FALSE(heard->IsInactive());
        EXPECT_TRUE(idle->IsInactive());
        EXPECT_EQ(Heard(0), Value(heard, left));
        EXPECT_EQ(Heard(1), Value(heard, right));
    }
    // The device calls since the last look.
    std::vector<BridgeCall> TakeBridgeCalls() {
        std::vector<BridgeCall> calls;
        calls.swap(controller.bridgeCalls);
        return calls;
    }
    // The calls that take (free 0) or free (1) the output module's left and right channels.
    std::vector<BridgeCall> Channels(int free) const {
        return {{1, output->mppInPort[0]->mSlot, free}, {1, output->mppInPort[1]->mSlot, free}};
    }

    TSModul* output = Create(MT_AudioOut);
};

TEST_F(Monitoring, TheOutputHearsOnlyTheMonitoredModuleAndASecondMonitorStopsTheFirst) {
    ASSERT_EQ(ensemble.GetOutputModule(), output);
    TSModul* filter = Create(300); // "HP" and "LP" feed the output's left and right
    TSModul* saw = Create(170);    // one output, feeding nothing
    Wire(filter, 0, output, 0);
    Wire(filter, 1, output, 1);
    ASSERT_EQ(Heard(0), Value(filter, 0));
    ASSERT_TRUE(saw->IsInactive());
    TakeBridgeCalls();

    // The filter's own outputs stay on; they are the left and right monitor sources.
    filter->SetMonitor(true);
    EXPECT_TRUE(filter->IsMonitored());
    EXPECT_TRUE(output->IsMonitored());
    EXPECT_EQ(ensemble.mpMonitorLeft, filter->mppOutPort[0]);
    EXPECT_EQ(ensemble.mpMonitorRight, filter->mppOutPort[1]);
    EXPECT_FALSE(filter->mppOutPort[0]->IsDisabled());
    EXPECT_EQ(TakeBridgeCalls(), Channels(0));
    ExpectAfterUpdate(filter, 0, 1, saw);

    // Monitoring the saw stops the filter's monitor; the filter, which only fed the output, is
    // switched off and goes inactive; the saw, consumed by nothing, becomes active. Without a
    // second output the saw is heard on both sides.
    saw->SetMonitor(true);
    EXPECT_FALSE(filter->IsMonitored());
    EXPECT_TRUE(saw->IsMonitored());
    EXPECT_TRUE(output->IsMonitored());
    EXPECT_TRUE(filter->mppOutPort[0]->IsDisabled());
    EXPECT_TRUE(filter->mppOutPort[1]->IsDisabled());
    EXPECT_EQ(ensemble.mpMonitorLeft, saw->mppOutPort[0]);
    EXPECT_EQ(ensemble.mpMonitorRight, nullptr);
    std::vector<BridgeCall> expected = Channels(1);
    for (const BridgeCall& call : Channels(0))
        expected.push_back(call);
    EXPECT_EQ(TakeBridgeCalls(), expected);
    ExpectAfterUpdate(saw, 0, 0, filter);

    // Switched off (from any module): the output follows its wires again.
    filter->SetMonitor(false);
    for (TSModul* module : {filter, saw, output})
        EXPECT_FALSE(module->IsMonitored()) << module->mType;
    EXPECT_FALSE(filter->mppOutPort[0]->IsDisabled());
    EXPECT_EQ(ensemble.mpMonitorLeft, nullptr);
    EXPECT_EQ(TakeBridgeCalls(), Channels(1));
    ExpectAfterUpdate(filter, 0, 1, saw);

    // The top module is never monitored.
    TakeBridgeCalls();
    top->SetMonitor(true);
    EXPECT_FALSE(top->IsMonitored());
    EXPECT_FALSE(output->IsMonitored());
    EXPECT_TRUE(TakeBridgeCalls().empty());
}

// A structure is heard through its Out terminals 0 and 1: the modules that produce what they pass
// out become the monitor sources, also when nothing consumed them before.
TEST_F(Monitoring, AStructureIsHeardThroughItsOutTerminalsUntilItIsDeleted) {
    TSModul* saw = Create(170);
    Wire(saw, 0, output, 0);
    Wire(saw, 0, output, 1);
    TSModul* macro = Create(MT_Macro);
    TSModul* filter = Create(macro, 300);
    Wire(filter, 0, AddStructureOutput(macro), 0);
    Wire(filter, 1, AddStructureOutput(macro), 0);
    ASSERT_TRUE(filter->IsInactive());

    macro->SetMonitor(true);
    EXPECT_EQ(ensemble.mpMonitorLeft, filter->mppOutPort[0]);
    EXPECT_EQ(ensemble.mpMonitorRight, filter->mppOutPort[1]);
    EXPECT_TRUE(filter->IsMonitored());
    EXPECT_TRUE(saw->mppOutPort[0]->IsDisabled());
    ExpectAfterUpdate(filter, 0, 1, saw);

    // Deleting the monitored structure ends the monitor: the saw is heard again.
    TakeBridgeCalls();
    ModulDeleteCommand::doDelete(&ensemble, macro, true);
    EXPECT_FALSE(output->IsMonitored());
    EXPECT_FALSE(saw->mppOutPort[0]->IsDisabled());
    EXPECT_EQ(ensemble.mpMonitorLeft, nullptr);
    EXPECT_EQ(ensemble.mpMonitorRight, nullptr);
    const std::vector<BridgeCall> calls = TakeBridgeCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(std::vector<BridgeCall>(calls.begin(), calls.begin() + 2), Channels(1));
    EXPECT_FALSE(saw->IsInactive());
    EXPECT_EQ(Heard(0), Value(saw, 0));
}

// An output that the monitor switched off is switched on again as soon as it feeds the output
// module no longer: none stays off after the monitor.
TEST_F(Monitoring, NoSourceStaysSwitchedOffAfterTheMonitor) {
    TSModul* saw = Create(170);
    TSModul* filter = Create(300);
    Wire(saw, 0, output, 0);
    Wire(saw, 0, output, 1);

    // The saw's wires to the output are deleted while the filter is monitored; it is switched on
    // with the last of them, and heard when it is wired again after the monitor.
    filter->SetMonitor(true);
    ASSERT_TRUE(saw->mppOutPort[0]->IsDisabled());
    DeleteWireCommands(&ensemble, output->mppInPort[0], saw->mppOutPort[0], true);
    EXPECT_TRUE(saw->mppOutPort[0]->IsDisabled());
    DeleteWireCommands(&ensemble, output->mppInPort[1], saw->mppOutPort[0], true);
    EXPECT_FALSE(saw->mppOutPort[0]->IsDisabled());
    filter->SetMonitor(false);
    Wire(saw, 0, output, 0);
    EXPECT_FALSE(saw->IsInactive());
    EXPECT_EQ(Heard(0), Value(saw, 0));

    // The output module is deleted while the filter is monitored: its sources are switched on
    // again, and the monitor is over.
    filter->SetMonitor(true);
    ASSERT_TRUE(saw->mppOutPort[0]->IsDisabled());
    ModulDeleteCommand::doDelete(&ensemble, output, true);
    EXPECT_FALSE(saw->mppOutPort[0]->IsDisabled());
    EXPECT_FALSE(filter->IsMonitored());
    EXPECT_EQ(ensemble.mpMonitorLeft, nullptr);
}

} // namespace
