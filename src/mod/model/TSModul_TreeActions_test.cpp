// The module-tree actions of the structure editor: selection and the wires that follow it, the
// selection queries, names of terminals and Constants, and the ensemble's protection.
#include "TSModul.h"

#include "EditTestSupport_test.h"
#include "ModViewData.h"
#include "TInstr.h"
#include "Wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using edittest::EditStructure;

namespace treeactionstest {

std::string Text(const TStr& s) {
    return std::string(s.GetText(), static_cast<std::size_t>(s.GetLength()));
}

// The wire that ends at the module's input.
Wire* WireInto(TSModul* module, int input) {
    return module->mppInPort[input]->mpWire;
}

// A module whose box is shown: the data holds a box (any address stands for it).
void GiveBox(TSModul* module) {
    static int box = 0;
    module->GetModViewData()->SetView(reinterpret_cast<ModView*>(&box));
}

class TreeActions : public ::testing::Test {
protected:
    modtest::RecordingObserver& Observer() { return s.controller; }
    EditStructure s;
};

// Selecting A selects all of A's wires, also the one from unselected B; deselecting A deselects
// that one, while the wire between A and selected C stays selected.
TEST_F(TreeActions, WiresFollowTheSelectionOfBothEnds) {
    TSModul* a = s.Create(MT_Adder);
    TSModul* b = s.Create(MT_Adder);
    TSModul* c = s.Create(MT_Adder);
    TSModul* d = s.Create(MT_Adder);
    s.Wire(b, 0, a, 0);
    s.Wire(a, 0, c, 0);
    s.Wire(b, 0, d, 0);
    for (TSModul* m : {a, b, c, d})
        GiveBox(m);
    Wire* fromB = WireInto(a, 0);
    Wire* toC = WireInto(c, 0);
    Wire* other = WireInto(d, 0);
    c->Select();
    a->Select();
    EXPECT_TRUE(fromB->IsSelected());
    EXPECT_TRUE(toC->IsSelected());
    EXPECT_FALSE(other->IsSelected());
    a->Deselect();
    EXPECT_FALSE(fromB->IsSelected());
    EXPECT_TRUE(toC->IsSelected());
    EXPECT_EQ(a->mSelected, 0);
    EXPECT_EQ(c->mSelected, 1);
}

// A module without a box selects no wire; a selected module selected again tells nobody, but its
// wires are selected again.
TEST_F(TreeActions, SelectingTwiceNotifiesOnceAndReselectsWires) {
    TSModul* a = s.Create(MT_Adder);
    TSModul* b = s.Create(MT_Adder);
    s.Wire(b, 0, a, 0);
    Wire* wire = WireInto(a, 0);
    a->Select();
    EXPECT_FALSE(wire->IsSelected());
    a->Deselect();
    GiveBox(a);
    a->Select();
    EXPECT_TRUE(wire->IsSelected());
    wire->SetSelected(false);
    b->Deselect();
    a->Select();
    EXPECT_TRUE(wire->IsSelected());
    EXPECT_EQ(Observer().browserSelections, (std::vector<TSModul*>{a, a}));
    EXPECT_EQ(Observer().browserDeselections, (std::vector<TSModul*>{a}));
    EXPECT_EQ(Observer().currentInstruments.size(), 2u);
    EXPECT_EQ(Observer().currentInstruments.back(), a->mpInstr);
}

// The single selected module and the instrument of the selection over a tree of two instruments.
TEST_F(TreeActions, SelectionQueriesOverTheTree) {
    TSModul* top = s.top.get();
    TSModul* first = s.Create(top, MT_Instrument);
    TSModul* second = s.Create(top, MT_Instrument);
    TSModul* x = s.Create(first, MT_Adder);
    TSModul* y = s.Create(first, MT_Adder);
    TSModul* z = s.Create(second, MT_Adder);
    EXPECT_EQ(top->GetSingleSelectedModule(), nullptr);
    EXPECT_EQ(first->GetSelectionInstrument(), first->mpInstr);
    x->Select();
    EXPECT_EQ(top->GetSingleSelectedModule(), x);
    EXPECT_EQ(top->GetSelectionInstrument(), first->mpInstr);
    y->Select();
    EXPECT_EQ(top->GetSingleSelectedModule(), nullptr);
    EXPECT_EQ(top->GetSelectionInstrument(), first->mpInstr);
    z->Select();
    EXPECT_EQ(top->GetSelectionInstrument(), nullptr);
    EXPECT_EQ(second->GetSingleSelectedModule(), z);
    top->DeselectAll();
    for (TSModul* m : {x, y, z})
        EXPECT_EQ(m->mSelected, 0);
}

// Renaming a terminal renames the structure's port of its index; renaming it to the same name does
// nothing more. A Constant takes a name that reads as a number as its value and keeps its value
// for any other text.
TEST_F(TreeActions, RenameMirrorsTerminalsAndSetsConstants) {
    TSModul* macro = s.Create(MT_Macro);
    edittest::AddTerminal(s, macro, MT_In);
    TSModul* in = edittest::AddTerminal(s, macro, MT_In);
    TSModul* out = edittest::AddTerminal(s, macro, MT_Out);
    in->Rename(TStr("Freq"));
    out->Rename(TStr("Level"));
    EXPECT_EQ(Text(macro->mppInPort[1]->mName), "Freq");
    EXPECT_NE(Text(macro->mppInPort[0]->mName), "Freq");
    EXPECT_EQ(Text(macro->mppOutPort[0]->mName), "Level");
    const std::size_t portRenames = Observer().inRenames.size();
    in->Rename(TStr("Freq"));
    EXPECT_EQ(Observer().inRenames.size(), portRenames);
    EXPECT_EQ(Observer().moduleRenames.back(), in);

    TSModul* constant = s.Create(MT_Constant);
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {{"0.25", 0.25f}, {"abc", 0.25f}, {"-3", -3.0f},
                          {"2x", -3.0f},   {" 5", -3.0f},  {"", -3.0f}};
    for (const Case& c : cases) {
        constant->Rename(TStr(c.text));
        EXPECT_EQ(Text(constant->mName), c.text);
        EXPECT_EQ(constant->GetRangeMin(), c.value) << c.text;
    }
}

// Protection locks every instrument's panel; lifting it leaves each instrument's own lock.
TEST_F(TreeActions, ProtectionLocksEveryInstrumentPanel) {
    TSModul* first = s.Create(s.top.get(), MT_Instrument);
    TSModul* macro = s.Create(s.top.get(), MT_Macro);
    TSModul* inner = s.Create(macro, MT_Instrument);
    s.top->ApplyEnsembleProtection(true);
    for (TSModul* m : {s.top.get(), first, inner})
        EXPECT_TRUE(m->mpInstr->IsPanelLocked());
    s.top->ApplyEnsembleProtection(false);
    EXPECT_TRUE(inner->mpInstr->IsPanelLocked());
}

// What the map editor is told: it shows one sampler's map.
class MapEditorObserver : public modtest::RecordingObserver {
public:
    bool MapEditorShows(const TSModul* module) const override { return module == shown; }
    void UpdateMapEditor(TSModul* module) override { updates.push_back(module); }
    const TSModul* shown = nullptr;
    std::vector<TSModul*> updates;
};

// A sampler that played another sample (any thread) only marks itself; the ensemble's next timer
// tick hands it to the map editor when the editor shows its map, once.
TEST_F(TreeActions, ThePlayedSampleReachesTheMapEditorOnTheNextTick) {
    MapEditorObserver observer;
    s.ensemble.mpObserver = &observer;
    TSModul* shownSampler = s.Create(MT_Sampler);
    TSModul* otherSampler = s.Create(MT_Sampler);
    ASSERT_NE(shownSampler->mpSampleMap, nullptr);
    observer.shown = shownSampler;
    shownSampler->NotifyMapEditorSampleChanged(nullptr);
    otherSampler->NotifyMapEditorSampleChanged(nullptr);
    EXPECT_TRUE(observer.updates.empty());
    s.ensemble.OnTimer();
    EXPECT_EQ(observer.updates, (std::vector<TSModul*>{shownSampler}));
    s.ensemble.OnTimer();
    EXPECT_EQ(observer.updates.size(), 1u);
    s.ensemble.mpObserver = &s.controller;
}

} // namespace treeactionstest
