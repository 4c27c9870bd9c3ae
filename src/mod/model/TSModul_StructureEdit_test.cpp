/*
 * Checks how a module structure accepts, refuses and gives back modules. Tests that paste or copy
 * swap in their own tree reader or writer through SetModuleTreeIO, which returns the previous
 * table so that it can be put back. Clipboard data then travels from the ensemble's stream through
 * that hook into the structure. Modules that leave are followed into the ensemble's pending lists
 * or back through undo.
 */
#include "TSModul.h"

#include "EditTestSupport_test.h"
#include "ModuleTreeIO.h"
#include "TInstr.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <stdexcept>

using edittest::Child;
using edittest::EditStructure;
using edittest::Messages;

namespace {

// A reader of the structure clipboard for the tests: the stream holds one int32, the type of the
// module; a negative type is bad data.
void ReadTypeFromStream(TSModul& module, TInOut& stream, int, int, int, int, int) {
    int32_t type = 0;
    stream >> type;
    // Thrown before any member of the module is written, so bad data changes nothing in it here.
    if (type < 0) throw std::runtime_error("bad module tree");
    module.mType = type;
    module.AllocatePortArrays();
    module.InitFromTypeData(module.GetModDat());
    if (module.NeedsVoiceMemory()) module.AllocVoiceMemory();
}

// Installs the test reader for one scope. The destructor restores the former table even when a
// failed ASSERT leaves the test early.
class ClipboardReader {
public:
    ClipboardReader() {
        ModuleTreeIO io;
        io.readTree = &ReadTypeFromStream;
        mBefore = SetModuleTreeIO(io);
    }
    ~ClipboardReader() { SetModuleTreeIO(mBefore); }

private:
    ModuleTreeIO mBefore;
};

// Clearing first makes the one int32 the whole content, which is what ReadTypeFromStream extracts.
void FillClipboard(TEnsemble& ensemble, int32_t type) {
    ensemble.ClearClipboard();
    ensemble.GetClipboardStream() << type;
}

TEST(StructureEdit, AFullStructureTakesNoFurtherModule) {
    EditStructure s;
    TSModul* top = s.top.get();
    ClipboardReader reader;
    FillClipboard(s.ensemble, MT_Constant);

    // Below the limit the clipboard's module is appended.
    TSModul* pasted = top->NewModuleFromClipboard(s.ensemble.GetClipboardStream());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->mType, MT_Constant);
    EXPECT_EQ(Child(top, 0), pasted);

    // The pasted module already holds slot 0, so with the limit of 128 this adds 127 more.
    while (top->mNumChildren < TSModul::kMaxChildren)
        s.Add(MT_Constant);
    EXPECT_EQ(top->CreateModule(MT_Constant), nullptr);
    // CreateModule refuses silently. Checked before the paste below, which is the call that
    // reports the limit.
    EXPECT_TRUE(Messages().empty());

    EXPECT_EQ(top->NewModuleFromClipboard(s.ensemble.GetClipboardStream()), nullptr);
    EXPECT_EQ(top->mNumChildren, TSModul::kMaxChildren);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Too many modules. Maximum per Macro: 128."});
}

TEST(StructureEdit, BadClipboardDataLeavesNothingBehind) {
    EditStructure s;
    ClipboardReader reader;
    FillClipboard(s.ensemble, -1);
    // The reader's exception must reach the caller, and the module made for the paste must not
    // stay among the children.
    EXPECT_THROW(s.top->NewModuleFromClipboard(s.ensemble.GetClipboardStream()), std::runtime_error);
    EXPECT_EQ(s.top->mNumChildren, 0);
    // Without a reader nothing is read.
    ModuleTreeIO none;
    // Here "before" is the ClipboardReader's table. It goes back before the reader's destructor
    // runs, so the swaps unwind in reverse order.
    const ModuleTreeIO before = SetModuleTreeIO(none);
    EXPECT_EQ(s.top->NewModuleFromClipboard(s.ensemble.GetClipboardStream()), nullptr);
    SetModuleTreeIO(before);
}

TEST(StructureEdit, AFullStructureRefusesAnInsertion) {
    EditStructure s;
    TSModul* top = s.top.get();
    // Made while there is still room, because CreateModule returns null once the structure is
    // full.
    TSModul* waiting = top->CreateModule(MT_Constant);
    while (top->mNumChildren < TSModul::kMaxChildren)
        s.Add(MT_Constant);
    EXPECT_EQ(top->InsertIntoParent(waiting), nullptr);
    EXPECT_EQ(top->mpPendingChild, nullptr);
    // As a command: reported, reverted and the module released with the command.
    s.undo().Execute(std::make_unique<ModulCreateCommand>(waiting));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Could not do : New Modul"});
    // A command that could not be done must not become an undo step.
    EXPECT_FALSE(s.undo().CanUndo());
    EXPECT_EQ(top->mNumChildren, TSModul::kMaxChildren);
}

