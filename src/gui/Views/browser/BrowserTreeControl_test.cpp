/*
 * Checks the browser tree's histories, paths and items, and the split handle, on controls built
 * directly in each test. A small listener fills folders during a search, so that expansion can be
 * counted and whole subtrees can come back after a Clear. Real modules are created just where ids
 * and names matter; the wiring test makes do with addresses. The handle is fed a fixed series of
 * mouse events, and the moves that reach its listener are compared at the end.
 */
#include "BrowserTreeControl.h"

#include "DocumentAccess.h"
#include "EditTestSupport_test.h"
#include "Events_UIA.h"
#include "TSModul.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Node = BrowserTreeControl::Node;
using History = BrowserTreeControl::History;

// Fills a node's children when the tree announces its expansion, as the browser does for folders:
// every node named "dir" gets the children "dir" and "leaf".
struct ExpandingListener : QX::KGL::ControlListener {
    explicit ExpandingListener(BrowserTreeControl& t) : tree(t) {}
    bool controlChanged(int32_t, int32_t code, void* data) override {
        // Must come first: only for this code is the data read as a TreeEvent.
        if (code != QX::KGL::TreeControl::kNotifyExpanded) return false;
        Node* node = static_cast<QX::KGL::TreeControl::TreeEvent*>(data)->node;
        // Logged before the children are looked at, so a repeated announcement of a filled node
        // would show up in the list too.
        expanded.push_back(node->text);
        // The check for empty children keeps a second announcement from adding the same two nodes
        // again.
        if (node->children.empty() && node->text == "dir") {
            tree.AddItemNode(node, "dir", true);
            tree.AddItemNode(node, "leaf", true);
        }
        return true;
    }
    BrowserTreeControl& tree;
    std::vector<std::string> expanded;
};

// Both ends are included: Paths(1, 51) gives 51 texts, from "p1" to "p51".
std::vector<std::string> Paths(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back("p" + std::to_string(i));
    return out;
}

// In the second case five pushes leave the cursor at 4 and two steps back at 2, so the push cuts
// p3 and p4 and ends at index 3. With 200 pushes the last 51 remain, p149 to p199, and the cursor
// is 50.
TEST(BrowserTreeHistory, AppendKeepsFiftyOnePathsAndDropsThoseAfterTheCursor) {
    struct Case {
        const char* name;
        int pushes;
        int backs;
        std::vector<std::string> expected;
        size_t cursor;
    } cases[] = {
        {"three pushes", 3, 0, Paths(0, 2), 2},
        {"back twice, then push", 5, 2, {"p0", "p1", "p2", "new"}, 3},
        {"fifty-one kept", 51, 0, Paths(0, 50), 50},
        {"the fifty-second drops the oldest", 52, 0, Paths(1, 51), 50},
        {"far beyond", 200, 0, Paths(149, 199), 50},
    };
    for (const Case& c : cases) {
        History history;
        for (int i = 0; i < c.pushes; ++i)
            BrowserTreeControl::AppendPath(history, "p" + std::to_string(i));
        // The cursor is moved by hand, since GoBack would need a tree that holds these paths.
        for (int i = 0; i < c.backs; ++i)
            --history.cursor;
        if (c.backs > 0) BrowserTreeControl::AppendPath(history, "new");
        EXPECT_EQ(history.paths, c.expected) << c.name;
        EXPECT_EQ(history.cursor, c.cursor) << c.name;
        EXPECT_TRUE(BrowserTreeControl::IsAtLast(history)) << c.name;
    }
}

