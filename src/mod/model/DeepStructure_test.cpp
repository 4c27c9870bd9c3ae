// The walks over a structure nested far deeper than any call stack could follow: each test builds
// a chain of macros and runs the walks on a thread with a small stack, so that a walk that called
// itself per level overflows it.
#include "DeepStructure_test.h"

#include "EditTestSupport_test.h"
#include "ModuleCommands.h"
#include "ModuleTreeIO.h"
#include "ModuleTreeStream.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TreeWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace deepstructuretest {

using deepstructure::kChainDepth;
using deepstructure::RunOnSmallStack;

// An edited structure whose top holds the chain of macros, with a Fader at the chain's bottom.
struct DeepChain : edittest::EditStructure {
    // The chain goes in first, so its outermost macro is child 0 of the top. If a macro is not
    // taken, innermost and fader stay null, which is why the tests assert one of them before using
    // the chain.
    DeepChain() {
        innermost = deepstructure::AddMacroChain(top.get(), kChainDepth);
        outermost = edittest::Child(top.get(), 0);
        if (innermost != nullptr) fader = innermost->InsertIntoParent(innermost->CreateModule(MT_Fader));
        // What was built so far is the loaded ensemble: no history.
        undo().Clear();
    }
    TSModul* outermost = nullptr;
    TSModul* innermost = nullptr;
    TSModul* fader = nullptr;
};

// Reads the bytes into a new module of the structure as a paste does.
TSModul* Paste(DeepChain& s, TSModul* structure, const std::vector<uint8_t>& bytes) {
    s.ensemble.ClearClipboard();
    MemoryFile& clipboard = s.ensemble.GetClipboardStream();
    clipboard.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    return structure->NewModuleFromClipboard(clipboard);
}

// The write position after the tree is written gives the number of bytes to take. The bytes are
// copied into the vector because the block belongs to the local file.
std::vector<uint8_t> WriteTree(TSModul& structure) {
    MemoryFile file;
    file.create(3, 0, 4096);
    WriteModuleTreeToStream(structure, file, TreeWriteMode::Whole);
    const int size = file.getPosition();
    const auto* block = static_cast<const uint8_t*>(file.getBlock());
    return std::vector<uint8_t>(block, block + size);
}

// The stream reader and writer of the program, installed for a test.
class DeepStructure : public ::testing::Test {
protected:
    void SetUp() override {
        // The current reader and writer must be saved before the install replaces them; otherwise
        // TearDown would put back the test's own pair.
        before = GetModuleTreeIO();
        InstallModuleTreeIO();
    }
    void TearDown() override { SetModuleTreeIO(before); }
    ModuleTreeIO before;
};

TEST_F(DeepStructure, TheChainIsBuiltAndTakenDownOnASmallStack) {
    RunOnSmallStack([] {
        // The chain is local to the lambda, so its destruction runs on the small stack as well. A
        // failed ASSERT leaves just the lambda, and the chain is still taken down there.
        DeepChain s;
        ASSERT_NE(s.fader, nullptr);
        EXPECT_EQ(deepstructure::ChainOf(s.outermost).size(), static_cast<std::size_t>(kChainDepth));
        int modules = 0;
        treewalk::Walk(s.top.get(), [&modules](const TSModul&) { ++modules; });
        // The walk counts the top, the 10000 macros and the fader: 10002 modules. ChainOf above
        // gives 10000, as it starts below the top and stops at the fader, which is no macro.
        EXPECT_EQ(modules, kChainDepth + 2);
    });
}

TEST_F(DeepStructure, SearchesAndTheNamePathReachTheBottom) {
    RunOnSmallStack([] {
        DeepChain s;
        ASSERT_NE(s.fader, nullptr);
        EXPECT_EQ(s.top->FindById(s.fader->mModuleNumber), s.fader);
        EXPECT_EQ(s.top->FindByType(MT_Fader), s.fader);
        // No module is expected to have this number, so the search has to go through the whole
        // chain before it can answer null.
        EXPECT_EQ(s.top->FindById(-12345), nullptr);
        EXPECT_EQ(s.fader->AssignSnapshotId(77), nullptr);
        // The id is assigned as 77 but looked up as 10077: this search takes it with 10000 added.
        EXPECT_EQ(s.top->FindBySnapId(77 + 10000), s.fader);

        std::vector<TStr> names;
        // The path runs upward from the fader to the top, both included, so it holds 10002 names
        // with the fader's first and the top's last.
        ASSERT_TRUE(s.top->BuildNamePath(names, s.fader));
        ASSERT_EQ(names.size(), static_cast<std::size_t>(kChainDepth + 2));
        EXPECT_EQ(std::string(names.front().GetText()), std::string(s.fader->mName.GetText()));
        EXPECT_EQ(std::string(names.back().GetText()), std::string(s.top->mName.GetText()));
        names.clear();
        // The top lies above the outermost macro, not below it, so the search fails, and it must
        // leave no partial path in names.
        EXPECT_FALSE(s.outermost->BuildNamePath(names, s.top.get()));
        EXPECT_TRUE(names.empty());
    });
}

