#include "TSModul.h"

#include "EditTestSupport_test.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "MessageRecorder.h"
#include "PortBlockCommands.h"
#include "TOutPort.h"
#include "TInPort.h"
#include "ModuleTreeStream.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdint>

using edittest::EditStructure;

// A read that ran past the clipboard's content fails the stream; emptying the clipboard makes it
// usable again, so that one bad paste does not refuse every later one.
TEST(Paste, ClearingTheClipboardClearsItsFailedState) {
    EditStructure t;
    t.ensemble.ClearClipboard();
    MemoryFile& clipboard = t.ensemble.GetClipboardStream();
    clipboard << int32_t{7};
    clipboard.setPosition(TEnsemble::kClipboardBlock, QX::GP::kSeekStart);
    int32_t word = 0;
    clipboard.Read(&word, 4);
    ASSERT_TRUE(clipboard.IsFailed());

    t.ensemble.ClearClipboard();
    EXPECT_FALSE(clipboard.IsFailed());
    clipboard << int32_t{9};
    clipboard.setPosition(0, QX::GP::kSeekStart);
    EXPECT_EQ(clipboard.Read(&word, 4), 4);
    EXPECT_EQ(word, 9);
    EXPECT_FALSE(clipboard.IsFailed());
}

namespace pastetest {

void PasteBytes(TEnsemble& ensemble, TSModul* structure, int bytes) {
    MemoryFile& clipboard = ensemble.GetClipboardStream();
    MemoryFile view;
    view.attach(1, clipboard.getBlock(), bytes);
    view.SetByteOrder(clipboard.GetByteOrder());
    structure->Paste(view, 1);
}

// A source macro with `modules` Constants and `inTerminals` In terminals, all selected and copied
// into the clipboard; a target macro beside it.
struct Clipboard : EditStructure {
    Clipboard(int modules, int inTerminals) {
        source = Create(MT_Macro);
        target = Create(MT_Macro);
        for (int k = 0; k < inTerminals; ++k)
            AddInTerminal(source);
        for (int k = 0; k < modules; ++k)
            Create(source, MT_Constant);
        for (int i = 0; i < source->mNumChildren; ++i)
            source->mppChild[i]->mSelected = 1;
        Copy(source);
    }
    // An input of the structure with its In terminal, as the structure editor adds one.
    void AddInTerminal(TSModul* structure) {
        undo().Execute(std::make_unique<PortBlockCreateCommand>(structure, structure->mNumInPorts, 1, 0, 0));
        TSModul* terminal = Create(structure, MT_In);
        TSModul::SyncInTerminal(terminal, structure->mppInPort[structure->mNumInPorts - 1]);
    }
    void Copy(TSModul* structure) {
        ensemble.ClearClipboard();
        structure->CopySelection(ensemble.GetClipboardStream());
        ensemble.SetClipboardFilled(true);
        written = ensemble.GetClipboardStream().getPosition();
    }
    // Pastes exactly the bytes the copy wrote, as the structure editor does.
    void PasteInto(TSModul* structure) { PasteBytes(ensemble, structure, written); }
    int written = 0;
    TSModul* source;
    TSModul* target;
};

} // namespace pastetest

using pastetest::Clipboard;

TEST(Paste, APastedVoiceSpreaderStaysOutOfTheHistory) {
    EditStructure t(4);
    TSModul* constant = t.Create(MT_Constant);
    TSModul* noise = t.Create(204);
    noise->mAlwaysActive = 1;
    t.Wire(constant, 0, noise, 0);
    ASSERT_EQ(t.top->mNumChildren, 3) << "the update put a spreader between them";
    constant->mSelected = 1;
    noise->mSelected = 1;
    t.ensemble.ClearClipboard();
    t.top->CopySelection(t.ensemble.GetClipboardStream());
    pastetest::PasteBytes(t.ensemble, t.top.get(), t.ensemble.GetClipboardStream().getPosition());
    t.Process();
    const int after = t.top->mNumChildren;
    EXPECT_GE(after, 5);
    for (int round = 0; round < 2; ++round) {
        t.ensemble.Undo();
        EXPECT_EQ(t.top->mNumChildren, 3);
        t.ensemble.Redo();
        t.Process();
        EXPECT_EQ(t.top->mNumChildren, after);
    }
}

