// Test set-up shared by the tests that open and save module files: the ensemble, instrument and
// macro file types known to the file-type manager, as the program registers them when it starts.
#pragma once

#include "ModuleFiles.h"

#include "Files/FileTypeManager_GP.h"

// Registers the module file types unless an earlier test of the program did.
inline void RegisterModuleFileTypesOnce() {
    using FTM = QX::GP::FileTypeManager;
    if (FTM::findTypeByExtension("ens") != FTM::getStandardType(QX::GP::kStandardTypeUnknown)) return;
    const auto mark = FTM::beginRegistration();
    RegisterModuleFileTypes();
    FTM::endRegistration(mark);
}
