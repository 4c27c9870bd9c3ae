/*
 * Tests of the browser form's core, run against a real form, a temporary folder and, for the
 * structure tabs, an editable ensemble. A test reaches the core by sending mouse events to the
 * list control, by handing it control notifications, or by calling it directly, and then reads
 * back the tree, the list rows, the undo step count or the drag state. The fixture builds and
 * takes down everything in a fixed order, since the core works on the form and the form on the
 * resource library. Structures and windows made inside a test live shorter than the core, so the
 * test detaches them before it returns. Drag state and drag formats are shared by the whole
 * process, so tests that change them put them back.
 */
#include "BrowserFormCore.h"

#include "BrowserTestSupport_test.h"

#include "Files/FileTypeManager_GP.h"
#include "DocumentAccess.h"
#include "DragDrop_UIA.h"
#include "WindowViewCore.h"
#include "EditTestSupport_test.h"
#include "Form_KGL.h"
#include "ModuleTypeId.h"
#include "RecordMutation_test.h"
#include "SnapshotBankFileHeader.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TOutPort.h"
#include "UndoManager.h"
#include "Init_KGL.h"
#include "ModuleCatalogue.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SwitchControl_KGL.h"
#include "ToolWindowProperties.h"
#include "WindowBase_UIA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Node = BrowserTreeControl::Node;

class BrowserForm : public ::testing::Test {
protected:
    // A fatal assertion inside Start() only leaves Start() itself, so the failure has to be asked
    // for here; without that check the set-up would go on with no resources. TearDown runs even
    // after this early return and copes with a core that was never made.
    void SetUp() override {
        libraries.Start();
        if (HasFatalFailure()) return;
        // The test's name keeps the folders of this fixture's tests apart. The same seed and name
        // can come up again in a later run, so whatever is left under that path is removed before
        // the folder is filled.
        root = fs::temp_directory_path() /
               ("tessorn-browser-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "Sub" / "Deeper");
        // The names mix upper and lower case to test the sorting, notes.txt is of a kind the
        // browser leaves out, and inner.ism is seen only when Sub itself is shown. Each file holds
        // just "x", so Bank.ssf has the extension of a snapshot file but not the content of one.
        // The folders must exist already, as ofstream does not create them.
        for (const char* name : {"b.wav", "A.ens", "c.MID", "notes.txt", "Bank.ssf", "Sub/inner.ism"})
            std::ofstream(root / name) << "x";
        // The core is made on a form that is still empty. The form needs its resource manager
        // before it can load its controls, and the core's OnLoad comes after both.
        core = std::make_unique<BrowserFormCore>(nullptr, form);
        form.setResourceManager(&libraries.resources);
        ASSERT_TRUE(form.loadFromResource(BrowserFormCore::kFormId));
        form.updateAppearance();
        // Set before OnLoad so that the tree's first root is this temporary folder; the Disks
        // tests take the first root for it and expect its files in the list.
        core->SetDisksFolder(root.string());
        core->OnLoad();
        ASSERT_TRUE(core->IsLoaded());
    }
    // The core goes first because it uses the form. After formHolder is reset the reference "form"
    // no longer refers to a living object, so nothing below that point may use it. A test that has
    // already destroyed the core is fine here, since resetting an empty pointer does nothing.
    void TearDown() override {
        core.reset();
        form.deleteAllControls();
        // The form goes before the library that its regions come from.
        formHolder.reset();
        fs::remove_all(root);
        libraries.End();
    }
    // Reads one column, counted from 0, from top to bottom in the order the list shows. Every row
    // must have that column, as the index is not checked.
    std::vector<std::string> Column(int32_t column) const {
        std::vector<std::string> texts;
        QX::KGL::ListControl* list = core->GetList();
        for (int32_t r = 0; r < list->getRowCount(); ++r)
            texts.push_back(list->getRow(r)->texts[static_cast<size_t>(column)]);
        return texts;
    }
    Node* Child(Node* node, const std::string& text) const { return browsertest::ChildNamed(node, text); }
    void Select(Node* node) { browsertest::SelectNode(*core, node); }
    void Expand(Node* node) { browsertest::ExpandNode(*core, node); }
    // Hands the core a button release as if the switch had sent it; the switch control itself
    // takes no part. The event and the release live on the stack, so they are valid only during
    // the call. Clicking the switch of the tab that is already shown leads back to the Disks tab,
    // which several tests use to clean up.
    void Click(int32_t id) {
        QX::UIA::MouseButtonEvent release{1, 1, 0, 1, 2};
        QX::KGL::SwitchEvent event{QX::UIA::kEventMouseButton, &release, 0};
        core->controlChanged(id, QX::KGL::kNotifyValueChanged, &event);
    }
    bool Shown(int32_t id) const { return form.getControl(id)->isVisible(); }
    // The left button pressed on a row of the list (with the modifiers), as the window hands it on.
    void PressRow(int32_t row, int32_t modifiers) {
        // The press lands in the middle of the cell in column 1. With modifiers a release follows
        // and the click is complete; without them the button stays down, which is what DragFromRow
        // needs to go on from the press to a drag.
        const QX::KGL::Rect cell = core->GetList()->getCellRect(row, 1);
        QX::UIA::MouseButtonEvent press{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2, modifiers,
                                        1, 1};
        core->GetList()->handleEvent(QX::UIA::kEventMouseButton, &press);
        QX::UIA::MouseButtonEvent release = press;
        release.action = 2;
        if (modifiers != 0) core->GetList()->handleEvent(QX::UIA::kEventMouseButton, &release);
    }
    // A press on the row and a move of the pointer: the list's drag start.
    void DragFromRow(int32_t row) {
        PressRow(row, 0);
        // The pointer ends 6 pixels below the row's cell with the button still held, so the move
        // leaves the cell and the list starts its drag.
        const QX::KGL::Rect cell = core->GetList()->getCellRect(row, 1);
        QX::UIA::MouseMoveEvent move{cell.left + 4, cell.bottom + 6, 0};
        core->GetList()->handleEvent(QX::UIA::kEventMouseMove, &move);
    }

    browsertest::Libraries libraries;
    // Declared before "form", because members are initialised in the order of declaration and the
    // reference is bound to the object held here. The core is declared later still and is
    // therefore destroyed earlier.
    std::unique_ptr<QX::KGL::Form> formHolder = std::make_unique<QX::KGL::Form>();
    QX::KGL::Form& form = *formHolder;
    std::unique_ptr<BrowserFormCore> core;
    fs::path root;
};

// The expected list is worked out from the folder itself and then also compared with a written-out
// list, so a mistake in the computation cannot pass unnoticed.
TEST_F(BrowserForm, AFolderListsItsFilesOfKnownKindsSortedWithoutRegardToCase) {
    EXPECT_EQ(form.getControl(BrowserFormCore::kUnused), nullptr) << "control 6 is taken out";
    EXPECT_EQ(core->CurrentTab(), 3);
    Node* top = core->GetTree()->getRoot()->children.front().get();
    EXPECT_EQ(core->GetShownNode(), top) << "the first root is shown";
    // The files a search of the folder finds, of the kinds the browser lists.
    std::vector<std::string> expected;
    // The iterator does not go into subfolders, so Sub/inner.ism is left out, and it promises no
    // order, hence the sort below. Extensions are compared in lower case, so c.MID counts as
    // ".mid".
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension == ".wav" || extension == ".ens" || extension == ".mid" || extension == ".ssf")
            expected.push_back(entry.path().filename().string());
    }
    // Compares lower-case copies, so the names themselves keep their case. "b.wav" comes before
    // "Bank.ssf" because the two differ first at the second character, where '.' sorts before 'a'.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        std::string la = a, lb = b;
        std::transform(la.begin(), la.end(), la.begin(), ::tolower);
        std::transform(lb.begin(), lb.end(), lb.begin(), ::tolower);
        return la < lb;
    });
    EXPECT_EQ(Column(1), expected);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"A.ens", "b.wav", "Bank.ssf", "c.MID"}));

    // The folder's nodes: its subfolder and its snapshot file, sorted.
    Expand(top);
    std::vector<std::string> children;
    for (const auto& child : top->children)
        children.push_back(child->text);
    EXPECT_EQ(children, (std::vector<std::string>{"Bank.ssf", "Sub"}));
    Node* bank = Child(top, "Bank.ssf");
    // The file holds a single character, so in place of snapshot names the list shows one row with
    // the message.
    Select(bank);
    EXPECT_EQ(core->GetList()->getRow(0)->texts[0], "Invalid snapshot file!");
}

