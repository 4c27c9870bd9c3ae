/*
 * Ties a typed item to each node made through AddItemNode and converts nodes to path texts and
 * back, so that a place in the tree can outlive the nodes themselves. Histories and the stored
 * expanded paths hold such texts; going back, going forward or restoring runs them through
 * FindNodeByPath, which announces collapsed folders to the listeners so that these can fill them
 * during the search. The items hang on the nodes' data words as plain integers, so they have to be
 * deleted before their nodes are removed. Finding and renaming by object compares pointers held in
 * the items and expands nothing. The split handle at the end turns mouse events into drag
 * notifications.
 */
#include "BrowserTreeControl.h"

#include "Control_KGL.h"
#include "DocumentAccess.h"
#include "Events_UIA.h"
#include "TStr.h"

#include <cstdlib>
#include <memory>

// ---- Items ----

BrowserTreeItemRef::~BrowserTreeItemRef() {
    Free();
}

// The kind decides as which type the untyped pointer is deleted, so the setters call this before
// they write the new kind. Going from kind 9 to kind 5, for example, must delete a string and not
// a pair. A plain pointer is merely forgotten.
void BrowserTreeItemRef::Free() {
    if (object != nullptr) {
        if (OwnsPair(kind))
            delete static_cast<BrowserItemPair*>(object);
        else if (OwnsText(kind))
            delete static_cast<std::string*>(object);
    }
    object = nullptr;
}

void BrowserTreeItemRef::Init(Node* parentNode) {
    Free();
    kind = 0;
    parent = parentNode;
}

void BrowserTreeItemRef::SetText(int32_t itemKind, const std::string& text) {
    Free();
    kind = itemKind;
    // For a kind that owns no text the object stays null and the text is dropped.
    if (OwnsText(itemKind)) object = new std::string(text);
}

void BrowserTreeItemRef::SetPair(int32_t itemKind, void* first, void* second, int32_t side) {
    Free();
    kind = itemKind;
    // The item owns the pair record but not what first and second point to; freeing the pair
    // leaves both alone.
    if (OwnsPair(itemKind)) object = new BrowserItemPair{first, second, side};
}

void BrowserTreeItemRef::SetObject(int32_t itemKind, void* plain) {
    Free();
    kind = itemKind;
    // An owning kind never takes a foreign pointer: it would be freed as its own record.
    if (!OwnsPair(itemKind) && !OwnsText(itemKind)) object = plain;
}

// Falls back to a static empty string so that a reference can be returned in every case. A
// reference to an owned text is valid until the item is set anew or deleted.
const std::string& BrowserTreeItemRef::Text() const {
    static const std::string kEmpty;
    return OwnsText(kind) && object != nullptr ? *static_cast<const std::string*>(object) : kEmpty;
}

// Can be null for an owning kind too, since SetObject with such a kind leaves the object null.
// Callers therefore check the pointer as well as the kind.
BrowserItemPair* BrowserTreeItemRef::GetPair() const {
    return OwnsPair(kind) ? static_cast<BrowserItemPair*>(object) : nullptr;
}

// ---- The tree ----

void BrowserTreeControl::RegisterControls() {
    // Once per start of the form library (its exit empties the table).
    std::unique_ptr<QX::KGL::Control> probe(QX::KGL::CreateControlByType(Name()));
    // The cast also yields null when the factory made nothing, and then both types are registered.
    // The tree's name alone is probed, because the two types are registered together.
    if (dynamic_cast<BrowserTreeControl*>(probe.get()) != nullptr) return;
    QX::KGL::RegisterControlType(&BrowserTreeControl::Name, &BrowserTreeControl::Create);
    QX::KGL::RegisterControlType(&MoverControl::Name, &MoverControl::Create);
}

// The base class destroys the nodes after this body has run, so this is the last point at which
// the items can be reached through them. FreeItemRefs skips the node it is given, hence the
// separate delete for the root.
BrowserTreeControl::~BrowserTreeControl() {
    FreeItemRefs(getRoot());
    delete ItemOf(getRoot());
    getRoot()->data = 0;
}

BrowserTreeItemRef* BrowserTreeControl::ItemOf(const Node* node) {
    return node != nullptr ? reinterpret_cast<BrowserTreeItemRef*>(node->data) : nullptr;
}

