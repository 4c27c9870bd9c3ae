// Walks over a module tree without recursion, so that the depth of a structure never reaches the
// stack's limit. ForEachInTree and ForEachInTreeBottomUp keep their own stack, which they allocate:
// they run on the UI thread only (the processing update, the edits and the timer). WalkTreeInPlace
// allocates nothing and serves the walks that also run on the audio thread.
#pragma once

#include "TSModul.h"

#include <array>
#include <utility>
#include <vector>

// Visits the module and, a module before its children and the children in slot order, the modules
// below it; a module's children are visited only when its visit answers true. leave(module) follows
// the visits of the module's children (at once when they are not visited). The visits must not
// change which children a module holds. Nothing is allocated: the path down is kept in a fixed
// array, and a structure nested deeper than that finds its way back through the parent links.
template <class Visit, class Leave> void WalkTreeInPlace(TSModul* root, Visit visit, Leave leave) {
    const auto entered = [&](TSModul& module) {
        if (visit(module) && module.mppChild != nullptr && module.mNumChildren > 0) return true;
        leave(module);
        return false;
    };
    if (root == nullptr || !entered(*root)) return;
    constexpr int kKeptLevels = 64;
    std::array<int, kKeptLevels> resume{};
    int depth = 0;
    TSModul* parent = root;
    int next = 0;
    for (;;) {
        if (parent->mppChild != nullptr && next < parent->mNumChildren) {
            TSModul* child = parent->mppChild[next++];
            if (child == nullptr || !entered(*child)) continue;
            if (depth < kKeptLevels) resume[static_cast<size_t>(depth)] = next;
            ++depth;
            parent = child;
            next = 0;
            continue;
        }
        leave(*parent);
        if (depth == 0) return;
        --depth;
        TSModul* up = parent->mpParent;
        next = depth < kKeptLevels ? resume[static_cast<size_t>(depth)] : up->IndexOfChild(parent) + 1;
        parent = up;
    }
}

template <class Visit> void WalkTreeInPlace(TSModul* root, Visit visit) {
    WalkTreeInPlace(root, visit, [](TSModul&) {});
}

// Visits the module and every module below it: a module before its children, the children in
// slot order.
template <class Visit> void ForEachInTree(TSModul* root, Visit visit) {
    std::vector<TSModul*> stack{root};
    while (!stack.empty()) {
        TSModul* module = stack.back();
        stack.pop_back();
        if (module == nullptr) continue;
        visit(*module);
        for (int i = module->mNumChildren - 1; module->mppChild != nullptr && i >= 0; --i)
            stack.push_back(module->mppChild[i]);
    }
}

// Visits every module below the root and then the root: children before their parent, the
// children in slot order. A visit may not change the children of the module it visits.
template <class Visit> void ForEachInTreeBottomUp(TSModul* root, Visit visit) {
    if (root == nullptr) return;
    // Each entry: a module and the slot of the next child to enter.
    std::vector<std::pair<TSModul*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto& [module, next] = stack.back();
        if (module->mppChild != nullptr && next < module->mNumChildren) {
            TSModul* child = module->mppChild[next++];
            if (child != nullptr) stack.emplace_back(child, 0);
            continue;
        }
        TSModul* done = module;
        stack.pop_back();
        visit(*done);
    }
}
