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

} // namespace pastetest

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
