/*
 * Checks how ConvertLoadedStructures rewires a structure as it stands after an older file has been
 * read. Each test places modules, gives the ensemble its work (merge entries for inputs with
 * several sources, or modules queued for a Step Filter or a Value), calls Loaded and then runs the
 * conversion. The results are read back from port links, child lists and boxes. Merge entries name
 * their sources by child index, so the sources must be children before an entry is built. Loaded
 * comes last before the conversion, so that the undo and message checks see only what the
 * conversion did.
 */
#include "TSModul.h"

#include "EditTestSupport_test.h"
#include "ModuleTreeStream.h"
#include "TEnsemble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using edittest::Child;
using edittest::EditStructure;
using edittest::Messages;

namespace {

// A structure of a file of the older layout as the reader leaves it: modules placed in boxes,
// wires of the current layout made by the creation commands, and the undo history then cleared.
struct OldStructure : EditStructure {
    // Each box is 40 wide and 30 high, and the expected positions of inserted modules are worked
    // out from it: a module made at left 10 has its right edge at 50. View data is added only
    // where creation left none.
    TSModul* Make(int type, int left, int top) {
        TSModul* module = Create(type);
        if (module->mpModViewData == nullptr) module->mpModViewData = CreateModViewData(*module);
        module->mpModViewData->mArea = TArea(left, top, left + 40, top + 30);
        return module;
    }
    // The position at the time of the call, which is how a TSourceIndex names its source module.
    int IndexOf(TSModul* module) const { return top->IndexOfChild(module); }
    // The merge entry that the old port reader hands to the ensemble for an input with several
    // sources; the first source stays in the port.
    void ReadSeveralSources(TSModul* module, int input, const std::vector<TSourceIndex>& sources) {
        TInPort* port = module->mppInPort[input];
        TSModul* first = Child(top.get(), sources[0].child);
        // Only the first source gets a real wire, so the list must not be empty.
        port->ConnectFrom(first->mppOutPort[sources[0].output]);
        // The whole list is handed over, first source included: the conversion meets that source
        // both as a wire on the port and as an entry.
        ensemble.AddMultiSource(port, sources);
    }
    void Loaded() {
        // Building the structure may leave undo steps and messages behind. Without this clearing,
        // the checks that nothing can be undone would also see those.
        undo().Clear();
        tessorn::testing::clearRecordedMessages();
    }
    // The children of the type, in order.
    std::vector<TSModul*> OfType(int type) const {
        std::vector<TSModul*> found;
        for (int i = 0; i < top->mNumChildren; ++i)
            if (top->mppChild[i]->mType == type) found.push_back(top->mppChild[i]);
        return found;
    }
    // Reads the view data without a null check, so the module must have some.
    static const TArea& Box(TSModul* module) { return module->mpModViewData->mArea; }
};

// The Step Filter and Value modules pass signals once their type data has ports.
bool CanPass(int type) {
    // Asks the type data and not a created module, so a test can check this before it builds its
    // structure.
    const TModDat* data = GetModDat(type);
    return data != nullptr && data->inPorts->count > 0 && data->outPorts->count > 0;
}

// The modules a conversion inserts must have the ports it wires.
#define ASSERT_CAN_PASS(type) ASSERT_TRUE(CanPass(type)) << "module type " << (type) << " has no ports"

// An unconnected input gives null, so a comparison with the expected module fails as a normal test
// failure and does not crash. The input itself must exist.
TSModul* SourceModule(TInPort* input) {
    return input->mpSource != nullptr ? input->mpSource->mpMod : nullptr;
}

TEST(LoadedStructureConversion, AnInputOfSeveralSourcesGetsAMergeModuleFedByThem) {
    OldStructure s;
    TSModul* a = s.Make(MT_NotePitch, 0, 0);
    TSModul* b = s.Make(MT_NotePitch, 0, 50);
    TSModul* c = s.Make(MT_NotePitch, 0, 100);
    TSModul* target = s.Make(MT_UnitDelay, 200, 40);
    // The order of this list is the order of the merge inputs: a, b and c arrive at inputs 0, 1
    // and 2.
    s.ReadSeveralSources(target, 0, {{s.IndexOf(a), 0}, {s.IndexOf(b), 0}, {s.IndexOf(c), 0}});
    s.Loaded();

    s.ensemble.ConvertLoadedStructures();

    const std::vector<TSModul*> merges = s.OfType(MT_Merge);
    ASSERT_EQ(merges.size(), 1u);
    TSModul* merge = merges[0];
    ASSERT_EQ(merge->mNumInPorts, 3);
    EXPECT_EQ(SourceModule(merge->mppInPort[0]), a);
    EXPECT_EQ(SourceModule(merge->mppInPort[1]), b);
    EXPECT_EQ(SourceModule(merge->mppInPort[2]), c);
    EXPECT_EQ(target->mppInPort[0]->mpSource, merge->mppOutPort[0]);
    // The former direct wire from the first source is gone.
    EXPECT_EQ(a->mppOutPort[0]->GetNumConnections(), 1);
    // The merge goes 32 to the left of the target's left edge, here 168. Its top is only required
    // to be no less than the target's 40, so the test does not fix the exact height.
    EXPECT_EQ(OldStructure::Box(merge).left, 200 - 32);
    EXPECT_GE(OldStructure::Box(merge).top, 40);
    // The entries are used up by the conversion.
    EXPECT_TRUE(s.ensemble.GetMultiSources().empty());
    // The conversion belongs to loading and leaves no step that a user could undo.
    EXPECT_FALSE(s.undo().CanUndo());
    EXPECT_TRUE(Messages().empty());
}

TEST(LoadedStructureConversion, AMergeSourcePassesThroughOneStepFilterBesideIt) {
    ASSERT_CAN_PASS(MT_StpFlt);
    OldStructure s;
    TSModul* old = s.Make(MT_Merge, 10, 20);
    TSModul* other = s.Make(MT_NotePitch, 0, 100);
    TSModul* first = s.Make(MT_UnitDelay, 300, 0);
    TSModul* second = s.Make(MT_UnitDelay, 300, 100);
    // The old merge is the first source here and the second source below, so the filter must be
    // found again whatever the position in the list.
    s.ReadSeveralSources(first, 0, {{s.IndexOf(old), 0}, {s.IndexOf(other), 0}});
    s.ReadSeveralSources(second, 0, {{s.IndexOf(other), 0}, {s.IndexOf(old), 0}});
    s.Loaded();

    s.ensemble.ConvertLoadedStructures();

    const std::vector<TSModul*> filters = s.OfType(MT_StpFlt);
    ASSERT_EQ(filters.size(), 1u) << "the second input reuses the Step Filter";
    TSModul* filter = filters[0];
    // The old box runs from 10 to 50, so the filter starts at 54, level with the old merge.
    EXPECT_EQ(OldStructure::Box(filter).left, OldStructure::Box(old).right + 4);
    EXPECT_EQ(OldStructure::Box(filter).top, 20);
    EXPECT_EQ(SourceModule(filter->mppInPort[0]), old);
    // The direct wire from the old merge to the first target, made by ReadSeveralSources, must be
    // gone as well.
    ASSERT_EQ(old->mppOutPort[0]->GetNumConnections(), 1); // only the Step Filter
    const std::vector<TSModul*> merges = s.OfType(MT_Merge);
    ASSERT_EQ(merges.size(), 3u); // the old one and one per converted input
    // The new merges are reached through their targets, because the list by type also holds the
    // old merge.
    TSModul* firstMerge = SourceModule(first->mppInPort[0]);
    TSModul* secondMerge = SourceModule(second->mppInPort[0]);
    ASSERT_NE(firstMerge, nullptr);
    ASSERT_NE(secondMerge, nullptr);
    ASSERT_EQ(firstMerge->mNumInPorts, 2);
    ASSERT_EQ(secondMerge->mNumInPorts, 2);
    // The filter stands in for the old merge at the same input: 0 in the first list, 1 in the
    // second.
    EXPECT_EQ(SourceModule(firstMerge->mppInPort[0]), filter);
    EXPECT_EQ(SourceModule(firstMerge->mppInPort[1]), other);
    EXPECT_EQ(SourceModule(secondMerge->mppInPort[0]), other);
    EXPECT_EQ(SourceModule(secondMerge->mppInPort[1]), filter);
}

TEST(LoadedStructureConversion, MoreThanFortySourcesStopAtFortyInputsWithAMessage) {
    OldStructure s;
    std::vector<TSourceIndex> sources;
    std::vector<TSModul*> modules;
    // Two sources more than the 40 inputs that a merge can have.
    for (int i = 0; i < 42; ++i) {
        modules.push_back(s.Make(MT_NotePitch, 0, 10 * i));
        sources.push_back({s.IndexOf(modules.back()), 0});
    }
    TSModul* target = s.Make(MT_UnitDelay, 200, 0);
    // This wires source 0 directly to the target. That wire must go too, although source 0 finds
    // no place in the merge.
    s.ReadSeveralSources(target, 0, sources);
    s.Loaded();

    s.ensemble.ConvertLoadedStructures();

    const std::vector<TSModul*> merges = s.OfType(MT_Merge);
    ASSERT_EQ(merges.size(), 1u);
    TSModul* merge = merges[0];
    ASSERT_EQ(merge->mNumInPorts, 40);
    // Filled from the last source down: the two first sources stay unconnected.
    EXPECT_EQ(SourceModule(merge->mppInPort[0]), modules[2]);
    // Source i lands at input i - 2: source 2 at input 0, source 41 at input 39.
    EXPECT_EQ(SourceModule(merge->mppInPort[39]), modules[41]);
    EXPECT_EQ(modules[0]->mppOutPort[0]->GetNumConnections(), 0);
    EXPECT_EQ(modules[1]->mppOutPort[0]->GetNumConnections(), 0);
    // One message in all, although two sources were left out.
    EXPECT_EQ(Messages(), std::vector<std::string>{"No more In-Terminals in this module allowed."});
    EXPECT_EQ(target->mppInPort[0]->mpSource, merge->mppOutPort[0]);
}

TEST(LoadedStructureConversion, AModuleQueuedForAStepFilterFeedsItsConnectionsThroughOne) {
    ASSERT_CAN_PASS(MT_StpFlt);
    OldStructure s;
    TSModul* source = s.Make(MT_NotePitch, 50, 60);
    TSModul* x = s.Make(MT_UnitDelay, 200, 0);
    TSModul* y = s.Make(MT_UnitDelay, 200, 100);
    s.Wire(source, 0, x, 0);
    s.Wire(source, 0, y, 0);
    // Only the module is queued; the wires to reroute are found from its output when the
    // conversion runs.
    s.ensemble.QueueStepFilterConversion(source);
    s.Loaded();

    s.ensemble.ConvertLoadedStructures();

    const std::vector<TSModul*> filters = s.OfType(MT_StpFlt);
    ASSERT_EQ(filters.size(), 1u);
    TSModul* filter = filters[0];
    EXPECT_EQ(SourceModule(filter->mppInPort[0]), source);
    // The two former wires to x and y are replaced by the single one to the filter.
    EXPECT_EQ(source->mppOutPort[0]->GetNumConnections(), 1);
    EXPECT_EQ(SourceModule(x->mppInPort[0]), filter);
    EXPECT_EQ(SourceModule(y->mppInPort[0]), filter);
    // Measured from the source's left edge, which gives 82, and not from its right edge at 90.
    EXPECT_EQ(OldStructure::Box(filter).left, 50 + 32);
    EXPECT_GE(OldStructure::Box(filter).top, 60);
    EXPECT_TRUE(s.ensemble.GetStepFilterQueue().empty());
    EXPECT_FALSE(s.undo().CanUndo());
}

TEST(LoadedStructureConversion, AModuleOfOneInputQueuedForAValueIsReplacedByIt) {
    ASSERT_CAN_PASS(MT_Value);
    OldStructure s;
    TSModul* feed = s.Make(MT_NotePitch, 0, 0);
    TSModul* old = s.Make(MT_UnitDelay, 100, 40);
    TSModul* x = s.Make(MT_UnitDelay, 200, 0);
    TSModul* y = s.Make(MT_UnitDelay, 200, 100);
    s.Wire(feed, 0, old, 0);
    s.Wire(old, 0, x, 0);
    s.Wire(old, 0, y, 0);
    // The number of inputs decides the case: with exactly one, the Value can take over the wire
    // from feed, and the old module is dropped.
    ASSERT_EQ(old->mNumInPorts, 1);
    const int children = s.top->mNumChildren;
    s.ensemble.QueueValueConversion(old);
    s.Loaded();

    s.ensemble.ConvertLoadedStructures();

    EXPECT_EQ(s.top->mNumChildren, children); // one in, one out
    // The old module has left the structure by now, so nothing below reads it.
    const std::vector<TSModul*> values = s.OfType(MT_Value);
    ASSERT_EQ(values.size(), 1u);
    TSModul* value = values[0];
    EXPECT_EQ(SourceModule(value->mppInPort[0]), feed);
    EXPECT_EQ(SourceModule(x->mppInPort[0]), value);
    EXPECT_EQ(SourceModule(y->mppInPort[0]), value);
    // The Value takes the corner of the module it replaces, without an offset.
    EXPECT_EQ(OldStructure::Box(value).left, 100);
    EXPECT_EQ(OldStructure::Box(value).top, 40);
    // The wire to the old module is gone; the one that remains leads to the Value.
    EXPECT_EQ(feed->mppOutPort[0]->GetNumConnections(), 1);
    EXPECT_TRUE(s.ensemble.GetValueQueue().empty());
}

TEST(LoadedStructureConversion, AModuleOfOtherInputsQueuedForAValueIsFollowedByIt) {
    ASSERT_CAN_PASS(MT_Value);
    OldStructure s;
    TSModul* old = s.Make(MT_NotePitch, 100, 40);
    TSModul* x = s.Make(MT_UnitDelay, 200, 0);
    s.Wire(old, 0, x, 0);
    // With no input or several there is no single wire to take over, so the old module stays and
    // the Value goes behind it.
    ASSERT_NE(old->mNumInPorts, 1);
    s.ensemble.QueueValueConversion(old);
    s.Loaded();

    s.ensemble.ConvertLoadedStructures();

    const std::vector<TSModul*> values = s.OfType(MT_Value);
    ASSERT_EQ(values.size(), 1u);
    TSModul* value = values[0];
    EXPECT_EQ(s.top->IndexOfChild(old) >= 0, true);
    EXPECT_EQ(SourceModule(value->mppInPort[0]), old);
    EXPECT_EQ(SourceModule(x->mppInPort[0]), value);
    // The old module keeps its place at 100, and the Value stands 32 to the right of that left
    // edge.
    EXPECT_EQ(OldStructure::Box(value).left, 132);
}

} // namespace

