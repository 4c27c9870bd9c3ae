// Support of the batch processing tests: the program's file types registered, platform file and
// folder names, and files made by the program's own insertion and saving.
#pragma once

#include "MessageRecorder.h"
#include "ModuleFileTypes_test.h"
#include "ModuleFiles.h"
#include "ModuleTypeId.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"

#include "Files/FileName_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <string>

namespace batch_test {

// The file-type manager started, with the ensemble, instrument and macro types.
inline void StartFileTypes() {
    using FTM = QX::GP::FileTypeManager;
    ASSERT_TRUE(FTM::init());
    RegisterModuleFileTypesOnce();
}

// The folder of a platform path ending with '\'.
inline QX::GP::FileName FolderName(const std::string& path) {
    QX::GP::FileName name;
    name.setParentDirectory(path);
    return name;
}

// The file of a platform path, with the type of its extension (the file need not exist).
inline QX::GP::FileName FileNamed(const std::string& path) {
    QX::GP::FileName name(path);
    name.setFileName(name.fileName());
    name.setFileType(QX::GP::FileTypeManager::findTypeByExtension(name.extension().substr(1)));
    return name;
}

// The first instrument among the structure's children (the top structure is an instrument too).
inline TSModul* ChildInstrument(const TSModul* structure) {
    for (int i = 0; i < structure->mNumChildren; ++i)
        if (structure->mppChild[i] != nullptr && structure->mppChild[i]->mType == MT_Instrument)
            return structure->mppChild[i];
    return nullptr;
}

// The texts of the boxes shown so far, one a line.
inline std::string Boxes() {
    std::string texts;
    for (const auto& message : tessorn::testing::recordedMessages())
        texts += message.text + "\n";
    return texts;
}

// An empty ensemble of a batch controller with an instrument of the name, inserted as the Insert
// menu does, handed to save(controller, instrument).
template <class Save> void WithInstrument(const char* instrumentName, Save save) {
    TTessorn maker;
    maker.SetBatchMode(true);
    ASSERT_TRUE(maker.CreateEnsemble());
    maker.CreateEmptyEnsemble();
    TSModul* top = maker.GetAttachedEnsemble()->mpTopModule;
    maker.InsertModule(MT_Instrument, top, 1);
    TSModul* instrument = ChildInstrument(top);
    ASSERT_NE(instrument, nullptr);
    instrument->mName = instrumentName;
    save(maker, *instrument);
    maker.Exit();
}

// An ensemble file with one instrument of the name, saved by the program.
inline void SaveEnsembleWith(const std::string& path, const char* instrumentName) {
    WithInstrument(instrumentName, [&](TTessorn& maker, TSModul&) {
        ASSERT_TRUE(maker.SaveEnsembleFile(FileNamed(path))) << Boxes();
    });
}

} // namespace batch_test
