#include "DocumentAccess.h"

#include "TEnsemble.h"
#include "TRealArray.h"
#include "TSModul.h"

std::string ModuleName(const TSModul& module) {
    return std::string(module.mName.GetText(), static_cast<std::size_t>(module.mName.GetLength()));
}

TEnsemble* EnsembleOf(const TSModul& module) {
    return module.mpEnsemble;
}

TSModul* TopStructure(const TEnsemble& ensemble) {
    return ensemble.mpTopModule;
}

bool HoldsNamedDataFile(const TSModul& module) {
    return module.mpTable != nullptr && !module.mpTable->GetPath().empty();
}
