// The tree of text nodes: optional icons from one multi-frame picture, indented by depth, in a
// scrollable pane. Nodes expand and collapse by their icon or a double click, are selected singly
// or, with Shift, several at once; a press can arm a drag, and the tree can take drops with a
// highlighted target node and auto-scrolling.
#pragma once

#include "ResourceRef_KGL.h"
#include "ScrollablePaneControl_KGL.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QX::KGL {

class TreeControl : public ScrollablePaneControl {
public:
    struct Node {
        Node() = default;
        // Deletes the descendants without recursing, however deep the tree is.
        ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        std::string text;
        intptr_t data = 0;
        int32_t depth = 0;
        int32_t icon = -1;
        int32_t openIcon = -1;
        std::vector<std::unique_ptr<Node>> children;
        Node* parent = nullptr;
        bool expanded = false;
        bool selected = false;
        bool marked = false;
        bool openWhenSelected = false;
    };

    // Notification codes of the tree.
    enum Notification : int32_t {
        kNotifyButton = 100101,
        kNotifyDragStart = 100102,
        kNotifyDragOver = 100103,
        kNotifyDropped = 100104,
        kNotifySelected = 100105,
        kNotifyDeselected = 100106,
        kNotifyExpanded = 100107,
        kNotifyCollapsed = 100108,
    };

    // The record of every tree notification.
    struct TreeEvent {
        int32_t eventCode;
        void* event;
        int32_t x;
        int32_t y;
        Node* node;
    };

    static const char* Name() { return "Tree View"; }
    static Control* Create() { return new TreeControl; }

    TreeControl();
    ~TreeControl() override;

    int handleEvent(int code, void* record) override;
    void attach(Form* form) override;
    void detach() override;
    void drawContent(QX::UIA::Picture& picture) override;
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;
    void getContentSize(int32_t& widthOut, int32_t& heightOut) override;
    int32_t getLineStep() override { return getRowHeight(); }

    int32_t getRowHeight() const;
    Node* addNode(Node* parent, const char* text, intptr_t data, bool sorted, Node* sibling);
    void removeChildren(Node* node);
    // Deletes the node with its descendants (not the root container).
    void removeNode(Node* node);
    void selectNode(Node* node);
    // The node becomes the only selected one (no notification); null clears the selection.
    void selectOnly(Node* node);
    void deselectAll(Node* node, bool notify);
    Node* getSelectedNode() const;
    void getSelectedNodes(std::vector<Node*>& out) const;
    void getExpandedNodes(std::vector<Node*>& out) const;
    bool expandPathTo(Node* from, Node* target);
    void scrollToNode(Node* node, bool expandPath);
    // The shown rows, top first.
    std::vector<Node*> getShownNodes() const;
    // The node under a point and whether the point is on its icon; null when none.
    Node* hitTest(int32_t x, int32_t y, bool* onIcon) const;
    // The row's left (at the node's indent) and top in form coordinates.
    void getNodeOrigin(int32_t row, const Node& node, int32_t& x, int32_t& y) const;

    Node* getRoot() { return &mRoot; }
    Node* getCurrentNode() const { return mCurrent; }
    Node* getDropNode() const { return mDropNode; }
    void setFont(int32_t id);
    void setIconPicture(int32_t id);
    void setExpandAll(bool on) { mExpandAll = on; }
    void setMultipleSelection(bool on) { mMultipleSelection = on; }
    void setShowRoot(bool on) { mShowRoot = on; }
    void setDragEnabled(bool on) { mDragEnabled = on; }
    void setDropTarget(bool on) { mDropTarget = on; }
    void setIconZoneTrim(int32_t trim) { mIconZoneTrim = trim; }
    uint32_t getRowGap() const { return mRowGap; }
    uint32_t getIndent() const { return mIndent; }
    uint32_t getSelectedColour() const { return mSelectedColour; }
    bool isMultipleSelection() const { return mMultipleSelection; }

private:
    bool showsChildren(const Node& node) const;
    void iconSize(int32_t& width, int32_t& height) const;
    int32_t fontHeight() const;
    int32_t textWidth(const std::string& text) const;
    void notify(int32_t code, int32_t eventCode, void* event, int32_t x, int32_t y, Node* node);
    void toggle(Node* node, int32_t eventCode, void* event, int32_t x, int32_t y);
    void pressed(const QX::UIA::MouseButtonEvent& e, void* record);
    bool isInSubtree(const Node* node, const Node* top) const;

    Node mRoot;
    DETAIL::ResourceRef<FontManager> mFont;
    DETAIL::ResourceRef<PictureManager> mIcons;
    uint32_t mRowGap = 1;
    uint32_t mIconGap = 3;
    uint32_t mIndent = 4;
    int32_t mIconZoneTrim = 0;
    uint32_t mSelectedColour = 0x80ffffffu;
    uint32_t mMarkedColour = 0x80800000u;
    bool mExpandAll = false;
    bool mMultipleSelection = false;
    bool mShowRoot = true;
    bool mDragEnabled = false;
    bool mDropTarget = false;
    bool mDragArmed = false;
    Node* mDropNode = nullptr;
    int32_t mAutoScroll = 0;
    Node* mCurrent = nullptr;
    uint8_t mStoredFlag = 0;
    bool mTimerRegistered = false;
};

} // namespace QX::KGL