// The path walked is folder, Sub, Back, Forward, Up. Back and Forward only move within the
// history, while Up adds an entry, so the three entries at the end are the folder, Sub and the
// folder again.
TEST_F(BrowserForm, BackUpAndForwardFollowTheHistory) {
    Node* top = core->GetTree()->getRoot()->children.front().get();
    EXPECT_FALSE(Shown(BrowserFormCore::kBackSwitch));
    EXPECT_FALSE(Shown(BrowserFormCore::kForwardSwitch));
    EXPECT_FALSE(Shown(BrowserFormCore::kUpSwitch)) << "a root";
    Expand(top);
    Node* sub = Child(top, "Sub");
    ASSERT_NE(sub, nullptr);
    Select(sub);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"inner.ism"}));
    EXPECT_TRUE(Shown(BrowserFormCore::kBackSwitch));
    EXPECT_TRUE(Shown(BrowserFormCore::kUpSwitch));

    Click(BrowserFormCore::kBackSwitch);
    EXPECT_EQ(core->GetShownNode(), top);
    EXPECT_TRUE(Shown(BrowserFormCore::kForwardSwitch));
    EXPECT_FALSE(Shown(BrowserFormCore::kBackSwitch));
    Click(BrowserFormCore::kForwardSwitch);
    ASSERT_NE(core->GetShownNode(), nullptr);
    // Compared by text and not with the pointer in "sub", so the check does not depend on Forward
    // ending on the same node object.
    EXPECT_EQ(core->GetShownNode()->text, "Sub");
    Click(BrowserFormCore::kUpSwitch);
    EXPECT_EQ(core->GetShownNode(), top);
    EXPECT_EQ(core->GetHistory()->paths.size(), 3u) << "up joins the history";
    EXPECT_TRUE(top->children.empty()) << "up collapses the parent";
}

TEST_F(BrowserForm, TheModulesTabShowsTheCatalogueAndIgnoresTheStructureCommands) {
    Click(BrowserFormCore::kModulesSwitch);
    EXPECT_EQ(core->CurrentTab(), BrowserFormCore::kModulesSwitch);
    int32_t popupId = 0;
    // The same function that supplies the insert menu's entries gives the expected values, so the
    // test follows the catalogue when modules are added or reordered.
    const std::vector<MenuEntry> catalogue = InsertModuleMenuEntries(popupId);
    std::vector<std::string> groups;
    for (const auto& node : core->GetTree()->getRoot()->children)
        groups.push_back(node->text);
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.front(), "Insert Module");
    Node* insert = core->GetTree()->getRoot()->children.front().get();
    Expand(insert);
    ASSERT_FALSE(insert->children.empty());
    Node* group = insert->children.front().get();
    Select(group);
    // The first group's module entries, as the catalogue has them (texts, ids, order).
    const MenuEntry* first = nullptr;
    // The tree's first group is matched with the first submenu of the catalogue's first entry;
    // plain items and separators before it are passed over. "first" points into "catalogue", which
    // must therefore stay unchanged while it is used.
    for (const MenuEntry& e : catalogue.front().items)
        if (e.kind == MenuEntry::kSubMenu) {
            first = &e;
            break;
        }
    ASSERT_NE(first, nullptr);
    std::vector<int32_t> ids;
    // Separators and nested submenus have no row in the expected list; only items count.
    for (const MenuEntry& e : first->items)
        if (e.kind == MenuEntry::kItem) ids.push_back(e.id);
    std::vector<int32_t> listed;
    for (int32_t r = 0; r < core->GetList()->getRowCount(); ++r)
        listed.push_back(static_cast<int32_t>(core->GetList()->getRowData(r)));
    EXPECT_EQ(listed, ids);
    // False means that the command was not taken, so the caller may offer it elsewhere. On the
    // structure tab a locked command behaves differently: it returns true and does nothing.
    EXPECT_FALSE(core->OnStructureCommand(1551)) << "Ctrl+C is not the browser's here";
    EXPECT_FALSE(core->IsStructureCommandEnabled(1551));

    Click(BrowserFormCore::kModulesSwitch);
    EXPECT_EQ(core->CurrentTab(), 3) << "a second click goes back to the Disks tab";
}

