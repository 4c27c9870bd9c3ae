// The program's "Import" dialog: the runner that the program installs for the sample players'
// import command (SetSampleImportRunner). It shows the Akai import form (form 107) for the
// manager's controller and module in a modal dialog over the main window and returns when the
// dialog has closed.
#pragma once

#include "SampleImportManager.h"

class TTessorn;

class AkaiImportRunner final : public SampleImportRunner {
public:
    explicit AkaiImportRunner(TTessorn& controller) : mController(controller) {}
    void RunModal(SampleImportManager& manager, const std::string& title) override;

private:
    TTessorn& mController;
};
