// The copy map of a structure part being copied: which children of a structure are copied and the
// index each copied child gets among the copied modules. Port records written while copying use it
// to renumber the sources of their wires.
#pragma once

#include <cstdint>
#include <vector>

class TSModul;

struct TCopyMap {
    // The structure whose children are copied.
    const TSModul* root = nullptr;
    // For each child index of root: its new index among the copied modules, -1 when not copied.
    std::vector<int32_t> newIndex;

    // The new index of child `child` of root; -1 when it is not copied or out of range.
    int32_t NewIndexOf(int32_t child) const {
        return child >= 0 && static_cast<std::size_t>(child) < newIndex.size() ? newIndex[child] : -1;
    }
};