BrowserTreeControl::Node* BrowserTreeControl::AddItemNode(Node* parent, const std::string& text,
                                                          bool sorted) {
    auto* item = new BrowserTreeItemRef;
    item->Init(parent);
    Node* node = addNode(parent, text.c_str(), reinterpret_cast<intptr_t>(item), sorted, nullptr);
    // Without a node nothing refers to the new item, so it is deleted here and the caller gets
    // null.
    if (node == nullptr) delete item;
    return node;
}

// Siblings of the same text differ in their element only if they are modules: a module "Twin" with
// id 12 gives "Twin", the byte 1, then "12". For other kinds the first sibling that fits is the
// one a later search finds.
std::string BrowserTreeControl::ElementOf(const Node& node) {
    std::string element = node.text;
    const BrowserTreeItemRef* item = ItemOf(&node);
    if (item != nullptr && item->kind == 1 && item->object != nullptr) {
        element += '\x01';
        element += std::to_string(ModuleIdOf(*static_cast<const TSModul*>(item->object)));
    }
    return element;
}

// Searches depth first and builds the text on the way back up. The start node is not part of the
// path: from the root to b1 below B gives "B", separator, "b1". A node's path to itself is empty
// and counts as found.
bool BrowserTreeControl::PathOfNode(const Node* from, const Node* to, char separator,
                                    std::string& out) const {
    if (from == nullptr || to == nullptr) return false;
    if (from == to) {
        out.clear();
        return true;
    }
    for (const auto& child : from->children) {
        if (child.get() == to) {
            out = ElementOf(*child);
            return true;
        }
        std::string below;
        if (PathOfNode(child.get(), to, separator, below)) {
            out = ElementOf(*child) + separator + below;
            return true;
        }
    }
    return false;
}

// Tries the top nodes in order, and the first one under which the whole path can be followed wins.
// Folders expanded in a branch that then fails stay expanded.
bool BrowserTreeControl::FindNodeByPath(Node*& out, char separator, const std::string& path,
                                        bool expandLast) {
    out = nullptr;
    // A listener may add roots while a search expands: walk by index.
    for (size_t i = 0; i < getRoot()->children.size(); ++i)
        if (FindNodeInSubtree(getRoot()->children[i].get(), out, separator, path, expandLast)) return true;
    out = nullptr;
    return false;
}

bool BrowserTreeControl::FindNodeInSubtree(Node* node, Node*& out, char separator, const std::string& path,
                                           bool expandLast) {
    out = nullptr;
    if (node == nullptr) return false;
    // Splits off the first element: "B", separator, "b1" gives head "B" and tail "b1". An empty
    // tail means that this node is the target.
    const size_t cut = path.find(separator);
    const std::string head = cut == std::string::npos ? path : path.substr(0, cut);
    const std::string tail = cut == std::string::npos ? std::string() : path.substr(cut + 1);
    bool matches = node->text == head;
    const BrowserTreeItemRef* item = ItemOf(node);
    // The text alone is tried first, so a bare name finds the first module of that name. Otherwise
    // the head must be the node's text, the byte 1 and the module's id. The number has to be read
    // to its end, so "12x" does not match id 12.
    if (!matches && item != nullptr && item->kind == 1 && item->object != nullptr) {
        const size_t mark = head.find('\x01');
        if (mark != std::string::npos && node->text == head.substr(0, mark)) {
            const std::string number = head.substr(mark + 1);
            char* end = nullptr;
            const long id = std::strtol(number.c_str(), &end, 10);
            matches = !number.empty() && end != nullptr && *end == '\0' &&
                      id == ModuleIdOf(*static_cast<const TSModul*>(item->object));
        }
    }
    if (!matches) return false;
    // Listeners are told first because they may add the very children that the loop below
    // searches. A node that is already expanded is not announced again, and the target itself is
    // expanded only on request.
    if (!node->expanded && (!tail.empty() || expandLast)) {
        TreeEvent record{0, nullptr, 0, 0, node};
        notifyListeners(kNotifyExpanded, &record, false);
        node->expanded = true;
        updateLayout();
    }
    if (tail.empty()) {
        out = node;
        return true;
    }
    for (size_t i = 0; i < node->children.size(); ++i)
        if (FindNodeInSubtree(node->children[i].get(), out, separator, tail, expandLast)) return true;
    out = nullptr;
    return false;
}

// A node that is null or not in this tree leaves the history untouched. The const_cast serves only
// to call getRoot; the tree is read, not changed.
bool BrowserTreeControl::PushHistory(History& history, const Node* node) const {
    std::string path;
    if (!PathOfNode(const_cast<BrowserTreeControl*>(this)->getRoot(), node, '\0', path)) return false;
    AppendPath(history, path);
    return true;
}

