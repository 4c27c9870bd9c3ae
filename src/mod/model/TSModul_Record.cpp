// The module record and the tree walks of the module-tree stream.
#include "ModuleTreeStream.h"
#include "TInOut.h"
#include "TSModul.h"

#include <stdexcept>

namespace {

[[noreturn]] void NotYet() {
    throw std::logic_error("module-tree records are not available");
}

} // namespace

void TSModul::WriteRecord(TInOut&, TreeWriteMode, const SelectionTable*) {
    NotYet();
}

void TSModul::ReadRecord(TInOut&, bool) {
    NotYet();
}

void TSModul::ReadModuleTree(TInOut&, bool, bool, bool, int, int) {
    NotYet();
}

void TSModul::ConnectLoadedWires(bool) {
    NotYet();
}

void TSModul::RecountPortGroups() {
    NotYet();
}

TInOut& WriteModuleTreeToStream(TSModul&, TInOut&, TreeWriteMode, const std::vector<TSModul*>*) {
    NotYet();
}

TInOut& WriteModuleTree(TSModul&, TInOut&, TreeWriteMode, const SelectionTable*) {
    NotYet();
}

void InstallModuleTreeIO() {}