// A Step Filter takes events: a module whose first output sends audio cannot feed one, so the
// conversion leaves it with its wires; so does a Value module whose input a one-input module's
// audio source cannot feed.
TEST(LoadedStructureConversion, AnAudioSourceKeepsItsWiresWhereTheNewModuleTakesEvents) {
    // Both types run on the same chain, feed to old to x, in a fresh structure each time.
    for (const int type : {MT_StpFlt, MT_Value}) {
        SCOPED_TRACE(type);
        OldStructure s;
        TSModul* feed = s.Make(MT_UnitDelay, 0, 0);
        TSModul* old = s.Make(MT_UnitDelay, 100, 40);
        TSModul* x = s.Make(MT_UnitDelay, 200, 0);
        s.Wire(feed, 0, old, 0);
        s.Wire(old, 0, x, 0);
        const int children = s.top->mNumChildren;
        if (type == MT_Value)
            s.ensemble.QueueValueConversion(old);
        else
            s.ensemble.QueueStepFilterConversion(old);
        s.Loaded();

        s.ensemble.ConvertLoadedStructures();

        // Nothing was inserted and nothing removed.
        EXPECT_EQ(s.top->mNumChildren, children);
        EXPECT_TRUE(s.OfType(type).empty());
        EXPECT_EQ(SourceModule(x->mppInPort[0]), old);
        EXPECT_EQ(SourceModule(old->mppInPort[0]), feed);
        // A queued module is taken off its queue even when it could not be converted.
        EXPECT_TRUE(s.ensemble.GetValueQueue().empty());
        EXPECT_TRUE(s.ensemble.GetStepFilterQueue().empty());
    }
}
