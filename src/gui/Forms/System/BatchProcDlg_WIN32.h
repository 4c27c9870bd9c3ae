// The "Batch Processing" dialog (form 156): the source and destination folders, each with a browse
// switch and a field that shows it, the switches of the kinds to convert, Start and Cancel. Start
// checks the choice and runs a BatchJob under the progress dialog (form 157, "Processing"); the
// dialog stays open for another run. The folders are read from "BatchSrc" and "BatchDest" (the
// ensemble folder "EnsWorkDir" by default) and written back when the dialog goes.
#pragma once

#include "BatchJob.h"
#include "Control_KGL.h"
#include "Dialog_KGL_WIN32.h"

#include <cstdint>

class TTessorn;
namespace QX::KGL {
class Form;
class SwitchControl;
class TextEditControl;
} // namespace QX::KGL

namespace tessorn::gui {

class BatchProcDlg : public QX::KGL::Dialog, public QX::KGL::ControlListener {
public:
    static constexpr int32_t kFormId = 156;
    enum ControlId : int32_t {
        kEnsembles = 2,
        kInstruments = 3,
        kMacros = 4,
        kAudio = 5,
        kSourceText = 12,
        kDestinationText = 13,
        kStart = 17,
        kCancel = 19,
        kSourceBrowse = 32,
        kDestinationBrowse = 33,
    };

    // The form from the controller's resources, the stored folders shown.
    explicit BatchProcDlg(TTessorn& controller);
    // Stores both folders.
    ~BatchProcDlg() override;

    // Shows the dialog modally over the controller's main window, titled "Batch Processing";
    // returns when it has closed.
    void Run();

    // Value changes (100001) only: the browse switches choose a folder, Cancel closes, Start runs;
    // handled for every control. Typed text does not change the folders.
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }
    // The checks in order (destination, source, the same folder, a kind), then the job under the
    // progress dialog with audio stopped, and the warning when a file failed.
    void OnStart();

    QX::KGL::Form* GetForm() const { return mpForm; }
    const BatchChoice& GetChoice() const { return mChoice; }

private:
    // The folder chooser titled so, starting at the source folder; on OK the folder takes the
    // choice and the field shows it.
    void Browse(QX::GP::FileName& folder, QX::KGL::TextEditControl* field, const char* title);
    bool KindOn(QX::KGL::SwitchControl* control) const;

    TTessorn& mController;
    QX::KGL::Form* mpForm;
    bool mFormTaken = false;
    QX::KGL::SwitchControl* mpKinds[4] = {};
    QX::KGL::TextEditControl* mpSourceText = nullptr;
    QX::KGL::TextEditControl* mpDestinationText = nullptr;
    BatchChoice mChoice;
};

// What the Batch Processing command does: the dialog run once and destroyed.
void RunBatchDialog(TTessorn& controller);

} // namespace tessorn::gui
