// The first two ports of a hidden input or output module carry the deck's names while the deck
// feeds them and their type's names otherwise. UI thread only.
#pragma once

#include "ModuleTypeTable.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TStr.h"

#include <array>

namespace decknames {

// Ports is TOutPort (the names come from the type's output records) or TInPort (input records).
// A port whose name already is the wanted one is left alone, so it is not redrawn.
template <class Port, class Table>
void NamePorts(Port* const* ports, int count, const Table* table, bool deckNames,
               const std::array<const char*, 2>& names) {
    for (int i = 0; i < 2 && i < count; ++i) {
        Port* port = ports[i];
        const auto* record = table != nullptr ? table->At(i) : nullptr;
        const char* wanted =
            deckNames ? names[static_cast<std::size_t>(i)] : (record != nullptr ? record->name : nullptr);
        if (port == nullptr || wanted == nullptr) continue;
        const TStr name(wanted);
        if (!(port->mName == name)) port->SetName(name);
    }
}

inline void NameOutputs(TSModul& module, bool deckNames, const std::array<const char*, 2>& names) {
    const TModDat* data = module.GetModDat();
    NamePorts(module.mppOutPort, module.mNumOutPorts, data != nullptr ? data->outPorts : nullptr, deckNames,
              names);
}

inline void NameInputs(TSModul& module, bool deckNames, const std::array<const char*, 2>& names) {
    const TModDat* data = module.GetModDat();
    NamePorts(module.mppInPort, module.mNumInPorts, data != nullptr ? data->inPorts : nullptr, deckNames,
              names);
}

} // namespace decknames
