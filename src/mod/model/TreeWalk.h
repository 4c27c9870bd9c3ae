// The one walk over a module tree. It runs without recursion, so that the depth of a structure
// never reaches the stack's limit, and it allocates nothing, so that it also serves the walks that
// run on the audio thread: the path down is kept in a fixed array, and a structure nested deeper
// than that finds its way back through the parent links.
#pragma once

#include "TSModul.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace treewalk {

// What a visit answers: go into the module's children, pass them by, or end the walk here.
enum class Step { Enter, Skip, Stop };

// The order in which a module's children are visited: by slot, or from the last slot to the first.
enum class Order { Slots, ReverseSlots };

namespace detail {

// The levels whose way back the walk keeps; deeper levels go back through the parent links.
constexpr int kKeptLevels = 64;

struct NoLeave {
    template <class Module> void operator()(Module&) const {}
};

// A visit answers a Step, a bool (true: enter) or nothing (enter).
template <class Visit, class Module> Step Ask(Visit& visit, Module& module) {
    using Answer = decltype(visit(module));
    if constexpr (std::is_void_v<Answer>) {
        visit(module);
        return Step::Enter;
    } else if constexpr (std::is_same_v<Answer, bool>) {
        return visit(module) ? Step::Enter : Step::Skip;
    } else {
        return visit(module);
    }
}

template <class Module> bool HasChildren(const Module& module) {
    return module.mppChild != nullptr && module.mNumChildren > 0;
}

} // namespace detail

// Visits the root and the modules below it, each module before its children. visit(module) says
// whether the walk enters the module's children, passes them by, or stops; leave(module) follows
// the visits of the module's children (at once when they are not entered). A module's children
// are read when the walk reaches them: a visit may change the children of the module it visits,
// and a leave may add children at the end of its parent's list; in the reverse order a leave may
// also take its own module out of its parent. Returns the module whose visit stopped the walk,
// null when the walk went through.
template <class Module, class Visit, class Leave>
Module* Walk(Module* root, Visit visit, Leave leave, Order order = Order::Slots) {
    constexpr bool kLeaves = !std::is_same_v<Leave, detail::NoLeave>;
    const bool reverse = order == Order::ReverseSlots;
    // Each answer but Stop decides whether the module is entered; a module not entered is left.
    const auto entered = [&](Module& module, Step step) {
        if (step == Step::Enter && detail::HasChildren(module)) return true;
        if constexpr (kLeaves) leave(module);
        return false;
    };
    if (root == nullptr) return nullptr;
    if (const Step step = detail::Ask(visit, *root); step == Step::Stop)
        return root;
    else if (!entered(*root, step))
        return nullptr;

    // Each kept level: the module entered and the slot its parent resumes at.
    struct Level {
        Module* parent;
        int next;
    };
    std::array<Level, detail::kKeptLevels> kept{};
    int depth = 0;
    Module* parent = root;
    int next = reverse ? root->mNumChildren - 1 : 0;
    for (;;) {
        if (reverse && next >= parent->mNumChildren) next = parent->mNumChildren - 1;
        if (parent->mppChild != nullptr && next >= 0 && next < parent->mNumChildren) {
            Module* child = parent->mppChild[next];
            next += reverse ? -1 : 1;
            if (child == nullptr) continue;
            const Step step = detail::Ask(visit, *child);
            if (step == Step::Stop) return child;
            if (!entered(*child, step)) continue;
            if (depth < detail::kKeptLevels) kept[static_cast<std::size_t>(depth)] = {parent, next};
            ++depth;
            parent = child;
            next = reverse ? child->mNumChildren - 1 : 0;
            continue;
        }
        if (depth == 0) {
            if constexpr (kLeaves) leave(*parent);
            return nullptr;
        }
        --depth;
        // The way back is found before the leave, which may take the module out of its parent.
        Module* up;
        int resume;
        if (depth < detail::kKeptLevels) {
            up = kept[static_cast<std::size_t>(depth)].parent;
            resume = kept[static_cast<std::size_t>(depth)].next;
        } else {
            up = parent->mpParent;
            resume = up->IndexOfChild(parent) + (reverse ? -1 : 1);
        }
        if constexpr (kLeaves) leave(*parent);
        parent = up;
        next = resume;
    }
}

template <class Module, class Visit> Module* Walk(Module* root, Visit visit, Order order = Order::Slots) {
    return Walk(root, visit, detail::NoLeave{}, order);
}

// Visits every module below the root and then the root: children before their parent.
template <class Module, class Visit>
void WalkChildrenFirst(Module* root, Visit visit, Order order = Order::Slots) {
    Walk(
        root, [](Module&) { return Step::Enter; }, visit, order);
}

// The first module, the root first and then a module before its children, that the test accepts;
// null when none does.
template <class Module, class Test> Module* Find(Module* root, Test test) {
    return Walk(root, [&test](Module& module) { return test(module) ? Step::Stop : Step::Enter; });
}

} // namespace treewalk
