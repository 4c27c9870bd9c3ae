// The browser's content lists on the form 95: the Struct tab's module nodes with their icons and a
// sampler's map, the Wiring tab's port nodes and port lists, the icon tags of a folder's files,
// and the lists following selection and renames.
#include "BrowserFormCore.h"

#include "BrowserTestSupport_test.h"

#include "DocumentAccess.h"
#include "EditTestSupport_test.h"
#include "Files/FileTypeManager_GP.h"
#include "Form_KGL.h"
#include "Init_KGL.h"
#include "ModuleTypeId.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "TAudioFileMap.h"
#include "TAudioFileMap_test.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TOutPort.h"
#include "TRecordBuffer.h"
#include "TSModul.h"
#include "UndoManager.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Node = BrowserTreeControl::Node;

// A browser form loaded from its resource over a structure of the test's own.
class BrowserLists : public ::testing::Test {
protected:
    void SetUp() override {
        libraries.Start();
        // A fatal assertion inside Start leaves that function alone, so SetUp has to stop by
        // itself.
        if (HasFatalFailure()) return;
        core = std::make_unique<BrowserFormCore>(nullptr, *form);
        // The form needs its resource manager before it can load the browser's form from a
        // resource.
        form->setResourceManager(&libraries.resources);
        ASSERT_TRUE(form->loadFromResource(BrowserFormCore::kFormId));
        form->updateAppearance();
        // The folder and the structure are handed over before OnLoad, so the browser has both when
        // it starts up.
        core->SetDisksFolder(folder.path.string());
        core->SetTopStructure(s.top.get());
        core->OnLoad();
        ASSERT_TRUE(core->IsLoaded());
    }
    void TearDown() override {
        // The core was built on a reference to the form, so it goes first. The controls and the
        // form follow while the libraries are still running.
        core.reset();
        form->deleteAllControls();
        form.reset();
        libraries.End();
    }
    QX::KGL::ListControl& List() const { return *core->GetList(); }
    // Reads the shown texts from top to bottom, so a comparison checks the sort order as well as
    // the content.
    std::vector<std::string> Column(int32_t column) const {
        std::vector<std::string> texts;
        for (int32_t r = 0; r < List().getRowCount(); ++r)
            texts.push_back(List().getRow(r)->texts[static_cast<size_t>(column)]);
        return texts;
    }
    std::vector<std::string> Texts(const Node* node) const {
        std::vector<std::string> texts;
        for (const auto& child : node->children)
            texts.push_back(child->text);
        return texts;
    }
    Node* Child(const Node* node, const std::string& text) const {
        return browsertest::ChildNamed(node, text);
    }
    // at() throws when the root is missing, which fails the test instead of reading past the end.
    Node* Root(size_t i) const { return core->GetTree()->getRoot()->children.at(i).get(); }
    void Select(Node* node) { browsertest::SelectNode(*core, node); }
    void Expand(Node* node) { browsertest::ExpandNode(*core, node); }
    // Imitates a mouse release on a tab switch. Pressing the switch of the Struct tab while it is
    // shown leaves the tab, so two presses in a row go away and come back, or the other way round.
    void Tab(int32_t id) {
        QX::UIA::MouseButtonEvent release{1, 1, 0, 1, 2};
        QX::KGL::SwitchEvent event{QX::UIA::kEventMouseButton, &release, 0};
        core->controlChanged(id, QX::KGL::kNotifyValueChanged, &event);
    }
    TSModul* Named(TSModul* parent, int type, const char* name) {
        // A null parent puts the module directly into the test's top structure.
        TSModul* module = parent != nullptr ? s.Create(parent, type) : s.Create(type);
        module->SetName(TStr(name));
        return module;
    }

    maptest::Folder folder;
    edittest::EditStructure s;
    browsertest::Libraries libraries;
    std::unique_ptr<QX::KGL::Form> form = std::make_unique<QX::KGL::Form>();
    // Declared after the form it refers to, so that it would also be destroyed before it.
    std::unique_ptr<BrowserFormCore> core;
};

