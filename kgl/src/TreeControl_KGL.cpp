/*
 * Shows a scrollable tree of nodes that can be expanded, selected, marked and used as drop
 * targets. The nodes hang below a root held by value, and each node owns its children.
 * getShownNodes flattens the open part into a list whose index is the row number, and measuring,
 * hit testing, scrolling and drawing all work from that list. Events go to the scrolling pane
 * first; what it leaves changes selection, expansion or drag state and is reported to listeners.
 * Whatever alters the shown rows or their size has to be followed by updateLayout and a repaint.
 */
#include "TreeControl_KGL.h"

#include "Common/CString_GP.h"
#include "DragDrop_UIA.h"
#include "EditLine_KGL.h"
#include "Form_KGL.h"
#include "ScrollablePane_KGL.h"

#include <algorithm>

namespace QX::KGL {

namespace {

constexpr uint32_t kDropMarkColour = 0x80ff0000u;
constexpr int32_t kDefaultIconSize = 10;
constexpr int32_t kDefaultFontHeight = 10;

// Every node below the top, depth first (children in order), without recursing.
template <class Visit> void WalkBelow(const TreeControl::Node& top, Visit visit) {
    // An explicit stack takes the place of recursion, so a deep tree cannot exhaust the call
    // stack. Children are pushed in reverse, so the first child is popped first.
    std::vector<const TreeControl::Node*> pending;
    for (auto it = top.children.rbegin(); it != top.children.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        const TreeControl::Node* node = pending.back();
        pending.pop_back();
        // The cast lets const methods hand out nodes that callers may change. The children are
        // read after the visit, so visit must not delete the node it is given.
        visit(const_cast<TreeControl::Node*>(node));
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(it->get());
    }
}

} // namespace

// Destroying nested unique_ptrs would recurse once per level. Here each node hands its children to
// the pending list before it dies, so its own destructor finds nothing left to do.
TreeControl::Node::~Node() {
    std::vector<std::unique_ptr<Node>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children)
            pending.push_back(std::move(child));
        node->children.clear();
    }
}

TreeControl::TreeControl() {
    mRoot.text = "<root>";
    // With the root hidden, its children are listed only if the root shows its children, so it
    // starts expanded.
    mRoot.expanded = true;
}

TreeControl::~TreeControl() = default;

// ---- nodes ----

TreeControl::Node* TreeControl::addNode(Node* parent, const char* text, intptr_t data, bool sorted,
                                        Node* sibling) {
    // Without a parent there is no place for the node, and the caller gets null. The tree keeps
    // ownership of the node returned otherwise.
    if (parent == nullptr) return nullptr;
    auto node = std::make_unique<Node>();
    node->text = text != nullptr ? text : "";
    node->data = data;
    // The depth is fixed at insertion and later sets the indent of the row.
    node->depth = parent->depth + 1;
    node->parent = parent;
    // The plain pointer is taken now because node is empty once it has been moved into the list.
    Node* made = node.get();
    auto& children = parent->children;
    auto at = children.end();
    // Sorting takes precedence over sibling. The end is the default place, which also covers an
    // empty list.
    if (sorted) {
        const auto compare = [&](const Node& other) {
            return QX::GP::compareText(other.text.c_str(), made->text.c_str(), false);
        };
        if (!children.empty() && compare(*children.front()) > 0) {
            at = children.begin();
        } else {
            // Looks for a neighbouring pair that the new text falls between: adding "b" to "a",
            // "c" matches at i = 0 and inserts at index 1. Writing i + 1 < size() keeps the
            // unsigned count from wrapping on an empty list.
            for (size_t i = 0; i + 1 < children.size(); ++i)
                if (compare(*children[i]) < 0 && compare(*children[i + 1]) > 0) {
                    at = children.begin() + static_cast<std::ptrdiff_t>(i + 1);
                    break;
                }
        }
    } else if (sibling == parent) {
        // Passing the parent itself as sibling asks for the first place.
        at = children.begin();
    } else if (sibling != nullptr) {
        // The new node goes right behind sibling. A sibling that is not a child of this parent
        // leaves the place at the end.
        const auto it =
            std::find_if(children.begin(), children.end(),
                         [sibling](const std::unique_ptr<Node>& c) { return c.get() == sibling; });
        if (it != children.end()) at = std::next(it);
    }
    children.insert(at, std::move(node));
    return made;
}