TEST_F(BrowserForm, AFileDragCarriesTheSelectedRowsOfAKnownType) {
    // No type has the extension "midi" (MIDI files are "mid").
    std::ofstream(root / "d.midi") << "x";
    // The file was written after the form had listed the folder, so the folder is listed again to
    // bring d.midi in.
    core->ShowItemInList(core->GetTree()->getRoot()->children.front().get());
    ASSERT_EQ(Column(1), (std::vector<std::string>{"A.ens", "b.wav", "Bank.ssf", "c.MID", "d.midi"}));
    // Selects b.wav, c.MID and d.midi. Ctrl adds each row to the selection, where a plain press
    // would start a new one.
    for (int32_t row : {1, 3, 4})
        PressRow(row, QX::UIA::kCtrlBit);
    // Asks the core for its payload on each call, so every check sees the selection as it is at
    // that moment.
    auto paths = [&] {
        std::vector<std::string> names;
        for (const QX::GP::FileName& name : core->FileDrag())
            names.push_back(name.fileName());
        return names;
    };
    EXPECT_EQ(paths(), (std::vector<std::string>{"b.wav", "c.MID"})) << "the payload follows the selection";
    // Ctrl on a selected row deselects it; the same press two lines on selects it again, so that
    // the drag below starts with all three rows.
    PressRow(1, QX::UIA::kCtrlBit);
    EXPECT_EQ(paths(), (std::vector<std::string>{"c.MID"})) << "a deselected row leaves the payload";
    PressRow(1, QX::UIA::kCtrlBit);

    ASSERT_FALSE(QX::UIA::DragDropManager::isRunning());
    // The plain press falls on a row that is already selected, and the other selected rows stay in
    // the payload: c.MID is still dragged along.
    DragFromRow(1);
    ASSERT_TRUE(QX::UIA::DragDropManager::isDragging()) << "three rows, one of unknown type: a drag of two";
    const QX::UIA::DragDropInfo& info = QX::UIA::DragDropManager::getInfo();
    EXPECT_EQ(info.format, QX::UIA::kFileNameDragFormat);
    // The drag manager points at the core's own payload and does not own it. The core must
    // therefore end the drag when it is destroyed, or the manager would be left with a dangling
    // pointer; the end of this test checks that.
    EXPECT_EQ(info.data, &core->FileDrag());
    EXPECT_FALSE(info.ownsData);
    EXPECT_EQ(paths(), (std::vector<std::string>{"b.wav", "c.MID"}));
    EXPECT_EQ(core->FileDrag().front().path(), QX::GP::FileName((root / "b.wav").string()).path())
        << "the folder's path and the name";
    // The browser goes while its payload is dragged: the drag ends with it.
    core.reset();
    EXPECT_FALSE(QX::UIA::DragDropManager::isRunning());
}

TEST_F(BrowserForm, AModuleDragCarriesTheSelectedTypesInRowOrder) {
    constexpr QX::UIA::DragDropFormat kModuleFormat = 0x8002;
    // The formats are static and outlast the fixture, so the last line of the test puts the module
    // format back to 0 for the tests that follow.
    BrowserFormCore::SetDragFormats(QX::UIA::kFileNameDragFormat, kModuleFormat);
    Click(BrowserFormCore::kModulesSwitch);
    Node* insert = core->GetTree()->getRoot()->children.front().get();
    Expand(insert);
    ASSERT_FALSE(insert->children.empty());
    Select(insert->children.front().get());
    QX::KGL::ListControl* list = core->GetList();
    ASSERT_GE(list->getRowCount(), 3);
    // Row 2 is selected before row 0, yet the payload must hold row 0's type first: the order of
    // the rows counts, not the order of the clicks.
    PressRow(2, QX::UIA::kCtrlBit);
    PressRow(0, QX::UIA::kCtrlBit);
    DragFromRow(2);
    ASSERT_TRUE(QX::UIA::DragDropManager::isDragging());
    EXPECT_EQ(QX::UIA::DragDropManager::getInfo().format, kModuleFormat);
    const auto* types = dynamic_cast<const DragDropStructureData*>(QX::UIA::DragDropManager::getInfo().data);
    ASSERT_NE(types, nullptr);
    // The payload holds module types while a row's data holds the catalogue id, which is the type
    // plus 5000; an id of 5009 gives type 9.
    EXPECT_EQ(types->types, (std::vector<int32_t>{static_cast<int32_t>(list->getRowData(0)) - 5000,
                                                  static_cast<int32_t>(list->getRowData(2)) - 5000}));
    // The drag manager is shared by all tests, so a drag left running would reach into the next
    // one.
    QX::UIA::DragDropManager::endDrag();

    // Another group shown: nothing of the last list is left to drag.
    Select(insert->children.back().get());
    EXPECT_TRUE(core->StructureDrag().types.empty());
    BrowserFormCore::SetDragFormats(QX::UIA::kFileNameDragFormat, 0);
}

