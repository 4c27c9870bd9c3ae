/*
 * Keeps the one program-wide set of routines, all null until SetModuleTreeIO installs others.
 */
#include "ModuleTreeIO.h"

namespace {
ModuleTreeIO gModuleTreeIO;
} // namespace

ModuleTreeIO SetModuleTreeIO(const ModuleTreeIO& io) {
    const ModuleTreeIO before = gModuleTreeIO;
    gModuleTreeIO = io;
    return before;
}

const ModuleTreeIO& GetModuleTreeIO() {
    return gModuleTreeIO;
}