// Climbs the parent links, so the cost is the depth of the node. A node counts as inside its own
// subtree, and a null node is in none.
bool TreeControl::isInSubtree(const Node* node, const Node* top) const {
    for (const Node* n = node; n != nullptr; n = n->parent)
        if (n == top) return true;
    return false;
}

void TreeControl::removeChildren(Node* node) {
    if (node == nullptr) return;
    // The pointers to the current and drop nodes must not outlive their nodes. The node itself
    // stays, so a pointer to it is kept.
    if (mCurrent != nullptr && mCurrent != node && isInSubtree(mCurrent, node)) mCurrent = nullptr;
    if (mDropNode != nullptr && mDropNode != node && isInSubtree(mDropNode, node)) mDropNode = nullptr;
    // The children are taken out of the tree before they are destroyed, so the tree no longer
    // lists them while they go.
    std::vector<std::unique_ptr<Node>> gone = std::move(node->children);
    node->children.clear();
    gone.clear();
    updateLayout();
    invalidate(0);
}

void TreeControl::removeNode(Node* node) {
    // The root is a member and not owned by a list, so it cannot be removed.
    if (node == nullptr || node == &mRoot || node->parent == nullptr) return;
    // Unlike in removeChildren, the node itself goes too, so pointers to it are cleared as well.
    if (mCurrent != nullptr && isInSubtree(mCurrent, node)) mCurrent = nullptr;
    if (mDropNode != nullptr && isInSubtree(mDropNode, node)) mDropNode = nullptr;
    auto& siblings = node->parent->children;
    const auto found =
        std::find_if(siblings.begin(), siblings.end(),
                     [node](const std::unique_ptr<Node>& child) { return child.get() == node; });
    if (found == siblings.end()) return;
    // Ownership moves out first, so that erase just drops an empty slot and the node dies after
    // the list is whole again.
    std::unique_ptr<Node> gone = std::move(*found);
    siblings.erase(found);
    gone.reset();
    updateLayout();
    invalidate(0);
}

void TreeControl::selectNode(Node* node) {
    selectOnly(node);
}

void TreeControl::selectOnly(Node* node) {
    // A selection made by the program sends no notices. A null node just clears the selection.
    deselectAll(&mRoot, false);
    if (node != nullptr) node->selected = true;
    invalidate(0);
}

void TreeControl::deselectAll(Node* node, bool notifyIt) {
    if (node == nullptr) return;
    const auto clearOne = [&](Node* n) {
        if (!n->selected) return;
        n->selected = false;
        // The listener runs in the middle of the walk, which holds plain pointers to nodes still
        // to come, so it must not remove nodes.
        if (notifyIt) notify(kNotifyDeselected, 0, nullptr, 0, 0, n);
    };
    clearOne(node);
    WalkBelow(*node, clearOne);
    invalidate(0);
}

TreeControl::Node* TreeControl::getSelectedNode() const {
    if (mRoot.selected) return const_cast<Node*>(&mRoot);
    Node* found = nullptr;
    // The walk has no early exit; testing found keeps the first selected node in display order.
    WalkBelow(mRoot, [&](Node* n) {
        if (found == nullptr && n->selected) found = n;
    });
    return found;
}

void TreeControl::getSelectedNodes(std::vector<Node*>& out) const {
    // Nodes are appended and out is not cleared, so the caller starts with an empty list if it
    // wants just these.
    if (mRoot.selected) out.push_back(const_cast<Node*>(&mRoot));
    WalkBelow(mRoot, [&](Node* n) {
        if (n->selected) out.push_back(n);
    });
}

