// Ensembles of the older layout kept ordinary modules in the top structure beside the instruments.
// After such a file is read, those modules move into a new instrument "Master", and the wires that
// crossed between them and the instruments run through In and Out terminals of "Master". The
// conversion is not part of the undo history, which is empty when it ends.
#pragma once

#include "TArea.h"

#include <cstdint>
#include <vector>

class TEnsemble;
class TInPort;
class TOutPort;
class TSModul;

// The work tables of one conversion: the moved children of the top structure and the wires that
// cross between them and the kept ones, grouped by the output they leave.
struct ConversionTables {
    static constexpr int kMaxGroups = 40;
    static constexpr int kMaxTargets = 40;

    // An input of a moved module: its number among the moved modules and the input's index.
    struct MovedInput {
        int32_t module = 0;
        int32_t input = 0;
    };
    // An output outside the moved modules that feeds moved modules; the new In terminal stands at
    // the first target's box plus the offset.
    struct IncomingGroup {
        TOutPort* source = nullptr;
        std::vector<MovedInput> targets;
        TPoint offset;
    };
    // An output of a moved module that feeds inputs outside the moved modules.
    struct OutgoingGroup {
        int32_t module = 0;
        int32_t output = 0;
        std::vector<TInPort*> targets;
    };

    // Per child of the top structure: its number among the moved children, or -1 (kept).
    std::vector<int32_t> movedNumber;
    std::vector<TSModul*> moved;
    std::vector<IncomingGroup> incoming;
    std::vector<OutgoingGroup> outgoing;

    // Numbers the moved children of the top structure (all but instruments, the player and the
    // output module); false when there are none.
    bool NumberMovedChildren(const TSModul& top);
    // Collects the crossing wires into the groups; false when a kind needs more than kMaxGroups
    // groups or a group more than kMaxTargets targets.
    bool CollectCrossingWires();

private:
    bool IsMoved(const TSModul* module) const;
    bool AddIncoming(TOutPort* source, const TSModul& child, int32_t input);
};

// Converts the ensemble's top structure when it holds modules other than instruments, the player
// and the output module; otherwise changes nothing. An ensemble beyond the tables' bounds stays as
// it is, and the message sink says why.
void ConvertOldEnsemble(TEnsemble& ensemble);
