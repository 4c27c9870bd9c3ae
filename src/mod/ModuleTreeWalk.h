// Walks over a module tree without recursion, so that the depth of a structure never reaches the
// stack's limit. The walk keeps its own stack, which it allocates: it runs on the UI thread only
// (the processing update, the edits and the timer), never on the audio thread.
#pragma once

#include "TSModul.h"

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