// Appending drops the paths after the cursor first: with p0 to p4 and cursor 2, p3 and p4 go and
// the new path lands at index 3. Only then is the limit checked, so the oldest path is dropped
// just when 51 are still left. The cursor ends on the new path.
void BrowserTreeControl::AppendPath(History& history, const std::string& path) {
    if (!history.paths.empty() && history.cursor + 1 < history.paths.size())
        history.paths.resize(history.cursor + 1);
    if (history.paths.size() >= kHistoryKeep) history.paths.erase(history.paths.begin());
    history.paths.push_back(path);
    history.cursor = history.paths.size() - 1;
}

bool BrowserTreeControl::IsAtFirst(const History& history) {
    return history.paths.empty() || history.cursor == 0;
}

bool BrowserTreeControl::IsAtLast(const History& history) {
    return history.paths.empty() || history.cursor + 1 >= history.paths.size();
}

bool BrowserTreeControl::GoToCurrent(const History& history, Node*& out) {
    out = nullptr;
    if (history.paths.empty() || history.cursor >= history.paths.size()) return false;
    // The folders on the way are expanded, but not the target. If the path no longer leads
    // anywhere, the selection stays as it is and out is null.
    if (!FindNodeByPath(out, '\0', history.paths[history.cursor], false)) return false;
    selectOnly(out);
    return true;
}

bool BrowserTreeControl::GoBack(History& history, Node*& out) {
    out = nullptr;
    // This check also protects the unsigned cursor, which would wrap around if it were lowered
    // from 0.
    if (IsAtFirst(history)) return false;
    // The cursor moves before the lookup and stays moved if that fails, so the next step goes on
    // from there instead of trying the same path again.
    --history.cursor;
    return GoToCurrent(history, out);
}

bool BrowserTreeControl::GoForward(History& history, Node*& out) {
    out = nullptr;
    if (IsAtLast(history)) return false;
    ++history.cursor;
    return GoToCurrent(history, out);
}

// Reads the parent recorded in the item. A top node therefore gives the root container, and a node
// without an item gives null.
BrowserTreeControl::Node* BrowserTreeControl::ParentOf(const Node* node) {
    if (node == nullptr || IsRootContainer(node)) return nullptr;
    const BrowserTreeItemRef* item = ItemOf(node);
    return item != nullptr ? item->parent : nullptr;
}

bool BrowserTreeControl::GoUp(Node*& out) {
    out = nullptr;
    Node* selected = getSelectedNode();
    Node* parent = ParentOf(selected);
    // The root container is not a place to go to, so going up ends at a top node with the
    // selection unchanged.
    if (parent == nullptr || IsRootContainer(parent)) return false;
    selectOnly(parent);
    out = parent;
    return true;
}

namespace {

// A kind 5 item matches by its first pointer whatever its side, so this finds module and port
// nodes alike. The two matchers below also insist on the side.
bool MatchesObject(const BrowserTreeItemRef& item, const void* object) {
    if (item.kind == 1) return item.object == object;
    const BrowserItemPair* pair = item.GetPair();
    return item.kind == 5 && pair != nullptr && pair->first == object;
}

bool MatchesInput(const BrowserTreeItemRef& item, const void* port) {
    const BrowserItemPair* pair = item.GetPair();
    return item.kind == 5 && pair != nullptr && pair->side == 4 && pair->first == port;
}

bool MatchesOutput(const BrowserTreeItemRef& item, const void* port) {
    const BrowserItemPair* pair = item.GetPair();
    return item.kind == 5 && pair != nullptr && pair->side == 5 && pair->first == port;
}

} // namespace

// Tests the node itself before its children and stops at the first match in tree order. Only nodes
// that already exist are searched; no folder is expanded or filled.
bool BrowserTreeControl::FindBelow(Node* node, Node*& out,
                                   bool (*match)(const BrowserTreeItemRef&, const void*),
                                   const void* object) {
    out = nullptr;
    if (node == nullptr) return false;
    const BrowserTreeItemRef* item = ItemOf(node);
    if (item != nullptr && match(*item, object)) {
        out = node;
        return true;
    }
    for (const auto& child : node->children)
        if (FindBelow(child.get(), out, match, object)) return true;
    return false;
}

bool BrowserTreeControl::FindNodeOfObject(Node* node, Node*& out, const void* object) {
    return FindBelow(node, out, &MatchesObject, object);
}

bool BrowserTreeControl::FindInputPortNode(Node* node, Node*& out, const TInPort* port) {
    return FindBelow(node, out, &MatchesInput, port);
}