void TreeControl::getExpandedNodes(std::vector<Node*>& out) const {
    if (mRoot.expanded) out.push_back(const_cast<Node*>(&mRoot));
    WalkBelow(mRoot, [&](Node* n) {
        if (n->expanded) out.push_back(n);
    });
}

bool TreeControl::expandPathTo(Node* from, Node* target) {
    // The subtree test also guarantees that the climb below meets from before it runs out of
    // parents.
    if (from == nullptr || target == nullptr || target == from || !isInSubtree(target, from)) return false;
    // Opens each ancestor from the parent of target up to and including from. The target itself
    // keeps its state.
    for (Node* n = target->parent;; n = n->parent) {
        n->expanded = true;
        if (n == from) break;
    }
    updateLayout();
    return true;
}

bool TreeControl::showsChildren(const Node& node) const {
    // A node with openWhenSelected opens and closes with its selection, so a change of selection
    // can change the rows.
    return node.expanded || mExpandAll || (node.openWhenSelected && node.selected);
}

std::vector<TreeControl::Node*> TreeControl::getShownNodes() const {
    std::vector<Node*> shown;
    // Preorder walk with a stack that goes below a node only if it shows its children. The place
    // in the result is the row number, so callers must not reorder it.
    std::vector<const Node*> pending;
    if (mShowRoot)
        pending.push_back(&mRoot);
    else if (showsChildren(mRoot))
        for (auto it = mRoot.children.rbegin(); it != mRoot.children.rend(); ++it)
            pending.push_back(it->get());
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        shown.push_back(const_cast<Node*>(node));
        if (showsChildren(*node))
            for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
                pending.push_back(it->get());
    }
    return shown;
}

// ---- geometry ----

void TreeControl::iconSize(int32_t& width, int32_t& height) const {
    const QX::UIA::Picture* icons = mIcons.get();
    // The fallback size keeps rows at a usable height, and the icon column in place, when no
    // picture is loaded.
    width = icons != nullptr ? icons->getFrameWidth() : kDefaultIconSize;
    height = icons != nullptr ? icons->getFrameHeight() : kDefaultIconSize;
}

int32_t TreeControl::fontHeight() const {
    return mFont.get() != nullptr ? mFont.get()->getHeight() : kDefaultFontHeight;
}

int32_t TreeControl::textWidth(const std::string& text) const {
    return DETAIL::TextWidth(mFont.get(), text);
}

int32_t TreeControl::getRowHeight() const {
    int32_t width, height;
    iconSize(width, height);
    // The taller of text and icon sets the height, plus the gap: font 12, icon 16 and gap 2 give
    // 18.
    return std::max(fontHeight(), height) + static_cast<int32_t>(mRowGap);
}

void TreeControl::getContentSize(int32_t& widthOut, int32_t& heightOut) {
    int32_t iconWidth, iconHeight;
    iconSize(iconWidth, iconHeight);
    const std::vector<Node*> shown = getShownNodes();
    int32_t widest = 0;
    for (const Node* node : shown)
        widest = std::max(widest, textWidth(node->text) + static_cast<int32_t>(mIndent) * node->depth);
    // The icon column is the same for each row, so it is added once after the loop. A text 30 wide
    // at depth 2 with indent 10, icon gap 4 and icon 10 needs 30 + 20 + 4 + 10 = 64.
    widthOut = widest + static_cast<int32_t>(mIconGap) + iconWidth;
    heightOut = static_cast<int32_t>(shown.size()) * getRowHeight();
}

