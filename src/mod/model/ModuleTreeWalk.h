// Walks over a module tree without recursion, so that the depth of a structure never reaches the
// stack's limit. The walk keeps its own stack, which it allocates: it runs on the UI thread only
// (the processing update, the edits and the timer), never on the audio thread.
#pragma once

#include "TSModul.h"

#include <utility>
#include <vector>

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
