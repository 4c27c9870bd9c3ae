// The walks of the processing update that keep the Voice Spreaders of a tree: checking the existing
// ones, the maintenance of every output, and the deletion of spreaders that are no longer used.
#include "TSModul.h"

#include "TreeWalk.h"
#include "TInPort.h"
#include "TOutPort.h"

#include <vector>

namespace {

// Receive and Switch pass signals on without processing them; modules without voice memory
// (structures and terminals) have no outputs of their own to keep.
bool TakesPortWork(const TSModul& module) {
    return module.mpMem != nullptr && !IsRouteSelectorType(module.mType);
}

// The outputs of the tree's modules, collected before any of them changes the tree.
std::vector<TOutPort*> OutputsOf(TSModul* root, bool spreadersOnly) {
    std::vector<TOutPort*> outputs;
    treewalk::Walk(root, [&](TSModul& module) {
        if (!TakesPortWork(module) || (spreadersOnly && !module.IsVoiceSpreader())) return;
        const int count = spreadersOnly ? std::min(module.mNumOutPorts, 1) : module.mNumOutPorts;
        for (int i = 0; i < count; ++i)
            if (module.mppOutPort[i] != nullptr) outputs.push_back(module.mppOutPort[i]);
    });
    return outputs;
}

bool IsUnusedSpreader(const TSModul& module) {
    if (!module.IsVoiceSpreader() || !module.IsInactive()) return false;
    const TOutPort* output = module.mNumOutPorts > 0 ? module.mppOutPort[0] : nullptr;
    const TInPort* input = module.mNumInPorts > 0 ? module.mppInPort[0] : nullptr;
    return output == nullptr || output->GetNumConnections() == 0 || input == nullptr ||
           input->mpSource == nullptr;
}

} // namespace

void TSModul::CheckVoiceSpreaders() {
    // A spreader deleted meanwhile is never among the outputs: nothing deletes modules here.
    for (TOutPort* output : OutputsOf(this, true))
        output->CheckVoiceSpreader();
}

void TSModul::UpdateOutputConnections() {
    // Spreaders inserted by this walk are not walked again: their outputs are new.
    for (TOutPort* output : OutputsOf(this, false))
        output->UpdateConnections();
}

void TSModul::RemoveUnusedVoiceSpreaders() {
    std::vector<TSModul*> structures;
    treewalk::Walk(this, [&structures](TSModul& module) {
        if (module.mppChild != nullptr && module.mNumChildren > 0) structures.push_back(&module);
    });
    // Spreaders have no children: deleting one changes no structure but its own parent's list.
    for (TSModul* structure : structures) {
        for (int i = structure->mNumChildren - 1; i >= 0; --i) {
            if (i >= structure->mNumChildren) continue;
            TSModul* child = structure->mppChild[i];
            if (child != nullptr && IsUnusedSpreader(*child)) structure->RemoveChild(i, child);
        }
    }
}