TEST_F(BrowserForm, CopyAndPasteOnTheStructTabRunTheStructuresOwnOperations) {
    edittest::EditStructure s;
    TSModul* instrument = s.Create(MT_Instrument);
    TSModul* macro = s.Create(instrument, MT_Macro);
    ASSERT_NE(macro, nullptr);
    core->SetTopStructure(s.top.get());
    Click(BrowserFormCore::kStructSwitch);
    Node* top = core->GetTree()->getRoot()->children.front().get();
    ASSERT_FALSE(top->children.empty());
    // Shows the instrument's own content: the first child under the ensemble's node is the
    // instrument, and its one macro is the only row.
    Select(top->children.front().get());
    ASSERT_EQ(core->ShownStructure(), instrument);
    ASSERT_EQ(core->GetList()->getRowCount(), 1);
    EXPECT_FALSE(core->IsStructureCommandEnabled(1552)) << "nothing to paste yet";
    PressRow(0, QX::UIA::kCtrlBit);
    ASSERT_TRUE(IsModuleSelected(*macro)) << "the row selects its module";

    EXPECT_TRUE(core->OnStructureCommand(1551));
    EXPECT_TRUE(s.ensemble.IsClipboardFilled()) << "Ctrl+C copied";
    ASSERT_TRUE(core->IsStructureCommandEnabled(1552));
    // Counted just before the paste, so that the check needs only the difference the paste makes.
    const int32_t children = ChildCountOf(*instrument);
    EXPECT_TRUE(core->OnStructureCommand(1552));
    EXPECT_EQ(ChildCountOf(*instrument), children + 1) << "Ctrl+V pasted the copy";
    // The structure is a local that dies at the end of the test, before TearDown destroys the
    // core. The core lets go of it here, and the click on the open tab's switch goes back to the
    // Disks tab.
    core->SetTopStructure(nullptr);
    Click(BrowserFormCore::kStructSwitch);
}

TEST_F(BrowserForm, TheSplitHandleStaysInsideTheForm) {
    auto* left = form.getControl(BrowserFormCore::kSplitLeft);
    const int32_t height = left->getRect().bottom - left->getRect().top;
    // The press is 2 pixels below the handle's top, and the handle keeps that distance to the
    // pointer while it is dragged. That is why a pointer at 150 gives a top of 148.
    QX::UIA::MouseButtonEvent press{10, left->getRect().top + 2, 0, 1, 1};
    QX::KGL::SwitchEvent pressed{QX::UIA::kEventMouseButton, &press, 0};
    // The expected top for a pointer position. The pointer at 0 would put the handle at -2 and is
    // held at 41 + 40 - 1 = 80; at 1000 the handle stops with its lower edge at 420 - 40 = 380,
    // whatever its height.
    struct Case {
        int32_t y;
        int32_t top;
    } cases[] = {{150, 148}, {0, 41 + 40 - 1}, {1000, 420 - 40 - height}};
    for (const Case& c : cases) {
        core->controlChanged(BrowserFormCore::kSplitLeft, QX::KGL::kNotifyValueChanged, &pressed);
        // The case before has moved the handle, so the grip point is taken again from where the
        // handle is now. Otherwise the distance between pointer and handle would no longer be 2.
        press.y = left->getRect().top + 2;
        pressed.event = &press;
        core->controlChanged(BrowserFormCore::kSplitLeft, QX::KGL::kNotifyValueChanged, &pressed);
        QX::UIA::MouseMoveEvent move{10, c.y, 0};
        core->controlChanged(BrowserFormCore::kSplitLeft, QX::UIA::kEventMouseMove, &move);
        EXPECT_EQ(left->getRect().top, c.top) << c.y;
        // Both handles must move together, and the list's frame has to begin exactly where the
        // handle ends, so that no gap or overlap appears.
        EXPECT_EQ(form.getControl(BrowserFormCore::kSplitRight)->getRect().top, c.top) << c.y;
        EXPECT_EQ(form.getControl(BrowserFormCore::kListFrame)->getRect().top, c.top + height) << c.y;
    }
}

TEST_F(BrowserForm, AWiringRowClickWiresAndUnwiresInOneStepAndAFullOutputTakesNoMore) {
    edittest::EditStructure s;
    // The test makes 42 wire changes and checks that the step count grows by one for single
    // changes. A history that had reached its limit could not grow, so the limit must leave room.
    s.undo().SetLimit(100);
    TSModul* in = s.Create(MT_AudioIn);
    // The output takes 40 wires, so the Audio Outs together need more than 40 inputs; otherwise no
    // free row would be left for the refused click.
    std::vector<TSModul*> outs;
    for (int i = 0; i < 21; ++i)
        outs.push_back(s.Create(MT_AudioOut));
    core->SetTopStructure(s.top.get());
    Click(BrowserFormCore::kWiringSwitch);
    ASSERT_EQ(core->CurrentTab(), BrowserFormCore::kWiringSwitch);
    Node* inRoot = nullptr;
    // The roots are looked up by module because their order is not assumed. The loop's "root"
    // hides the fixture's folder of the same name inside the loop.
    for (const auto& root : core->GetTree()->getRoot()->children)
        if (BrowserTreeControl::ItemOf(root.get())->GetPair()->first == in) inRoot = root.get();
    ASSERT_NE(inRoot, nullptr);
    Expand(inRoot);
    ASSERT_FALSE(inRoot->children.empty());
    Node* output = inRoot->children.front().get();
    // Must come before the cast below: the pair's first pointer does not tell its type, and
    // static_cast checks nothing. The fatal assertion ends the test before a wrong cast could be
    // used.
    ASSERT_EQ(BrowserTreeControl::ItemOf(output)->GetPair()->side, 5);
    auto* port = static_cast<TOutPort*>(BrowserTreeControl::ItemOf(output)->GetPair()->first);
    Select(output);
    QX::KGL::ListControl* list = core->GetList();
    int32_t inputs = 0;
    for (TSModul* out : outs)
        inputs += InputCountOf(*out);
    ASSERT_GT(inputs, 40);
    ASSERT_EQ(list->getRowCount(), inputs) << "every input of every Audio Out";
    EXPECT_EQ(list->titles[3], "Input");

    UndoManager& undo = s.undo();
    const int steps = undo.GetStepCount();
    ASSERT_TRUE(core->ToggleWire(0));
    EXPECT_EQ(port->GetNumConnections(), 1);
    EXPECT_EQ(undo.GetStepCount(), steps + 1);
    // The wired row is searched for by its mark, so the test does not rely on it still being row 0
    // after the toggle.
    int32_t marked = -1;
    for (int32_t r = 0; r < list->getRowCount(); ++r)
        if (list->getRow(r)->texts[1] == "  X") marked = r;
    ASSERT_GE(marked, 0) << "the wired row is marked";
    // The same call on a wired row removes the wire, again as one step of its own.
    ASSERT_TRUE(core->ToggleWire(marked));
    EXPECT_EQ(port->GetNumConnections(), 0);
    EXPECT_EQ(undo.GetStepCount(), steps + 2);

    // Forty wires: a click on a row not wired yet is refused with the message, without a step.
    for (int32_t r = 0; r < 40; ++r)
        ASSERT_TRUE(core->ToggleWire(r));
    ASSERT_TRUE(port->IsFull());
    // Keeps the last row without a mark; -1 would mean that every row is wired.
    int32_t free = -1;
    for (int32_t r = 0; r < list->getRowCount(); ++r)
        if (list->getRow(r)->texts[1].empty()) free = r;
    ASSERT_GE(free, 0);
    const size_t messages = edittest::Messages().size();
    const int before = undo.GetStepCount();
    // True although nothing was wired: the click was dealt with, by a message. The connection
    // count and the step count show that it changed nothing.
    EXPECT_TRUE(core->ToggleWire(free));
    EXPECT_EQ(port->GetNumConnections(), 40);
    EXPECT_EQ(undo.GetStepCount(), before);
    EXPECT_EQ(edittest::Messages().size(), messages + 1);
    core->SetTopStructure(nullptr);
    Click(BrowserFormCore::kWiringSwitch);
}

