/*
 * Exercises the tree control's node order, hit testing, selection, notifications, records and
 * behaviour at great depth. The mouse tests build their tree through make(), which sets the font
 * and collects notifications, then lay it out before pressing at pixel positions. Those positions
 * are sums of the inner edge, the indent and the row height, so a change to the defaults of the
 * gaps or the indent needs new numbers here. The record tests write bytes by hand and compare them
 * with what the control reads and writes back.
 */
#include "KglControlHost_test.h"
#include "TreeControl_KGL.h"

namespace tree_test {

using namespace kglcontrols;
using QX::KGL::TreeControl;
using Node = TreeControl::Node;

// A tree at (10, 10, 110, 110): inner rectangle from (13, 13); no icon picture, so the icon box is
// 10 x 10 and a row 11 high; node text starts 13 pixels right of the node's indent.
struct Tree : ControlHost {
    TreeControl* make() {
        auto* t = add(new TreeControl, 4, {10, 10, 110, 110});
        t->setFont(1);
        // Stores each notification with its node, so a test can check which node an event
        // concerned. Codes outside the tree's range are left alone, because their data need not be
        // a TreeEvent.
        recorder.onNotice = [this](int32_t, int32_t code, void* data) {
            if (code < 100101 || code > 100108) return false;
            seen.push_back({code, static_cast<const TreeControl::TreeEvent*>(data)->node});
            return false;
        };
        return t;
    }
    // Lists the direct children only, in their stored order; grandchildren do not appear.
    static std::vector<std::string> Texts(const Node& parent) {
        std::vector<std::string> out;
        for (const auto& c : parent.children)
            out.push_back(c->text);
        return out;
    }
    std::vector<std::pair<int32_t, Node*>> seen;
};

TEST_F(Tree, NodesGoInSortedOrUnderTheirSibling) {
    TreeControl t;
    Node* root = t.getRoot();
    Node* alpha = t.addNode(root, "Alpha", 1, true, nullptr);
    // Gamma goes in before beta on purpose: a plain byte comparison would leave "Gamma" ahead of
    // "beta", so the expected order proves that case is ignored.
    t.addNode(root, "Gamma", 2, true, nullptr);
    t.addNode(root, "beta", 3, true, nullptr);
    EXPECT_EQ(Texts(*root), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
    t.addNode(root, "aardvark", 0, true, nullptr);
    t.addNode(root, "zebra", 0, true, nullptr);
    EXPECT_EQ(Texts(*root), (std::vector<std::string>{"aardvark", "Alpha", "beta", "Gamma", "zebra"}));
    // Passing the parent itself as the sibling is accepted. A null sibling appends, a real child
    // puts the new node right after it, and a node that is not a child of this parent (the root
    // here) appends as well.
    Node* first = t.addNode(alpha, "first", 0, false, alpha);
    t.addNode(alpha, "last", 0, false, nullptr);
    t.addNode(alpha, "second", 0, false, first);
    t.addNode(alpha, "stranger's", 0, false, root);
    EXPECT_EQ(Texts(*alpha), (std::vector<std::string>{"first", "second", "last", "stranger's"}));
    // The root has depth 0, alpha 1 and its child 2.
    EXPECT_EQ(first->depth, 2);
    EXPECT_EQ(t.addNode(nullptr, "x", 0, false, nullptr), nullptr);
}

TEST_F(Tree, WithoutTheRootItsChildrenAreAtTheTop) {
    TreeControl* t = make();
    Node* a = t->addNode(t->getRoot(), "aa", 0, false, nullptr);
    t->addNode(t->getRoot(), "bb", 0, false, nullptr);
    t->updateLayout();
    // The root's text begins at 13 + 0 + 13 = 26, and y 14 lies in row 0, which covers 13 to 23.
    EXPECT_EQ(t->hitTest(26, 14, nullptr), t->getRoot());
    t->setShowRoot(false);
    EXPECT_EQ(t->getShownNodes().front(), a);
    // The child's row is the first; its text starts at its indent (4) plus 13.
    EXPECT_EQ(t->hitTest(13 + 4 + 13, 14, nullptr), a);
    // Two rows of 11 pixels end at y 35, so y 36 hits nothing.
    EXPECT_EQ(t->hitTest(13 + 4 + 13, 14 + 22, nullptr), nullptr) << "below the last row";
    // The hidden root can still be selected and scrolled to; having no row, it must leave the
    // scroll position as it was.
    t->selectNode(t->getRoot());
    t->scrollToNode(t->getRoot(), false);
    EXPECT_EQ(t->getScrollY(), 0) << "no row to scroll to";
}

TEST_F(Tree, AMissingIconFrameShowsAPlusWhenTheFontIsLowerThanTheBox) {
    TreeControl* t = make();
    t->updateLayout();
    draw(t);
    // '+' is 2 wide and 4 high, centred in the 10 x 10 box at (13, 13).
    EXPECT_EQ(glyphAt(13 + 4, 13 + 3), '+');
    // The text starts after the inner edge, the icon box and the icon gap: 13 + 10 + 3 = 26.
    EXPECT_EQ(glyphs(13 + 3, 26, 60), "<root>");
}

TEST_F(Tree, TheIconExpandsAndCollapsesWithoutTouchingTheSelection) {
    TreeControl* t = make();
    Node* parent = t->addNode(t->getRoot(), "parent", 0, false, nullptr);
    t->addNode(parent, "child", 0, false, nullptr);
    t->updateLayout();
    // Row 1, indent 4: the icon box at x 17.
    button(t, 13 + 4 + 20, 13 + 11 + 5, 1);
    // The release matters: each press is paired with one, so the next press does not arrive while
    // the button still counts as held.
    button(t, 13 + 4 + 20, 13 + 11 + 5, 2);
    ASSERT_TRUE(parent->selected);
    EXPECT_EQ(t->getCurrentNode(), parent);
    seen.clear();
    button(t, 13 + 4 + 2, 13 + 11 + 5, 1);
    EXPECT_TRUE(parent->expanded);
    EXPECT_EQ(seen.back(), (std::pair<int32_t, Node*>{100107, parent}));
    // Root, parent and child are shown. The root's children appear although the test never expands
    // the root itself.
    EXPECT_EQ(t->getShownNodes().size(), 3u);
    button(t, 13 + 4 + 2, 13 + 11 + 5, 2);
    button(t, 13 + 4 + 2, 13 + 11 + 5, 1);
    EXPECT_FALSE(parent->expanded);
    EXPECT_EQ(seen.back(), (std::pair<int32_t, Node*>{100108, parent}));
    EXPECT_TRUE(parent->selected);
    EXPECT_EQ(t->getShownNodes().size(), 2u);
    // A double click on the text toggles it too; a press on the root deselects all.
    button(t, 13 + 4 + 20, 13 + 11 + 5, 3);
    EXPECT_TRUE(parent->expanded);
    // Here y 15 is in row 0 and x 30 lies on the root's text, so this press reaches the root and
    // not its icon.
    button(t, 30, 15, 1);
    EXPECT_FALSE(parent->selected);
    EXPECT_EQ(t->getCurrentNode(), nullptr);
}

TEST_F(Tree, ShiftTogglesNodesInMultipleSelection) {
    TreeControl* t = make();
    t->setMultipleSelection(true);
    Node* a = t->addNode(t->getRoot(), "aa", 0, false, nullptr);
    Node* b = t->addNode(t->getRoot(), "bb", 0, false, nullptr);
    t->updateLayout();
    // Text "aa" of depth 1 runs from x 30 to 34.
    button(t, 31, 13 + 11 + 5, 1);
    button(t, 31, 13 + 22 + 5, 1, QX::UIA::kShiftBit);
    std::vector<Node*> selected;
    t->getSelectedNodes(selected);
    EXPECT_EQ(selected, (std::vector<Node*>{a, b}));
    seen.clear();
    button(t, 31, 13 + 11 + 5, 1, QX::UIA::kShiftBit);
    // The second Shift press on the same node takes it out of the selection and reports the
    // deselection, leaving b as the only selected node.
    EXPECT_EQ(seen.back(), (std::pair<int32_t, Node*>{100106, a}));
    EXPECT_EQ(t->getSelectedNode(), b);
}

TEST_F(Tree, AVersionSevenRecordKeepsTheDefaultsAndTheFormGoesOn) {
    Writer w;
    w.i32(4).i32(1).i32(1).i32(static_cast<int32_t>(0xff000000u)).i32(1).i32(0).i32(200).i32(200).i32(2);
    w.i32(1).i32(1).str("Tree View").str("");
    BaseRecord(w, {0, 0, 50, 50});
    // Nothing follows this version number: an unknown version takes no further bytes, so the next
    // control's record starts directly behind it. Were more bytes consumed, the second tree would
    // be read from the wrong position and its checks below would fail.
    w.i32(7);
    w.i32(1).i32(2).str("Tree View").str("");
    BaseRecord(w, {60, 0, 110, 50});
    w.i32(4).u8(1).i32(2).i32(5).i32(6).i32(0).i32(static_cast<int32_t>(0xff010203u)).i32(0).i32(0).i32(0);
    w.u8(1).i32(1).i32(1);
    QX::KGL::Form loaded;
    QX::KGL::ByteStream stream(w.bytes);
    EXPECT_TRUE(loaded.read(stream)) << loaded.getReadError();
    ASSERT_EQ(loaded.getControls().size(), 2u);
    auto* seven = dynamic_cast<TreeControl*>(loaded.getControl(1));
    auto* four = dynamic_cast<TreeControl*>(loaded.getControl(2));
    ASSERT_NE(seven, nullptr);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(seven->getRowGap(), 1u);
    EXPECT_EQ(seven->getIndent(), 4u);
    EXPECT_EQ(four->getIndent(), 6u);
    EXPECT_TRUE(four->isMultipleSelection());
    EXPECT_EQ(four->getPaneBackgroundColour(), 0xff010203u);
}

TEST_F(Tree, RecordsRoundTripAndOldVersionsRead) {
    Writer v4;
    BaseRecord(v4, {0, 0, 50, 50});
    v4.i32(4).u8(0).i32(1).i32(3).i32(8).i32(0).i32(static_cast<int32_t>(0xffd0d0e0u));
    v4.i32(static_cast<int32_t>(0xff516861u))
        .i32(static_cast<int32_t>(0x80ffffffu))
        .i32(static_cast<int32_t>(0x80800000u));
    v4.u8(1).i32(1).i32(1);
    TreeControl read;
    ASSERT_TRUE(ReadRecord(read, v4.bytes));
    EXPECT_EQ(read.getIndent(), 8u);
    // Reading and writing a version 4 record must give the same bytes, including the stored flag,
    // which is 1 here and not its default 0.
    EXPECT_EQ(RecordOf(read), v4.bytes);

    // Version 3 has no stored flag; version 2 no font either.
    Writer v3;
    BaseRecord(v3, {0, 0, 50, 50});
    v3.i32(3).u8(0).i32(1).i32(3).i32(9).i32(0).i32(0).i32(0).i32(0).i32(0).i32(1).i32(1);
    TreeControl three;
    ASSERT_TRUE(ReadRecord(three, v3.bytes));
    EXPECT_EQ(three.getIndent(), 9u);
    Bytes written = RecordOf(three);
    // A record ends with the flag byte and two 32-bit numbers, 1 + 4 + 4 = 9 bytes, so this index
    // is the flag. The version 3 input had none, yet the output contains it.
    EXPECT_EQ(written[written.size() - 9], 0) << "the flag written back as its default";

    Bytes cut = v4.bytes;
    // Removing two bytes breaks the last 32-bit number. The indent must then stay at its default 4
    // and not become the 8 already read from the stream.
    cut.resize(cut.size() - 2);
    TreeControl shortRead;
    EXPECT_FALSE(ReadRecord(shortRead, cut));
    EXPECT_EQ(shortRead.getIndent(), 4u);
}

// Builds one chain of 200000 nodes below the root. Walking or deleting it with one call per level
// could exhaust the stack, so finishing at all is part of the check.
TEST_F(Tree, ADeepTreeIsWalkedAndDeletedWithoutRecursion) {
    auto t = std::make_unique<TreeControl>();
    t->setExpandAll(true);
    Node* node = t->getRoot();
    for (int i = 0; i < 200000; ++i)
        node = t->addNode(node, "n", i, false, nullptr);
    t->getRoot()->children.front()->children.front()->selected = true;
    EXPECT_EQ(t->getShownNodes().size(), 200001u);
    // Node data is the loop counter: the root's child holds 0 and the grandchild selected above
    // holds 1.
    EXPECT_EQ(t->getSelectedNode()->data, 1);
    EXPECT_TRUE(t->expandPathTo(t->getRoot(), node));
    t.reset();
}

} // namespace tree_test