TEST(Duplicate, CopiesAreWiredToTheOutsideSourcesInOneUndoStep) {
    EditStructure t;
    TSModul* outside = t.Create(MT_Fader);
    TSModul* a = t.Create(MT_Switch);
    TSModul* b = t.Create(MT_Switch);
    t.Wire(outside, 0, a, 0);
    t.Wire(a, 0, b, 0);
    a->mSelected = 1;
    b->mSelected = 1;
    t.top->Duplicate(nullptr);
    ASSERT_EQ(t.top->mNumChildren, 5);
    TSModul* copyA = t.top->mppChild[3];
    TSModul* copyB = t.top->mppChild[4];
    EXPECT_EQ(copyA->mppInPort[0]->mpSource, outside->mppOutPort[0]);
    EXPECT_EQ(copyB->mppInPort[0]->mpSource, copyA->mppOutPort[0]);
    EXPECT_EQ(b->mppInPort[0]->mpSource, a->mppOutPort[0]);
    EXPECT_EQ(a->mppOutPort[0]->GetNumConnections(), 1) << "the wire between the originals stays single";
    EXPECT_FALSE(t.ensemble.IsClipboardInstrOnly());
    t.ensemble.Undo();
    EXPECT_EQ(t.top->mNumChildren, 3);
    EXPECT_EQ(outside->mppOutPort[0]->GetNumConnections(), 1);
    t.ensemble.Redo();
    EXPECT_EQ(t.top->mNumChildren, 5);
}

TEST(Duplicate, NothingSelectedOrAnAudioTerminalChangesNothing) {
    EditStructure t;
    t.Create(MT_Fader);
    TSModul* audioIn = t.Create(MT_AudioIn);
    t.undo().Clear();
    t.top->Duplicate(nullptr);
    EXPECT_FALSE(t.undo().CanUndo());
    std::vector<TSModul*> list{audioIn};
    t.top->Duplicate(&list);
    EXPECT_FALSE(t.undo().CanUndo());
    EXPECT_EQ(edittest::Messages().size(), 1u) << "the Audio In or Out message";
    EXPECT_EQ(t.top->mNumChildren, 2);
}

TEST(Paste, TheLimitsOfTheTargetRefuseAPasteWithItsMessage) {
    const struct Case {
        int targetChildren, targetInputs, modules, inTerminals;
        const char* message; // null: accepted
    } cases[] = {
        {120, 0, 9, 0, "Pasting structure failed!\nToo many modules. Maximum per Macro: 128."},
        {120, 0, 8, 0, nullptr},
        {0, 38, 0, 3, "No more In-Terminals in this module allowed."},
        {0, 38, 0, 2, nullptr},
        {126, 38, 0, 3, "Pasting structure failed!\nToo many modules. Maximum per Macro: 128."},
    };
    for (const Case& c : cases) {
        tessorn::testing::clearRecordedMessages();
        Clipboard t(c.modules, c.inTerminals);
        for (int k = 0; k < c.targetChildren; ++k)
            t.Create(t.target, MT_Constant);
        for (int k = 0; k < c.targetInputs; ++k)
            t.AddInTerminal(t.target);
        const int before = t.target->mNumChildren;
        const int inputs = t.target->mNumInPorts;
        t.PasteInto(t.target);
        const int pasted = c.modules + c.inTerminals;
        if (c.message == nullptr) {
            EXPECT_TRUE(edittest::Messages().empty()) << c.targetChildren << "+" << c.modules;
            EXPECT_EQ(t.target->mNumChildren, before + pasted);
            EXPECT_EQ(t.target->mNumInPorts, inputs + c.inTerminals);
        } else {
            EXPECT_EQ(edittest::Messages(), std::vector<std::string>{c.message})
                << c.targetChildren << "+" << c.modules;
            EXPECT_EQ(t.target->mNumChildren, before);
            EXPECT_EQ(t.target->mNumInPorts, inputs);
        }
        EXPECT_EQ(t.ensemble.GetPasteTarget(), nullptr);
    }
}

TEST(Paste, IsOneUndoStepAndASecondPasteLandsFourPixelsFurther) {
    Clipboard t(2, 0);
    t.PasteInto(t.target);
    ASSERT_EQ(t.target->mNumChildren, 2);
    t.PasteInto(t.target);
    ASSERT_EQ(t.target->mNumChildren, 4);
    for (int k = 0; k < 2; ++k) {
        const TArea first = t.target->mppChild[k]->mpModViewData->mArea;
        const TArea second = t.target->mppChild[k + 2]->mpModViewData->mArea;
        EXPECT_EQ(second.left - first.left, 4);
        EXPECT_EQ(second.top - first.top, 4);
    }
    EXPECT_EQ(t.target->mppChild[3]->mSelected, 1);
    EXPECT_EQ(t.target->mppChild[1]->mSelected, 0);
    t.ensemble.Undo();
    EXPECT_EQ(t.target->mNumChildren, 2);
    t.ensemble.Redo();
    EXPECT_EQ(t.target->mNumChildren, 4);
}

TEST(Paste, AFailedPasteLeavesNothingAndTheNextCopyPastes) {
    Clipboard t(2, 0);
    // A damaged clipboard: the first record cut short.
    const int cut = t.written / 2;
    EXPECT_ANY_THROW(pastetest::PasteBytes(t.ensemble, t.target, cut));
    EXPECT_EQ(t.target->mNumChildren, 0);
    EXPECT_EQ(t.ensemble.GetPasteTarget(), nullptr);

    t.Copy(t.source);
    t.PasteInto(t.target);
    EXPECT_EQ(t.target->mNumChildren, 2);
}