TEST_F(BrowserLists, TheStructTabShowsSampleHoldersAndASamplersMap) {
    TSModul* keys = Named(nullptr, MT_Instrument, "Keys");
    TSModul* one = Named(keys, MT_Sampler, "One");
    TSModul* two = Named(keys, MT_Sampler, "Two");
    Named(keys, MT_Sampler, "Empty");
    Named(keys, MT_Constant, "Level");
    TSModul* filter = Named(keys, MT_Macro, "Filter");
    // The first two numbers are the key range that the list shows as left and right.
    ASSERT_NE(SampleMapOf(*one)->AddSamples(folder.Wav("solo.wav", 10), 0, 127, 0, 127, 60), nullptr);
    // The lower range is added first, but its file name sorts last. The expected rows below thus
    // prove that the list is ordered by name and not by map position.
    ASSERT_NE(SampleMapOf(*two)->AddSamples(folder.Wav("b.wav", 10), 0, 59, 0, 127, 30), nullptr);
    ASSERT_NE(SampleMapOf(*two)->AddSamples(folder.Wav("A.wav", 10), 60, 127, 0, 127, 90), nullptr);

    // The modules are made before the tab is shown, because the tree takes its nodes when it is
    // built.
    Tab(BrowserFormCore::kStructSwitch);
    Node* top = Root(0);
    ASSERT_EQ(Texts(top), (std::vector<std::string>{"Keys"}));
    Node* keysNode = Child(top, "Keys");
    EXPECT_EQ(keysNode->icon, 8);
    EXPECT_EQ(Child(keysNode, "Snapshots"), nullptr) << "no bank holds a used snapshot";
    // The children appear on expanding. The exact list below also rules out a "Snapshots" node.
    Expand(keysNode);
    // A sampler with an empty map and a Constant hold no audio: no node.
    ASSERT_EQ(Texts(keysNode), (std::vector<std::string>{"One", "Two", "Filter"}));
    EXPECT_EQ(Child(keysNode, "One")->icon, 12) << "one map entry";
    EXPECT_EQ(Child(keysNode, "Two")->icon, 13) << "two map entries";
    EXPECT_EQ(Child(keysNode, "Filter")->icon, 9);
    // The instrument's list: its macro only.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Filter"}));

    // The sampler's map: names sorted without regard to case, keys right-aligned, no selection.
    Select(Child(keysNode, "Two"));
    EXPECT_EQ(List().titles[1], "Name");
    EXPECT_EQ(List().titles[2], "left");
    EXPECT_EQ(List().titles[3], "right");
    EXPECT_EQ(List().widths[4], -1);
    EXPECT_EQ(List().getSelectionMode(), 0u);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"A.wav", "b.wav"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{" 60", "  0"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"127", " 59"}));
    EXPECT_EQ(List().getRow(0)->icon, 12);
    // Back on the instrument (after the map's list, which selects nothing): the selected macro's
    // row is selected.
    filter->Select();
    Select(keysNode);
    ASSERT_EQ(Column(1), (std::vector<std::string>{"Filter"}));
    EXPECT_TRUE(List().getRow(0)->selected);

    // A tape deck with audio: its node and its one-row list of the tape's file.
    TSModul* deck = Named(keys, MT_Tapedeck1Ch, "Deck");
    ASSERT_NE(TapeDeckOf(*deck), nullptr);
    // 300 is the length that the Samples column must show, padded to eight characters.
    TapeDeckOf(*deck)->Load(folder.Wav("take.wav", 300));
    ASSERT_TRUE(deck->HasSampleData());
    // Leaves the Struct tab and returns to it, which builds the tree again with the deck in it.
    // The former nodes are gone after that, so keysNode has to be looked up anew.
    Tab(BrowserFormCore::kStructSwitch);
    Tab(BrowserFormCore::kStructSwitch);
    keysNode = Child(Root(0), "Keys");
    Expand(keysNode);
    ASSERT_NE(Child(keysNode, "Deck"), nullptr);
    EXPECT_EQ(Child(keysNode, "Deck")->icon, 12);
    Select(Child(keysNode, "Deck"));
    EXPECT_EQ(List().titles[1], "Name");
    EXPECT_EQ(List().titles[2], "Samples");
    EXPECT_EQ(List().widths[3], -1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"take.wav"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"     300"}));

    // A stored snapshot gives the instrument its "Snapshots" node.
    ASSERT_NE(OwningInstrument(*keys), nullptr);
    // A result below zero would mean that no snapshot was stored, and the node checks further down
    // would then prove nothing.
    ASSERT_GE(OwningInstrument(*keys)->StoreSnapshot(3, TStr("Soft"), true, 0), 0);
    Tab(BrowserFormCore::kStructSwitch);
    Tab(BrowserFormCore::kStructSwitch);
    keysNode = Child(Root(0), "Keys");
    Expand(keysNode);
    ASSERT_NE(Child(keysNode, "Snapshots"), nullptr);
    // The node stands before the modules, because ExpandModule adds it before the children.
    EXPECT_EQ(keysNode->children.front()->text, "Snapshots");
    EXPECT_EQ(Child(keysNode, "Snapshots")->icon, 20);
    EXPECT_EQ(BrowserTreeControl::ItemOf(Child(keysNode, "Snapshots"))->kind,
              BrowserFormCore::kSnapshotsItem);
}