TEST(StructureEdit, TheEnsembleRootIsAnInstrumentOfItsOwn) {
    TEnsemble ensemble;
    auto root = std::make_unique<TSModul>(&ensemble, nullptr);
    root->CreateEnsembleRoot();
    EXPECT_EQ(root->mType, MT_Instrument);
    EXPECT_EQ(std::string(root->mName.GetText()), "Ensemble");
    EXPECT_EQ(std::string(root->mInfo.GetText()),
              "Top level instrument, containing all other modules and instruments.");
    ASSERT_NE(root->mpInstr, nullptr);
    EXPECT_EQ(root->mpInstr->GetReceiveChannel(), 0); // channel 1, stored from 0
    EXPECT_EQ(root->mpInstr->GetSendChannel(), 0);
    EXPECT_NE(root->mpSrcVar, nullptr);
    EXPECT_NE(root->mppChild, nullptr);
    // Made again, the old instrument waits for release.
    TInstr* first = root->mpInstr;
    root->CreateEnsembleRoot();
    // The first instrument is still pending, not freed, so its address cannot have been reused and
    // the comparison is reliable.
    EXPECT_NE(root->mpInstr, first);
    EXPECT_EQ(ensemble.CountPendingInstruments(), 1u);
    // The second instrument joins the first in the pending list. The pointer is cleared before the
    // root is destroyed, and the release comes last.
    ensemble.AddPendingInstrument(root->mpInstr);
    root->mpInstr = nullptr;
    root.reset();
    ensemble.ReleasePendingObjects();
}

TEST(StructureEdit, ADetachedModuleKeepsItsVoiceMemoryAliveUntilTheRelease) {
    EditStructure s;
    TSModul* constant = s.Create(MT_Constant);
    TModuleMem* memory = constant->mpMem;
    ASSERT_NE(memory, nullptr);
    // Puts the memory in the process list, so that its removal can be seen below.
    s.processing.AddModule(*constant);
    // A baseline, as building the structure may already have left blocks pending.
    const std::size_t before = s.ensemble.CountPendingObjects(TPendingRelease::Kind::HeapBlock);
    ModulDeleteCommand::doDelete(&s.ensemble, constant, true);
    EXPECT_EQ(constant->mpMem, nullptr);
    EXPECT_EQ(s.ensemble.CountPendingObjects(TPendingRelease::Kind::HeapBlock), before + 1);
    EXPECT_EQ(s.processing.list.Count(), 0) << "the memory left the process list";
    // The undo gives the module a fresh memory.
    s.undo().Undo();
    EXPECT_NE(constant->mpMem, nullptr);
}

TEST(StructureEdit, CopyingGoesThroughTheDocumentsWriterWithTheCopyMark) {
    EditStructure s;
    // The writer lambda captures nothing, so it records through statics. They outlive the test
    // body, hence the clear before use.
    static TEnsemble* sEnsemble = nullptr;
    static std::vector<int> sModes;
    static bool sMarked = false;
    sEnsemble = &s.ensemble;
    sModes.clear();
    ModuleTreeIO io;
    io.writeTree = [](TSModul&, TInOut&, int mode, const std::vector<TSModul*>*) {
        sModes.push_back(mode);
        sMarked = sEnsemble->IsCopyInProgress();
    };
    const ModuleTreeIO before = SetModuleTreeIO(io);
    s.ensemble.ClearClipboard();
    s.top->CopySelection(s.ensemble.GetClipboardStream());
    s.top->CopyWhole(s.ensemble.GetClipboardStream());
    s.top->CopyList(s.ensemble.GetClipboardStream(), {});
    SetModuleTreeIO(before);
    // Selection writes mode 1, whole 0 and list 3. Three entries also show that each copy called
    // the writer exactly once.
    EXPECT_EQ(sModes, (std::vector<int>{1, 0, 3}));
    EXPECT_TRUE(sMarked);
    EXPECT_FALSE(s.ensemble.IsCopyInProgress());
    EXPECT_EQ(s.ensemble.GetPasteCount(), 0);
}

} // namespace