// ---- The stored properties, column widths, renaming in place and the menu copy ----

// Drags the right edge of the column's title by dx pixels, as the user widens a column.
void DragColumnEdge(QX::KGL::ListControl& list, int32_t column, int32_t dx) {
    // The title is reached through the cell below it, 4 pixels above the top of row 0. The list
    // therefore needs at least one row, which the caller asserts first.
    const QX::KGL::Rect cell = list.getCellRect(0, column);
    QX::UIA::MouseButtonEvent press{cell.right, cell.top - 4, 0, 1, 1};
    list.handleEvent(QX::UIA::kEventMouseButton, &press);
    QX::UIA::MouseMoveEvent move{cell.right + dx, cell.top - 4, 0};
    list.handleEvent(QX::UIA::kEventMouseMove, &move);
    QX::UIA::MouseButtonEvent release = press;
    // The release is at the place the move ended, dx to the right of the press, so that the width
    // does not change once more when the button goes up.
    release.x += dx;
    release.action = 2;
    list.handleEvent(QX::UIA::kEventMouseButton, &release);
}

TEST_F(BrowserForm, AResizedColumnIsKeptInItsWidthGroupAndComesBackFromTheRecord) {
    QX::KGL::ListControl* list = core->GetList();
    // Without a window the record keeps what it holds.
    BrowserProperty record;
    core->StoreToProperty(&record);
    EXPECT_FALSE(record.IsStored());
    QX::UIA::WindowBase window;
    // The core is given a function that returns the window, not the window itself. It refers to a
    // local, so it is cleared at the end of the test, before TearDown.
    core->SetHostWindow([&window]() -> QX::UIA::WindowBase* { return &window; });
    Node* folder = core->GetTree()->getRoot()->children.front().get();
    Select(folder);
    ASSERT_GT(list->getRowCount(), 0);
    // The starting width is fixed here so that the result can be traced: 152 plus a drag of 30
    // gives 182.
    ASSERT_EQ(list->widths[1], 152);
    DragColumnEdge(*list, 1, 30);
    ASSERT_EQ(list->widths[1], 182) << "the drag did not reach the column's edge";
    core->StoreToProperty(&record);
    EXPECT_EQ(record.GetNameColumnWidth(), 182);
    EXPECT_TRUE(record.IsStored());
    EXPECT_EQ(record.GetCurrentSwitch(), 3);
    EXPECT_EQ(record.GetVisible(), 0) << "the window is not shown";

    // The snapshot file's list keeps its two columns in the number-and-name group; a narrowing
    // below the minimum keeps the minimum.
    Expand(folder);
    Node* bank = Child(folder, "Bank.ssf");
    ASSERT_NE(bank, nullptr);
    Select(bank);
    ASSERT_EQ(list->widths[2], 130);
    // The list's width is set directly and only the notification is sent, for column 2. This tests
    // the core's own minimum, apart from any limit the list applies while dragging: 3 becomes 10.
    list->widths[2] = 3;
    QX::KGL::ListEvent resized{QX::UIA::kEventMouseMove, nullptr, -1, 2, true, false};
    EXPECT_TRUE(core->controlChanged(BrowserFormCore::kList, QX::KGL::kNotifyColumnResized, &resized));
    EXPECT_FALSE(core->TrackColumnWidth(3)) << "the list has no third column to keep";
    core->StoreToProperty(&record);
    // The group's two widths belong to columns 1 and 2, so index 0 is the untouched column 1 with
    // 18 and index 1 is the narrowed column 2 with 10.
    EXPECT_EQ(record.GetIdNameWidths()[0], 18);
    EXPECT_EQ(record.GetIdNameWidths()[1], 10);
    EXPECT_EQ(record.GetNameColumnWidth(), 182) << "another group's width stays";

    // The record's widths, split handle and tab come back (the tab's tree is built anew).
    record.SetNameColumnWidth(77);
    record.SetIdNameWidths({40, 60});
    record.SetMover(150);
    record.SetCurrentSwitch(BrowserFormCore::kModulesSwitch);
    // One call restores the widths, the split handle and the tab. The handle's top is the stored
    // 150, and the tree's frame ends there.
    core->RestoreFromProperty(&record);
    EXPECT_EQ(form.getControl(BrowserFormCore::kSplitLeft)->getRect().top, 150);
    EXPECT_EQ(form.getControl(BrowserFormCore::kTreeFrame)->getRect().bottom, 150) << "the form was laid out";
    EXPECT_EQ(core->CurrentTab(), BrowserFormCore::kModulesSwitch);
    EXPECT_EQ(list->widths[1], 77) << "the catalogue's list has the name list's width";
    record.SetCurrentSwitch(3);
    core->RestoreFromProperty(&record);
    // Nodes are fetched anew after each restore, since pointers into the earlier tree may no
    // longer be used.
    folder = core->GetTree()->getRoot()->children.front().get();
    Select(folder);
    Expand(folder);
    bank = Child(folder, "Bank.ssf");
    ASSERT_NE(bank, nullptr);
    // Checked before the snapshot file is selected: the folder's list uses the name width 77, and
    // selecting the file changes the same list control to 40 and 60.
    EXPECT_EQ(list->widths[1], 77);
    Select(bank);
    EXPECT_EQ(list->widths[1], 40);
    EXPECT_EQ(list->widths[2], 60);

    // A stored split handle outside the form and a tab that is none.
    record.SetMover(5000);
    record.SetCurrentSwitch(99);
    core->RestoreFromProperty(&record);
    const QX::KGL::Rect handle = form.getControl(BrowserFormCore::kSplitLeft)->getRect();
    // The stored 5000 is brought back into the form with the same 40 pixels below the handle as
    // when it is dragged. The unknown tab 99 falls back to the Disks tab.
    EXPECT_EQ(handle.bottom, form.getSize().height - 40);
    EXPECT_EQ(core->CurrentTab(), 3);
    core->SetHostWindow(nullptr);
}

