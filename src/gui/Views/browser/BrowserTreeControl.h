// The browser's tree: a tree control whose nodes each own a BrowserTreeItemRef in their data word,
// that can write a node as a path text and find the node of such a text again (expanding the folders
// on the way through its listeners), and that keeps per-tab histories of such paths. Also the split
// handle between the browser's tree and list (MoverControl).
#pragma once

#include "SwitchControl_KGL.h"
#include "TreeControl_KGL.h"

#include <cstdint>
#include <string>
#include <vector>

class TSModul;
class TInPort;
class TOutPort;

// What a node stands for: the object by kind (a module for 1; an owned BrowserItemPair for 2, 3
// and 5; an owned text for 7 to 12 and 14), and the node under which it was made.
struct BrowserTreeItemRef {
    using Node = QX::KGL::TreeControl::Node;

    BrowserTreeItemRef() = default;
    ~BrowserTreeItemRef();
    BrowserTreeItemRef(const BrowserTreeItemRef&) = delete;
    BrowserTreeItemRef& operator=(const BrowserTreeItemRef&) = delete;

    // Kinds whose object the item owns.
    static bool OwnsPair(int32_t kind) { return kind == 2 || kind == 3 || kind == 5; }
    static bool OwnsText(int32_t kind) { return (kind >= 7 && kind <= 12) || kind == 14; }

    // Frees what the item owns; the object null, kind 0, the given parent.
    void Init(Node* parentNode);
    // The object becomes an owned text (kinds 7 to 12, 14), an owned pair (2, 3, 5) or a plain
    // pointer (other kinds).
    void SetText(int32_t itemKind, const std::string& text);
    void SetPair(int32_t itemKind, void* first, void* second, int32_t side);
    void SetObject(int32_t itemKind, void* object);

    // The owned text, empty for other kinds.
    const std::string& Text() const;
    // The owned pair, null for other kinds.
    struct BrowserItemPair* GetPair() const;

    void* object = nullptr;
    int32_t kind = 0;
    Node* parent = nullptr;

private:
    void Free();
};

// The record of the kinds 2, 3 (bank, instrument) and 5 (a module or port, side 1 module, 4 input
// port, 5 output port).
struct BrowserItemPair {
    void* first = nullptr;
    void* second = nullptr;
    int32_t side = 0;
};

class BrowserTreeControl : public QX::KGL::TreeControl {
public:
    using Node = QX::KGL::TreeControl::Node;
    // A tab's history: its paths and the cursor (the index of the current path).
    struct History {
        std::vector<std::string> paths;
        size_t cursor = 0;
    };
    static constexpr size_t kHistoryKeep = 51;

    static const char* Name() { return "BrowserTree"; }
    static QX::KGL::Control* Create() { return new BrowserTreeControl; }
    // "BrowserTree" and "Mover" with the form library's control factory.
    static void RegisterControls();

    ~BrowserTreeControl() override;

    // The item of a node (null for a node without one).
    static BrowserTreeItemRef* ItemOf(const Node* node);
    // A new node under the parent with a new item of kind 0 that records the parent; the node owns
    // the item.
    Node* AddItemNode(Node* parent, const std::string& text, bool sorted);

    bool PathOfNode(const Node* from, const Node* to, char separator, std::string& out) const;
    bool FindNodeByPath(Node*& out, char separator, const std::string& path, bool expandLast);
    bool FindNodeInSubtree(Node* node, Node*& out, char separator, const std::string& path, bool expandLast);

    bool PushHistory(History& history, const Node* node) const;
    static void AppendPath(History& history, const std::string& path);
    static bool IsAtFirst(const History& history);
    static bool IsAtLast(const History& history);
    bool GoToCurrent(const History& history, Node*& out);
    bool GoBack(History& history, Node*& out);
    bool GoForward(History& history, Node*& out);

    Node* ParentOf(const Node* node);
    bool GoUp(Node*& out);
    bool IsRootContainer(const Node* node) { return node == getRoot(); }

    bool FindNodeOfObject(Node* node, Node*& out, const void* object);
    bool FindInputPortNode(Node* node, Node*& out, const TInPort* port);
    bool FindOutputPortNode(Node* node, Node*& out, const TOutPort* port);
    bool RenameModuleNode(Node*& out, TSModul* module);
    bool RenameInputPortNode(Node*& out, TInPort* port);
    bool RenameOutputPortNode(Node*& out, TOutPort* port);

    void StoreExpandedPaths();
    void RestoreExpandedPaths();
    const std::vector<std::string>& StoredPaths() const { return mStoredPaths; }

    // Deletes every item, then every node.
    void Clear();
    // Deletes the items of the node's descendants, then the descendants.
    void RemoveChildren(Node* node);
    // Deletes the items of the node's descendants (not the node's own).
    static void FreeItemRefs(Node* node);

private:
    // The node's path element: its text, and for a module "\x01" and the module's id.
    static std::string ElementOf(const Node& node);
    bool FindBelow(Node* node, Node*& out, bool (*match)(const BrowserTreeItemRef&, const void*),
                   const void* object);
    bool RenameFound(Node*& out, bool (*match)(const BrowserTreeItemRef&, const void*), const void* object,
                     const std::string& name);

    std::vector<std::string> mStoredPaths;
};

// The split handle: a switch that reports every mouse move between a left press and the release
// to its listeners (code 1001 with the move record); presses and releases go out as the switch's
// own value notifications.
class MoverControl : public QX::KGL::SwitchControl {
public:
    static const char* Name() { return "Mover"; }
    static QX::KGL::Control* Create() { return new MoverControl; }

    int handleEvent(int code, void* record) override;
    bool IsDragging() const { return mDragging; }

private:
    bool mDragging = false;
};