void TreeControl::getNodeOrigin(int32_t row, const Node& node, int32_t& x, int32_t& y) const {
    const Rect& vp = getViewport();
    // The scroll offsets are added, so content scrolled up has a negative one. With top 10, offset
    // -24 and row height 12, row 3 starts at 10 - 24 + 36 = 22.
    x = vp.left + getScrollX() + static_cast<int32_t>(mIndent) * node.depth;
    y = vp.top + getScrollY() + row * getRowHeight();
}

TreeControl::Node* TreeControl::hitTest(int32_t x, int32_t y, bool* onIcon) const {
    if (onIcon != nullptr) *onIcon = false;
    // Rows scrolled out of the viewport still have coordinates, so points outside it are refused
    // first.
    if (!DETAIL::RectContains(getViewport(), x, y)) return nullptr;
    int32_t iconWidth, iconHeight;
    iconSize(iconWidth, iconHeight);
    const std::vector<Node*> shown = getShownNodes();
    const int32_t height = getRowHeight();
    for (size_t i = 0; i < shown.size(); ++i) {
        int32_t left, top;
        getNodeOrigin(static_cast<int32_t>(i), *shown[i], left, top);
        if (y < top || y >= top + height) continue;
        const int32_t end = left + iconWidth + static_cast<int32_t>(mIconGap) + textWidth(shown[i]->text);
        // Just the icon and the text of a row respond, not the indent or the space behind the
        // text. Rows do not overlap, so a miss here ends the search.
        if (x < left || x >= end) return nullptr;
        // The icon zone includes the gap less the trim: left 20, icon 10, gap 4 and trim 2 make x
        // below 32 count as the icon.
        if (onIcon != nullptr)
            *onIcon = x < left + iconWidth + static_cast<int32_t>(mIconGap) - mIconZoneTrim;
        return shown[i];
    }
    return nullptr;
}

void TreeControl::scrollToNode(Node* node, bool expandPath) {
    if (node == nullptr) return;
    if (expandPath) expandPathTo(&mRoot, node);
    // expandPathTo skips the layout when it returns false, so it is brought up to date here in any
    // case.
    updateLayout();
    const std::vector<Node*> shown = getShownNodes();
    const auto it = std::find(shown.begin(), shown.end(), node);
    // A node below a collapsed one has no row, so nothing scrolls then.
    if (it != shown.end()) {
        const auto row = static_cast<int32_t>(it - shown.begin());
        const Rect& vp = getViewport();
        // Puts the top of the row at the middle of the viewport. With a height of 100, row 10 and
        // rows of 12, the offset is 50 - 120 = -70.
        scrollTo(getScrollX(), (vp.bottom - vp.top) / 2 - row * getRowHeight());
    }
    invalidate(0);
}

void TreeControl::setFont(int32_t id) {
    mFont.setId(id, getFontManager());
    // Text width and row height both depend on the font.
    updateLayout();
    invalidate(0);
}

void TreeControl::setIconPicture(int32_t id) {
    mIcons.setId(id, getPictureManager());
    updateLayout();
    invalidate(0);
}

// ---- events ----

void TreeControl::notify(int32_t code, int32_t eventCode, void* event, int32_t x, int32_t y, Node* node) {
    // The record lives on the stack for the length of the call, so a listener must copy what it
    // wants to keep.
    TreeEvent record{eventCode, event, x, y, node};
    notifyListeners(code, &record, false);
}

void TreeControl::toggle(Node* node, int32_t eventCode, void* event, int32_t x, int32_t y) {
    node->expanded = !node->expanded;
    // The layout is updated before the notice, so a listener already finds the new rows.
    updateLayout();
    notify(node->expanded ? kNotifyExpanded : kNotifyCollapsed, eventCode, event, x, y, node);
    invalidate(0);
}

