// The port lists of a module definition: the fixed ports of a side, or the template ports of one
// growing block. Each list knows where its first port stands among all the module's ports on
// that side.
#pragma once

#include "PDefinition.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

class PBlockIndexHelper {
public:
    // Position, among all the module's ports on the side, of the first port that the list
    // describes.
    std::int32_t GetFirstIndex() const { return mFirstIndex; }
    void SetFirstIndex(std::int32_t index) { mFirstIndex = index; }

private:
    std::int32_t mFirstIndex = 0;
};

template <class Definition> class PBlockDefinition : public PBlockIndexHelper {
public:
    virtual ~PBlockDefinition() = default;

    virtual int Count() const { return static_cast<int>(mDefinitions.size()); }
    bool IsEmpty() const { return mDefinitions.empty(); }

    // The definition at the index; std::out_of_range outside the list.
    const Definition& At(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= mDefinitions.size())
            throw std::out_of_range("invalid vector<T> subscript");
        return mDefinitions[static_cast<std::size_t>(index)];
    }

    void Add(const Definition& definition) { mDefinitions.push_back(definition); }
    // Replaces the definition at the index (a derived definition changing an inherited port);
    // std::out_of_range outside the list.
    void Replace(int index, const Definition& definition) {
        At(index); // range check
        mDefinitions[static_cast<std::size_t>(index)] = definition;
    }

private:
    std::vector<Definition> mDefinitions;
};

class IPBlockDefinition : public PBlockDefinition<IPDefinition> {};
class OPBlockDefinition : public PBlockDefinition<OPDefinition> {};
