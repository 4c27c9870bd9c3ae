// The progress dialog: a form dialog with a message label, a level-monitor bar and a Cancel switch
// (each looked up by the id the caller sets; 0 leaves it out) over the progress state. Run starts
// the worker, shows the dialog modally and waits for the worker when the dialog has ended; the timer
// tick (once a second) shows what the job reported and closes the dialog once the job finished.
#pragma once

#include "Control_KGL.h"
#include "Dialog_KGL_WIN32.h"
#include "ProgressDialogImpl.h"

#include <cstdint>

namespace QX::KGL {
class LabelControl;
class LevelMonitorControl;
} // namespace QX::KGL

namespace tessorn::gui {

class ProgressDialog : public QX::KGL::Dialog, public ProgressDialogImpl, public QX::KGL::ControlListener {
public:
    explicit ProgressDialog(QX::KGL::ManagerContainer* parentContainer = nullptr,
                            QX::KGL::FormManager* formManager = nullptr, bool owns = true);
    ~ProgressDialog() override;

    // The form resource and the ids of its label, bar and Cancel switch; before the first run.
    void SetFormIds(std::int32_t form, std::int32_t label, std::int32_t bar, std::int32_t cancel);
    // Runs the job under the dialog (always modal); the dialog's result, 0 when the worker could
    // not start.
    int Run(const QX::UIA::WindowDescription& description, QX::UIA::WindowBase* parent);

    int handleEvent(int code, void* data) override;
    bool controlChanged(std::int32_t controlId, std::int32_t code, void* data) override;

    QX::KGL::Form* GetForm() const { return mpForm; }
    QX::KGL::Control* GetCancelButton() const { return mpCancel; }

protected:
    void CloseDialog() override { close(); }
    void ApplyReports() override;

private:
    void SetUp();
    void Show(const ProgressReports& reports);

    QX::KGL::Form* mpForm;
    QX::KGL::LabelControl* mpLabel = nullptr;
    QX::KGL::LevelMonitorControl* mpBar = nullptr;
    QX::KGL::Control* mpCancel = nullptr;
    std::int32_t mFormId = 0, mLabelId = 0, mBarId = 0, mCancelId = 0;
    bool mSetUp = false;
    bool mFormTaken = false; // the form manager owns the form
    QX::UIA::EventTimerSubscription* mpTimer = nullptr;
};

} // namespace tessorn::gui