void TreeControl::pressed(const QX::UIA::MouseButtonEvent& e, void* record) {
    bool onIcon = false;
    Node* node = hitTest(e.x, e.y, &onIcon);
    if (node == nullptr) return;
    // A press on the icon opens or closes the node and leaves the selection and the drag state
    // alone.
    if (onIcon) {
        toggle(node, QX::UIA::kEventMouseButton, record, e.x, e.y);
        return;
    }
    // Pressing the root clears the selection but does not select the root.
    if (node == &mRoot) {
        deselectAll(&mRoot, true);
        mCurrent = nullptr;
    } else if ((e.modifiers & QX::UIA::kShiftBit) != 0 && mMultipleSelection) {
        // With Shift, just this node changes and the rest of the selection stays.
        node->selected = !node->selected;
        notify(node->selected ? kNotifySelected : kNotifyDeselected, QX::UIA::kEventMouseButton, record, e.x,
               e.y, node);
        mCurrent = node;
    } else {
        // Pressing a node that is already selected keeps the whole selection, so several nodes can
        // be dragged together.
        if (!node->selected) {
            deselectAll(&mRoot, true);
            node->selected = true;
            notify(kNotifySelected, QX::UIA::kEventMouseButton, record, e.x, e.y, node);
        }
        mCurrent = node;
    }
    if (mDragEnabled) mDragArmed = true;
    // Needed because nodes with openWhenSelected may have opened or closed.
    updateLayout();
    invalidate(0);
}

int TreeControl::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    if (code == kEventTimer) {
        // A drag held near an edge keeps scrolling on each tick, without the mouse having to move.
        if (mAutoScroll != 0) {
            scrollTo(getScrollX(), getScrollY() + mAutoScroll);
            invalidate(0);
        }
        ScrollablePaneControl::handleEvent(code, record);
        return 1;
    }
    // The pane comes first, and an event it handles never reaches the nodes.
    if (ScrollablePaneControl::handleEvent(code, record) != 0) return 1;
    if (code == kEventMouseButton && record != nullptr) {
        const auto& e = *static_cast<const MouseButtonEvent*>(record);
        // Sent for each button and action before the tree reacts, so a listener sees the selection
        // as it was. The node is null off the rows.
        notify(kNotifyButton, code, record, e.x, e.y, hitTest(e.x, e.y, nullptr));
        if (e.button != 1) return 0;
        if (e.action == 1) {
            pressed(e, record);
            return 1;
        }
        if (e.action == 2) {
            mDragArmed = false;
            return 0;
        }
        bool onIcon = false;
        Node* node = hitTest(e.x, e.y, &onIcon);
        // A double click on the text toggles the node. On the icon it does not, since a plain
        // press there already toggles.
        if (e.action == 3 && node != nullptr && !onIcon) {
            toggle(node, code, record, e.x, e.y);
            return 1;
        }
        return 0;
    }
    if (code == kEventMouseMove && record != nullptr) {
        if (!mDragArmed) return 0;
        const auto& e = *static_cast<const MouseMoveEvent*>(record);
        // Disarmed before the notice, so one press starts at most one drag, on the first move
        // after it.
        mDragArmed = false;
        notify(kNotifyDragStart, code, record, e.x, e.y, mCurrent);
        return 1;
    }
    if (code == kEventMouseLeft) {
        mDragArmed = false;
        if (mDropNode != nullptr) invalidate(0);
        mDropNode = nullptr;
        return 0;
    }
    if (code == kEventDragOver && record != nullptr && mDropTarget) {
        auto& drag = *static_cast<DragDropEvent*>(record);
        Node* node = hitTest(drag.x, drag.y, nullptr);
        TreeEvent over{code, record, drag.x, drag.y, node};
        // The listener decides whether this place takes the drop. The node may be null, which
        // means a point off the rows.
        const bool accepted = notifyListeners(kNotifyDragOver, &over, false);
        Node* dropNode = accepted ? node : nullptr;
        const Rect& vp = getViewport();
        // Within 16 pixels of an edge the speed grows towards the edge. With top 100, y 105 gives
        // 100 - 105 + 20 = 15; with bottom 300, y 290 gives 300 - 290 - 20 = -10. The timer adds
        // this to the scroll offset.
        mAutoScroll = drag.y < vp.top + 16       ? vp.top - drag.y + 20
                      : drag.y >= vp.bottom - 16 ? vp.bottom - drag.y - 20
                                                 : 0;
        if (dropNode != mDropNode) {
            mDropNode = dropNode;
            invalidate(0);
        }
        if (accepted) drag.target = this;
        return 1;
    }
    if (code == kEventDrop && mDropTarget) {
        const auto* drop = static_cast<const DragDropEvent*>(record);
        // Reports the node last accepted while dragging over, not the one under the drop point.
        // The record may be null, and the point is then 0, 0.
        notify(kNotifyDropped, code, record, drop != nullptr ? drop->x : 0, drop != nullptr ? drop->y : 0,
               mDropNode);
        return 1;
    }
    if (code == kEventDragEnd) {
        if (mDropNode != nullptr) invalidate(0);
        mDropNode = nullptr;
        mAutoScroll = 0;
        return 1;
    }
    return 0;
}