bool BrowserTreeControl::FindOutputPortNode(Node* node, Node*& out, const TOutPort* port) {
    return FindBelow(node, out, &MatchesOutput, port);
}

// Renames the first matching node and no further ones. Paths already kept in histories or in
// mStoredPaths are not rewritten and still hold the old text.
bool BrowserTreeControl::RenameFound(Node*& out, bool (*match)(const BrowserTreeItemRef&, const void*),
                                     const void* object, const std::string& name) {
    out = nullptr;
    for (const auto& root : getRoot()->children) {
        if (!FindBelow(root.get(), out, match, object)) continue;
        out->text = name;
        updateLayout();
        invalidate(0);
        return true;
    }
    return false;
}

// The new text is taken from the module, so the module has to be renamed before this is called.
bool BrowserTreeControl::RenameModuleNode(Node*& out, TSModul* module) {
    out = nullptr;
    return module != nullptr && RenameFound(out, &MatchesObject, module, ModuleName(*module));
}

bool BrowserTreeControl::RenameInputPortNode(Node*& out, TInPort* port) {
    out = nullptr;
    return port != nullptr && RenameFound(out, &MatchesInput, port, PortNameOf(*port).GetText());
}

bool BrowserTreeControl::RenameOutputPortNode(Node*& out, TOutPort* port) {
    out = nullptr;
    return port != nullptr && RenameFound(out, &MatchesOutput, port, PortNameOf(*port).GetText());
}

// Keeps texts and not node pointers, so the result survives a Clear and a rebuild. The root
// container is left out, as its path would be empty.
void BrowserTreeControl::StoreExpandedPaths() {
    mStoredPaths.clear();
    std::vector<Node*> expanded;
    getExpandedNodes(expanded);
    for (const Node* node : expanded) {
        std::string path;
        if (node != getRoot() && PathOfNode(getRoot(), node, '\0', path)) mStoredPaths.push_back(path);
    }
}

void BrowserTreeControl::RestoreExpandedPaths() {
    for (const std::string& path : mStoredPaths) {
        Node* found = nullptr;
        // The result is ignored on purpose: a path that is gone after a rebuild is passed over.
        // The order of the paths does not matter, since each search expands the folders above its
        // target too.
        FindNodeByPath(found, '\0', path, true);
    }
}

void BrowserTreeControl::FreeItemRefs(Node* node) {
    if (node == nullptr) return;
    // Without recursion: trees of folders may be deep.
    std::vector<Node*> pending;
    for (const auto& child : node->children)
        pending.push_back(child.get());
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        delete ItemOf(n);
        // Clearing the word keeps a later pass over the same node from deleting the item twice.
        n->data = 0;
        for (const auto& child : n->children)
            pending.push_back(child.get());
    }
}

// The order matters: once removeChildren has destroyed the nodes, their data words no longer lead
// to the items.
void BrowserTreeControl::Clear() {
    FreeItemRefs(getRoot());
    delete ItemOf(getRoot());
    getRoot()->data = 0;
    removeChildren(getRoot());
}

// The node keeps its own item, so it can be filled again afterwards.
void BrowserTreeControl::RemoveChildren(Node* node) {
    if (node == nullptr) return;
    FreeItemRefs(node);
    removeChildren(node);
}

// ---- The split handle ----

int MoverControl::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    // A cancelled grab ends the drag without a release, so later moves must no longer be reported.
    // The event still goes on to the switch below.
    if (code == QX::KGL::kEventGrabCancelled) mDragging = false;
    // During a drag the move goes straight to the listeners and does not reach the switch.
    if (code == kEventMouseMove && mDragging) {
        notifyListenersValue(kEventMouseMove, record);
        return 1;
    }
    // The switch handles the event first, so its own handling of a press or release is done before
    // the drag state changes here.
    const int handled = SwitchControl::handleEvent(code, record);
    if (code == kEventMouseButton && record != nullptr) {
        const auto* e = static_cast<const MouseButtonEvent*>(record);
        // Button 1 with any action but 2, the release, starts the drag. Any other button event
        // during a drag ends it, a right press included.
        if (e->button == 1 && e->action != 2) {
            mDragging = true;
            // The grab is taken only if it is not held yet, as the switch has already handled the
            // press by now.
            if (!hasMouseGrab()) grabMouse();
        } else if (mDragging) {
            mDragging = false;
            if (hasMouseGrab()) releaseMouseGrab();
        }
        return 1;
    }
    return handled;
}