TEST_F(BrowserForm, AModuleRowRenamedInPlaceRenamesTheModuleInOneStep) {
    edittest::EditStructure s;
    TSModul* instrument = s.Create(MT_Instrument);
    TSModul* macro = s.Create(instrument, MT_Macro);
    ASSERT_NE(macro, nullptr);
    const std::string old = ModuleName(*macro);
    core->SetTopStructure(s.top.get());
    Click(BrowserFormCore::kStructSwitch);
    Node* top = core->GetTree()->getRoot()->children.front().get();
    ASSERT_FALSE(top->children.empty());
    Select(top->children.front().get());
    QX::KGL::ListControl* list = core->GetList();
    ASSERT_EQ(list->getRowCount(), 1);

    // A press selects the row, a second press on it edits its name; the edit's end renames.
    PressRow(0, 0);
    PressRow(0, 0);
    ASSERT_TRUE(list->isEditing()) << "the name cell did not open for editing";
    EXPECT_FALSE(core->OnStructureCommand(1553)) << "the structure commands wait while a name is edited";
    list->getEditor()->setTextString("Bass Line");
    // Taken while the editor is still open, so the step counted below is the one that endEdit
    // makes.
    const int steps = s.undo().GetStepCount();
    list->endEdit(true, 0, nullptr);
    EXPECT_EQ(ModuleName(*macro), "Bass Line");
    EXPECT_EQ(s.undo().GetStepCount(), steps + 1);
    s.undo().Undo();
    EXPECT_EQ(ModuleName(*macro), old);

    // The same text makes no step; other lists rename nothing.
    Select(top->children.front().get());
    // Puts the old name into the cell by hand and reports the edit as ended. The call returns true
    // because the row can be renamed, but an equal name must not leave an empty step in the undo
    // history.
    list->getRow(0)->texts[1] = old;
    const int again = s.undo().GetStepCount();
    EXPECT_TRUE(core->OnListCellEdited(0, 1));
    EXPECT_EQ(s.undo().GetStepCount(), again);
    // No row: the index is refused before any row is looked up.
    EXPECT_FALSE(core->OnListCellEdited(-1, 1));
    core->SetTopStructure(nullptr);
    Click(BrowserFormCore::kStructSwitch);
    Select(core->GetTree()->getRoot()->children.front().get());
    EXPECT_FALSE(core->OnListCellEdited(0, 1)) << "a file row is not renamed";
}

TEST_F(BrowserForm, TheMenuCopyLeavesOutSeparatorsAndKeepsTheNesting) {
    // Two levels, each with a separator between its entries, so both the top level and the nested
    // one have to close the gap.
    std::vector<MenuEntry> menu(3);
    menu[0].text = "&Math";
    menu[0].kind = MenuEntry::kSubMenu;
    menu[0].items.resize(3);
    menu[0].items[0] = {MenuEntry::kItem, "Add", 5100, 0, {}};
    menu[0].items[1].kind = MenuEntry::kSeparator;
    menu[0].items[2] = {MenuEntry::kItem, "Constant", 5101, 0, {}};
    menu[1].kind = MenuEntry::kSeparator;
    menu[2] = {MenuEntry::kItem, "Instrument", 5009, 0, {}};
    std::vector<MenuEntry> copy;
    BrowserFormCore::CopyMenuTree(menu, copy);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].text, "&Math");
    ASSERT_EQ(copy[0].items.size(), 2u);
    // "Constant" was entry 2 in the source and is entry 1 in the copy, as the separator before it
    // is gone. Text and id must move together.
    EXPECT_EQ(copy[0].items[1].text, "Constant");
    EXPECT_EQ(copy[0].items[1].id, 5101);
    EXPECT_EQ(copy[1].id, 5009);
    BrowserFormCore::FreeMenuTree(copy);
    EXPECT_TRUE(copy.empty());
}

// ---- Structure commands, snapshot banks and snapshot files ----