// One path is a top node and the other lies a level deeper, so the steps cover both a single
// element and a path with a separator.
TEST(BrowserTreeHistory, BackAndForwardSelectTheNodeOfThePathAndStopAtTheEnds) {
    BrowserTreeControl tree;
    Node* a = tree.AddItemNode(tree.getRoot(), "A", true);
    Node* b = tree.AddItemNode(tree.getRoot(), "B", true);
    Node* b1 = tree.AddItemNode(b, "b1", true);
    History history;
    Node* found = nullptr;
    EXPECT_FALSE(tree.GoBack(history, found)) << "an empty history";
    EXPECT_FALSE(tree.GoForward(history, found));
    for (Node* n : {a, b1})
        ASSERT_TRUE(tree.PushHistory(history, n));
    // Joined from pieces because a '\0' inside a plain literal would end the text when it is
    // turned into a string.
    EXPECT_EQ(history.paths.back(), std::string("B") + '\0' + "b1");

    ASSERT_TRUE(tree.GoBack(history, found));
    EXPECT_EQ(found, a);
    EXPECT_EQ(tree.getSelectedNode(), a);
    EXPECT_FALSE(tree.GoBack(history, found)) << "at the first path";
    EXPECT_EQ(history.cursor, 0u);
    ASSERT_TRUE(tree.GoForward(history, found));
    EXPECT_EQ(found, b1);
    EXPECT_EQ(tree.getSelectedNode(), b1);
    EXPECT_FALSE(tree.GoForward(history, found)) << "at the last path";

    // A path that leads nowhere any more selects nothing.
    tree.RemoveChildren(b);
    // The cursor still stands on the path to b1. The search gets as far as B, finds no child there
    // and fails.
    EXPECT_FALSE(tree.GoToCurrent(history, found));
    EXPECT_EQ(found, nullptr);
}

// The path has three elements, all named "dir". Without expandLast the two folders above the
// target are announced; with it the target is announced as well, which makes three.
TEST(BrowserTreePaths, FindingAPathExpandsEveryFolderOnTheWayOnce) {
    BrowserTreeControl tree;
    ExpandingListener listener(tree);
    tree.addListener(&listener);
    tree.AddItemNode(tree.getRoot(), "other", true);
    tree.AddItemNode(tree.getRoot(), "dir", true);
    const std::string path = std::string("dir") + '\0' + "dir" + '\0' + "dir";
    struct Case {
        bool expandLast;
        std::vector<std::string> events;
    } cases[] = {{false, {"dir", "dir"}}, {true, {"dir", "dir", "dir"}}};
    for (const Case& c : cases) {
        // Each case starts from a single new, collapsed node, so the events of the case before
        // cannot hide any of its own.
        tree.Clear();
        listener.expanded.clear();
        tree.AddItemNode(tree.getRoot(), "dir", true);
        Node* found = nullptr;
        ASSERT_TRUE(tree.FindNodeByPath(found, '\0', path, c.expandLast));
        EXPECT_EQ(listener.expanded, c.events) << c.expandLast;
        EXPECT_EQ(found->expanded, c.expandLast);
        std::string back;
        ASSERT_TRUE(tree.PathOfNode(tree.getRoot(), found, '\0', back));
        EXPECT_EQ(back, path);
        // Found again: nothing left to expand on the way.
        listener.expanded.clear();
        // The folders above the target are expanded by now, and the target is not asked to expand,
        // so no event may come.
        ASSERT_TRUE(tree.FindNodeByPath(found, '\0', path, false));
        EXPECT_TRUE(listener.expanded.empty());
    }
    Node* none = nullptr;
    // The folder "dir" exists and is filled, but holds only "dir" and "leaf", so the search fails
    // at the second element and leaves the result null.
    EXPECT_FALSE(tree.FindNodeByPath(none, '\0', std::string("dir") + '\0' + "nothing", false));
    EXPECT_EQ(none, nullptr);
    // The listener was declared after the tree and is destroyed before it, so it has to be taken
    // off while both still exist.
    tree.removeListener(&listener);
}

TEST(BrowserTreePaths, ExpandedNodesComeBackAfterARebuild) {
    BrowserTreeControl tree;
    ExpandingListener listener(tree);
    tree.addListener(&listener);
    tree.AddItemNode(tree.getRoot(), "dir", true);
    Node* found = nullptr;
    // Expands the top "dir" on the way and the inner one as the target, which gives the two stored
    // paths expected below.
    ASSERT_TRUE(tree.FindNodeByPath(found, '\0', std::string("dir") + '\0' + "dir", true));
    tree.StoreExpandedPaths();
    EXPECT_EQ(tree.StoredPaths().size(), 2u);
    tree.Clear();
    EXPECT_TRUE(tree.getRoot()->children.empty());
    // Only the top folder is rebuilt by hand. The inner one appears when the restore expands the
    // top one and the listener fills it.
    tree.AddItemNode(tree.getRoot(), "dir", true);
    tree.RestoreExpandedPaths();
    // Passing false keeps this search from expanding the target, so the flag checked next can only
    // come from the restore.
    ASSERT_TRUE(tree.FindNodeByPath(found, '\0', std::string("dir") + '\0' + "dir", false));
    EXPECT_TRUE(found->expanded);
    EXPECT_TRUE(tree.getRoot()->children[0]->expanded);
    tree.removeListener(&listener);
}