TEST_F(BrowserLists, SelectionAndRenamesReachTheTreeAndTheListWithoutARefill) {
    TSModul* keys = Named(nullptr, MT_Instrument, "Keys");
    TSModul* first = Named(keys, MT_Macro, "First");
    TSModul* second = Named(keys, MT_Macro, "Second");
    Tab(BrowserFormCore::kStructSwitch);
    Node* top = Root(0);
    ASSERT_EQ(core->GetShownNode(), top);

    // A module selected elsewhere: its structure's node is shown and its row selected.
    core->NotifyModuleSelected(second);
    ASSERT_NE(core->GetShownNode(), nullptr);
    EXPECT_EQ(core->GetShownNode()->text, "Keys");
    EXPECT_EQ(core->GetTree()->getSelectedNode(), core->GetShownNode());
    ASSERT_EQ(Column(1), (std::vector<std::string>{"First", "Second"}));
    EXPECT_FALSE(List().getRow(0)->selected);
    EXPECT_TRUE(List().getRow(1)->selected);
    // The parent is shown already, so the list is not filled again and the row of "Second" keeps
    // its selection.
    core->NotifyModuleSelected(first);
    EXPECT_TRUE(List().getRow(0)->selected) << "several rows may be selected";
    EXPECT_TRUE(List().getRow(1)->selected);
    core->NotifyModuleDeselected(second);
    EXPECT_FALSE(List().getRow(1)->selected);

    // A rename: the node and the row take the name, the row keeps its place in the list.
    Expand(core->GetShownNode());
    ASSERT_NE(Child(core->GetShownNode(), "First"), nullptr);
    // The row's address is kept to tell an edited row from one that was made again with the same
    // text.
    const QX::KGL::ListControl::Row* row = List().getRow(0);
    first->SetName(TStr("Zeta"));
    core->NotifyModuleRenamed(first);
    EXPECT_EQ(List().getRow(0), row) << "the list was not filled again";
    // "Zeta" would sort after "Second", yet it is still expected in row 0: a rename does not sort
    // the list.
    EXPECT_EQ(row->texts[1], "Zeta");
    EXPECT_EQ(row->sortTexts[1], "zeta");
    EXPECT_NE(Child(core->GetShownNode(), "Zeta"), nullptr);

    // On another tab the notifications change nothing.
    Tab(BrowserFormCore::kModulesSwitch);
    // The catalogue's rows are recorded first, so that a notification meant for the Struct tab can
    // be shown to leave them alone.
    const std::vector<std::string> catalogue = Column(1);
    core->NotifyModuleSelected(second);
    EXPECT_EQ(core->CurrentTab(), BrowserFormCore::kModulesSwitch);
    EXPECT_EQ(Column(1), catalogue);
}