// ---- drawing ----

void TreeControl::drawContent(QX::UIA::Picture& picture) {
    const Rect& r = getRect();
    picture.fillArea(r.left, r.top, r.right - r.left, r.bottom - r.top, getPaneBackgroundColour());
    ScrollablePaneControl::drawContent(picture);
    PaneClip paneClip(picture);
    // Rows are limited to the viewport; if none of it is to be drawn, there is nothing left to do.
    if (!paneClip.narrow(getViewport())) return;
    const Rect& clip = paneClip.area();
    const Font* font = mFont.get();
    const QX::UIA::Picture* icons = mIcons.get();
    int32_t iconWidth, iconHeight;
    iconSize(iconWidth, iconHeight);
    const int32_t height = fontHeight();
    const std::vector<Node*> shown = getShownNodes();
    for (size_t i = 0; i < shown.size(); ++i) {
        const Node& node = *shown[i];
        int32_t x, y;
        getNodeOrigin(static_cast<int32_t>(i), node, x, y);
        // Rows run downwards, so the first one below the clip ends the loop, while those above it
        // are skipped.
        if (y >= clip.bottom) break;
        if (y + getRowHeight() <= clip.top) continue;
        // A node without children gets its open icon only through openWhenSelected.
        const bool open =
            (showsChildren(node) && !node.children.empty()) || (node.selected && node.openWhenSelected);
        const int32_t frame = open ? node.openIcon : node.icon;
        if (frame == -1) {
            // The plus sign stands in for a missing icon, and is drawn only if the font is lower
            // than the icon. With an icon of 16 by 16 and a plus 6 wide and 10 high, it goes at x
            // + 5, y + 3.
            if (font != nullptr && height < iconHeight) {
                const int32_t plusWidth = font->getTextWidth("+");
                font->drawText(picture, x + (iconWidth - plusWidth) / 2, y + (iconHeight - height) / 2, 0, 0,
                               plusWidth, height, "+", false);
            }
        } else if (icons != nullptr) {
            picture.drawFrame(x, y, *icons, frame, nullptr);
        }
        const int32_t textX = x + iconWidth + static_cast<int32_t>(mIconGap);
        // The shift rounds down where a division would round towards zero: with font 13 and icon
        // 10, -3 becomes -2, so the text starts 2 above the row.
        const int32_t textY = y + ((iconHeight - height) >> 1);
        const int32_t width = textWidth(node.text);
        if (node.selected) picture.fillArea(textX, textY, width, height, mSelectedColour);
        // Filled after the selection colour, so on a node that is both, the mark lies on top.
        if (node.marked) picture.fillArea(textX, textY, width, height, mMarkedColour);
        if (font != nullptr) {
            if (node.selected || node.marked)
                font->drawTextHighlighted(picture, textX, textY, 0, 0, width, height, node.text, false);
            else
                font->drawText(picture, textX, textY, 0, 0, width, height, node.text, false);
        }
        // Painted last so that it lies over the text as well.
        if (&node == mDropNode) picture.fillArea(textX, textY, width, height, kDropMarkColour);
    }
}