// Both modules get the same name, so their ids alone can lead each path back to its own node.
TEST(BrowserTreePaths, ModulesOfOneNameAreToldApartByTheirIds) {
    edittest::EditStructure s;
    TSModul* first = s.Create(9);
    TSModul* second = s.Create(9);
    first->Rename(TStr("Twin"));
    second->Rename(TStr("Twin"));
    ASSERT_NE(ModuleIdOf(*first), ModuleIdOf(*second));

    BrowserTreeControl tree;
    Node* nodes[2] = {};
    TSModul* modules[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        nodes[i] = tree.AddItemNode(tree.getRoot(), "Twin", false);
        BrowserTreeControl::ItemOf(nodes[i])->SetObject(1, modules[i]);
    }
    for (int i = 0; i < 2; ++i) {
        History history;
        ASSERT_TRUE(tree.PushHistory(history, nodes[i]));
        // The id is appended at run time; digits written directly after \x01 in the literal would
        // be read as part of the escape.
        EXPECT_EQ(history.paths[0], "Twin\x01" + std::to_string(ModuleIdOf(*modules[i])));
        Node* found = nullptr;
        // For the second module the search passes the first node, whose text fits but whose id
        // does not.
        ASSERT_TRUE(tree.GoToCurrent(history, found));
        EXPECT_EQ(found, nodes[i]) << i;
    }

    // Renaming the module leaves its node's text alone until RenameModuleNode copies the name. The
    // node is found by the module's pointer, so its old text does not matter.
    second->Rename(TStr("Renamed"));
    Node* renamed = nullptr;
    ASSERT_TRUE(tree.RenameModuleNode(renamed, second));
    EXPECT_EQ(renamed, nodes[1]);
    EXPECT_EQ(nodes[0]->text, "Twin");
    EXPECT_EQ(nodes[1]->text, "Renamed");
    Node* none = nullptr;
    EXPECT_FALSE(tree.RenameModuleNode(none, s.Create(9))) << "a module without a node";
}

TEST(BrowserTreeItems, UpGoesToTheRecordedParentAndStopsAtARoot) {
    BrowserTreeControl tree;
    Node* root = tree.AddItemNode(tree.getRoot(), "C:", true);
    Node* child = tree.AddItemNode(root, "A", true);
    // Kind 9 lies in the range 7 to 12, so the item owns a copy of the text.
    BrowserTreeControl::ItemOf(child)->SetText(9, "A");
    EXPECT_EQ(BrowserTreeControl::ItemOf(child)->Text(), "A");
    EXPECT_EQ(tree.ParentOf(child), root);
    // The parent recorded for a top node is the root container, which GoUp refuses to select; that
    // is why the last GoUp below fails.
    EXPECT_TRUE(tree.IsRootContainer(tree.ParentOf(root)));
    EXPECT_EQ(tree.ParentOf(tree.getRoot()), nullptr);

    Node* up = nullptr;
    EXPECT_FALSE(tree.GoUp(up)) << "nothing selected";
    tree.selectOnly(child);
    ASSERT_TRUE(tree.GoUp(up));
    EXPECT_EQ(up, root);
    EXPECT_EQ(tree.getSelectedNode(), root);
    EXPECT_FALSE(tree.GoUp(up)) << "a root has no parent to go to";

    // An owning kind never takes a foreign pointer (it would be freed as its own).
    int foreign = 0;
    // Frees the text "A" first, then takes kind 5 without the pointer. Had it been kept, the
    // tree's destructor would delete a local variable.
    BrowserTreeControl::ItemOf(child)->SetObject(5, &foreign);
    EXPECT_EQ(BrowserTreeControl::ItemOf(child)->object, nullptr);
}

