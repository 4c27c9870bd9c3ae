// The import dialog of a sampler module's sample map: SampleImportManager carries the controller and
// the module the import goes into to the form the dialog shows. The module library shows no window
// itself: an installed runner shows the manager's form in a modal dialog over the controller's
// window (the test programs install one that records what it was asked). Without a runner nothing
// is shown. UI thread only.
#pragma once

#include <string>
#include <utility>

class TSModul;
class DocumentObserver;

class SampleImportManager {
public:
    SampleImportManager(DocumentObserver* controller, TSModul* module)
        : mController(controller), mModule(module) {}
    SampleImportManager(const SampleImportManager&) = delete;
    SampleImportManager& operator=(const SampleImportManager&) = delete;

    DocumentObserver* GetController() const { return mController; }
    TSModul* GetModule() const { return mModule; }

private:
    DocumentObserver* mController;
    TSModul* mModule;
};

class SampleImportRunner {
public:
    // Shows the manager's form in a modal dialog with the title; returns when the dialog ended.
    virtual void RunModal(SampleImportManager& manager, const std::string& title) = 0;

protected:
    ~SampleImportRunner() = default;
};

namespace sampleimport {
inline SampleImportRunner*& Installed() {
    static SampleImportRunner* runner = nullptr;
    return runner;
}
} // namespace sampleimport

// Installs the runner (null: none); answers the one installed before.
inline SampleImportRunner* SetSampleImportRunner(SampleImportRunner* runner) {
    return std::exchange(sampleimport::Installed(), runner);
}

// Runs the installed runner's dialog; nothing without one.
inline void RunSampleImport(SampleImportManager& manager, const std::string& title) {
    if (SampleImportRunner* runner = sampleimport::Installed()) runner->RunModal(manager, title);
}