TEST_F(BrowserLists, TheWiringTabListsThePortsAndFollowsPortAndModuleRenames) {
    TSModul* in = Named(nullptr, MT_AudioIn, "Input");
    TSModul* out = Named(nullptr, MT_AudioOut, "Output");
    // A Constant is not one of the listed module types, so it must be missing from the roots.
    Named(nullptr, MT_Constant, "Level");
    Tab(BrowserFormCore::kWiringSwitch);
    ASSERT_EQ(Texts(core->GetTree()->getRoot()), (std::vector<std::string>{"Input", "Output"}));
    Node* inRoot = Root(0);
    EXPECT_EQ(inRoot->icon, 21);
    EXPECT_EQ(Root(1)->icon, 22);
    // The Audio In declares outputs but no inputs, so expanding it may add output nodes alone.
    EXPECT_FALSE(core->HasListedInputs(*in));
    EXPECT_TRUE(core->HasListedOutputs(*in));
    Expand(inRoot);
    ASSERT_EQ(static_cast<int32_t>(inRoot->children.size()), OutputCountOf(*in)) << "its outputs only";
    EXPECT_EQ(inRoot->children.front()->icon, 24);

    // The first output's list: every input of the Audio Out, "  X" on the one it feeds.
    TOutPort* source = OutputOf(*in, 0);
    // The second input is wired, not the first, so a mark that is simply put on the first row
    // would be noticed.
    TInPort* target = InputOf(*out, 1);
    s.undo().Execute(std::make_unique<WireCreateCommand>(target, source));
    // The first child stands for output 0, which is the wired source, since port nodes are made in
    // index order.
    Select(inRoot->children.front().get());
    EXPECT_EQ(List().titles[3], "Input");
    ASSERT_EQ(List().getRowCount(), InputCountOf(*out));
    for (int32_t r = 0; r < List().getRowCount(); ++r) {
        const QX::KGL::ListControl::Row& listed = *List().getRow(r);
        // Rows are identified by the port address in their data, so the check does not depend on
        // how the list is sorted.
        EXPECT_EQ(listed.texts[1], listed.data == reinterpret_cast<intptr_t>(target) ? "  X" : "") << r;
        EXPECT_EQ(listed.texts[2], "Output");
    }

    // Renames while the rows are shown: the module's name in column 2, the port's in column 3.
    const QX::KGL::ListControl::Row* row = List().getRow(0);
    out->SetName(TStr("Speakers"));
    core->NotifyModuleRenamed(out);
    // All rows belong to the one Audio Out, so its new name has to appear in each of them.
    EXPECT_EQ(Column(2), std::vector<std::string>(static_cast<size_t>(InputCountOf(*out)), "Speakers"));
    EXPECT_EQ(Root(1)->text, "Speakers");
    target->SetName(TStr("Right"));
    core->NotifyInPortRenamed(target);
    // The row is searched by the port, as its position depends on the sort column.
    const int32_t targetRow = List().findRowByData(reinterpret_cast<intptr_t>(target));
    ASSERT_GE(targetRow, 0);
    EXPECT_EQ(List().getRow(targetRow)->texts[3], "Right");
    EXPECT_EQ(List().getRow(0), row) << "the list was not filled again";
}

