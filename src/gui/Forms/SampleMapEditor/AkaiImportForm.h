// The Akai import page of the "Import" dialog (form 107): the drives, partitions, volumes,
// programs and samples of an Akai medium in five lists, "Reload CD", and "Load Prg as Map", which
// makes the chosen program the sample map of the sampler module the dialog was opened for (its
// samples become WAV files in the "AkaiPath" folder). The tree of the medium and the four current
// indices live in the ensemble (AkaiImportState), so that they outlast the dialog.
//
// Errors of the medium are shown in message boxes; every box goes through the platform library's
// message sink. UI thread only.
#pragma once

#include "Control_KGL.h"
#include "Form_KGL.h"
#include "TProgressWorker.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "AkaiImportState.h"

class DocumentObserver;
class TAkaiDevice;
class TSModul;

namespace QX::KGL {
class ListControl;
class SwitchControl;
} // namespace QX::KGL

class AkaiImportForm : public QX::KGL::Form,
                       public QX::KGL::ControlListener,
                       public TProgressWorker,
                       public virtual IProgressWorker {
public:
    static constexpr int32_t kFormId = 107;
    // The controls of form 107 by id.
    enum ControlId : int32_t {
        kDriveList = 7,
        kPartitionList = 8,
        kVolumeList = 9,
        kProgramList = 10,
        kSampleList = 11,
        kCloseSwitch = 15,
        kVolumeToMap = 27,
        kSaveProgramToMap = 28,
        kReload = 29,
        kLoadProgramAsMap = 32,
        kCdToMap = 33,
    };

    // controller: the document's observer (audio, map editor, properties); module: the sampler
    // whose map an import replaces. virtualBase is kept for the callers that pass it.
    AkaiImportForm(DocumentObserver* controller, TSModul* module, int32_t virtualBase = 1);
    ~AkaiImportForm() override;

    // The first time the controls are there they are set up and the medium is read (Refresh).
    void updateAppearance() override;

    // "Load Prg as Map", "Reload CD" and the close switch whatever the code; a row chosen in a list
    // (100105) selects it. Anything else is not handled.
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }

    // Lists the drives again, keeps the drive that was current and selects it.
    void Refresh();
    void SelectDrive(int32_t index);
    void SelectPartition(int32_t index);
    void SelectVolume(int32_t index);
    void SetSelectedProgram(int32_t index);
    void SetSelectedSample(int32_t index);
    void FillPartitionList();
    void FillVolumeList();
    void FillProgramAndSampleLists();
    // The current program becomes the module's map. The import goes into a new map, which takes the
    // place of the old entries only when no error ended it (a Cancel keeps what was imported).
    void LoadProgramAsMap();
    // "Error while reading from AKAI-Disk:\n" and the error's text; a medium no longer ready empties
    // the tree and reads the drives again first.
    void ShowReadError(const std::exception& error);

    // What closes the dialog that shows the form (none: nothing to close).
    void SetDialog(std::function<void()> close) { mCloseDialog = std::move(close); }

    // "A" to "Z" for the first 26 partitions, then "AA", "AB", ...
    static std::string PartitionName(int32_t index);

    AkaiImportState* GetImportState() const { return mState; }
    TAkaiDevice* GetDevice() const;

private:
    void SetUpControls();
    // The partition, volume, program and sample indices from the one given on go back to 0.
    void ResetIndicesFrom(int32_t* first);
    static void SelectRowQuietly(QX::KGL::ListControl* list, int32_t row);

    DocumentObserver* mController;
    TSModul* mModule;
    // The ensemble's state; the form's own for a module of no ensemble.
    AkaiImportState* mState;
    AkaiImportState mOwnState;
    QX::KGL::ListControl* mLists[5] = {};
    bool mControlsSetUp = false;
    std::function<void()> mCloseDialog;
};
