// Support of the ensemble and instrument tests: an observer that records what the ensemble asks of
// it (over the plain observer, or over the main controller where a test drives the controller), the platform
// library started for the shared tables, and a helper that builds module trees in an ensemble's top structure
// the way insertion does.
#pragma once

#include "DocumentObserver.h"
#include "ModuleFileTypes_test.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "SharedTables.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TFileName.h"

#include "Common/Init_GP.h"
#include "Files/FileTypeManager_GP.h"
#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace enstest {

template <class Base> class RecordingOf : public Base {
public:
    bool IsBatchMode() const override { return batch; }
    bool IsAudioRunning() const override { return audioRunning; }
    void StopAudio() override {
        calls.push_back("StopAudio");
        audioRunning = false;
    }
    void StartAudio() override {
        calls.push_back("StartAudio");
        audioRunning = true;
    }
    int32_t RequestSampleRate(int32_t rate) override {
        deviceRates.push_back(rate);
        return 0;
    }
    void UpdateMainWindowTitle() override { ++titleUpdates; }
    void UpdateToolbox() override { calls.push_back("UpdateToolbox"); }
    void ShowModuleInStructure(TSModul* module) override { shown.push_back(module); }
    void UpdateMapEditor(TSModul* module) override {
        mapEditorUpdates.push_back(module);
        Base::UpdateMapEditor(module);
    }
    TInstr* GetCurrentInstrument() const override { return current; }
    void SetCurrentInstrument(TInstr* instrument) override { current = instrument; }
    void NotifyHostAutomation(int32_t index, int32_t value, int32_t flags) override {
        (void)value, (void)flags;
        hostNotifications.push_back(index);
    }

    bool batch = false;
    bool audioRunning = false;
    int titleUpdates = 0;
    TInstr* current = nullptr;
    std::vector<std::string> calls;
    std::vector<TSModul*> mapEditorUpdates;
    std::vector<TSModul*> shown;
    std::vector<int32_t> hostNotifications;
    std::vector<int32_t> deviceRates;
};
// The snapshot master as the main controller keeps it: the instrument set as target, else the
// top structure's instrument of the ensemble made over the observer.
class TargetKeepingObserver : public DocumentObserver {
public:
    void AttachEnsemble(TEnsemble* ensemble) override { attached = ensemble; }
    void DetachEnsemble(const TEnsemble* ensemble) override {
        if (attached == ensemble) attached = nullptr;
    }
    TInstr* GetTargetInstrument() const override {
        if (target != nullptr) return target;
        const TSModul* top = attached != nullptr ? attached->mpTopModule : nullptr;
        return top != nullptr ? top->mpInstr : nullptr;
    }
    void SetTargetInstrument(TInstr* instrument) override { target = instrument; }
    void ForgetTargetInstrument(const TInstr* instrument) override {
        if (target == instrument) target = nullptr;
    }
    TEnsemble* attached = nullptr;
    TInstr* target = nullptr;
};
using RecordingController = RecordingOf<TargetKeepingObserver>;

// Starts the platform library for the suite (the shared tables need it) unless it runs already.
class PlatformSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QX::GP::isStarted()) {
            ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
            sStartedLibrary = true;
        }
    }
    static void TearDownTestSuite() {
        ExitSharedTables();
        if (sStartedLibrary) {
            QX::GP::exit();
        }
        sStartedLibrary = false;
    }
    static inline bool sStartedLibrary = false;
};

// A suite whose tests use files: the platform's file types with the module files' types, and a
// settings store of the given name when the process has none; each is stopped again only by the
// test that started it.
class FileTypesSuite : public PlatformSuite {
protected:
    void StartFileTypesAndStore(const char* storeName) {
        using FTM = QX::GP::FileTypeManager;
        if (!FTM::isStarted()) {
            ASSERT_TRUE(FTM::init());
            startedTypes = true;
        }
        RegisterModuleFileTypesOnce();
        if (QX::GP::Registry::instance() == nullptr) {
            ASSERT_TRUE(QX::GP::Registry::create(storeName, "Tsn4"));
            ownStore = true;
        }
    }
    void StopFileTypesAndStore() {
        if (ownStore) QX::GP::Registry::destroy();
        if (startedTypes) QX::GP::FileTypeManager::exit();
        ownStore = startedTypes = false;
    }

    bool startedTypes = false;
    bool ownStore = false;
};

// A child of the type in the structure, set up from its type data; panel-value controls get their
// value sources (two for an XY control).
inline TSModul* AddChild(TEnsemble& ensemble, TSModul* parent, int type, const char* name = nullptr) {
    auto* module = new TSModul(&ensemble, parent);
    module->mType = type;
    module->AllocatePortArrays();
    module->InitFromTypeData(GetModDat(type));
    parent->mppChild[parent->mNumChildren++] = module;
    if (name != nullptr) {
        module->mName = name;
    }
    if (module->IsPanelValueType() || type == MT_Send) {
        module->mpSrcVar = new TSrcVar(module);
    }
    if (type == MT_XY) {
        module->mpSrcVar2 = new TSrcVar(module);
    }
    return module;
}

// The platform's name of a file, as the program's file names give it.
inline QX::GP::FileName PlatformNameOf(const std::filesystem::path& path) {
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    QX::GP::FileName platform = name.GetFileName();
    platform.setFileType(QX::GP::FileTypeManager::getStandardType(QX::GP::kStandardTypeUnknown));
    return platform;
}

} // namespace enstest
