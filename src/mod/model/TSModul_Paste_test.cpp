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

namespace pastetest {

// A macro with two inputs and one output, Adders inside after its terminals, fed from a Fader
// and feeding a Mixer beside it; all three selected and copied.
struct MacroClipboard : Clipboard {
    MacroClipboard() : Clipboard(0, 0) {
        fader = Create(source, MT_Fader);
        macro = Create(source, MT_Macro);
        AddInTerminal(macro);
        AddInTerminal(macro);
        TSModul* adder = Create(macro, MT_Adder);
        TSModul* second = Create(macro, MT_Adder);
        TSModul* out = edittest::AddTerminal(*this, macro, MT_Out);
        Wire(macro->mppChild[0], 0, adder, 0);
        Wire(macro->mppChild[1], 0, second, 0);
        Wire(adder, 0, out, 0);
        mixer = Create(source, MT_Adder);
        Wire(fader, 0, macro, 0);
        Wire(macro, 0, mixer, 0);
        for (int i = 0; i < source->mNumChildren; ++i)
            source->mppChild[i]->mSelected = 1;
        Copy(source);
    }
    TSModul* fader;
    TSModul* macro;
    TSModul* mixer;
};

// Every wire of the structure and of the structures inside it, as (source module, source output,
// module, input) by the modules' places, and the port objects of its structures.
struct Shape {
    std::vector<std::vector<int>> wires;
    std::vector<const void*> ports;
    bool operator==(const Shape&) const = default;
};
int PlaceOf(const TSModul* structure, const TSModul* module) {
    if (module == structure) return -2;
    for (int i = 0; i < structure->mNumChildren; ++i)
        if (structure->mppChild[i] == module) return i;
    return -9;
}
void Collect(const TSModul* structure, Shape& shape) {
    for (int c = -1; c < structure->mNumChildren; ++c) {
        const TSModul* module = c < 0 ? structure : structure->mppChild[c];
        for (int i = 0; i < module->mNumInPorts; ++i) {
            if (module->IsStructure()) shape.ports.push_back(module->mppInPort[i]);
            const TOutPort* source = module->mppInPort[i]->mpSource;
            if (source == nullptr || c < 0) continue;
            const TSModul* from = source->mpMod;
            int output = -1;
            for (int o = 0; o < from->mNumOutPorts; ++o)
                if (from->mppOutPort[o] == source) output = o;
            shape.wires.push_back({PlaceOf(structure, from), output, c, i});
        }
        for (int o = 0; module->IsStructure() && o < module->mNumOutPorts; ++o)
            shape.ports.push_back(module->mppOutPort[o]);
        if (c >= 0 && module->IsStructure()) Collect(module, shape);
    }
}
Shape ShapeOf(const TSModul* structure) {
    Shape shape;
    Collect(structure, shape);
    return shape;
}

} // namespace pastetest

// The pasted macro's ports are created through the history: undo takes them out of the macro and
// redo puts the same ports back, with every wire at and inside the macro.
TEST(Paste, APastedMacroGetsItsPortsBackWithTheirWiresOnRedo) {
    pastetest::MacroClipboard t;
    t.undo().Clear();
    t.PasteInto(t.target);
    ASSERT_EQ(t.target->mNumChildren, 3);
    TSModul* macro = t.target->mppChild[1];
    ASSERT_EQ(macro->mType, MT_Macro);
    ASSERT_EQ(macro->mNumInPorts, 2);
    ASSERT_EQ(macro->mNumOutPorts, 1);
    const pastetest::Shape pasted = pastetest::ShapeOf(t.target);
    EXPECT_EQ(pasted.wires, pastetest::ShapeOf(t.source).wires);
    ASSERT_EQ(pasted.wires.size(), 5u);
    for (int round = 0; round < 2; ++round) {
        t.ensemble.Undo();
        EXPECT_EQ(t.target->mNumChildren, 0);
        // The macro waits in the history without its ports and children.
        EXPECT_EQ(macro->mNumInPorts, 0);
        EXPECT_EQ(macro->mNumOutPorts, 0);
        EXPECT_EQ(macro->mNumChildren, 0);
        t.ensemble.Redo();
        EXPECT_EQ(pastetest::ShapeOf(t.target), pasted);
        EXPECT_EQ(macro->mppChild[0]->mTerminalIndex, 0);
        EXPECT_EQ(macro->mppChild[1]->mTerminalIndex, 1);
    }
    EXPECT_FALSE(t.undo().CanRedo());
    t.undo().Clear();
}

// A paste that fails anywhere in the copy, inside the macro's ports or children included, leaves
// no step: an undo afterwards takes back the step before it and nothing of the paste.
TEST(Paste, AFailedPasteOfAMacroLeavesNothingToUndo) {
    pastetest::MacroClipboard t;
    t.undo().Clear();
    const int step = std::max(1, t.written / 97);
    int failures = 0;
    for (int cut = 0; cut < t.written; cut += step) {
        SCOPED_TRACE(cut);
        t.Create(t.target, MT_Constant);
        const int steps = t.undo().GetStepCount();
        try {
            pastetest::PasteBytes(t.ensemble, t.target, cut);
        } catch (const std::exception&) {
        }
        if (t.target->mNumChildren != 1) continue; // the cut left a paste that reads
        ++failures;
        EXPECT_EQ(t.undo().GetStepCount(), steps);
        t.ensemble.Undo();
        EXPECT_EQ(t.target->mNumChildren, 0);
        EXPECT_FALSE(t.undo().CanUndo());
    }
    EXPECT_GT(failures, 90);
}