TEST_F(BrowserLists, AFoldersRowsCarryTheIconOfTheirType) {
    // The names begin with a to j, so the rows are expected in the order of this table. "f.AIF"
    // checks that capitals in the extension do not matter.
    struct Case {
        const char* file;
        int32_t tag;
    } cases[] = {{"a.ens", 7},  {"b.ism", 8},  {"c.mdl", 9},  {"d.ssf", 10}, {"e.wav", 12},
                 {"f.AIF", 12}, {"g.sd2", 12}, {"h.map", 13}, {"i.mid", 14}, {"j.qtf", 15}};
    for (const Case& c : cases)
        std::ofstream(folder.path / c.file) << "x";
    // A text file has an icon tag but is not a listed type, so it must not add a row.
    std::ofstream(folder.path / "k.txt") << "x";
    // The first press shows the Struct tab and the second leaves it for the folder tab, which then
    // reads the files written above.
    Tab(BrowserFormCore::kStructSwitch);
    Tab(BrowserFormCore::kStructSwitch);
    ASSERT_EQ(core->CurrentTab(), 3);
    ASSERT_EQ(List().getRowCount(), static_cast<int32_t>(std::size(cases))) << "the text file is not listed";
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(List().getRow(static_cast<int32_t>(i))->texts[1], cases[i].file);
        EXPECT_EQ(List().getRow(static_cast<int32_t>(i))->icon, cases[i].tag) << cases[i].file;
    }
    // These paths need not exist, because the tag depends on the extension alone. The last one has
    // an extension without a tag and gives -1.
    EXPECT_EQ(BrowserFormCore::FileTypeIcon(QX::GP::FileName("C:\\pictures\\back.tga")), 16);
    EXPECT_EQ(BrowserFormCore::FileTypeIcon(QX::GP::FileName("C:\\notes\\read.TXT")), 17);
    EXPECT_EQ(BrowserFormCore::FileTypeIcon(QX::GP::FileName("C:\\notes\\read.doc")), -1);
}

TEST_F(BrowserLists, OnlyShownBrowsersRefreshTheirFolderTab) {
    // A second browser; each shows its Macros tab, with a node that a rebuild takes away.
    std::unique_ptr<QX::KGL::Form> otherForm = std::make_unique<QX::KGL::Form>();
    auto other = std::make_unique<BrowserFormCore>(nullptr, *otherForm);
    otherForm->setResourceManager(&libraries.resources);
    ASSERT_TRUE(otherForm->loadFromResource(BrowserFormCore::kFormId));
    otherForm->updateAppearance();
    other->OnLoad();
    // Browsers enter the list as they are made, so the hidden one comes first in the sweep and the
    // shown one must still be reached.
    ASSERT_EQ(gBrowsers, (std::vector<BrowserFormCore*>{core.get(), other.get()}));
    Tab(BrowserFormCore::kMacrosSwitch);
    ASSERT_TRUE(other->SelectTab(BrowserFormCore::kMacrosSwitch, true));
    // The extra node is a marker: it survives if the tab is left alone and disappears if the tab
    // is built again.
    for (BrowserFormCore* browser : gBrowsers)
        ASSERT_NE(browser->GetTree()->AddItemNode(browser->GetTree()->getRoot(), "stale", false), nullptr);
    core->SetShownTest([] { return false; });
    // Counts how often the shown test runs. Without the guard, the sweep inside it would ask again
    // and never come to an end.
    int32_t asked = 0;
    other->SetShownTest([&] {
        ++asked;
        // A sweep started during the sweep returns at once.
        BrowserFormCore::RefreshAllBrowsers();
        return true;
    });
    BrowserFormCore::RefreshAllBrowsers();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Texts(core->GetTree()->getRoot()), (std::vector<std::string>{"stale"})) << "a hidden browser";
    EXPECT_TRUE(other->GetTree()->getRoot()->children.empty()) << "the shown browser built its tab again";
    EXPECT_EQ(other->CurrentTab(), BrowserFormCore::kMacrosSwitch);
    // Taken down in the same order as in TearDown, the core before the controls. The last check
    // shows that a destroyed browser leaves the list of all browsers.
    other.reset();
    otherForm->deleteAllControls();
    EXPECT_EQ(gBrowsers, (std::vector<BrowserFormCore*>{core.get()}));
}

} // namespace
