// What the browser's tests share: the form library with the build's resources and the file types,
// started for a test and ended after it, and the tree's notifications as the tree control sends
// them to the browser's form.
#pragma once

#include "BrowserFormCore.h"
#include "BrowserTreeControl.h"
#include "Files/FileTypeManager_GP.h"
#include "Init_KGL.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace browsertest {

using Node = BrowserTreeControl::Node;

// The form library, its resources (from TESSORN_KGL_RESOURCES when set) and the file types, unless
// the test program had started them already. Start from a test's SetUp, End last in its TearDown.
class Libraries {
public:
    void Start() {
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        ASSERT_TRUE(resources.open(0, 0));
        mStartedTypes = !QX::GP::FileTypeManager::isStarted();
        if (mStartedTypes) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
        }
    }
    void End() {
        if (mStartedTypes) QX::GP::FileTypeManager::exit();
        mStartedTypes = false;
        QX::KGL::ExitKGL();
    }

    QX::KGL::ResourceManager resources;

private:
    bool mStartedTypes = false;
};

// The child of a node with the text, or null.
inline Node* ChildNamed(const Node* node, const std::string& text) {
    for (const auto& child : node->children)
        if (child->text == text) return child.get();
    return nullptr;
}

// A tree notification as the tree control sends it: the node selected or opened, then the form told.
inline void NotifyTree(BrowserFormCore& core, Node* node, int32_t code) {
    QX::KGL::TreeControl::TreeEvent event{0, nullptr, 0, 0, node};
    if (code == QX::KGL::TreeControl::kNotifyExpanded)
        node->expanded = true;
    else
        core.GetTree()->selectNode(node);
    core.controlChanged(BrowserFormCore::kTree, code, &event);
}
inline void SelectNode(BrowserFormCore& core, Node* node) {
    NotifyTree(core, node, QX::KGL::TreeControl::kNotifySelected);
}
inline void ExpandNode(BrowserFormCore& core, Node* node) {
    NotifyTree(core, node, QX::KGL::TreeControl::kNotifyExpanded);
}

} // namespace browsertest