// ---- life ----

void TreeControl::attach(Form* form) {
    ScrollablePaneControl::attach(form);
    mFont.acquire(getFontManager());
    mIcons.acquire(getPictureManager());
    // The flag keeps a repeated attach from subscribing a second time; detach resets it.
    if (!mTimerRegistered) {
        subscribeTimer(1, 0);
        mTimerRegistered = true;
    }
    // Comes after the font and icons are acquired, since their sizes decide the layout.
    updateLayout();
}

void TreeControl::detach() {
    if (mTimerRegistered) unsubscribeTimer(1);
    mTimerRegistered = false;
    mFont.release(getFontManager());
    mIcons.release(getPictureManager());
    Control::detach();
}

bool TreeControl::read(QX::GP::Stream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (!stream.isGood()) return false;
    // Versions the tree does not know leave it at its defaults, and the form goes on.
    if (version < 2 || version > 4) return true;
    const bool multiple = stream.readUInt8() != 0;
    const uint32_t rowGap = stream.readUInt32();
    const uint32_t iconGap = stream.readUInt32();
    const uint32_t indent = stream.readUInt32();
    const int32_t icons = stream.readInt32();
    const uint32_t background = stream.readUInt32();
    const uint32_t bar = stream.readUInt32();
    const uint32_t selected = stream.readUInt32();
    const uint32_t marked = stream.readUInt32();
    // Starting from the present values lets older versions, which lack these fields, keep them.
    uint8_t flag = mStoredFlag;
    int32_t font = mFont.getId();
    // Version 2 ends with the marked colour, version 3 adds an unused integer and the font id, and
    // version 4 puts the flag byte before those two.
    if (version == 4) flag = static_cast<uint8_t>(stream.readUInt8());
    if (version >= 3) {
        stream.readInt32();
        font = stream.readInt32();
    }
    // Gaps and the indent are pixels of the form: beyond its coordinates they are damage.
    if (!stream.isGood() || !IsFormSpan(rowGap) || !IsFormSpan(iconGap) || !IsFormSpan(indent)) return false;
    // The fields of the tree are set only after all checks have passed, so a damaged record leaves
    // them as they were.
    mMultipleSelection = multiple;
    mRowGap = rowGap;
    mIconGap = iconGap;
    mIndent = indent;
    // No manager is passed while reading; attach acquires the picture and the font for these ids.
    mIcons.setId(icons, nullptr);
    setPaneBackgroundColour(background);
    setBarColour(bar);
    mSelectedColour = selected;
    mMarkedColour = marked;
    mStoredFlag = flag;
    mFont.setId(font, nullptr);
    return true;
}

bool TreeControl::write(QX::GP::Stream& stream) {
    if (!Control::write(stream)) return false;
    // Always writes version 4, so the order below must match what read expects for it.
    stream.writeInt32(4);
    stream.writeUInt8(mMultipleSelection ? 1 : 0);
    stream.writeInt32(static_cast<int32_t>(mRowGap));
    stream.writeInt32(static_cast<int32_t>(mIconGap));
    stream.writeInt32(static_cast<int32_t>(mIndent));
    stream.writeInt32(mIcons.getId());
    stream.writeInt32(static_cast<int32_t>(getPaneBackgroundColour()));
    stream.writeInt32(static_cast<int32_t>(getBarColour()));
    stream.writeInt32(static_cast<int32_t>(mSelectedColour));
    stream.writeInt32(static_cast<int32_t>(mMarkedColour));
    stream.writeUInt8(mStoredFlag);
    // Fills the place of the integer that read skips.
    stream.writeInt32(1);
    stream.writeInt32(mFont.getId());
    return stream.isGood();
}

} // namespace QX::KGL