// The searches compare addresses and never read through them, so two local ints are enough as
// module and port, and the casts to port types do no harm.
TEST(BrowserTreeItems, WiringNodesAreFoundByTheirObjectAndSide) {
    BrowserTreeControl tree;
    int module = 0, port = 0;
    Node* moduleNode = tree.AddItemNode(tree.getRoot(), "M", true);
    BrowserTreeControl::ItemOf(moduleNode)->SetPair(5, &module, nullptr, 1);
    Node* inNode = tree.AddItemNode(moduleNode, "in", false);
    // Side 4 marks an input port. The output search looks for side 5, so it fails although the
    // address is the same.
    BrowserTreeControl::ItemOf(inNode)->SetPair(5, &port, nullptr, 4);
    Node* found = nullptr;
    EXPECT_TRUE(tree.FindNodeOfObject(tree.getRoot(), found, &module));
    EXPECT_EQ(found, moduleNode);
    EXPECT_TRUE(tree.FindInputPortNode(tree.getRoot(), found, reinterpret_cast<TInPort*>(&port)));
    EXPECT_EQ(found, inNode);
    EXPECT_FALSE(tree.FindOutputPortNode(tree.getRoot(), found, reinterpret_cast<TOutPort*>(&port)))
        << "an input node is no output node";
}

// Moves 1 and 2 come before the left press and must not be reported, even after a right press. 10,
// 20 and 30 fall inside the drag, 40 comes after the release, 50 is in a second drag, and 60
// follows the cancelled grab. That leaves 10, 20, 30 and 50.
TEST(MoverControl, ReportsEveryMoveBetweenPressAndRelease) {
    struct Recorder : QX::KGL::ControlListener {
        bool controlChanged(int32_t, int32_t code, void* data) override {
            if (code == QX::UIA::kEventMouseMove)
                moves.push_back(static_cast<QX::UIA::MouseMoveEvent*>(data)->y);
            return true;
        }
        std::vector<int32_t> moves;
    } recorder;
    MoverControl mover;
    mover.addListener(&recorder);
    QX::UIA::MouseMoveEvent move{5, 1, 0};
    // The last two values are the button and the action: 1 and 1 for a left press, 1 and 2 for a
    // left release, 2 and 1 for a right press.
    QX::UIA::MouseButtonEvent press{5, 0, 0, 1, 1};
    QX::UIA::MouseButtonEvent release{5, 0, 0, 1, 2};
    QX::UIA::MouseButtonEvent right{5, 0, 0, 2, 1};
    mover.handleEvent(QX::UIA::kEventMouseMove, &move);
    mover.handleEvent(QX::UIA::kEventMouseButton, &right);
    move.y = 2;
    mover.handleEvent(QX::UIA::kEventMouseMove, &move);
    mover.handleEvent(QX::UIA::kEventMouseButton, &press);
    EXPECT_TRUE(mover.IsDragging());
    for (int32_t y : {10, 20, 30}) {
        move.y = y;
        // The result 1 shows that the handle took the move itself and did not pass it on to the
        // switch.
        EXPECT_EQ(mover.handleEvent(QX::UIA::kEventMouseMove, &move), 1);
    }
    mover.handleEvent(QX::UIA::kEventMouseButton, &release);
    move.y = 40;
    mover.handleEvent(QX::UIA::kEventMouseMove, &move);
    mover.handleEvent(QX::UIA::kEventMouseButton, &press);
    move.y = 50;
    mover.handleEvent(QX::UIA::kEventMouseMove, &move);
    // Ends the second drag without a release, as happens when the grab is taken away.
    mover.handleEvent(QX::KGL::kEventGrabCancelled, nullptr);
    move.y = 60;
    mover.handleEvent(QX::UIA::kEventMouseMove, &move);
    EXPECT_EQ(recorder.moves, (std::vector<int32_t>{10, 20, 30, 50}));
    mover.removeListener(&recorder);
}

} // namespace