// The Struct tab showing an instrument whose list holds its one macro, the macro's row selected.
struct StructTabWithMacro {
    // Must stay the first member, since the initialisers of the two modules below call it and
    // members are initialised in the order of declaration.
    edittest::EditStructure s;
    TSModul* instrument = s.Create(MT_Instrument);
    TSModul* macro = s.Create(instrument, MT_Macro);
};

TEST_F(BrowserForm, TheStructureCommandsFollowTheLockTheSelectionAndTheEditedCell) {
    StructTabWithMacro t;
    core->SetTopStructure(t.s.top.get());
    Click(BrowserFormCore::kStructSwitch);
    Node* top = core->GetTree()->getRoot()->children.front().get();
    ASSERT_FALSE(top->children.empty());
    Node* instrumentNode = top->children.front().get();
    Select(instrumentNode);
    ASSERT_EQ(core->ShownStructure(), t.instrument);
    // Delete needs a selected row, while Select All needs only a row to select.
    EXPECT_FALSE(core->IsStructureCommandEnabled(1553)) << "no row selected";
    EXPECT_TRUE(core->IsStructureCommandEnabled(1554));
    PressRow(0, QX::UIA::kCtrlBit);
    ASSERT_TRUE(IsModuleSelected(*t.macro));

    // Locked panels: Cut, Copy, Paste and Delete greyed and inert; Mute and Mono stay.
    t.s.ensemble.SetPanelLock(1);
    struct Case {
        int32_t command;
        bool enabled;
    } locked[] = {{1550, false}, {1551, false}, {1552, false}, {1553, false},
                  {1554, true},  {1555, true},  {1556, true}};
    for (const Case& c : locked)
        EXPECT_EQ(core->IsStructureCommandEnabled(c.command), c.enabled) << c.command;
    // While the panels are locked a command still counts as taken, so true is returned, but the
    // Delete key is passed on with false. In both cases the macro must remain.
    EXPECT_TRUE(core->OnStructureCommand(1553)) << "handled, and nothing done";
    EXPECT_FALSE(core->OnStructureKey(21, 0, false));
    EXPECT_EQ(ChildCountOf(*t.instrument), 1);
    EXPECT_FALSE(t.s.ensemble.IsClipboardFilled());
    t.s.ensemble.SetPanelLock(0);

    // The Delete key: no repeat, no modifier, not while a cell is edited.
    QX::KGL::ListEvent edit{};
    edit.row = 0;
    edit.column = 1; // the name, edited in place
    // Only the notification is sent and no editor opens. The core must remember from it that a
    // cell is being edited until the aborted edit is reported below; until then it refuses both
    // the key and the command.
    core->controlChanged(BrowserFormCore::kList, QX::KGL::kNotifyRowPressedSelected, &edit);
    EXPECT_FALSE(core->OnStructureKey(21, 0, false)) << "a cell is being edited";
    EXPECT_FALSE(core->OnStructureCommand(1553));
    core->controlChanged(BrowserFormCore::kList, QX::KGL::kNotifyCellEditAborted, &edit);
    EXPECT_FALSE(core->OnStructureKey(21, 0, true)) << "a repeat";
    EXPECT_FALSE(core->OnStructureKey(21, QX::UIA::kShiftBit, false)) << "Shift+Delete";
    EXPECT_EQ(ChildCountOf(*t.instrument), 1);
    // The base for both counts below. Delete makes it steps + 1, the undo takes that back, and the
    // cut, though it copies and deletes, brings it to steps + 1 again.
    const int steps = t.s.undo().GetStepCount();
    EXPECT_TRUE(core->OnStructureKey(21, 0, false));
    EXPECT_EQ(ChildCountOf(*t.instrument), 0) << "Delete deleted the selected macro";
    EXPECT_EQ(t.s.undo().GetStepCount(), steps + 1) << "in one step";
    t.s.undo().Undo();
    ASSERT_EQ(ChildCountOf(*t.instrument), 1);

    // Cut: copied, then deleted as one step.
    Select(top);
    // Leaving the node and coming back fills the list afresh, so that it shows the macro brought
    // back by the undo.
    Select(instrumentNode);
    ASSERT_EQ(core->GetList()->getRowCount(), 1);
    EXPECT_TRUE(core->SelectAllRows());
    // The module is fetched from the instrument and not through t.macro, because the macro has
    // been deleted and restored since that pointer was taken.
    ASSERT_TRUE(IsModuleSelected(*ChildOf(*t.instrument, 0))) << "Select All selects the rows' modules";
    EXPECT_TRUE(core->OnStructureCommand(1550));
    EXPECT_TRUE(t.s.ensemble.IsClipboardFilled());
    EXPECT_EQ(ChildCountOf(*t.instrument), 0);
    EXPECT_EQ(t.s.undo().GetStepCount(), steps + 1);

    // An empty list: Select All greyed.
    Select(top);
    Select(instrumentNode);
    EXPECT_EQ(core->GetList()->getRowCount(), 0);
    EXPECT_FALSE(core->IsStructureCommandEnabled(1554));
    EXPECT_TRUE(core->IsStructureCommandEnabled(1552)) << "the cut macro can be pasted";
    core->SetTopStructure(nullptr);
    Click(BrowserFormCore::kStructSwitch);
}