TEST_F(DeepStructure, MutingMonoAndLoadReachTheBottom) {
    RunOnSmallStack([] {
        DeepChain s;
        ASSERT_NE(s.fader, nullptr);
        s.outermost->Mute();
        EXPECT_TRUE(s.innermost->IsMuted());
        EXPECT_TRUE(s.fader->IsMuted());
        s.outermost->Unmute();
        EXPECT_FALSE(s.fader->IsMuted());

        s.outermost->ForceMono();
        EXPECT_TRUE(s.innermost->IsForcedMono());
        s.outermost->ReleaseMono();
        EXPECT_FALSE(s.innermost->IsForcedMono());

        // The load is set at the deepest macro. The sum asked for with false is 0, yet the stored
        // 5.0 must be cleared, and that shows the walk got to the bottom.
        s.innermost->mCpuLoad = 5.0f;
        EXPECT_EQ(s.top->SumCpuLoad(false), 0.0f);
        EXPECT_EQ(s.innermost->mCpuLoad, 0.0f);
    });
}

TEST_F(DeepStructure, SnapshotIdsBelowTheChainAreRenumbered) {
    RunOnSmallStack([] {
        DeepChain s;
        ASSERT_NE(s.fader, nullptr);
        ASSERT_EQ(s.fader->AssignSnapshotId(5), nullptr);
        // A second control in the top holding the same id: the chain's control takes a new one.
        TSModul* other = s.top->InsertIntoParent(s.top->CreateModule(MT_Fader));
        ASSERT_NE(other, nullptr);
        // Writing the field directly makes the duplicate without going through AssignSnapshotId.
        // The renumbering then starts at the outermost macro, so the other fader, a sibling of the
        // chain, lies outside the renumbered structure but its id still has to be avoided.
        other->mSnapId = s.fader->mSnapId;
        s.outermost->RenumberSnapshotIds();
        EXPECT_NE(s.fader->mSnapId, other->mSnapId);
        EXPECT_GE(s.fader->mSnapId, 0);
    });
}

TEST_F(DeepStructure, AnOldSwitchAtTheBottomIsConverted) {
    RunOnSmallStack([] {
        DeepChain s;
        ASSERT_NE(s.innermost, nullptr);
        ASSERT_NE(s.innermost->InsertIntoParent(s.innermost->CreateModule(MT_Switch2x2)), nullptr);
        s.top->ConvertSwitch2x2Modules();
        EXPECT_EQ(s.top->FindByType(MT_Switch2x2), nullptr);
        // The fader is child 0 and the switch was inserted as child 1. The conversion puts a macro
        // in the switch's place, so the count stays 2 and index 1 holds the macro.
        ASSERT_EQ(s.innermost->mNumChildren, 2);
        EXPECT_EQ(s.innermost->mppChild[1]->mType, MT_Macro);
    });
}

TEST_F(DeepStructure, TheProcessingUpdateRunsOverTheChain) {
    RunOnSmallStack([] {
        DeepChain s;
        ASSERT_NE(s.innermost, nullptr);
        TSModul* output = s.Create(s.innermost, MT_AudioOut);
        // The two modules have the same type and parent and differ only in the wire to the output.
        // That wire alone must make the first active and give it a place in the process list,
        // while the second gets a negative index.
        TSModul* saw = s.Create(s.innermost, 170);
        TSModul* idle = s.Create(s.innermost, 170);
        ASSERT_NE(output, nullptr);
        s.Wire(saw, 0, output, 0);
        s.Process();
        EXPECT_FALSE(saw->IsInactive());
        EXPECT_TRUE(idle->IsInactive());
        EXPECT_GE(s.processing.list.FindProcessIndex(saw, false), 0);
        EXPECT_LT(s.processing.list.FindProcessIndex(idle, false), 0);
    });
}

TEST_F(DeepStructure, DeletingTheChainTakesItOutAndUndoPutsItBack) {
    RunOnSmallStack([] {
        DeepChain s;
        ASSERT_NE(s.fader, nullptr);
        // The number is read while the fader is still in the structure; the same number then shows
        // it missing after the delete and present after the undo.
        const int32_t faderNumber = s.fader->mModuleNumber;
        EXPECT_EQ(ModulDeleteCommand::doDelete(&s.ensemble, s.outermost, true), 1);
        EXPECT_EQ(s.top->mNumChildren, 0);
        EXPECT_EQ(s.top->FindById(faderNumber), nullptr);
        s.undo().Undo();
        ASSERT_EQ(s.top->mNumChildren, 1);
        // Compares pointers: undo must bring back the same module objects, not equal copies. The
        // check of the chain below relies on this too, as it follows the old outermost pointer.
        EXPECT_EQ(s.top->FindById(faderNumber), s.fader);
        EXPECT_EQ(deepstructure::ChainOf(s.outermost).size(), static_cast<std::size_t>(kChainDepth));
    });
}

TEST_F(DeepStructure, TheChainIsWrittenAndReadBack) {
    RunOnSmallStack([] {
        DeepChain s;
        ASSERT_NE(s.fader, nullptr);
        // The name is set before writing, so finding it in the copy shows that the data of the
        // deepest module, not just the nesting, survived the round trip.
        s.fader->mName = "Deepest";
        const std::vector<uint8_t> bytes = WriteTree(*s.outermost);
        TSModul* copy = Paste(s, s.top.get(), bytes);
        ASSERT_NE(copy, nullptr);
        const std::vector<TSModul*> chain = deepstructure::ChainOf(copy);
        ASSERT_EQ(chain.size(), static_cast<std::size_t>(kChainDepth));
        // The child count is asserted before the first child is read, as a copy that lost its
        // fader would have no child to index.
        ASSERT_EQ(chain.back()->mNumChildren, 1);
        EXPECT_EQ(chain.back()->mppChild[0]->mType, MT_Fader);
        EXPECT_EQ(std::string(chain.back()->mppChild[0]->mName.GetText()), "Deepest");
    });
}

} // namespace deepstructuretest