TEST_F(BrowserForm, AnInstrumentsBanksAreListedAndADoubleClickRecallsFromTheirBank) {
    edittest::EditStructure s;
    TSModul* empty = s.Create(MT_Instrument);
    TSModul* module = s.Create(MT_Instrument);
    TInstr* instrument = module->mpInstr;
    ASSERT_NE(instrument, nullptr);
    // Adds banks until row 5 exists, however many the instrument starts with. The fatal assertion
    // ends the test if a bank cannot be added, so the loop cannot run for ever.
    while (instrument->GetBank(5) == nullptr)
        ASSERT_GE(instrument->AddSnapBank(false), 0);
    for (auto [row, slots] : {std::pair<int32_t, std::vector<int32_t>>{2, {3, 17}}, {5, {6}}}) {
        // Snapshots are stored into the selected bank, so each bank is selected before its slots
        // are filled: slots 3 and 17 in row 2, slot 6 in row 5. Row 5 is then still the current
        // bank, which the rename after the loop and the icons below rely on.
        instrument->SelectSnapBank(instrument->GetBank(row), false);
        instrument->SetBankName(row, TStr(row == 2 ? "Two" : "Five"));
        for (int32_t slot : slots)
            instrument->StoreSnapshotDirect(slot);
    }
    instrument->RenameSnapshot(6, TStr("Six"));
    core->SetTopStructure(s.top.get());
    Click(BrowserFormCore::kStructSwitch);
    Node* top = core->GetTree()->getRoot()->children.front().get();
    ASSERT_EQ(top->children.size(), 2u);
    Node* emptyNode = top->children[0].get();
    Node* node = top->children[1].get();
    // Makes sure that the second node stands for the module with the snapshots before anything is
    // read from its children.
    ASSERT_EQ(BrowserTreeControl::ItemOf(node)->object, module);
    Expand(emptyNode);
    EXPECT_TRUE(emptyNode->children.empty()) << "no used snapshot, no \"Snapshots\" node";
    (void)empty;
    Expand(node);
    ASSERT_EQ(node->children.size(), 1u);
    Node* snapshots = node->children.front().get();
    EXPECT_EQ(snapshots->text, "Snapshots");
    EXPECT_EQ(snapshots->icon, 20);
    Expand(snapshots);
    ASSERT_EQ(snapshots->children.size(), 2u) << "the banks holding snapshots";
    EXPECT_EQ(snapshots->children[0]->text, "Two");
    EXPECT_EQ(snapshots->children[0]->icon, 10);
    EXPECT_EQ(snapshots->children[1]->text, "Five");
    EXPECT_EQ(snapshots->children[1]->icon, 11) << "the current bank";
    // The "Snapshots" node lists the current bank.
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Six"}));

    Select(snapshots->children[0].get());
    // Numbers are shown from 1 and padded to three characters, so slot 3 reads "  4" and slot 17
    // reads " 18". They are sorted here because the list's own order is not part of this check.
    std::vector<std::string> numbers = Column(1);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"  4", " 18"})) << "slots 3 and 17";
    QX::KGL::ListControl* list = core->GetList();
    int32_t row18 = 0;
    while (row18 < list->getRowCount() && list->getRow(row18)->texts[1] != " 18")
        ++row18;
    ASSERT_LT(row18, list->getRowCount());

    // A double click on " 18": bank "Two" selected as one step, then slot 17 recalled.
    const int steps = s.undo().GetStepCount();
    const QX::KGL::Rect cell = list->getCellRect(row18, 1);
    // The event is the double click itself, with action 3, where 1 is a press and 2 a release.
    QX::UIA::MouseButtonEvent twice{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2, 0, 1, 3};
    list->handleEvent(QX::UIA::kEventMouseButton, &twice);
    EXPECT_EQ(instrument->GetCurrentBankRow(), 2);
    EXPECT_EQ(s.undo().GetStepCount(), steps + 1);
    EXPECT_EQ(instrument->GetCurrentSnapshotBankRow(), 2);
    EXPECT_EQ(instrument->GetCurrentSnapshotSlot(), 17);
    // The current bank's node takes the same recall without a further step.
    Select(snapshots);
    // Bank "Two" has become the current one, so the "Snapshots" node now lists its two snapshots
    // instead of "Six".
    ASSERT_EQ(list->getRowCount(), 2);
    EXPECT_TRUE(core->RecallListedSnapshot(list->getRow(0)->texts[1] == "  4" ? 0 : 1));
    EXPECT_EQ(instrument->GetCurrentSnapshotSlot(), 3);
    // The bank was already selected, so no bank change had to be recorded; recalling a snapshot
    // alone makes no step.
    EXPECT_EQ(s.undo().GetStepCount(), steps + 1);
    core->SetTopStructure(nullptr);
    Click(BrowserFormCore::kStructSwitch);
}

TEST_F(BrowserForm, ASnapshotFileShowsAtMost127NamesAndANewerOneIsInvalid) {
    // Writes a bank file in the order it is read: tag, two strings, version and count, then for
    // each snapshot its name and four zero integers. Only the bytes up to the write position go to
    // disk, and the file is opened as binary so that no byte is changed as a line end.
    const auto write = [&](const char* name, int32_t version, int32_t count) {
        MemoryFile file;
        file.create(QX::GP::kModeReadWrite, 0, 8192);
        file << TStr(SnapshotBankFileHeader::kFormatTag) << TStr("APPLICATION_NAME") << TStr() << version
             << count;
        for (int32_t i = 0; i < count; ++i) {
            file << TStr("S%d", i);
            for (int w = 0; w < 4; ++w)
                file << 0;
        }
        const auto size = static_cast<std::streamsize>(file.getPosition());
        const std::vector<uint8_t> bytes = recordmutation::BytesOf(file);
        std::ofstream(root / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), size);
    };
    // One name more than the list takes: of S0 to S127 the first 127 are kept, so the last one
    // shown is S126.
    write("Many.ssf", 357, 128);
    // One version higher than the file above, which is accepted. Its three entries are well
    // formed, so the version alone makes it invalid, and no name may be shown.
    write("Newer.ssf", 358, 3);
    Node* top = core->GetTree()->getRoot()->children.front().get();
    // Both files are written before the folder is expanded, so that they are among its nodes.
    Expand(top);
    Select(Child(top, "Many.ssf"));
    EXPECT_EQ(core->SnapshotCount(), 127);
    EXPECT_EQ(core->GetList()->getRowCount(), 127);
    EXPECT_EQ(core->SnapshotNames().back(), "S126");
    Select(Child(top, "Newer.ssf"));
    EXPECT_EQ(core->SnapshotCount(), 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Invalid snapshot file!"}));
}

} // namespace
