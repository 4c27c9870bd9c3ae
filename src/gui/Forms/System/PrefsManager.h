// The preferences window's form manager: the header (form 103) with its page switches and close
// switch over three pages, Directories (form 69), Options (form 146) and CPU Usage (form 10). It
// serves one run of the dialog that hosts it; the close switch writes the folder settings and
// closes the dialog.
#pragma once

#include "Control_KGL.h"
#include "Form_KGL.h"
#include "FormManager_KGL.h"

#include <array>
#include <cstdint>

class TTessorn;
namespace QX::KGL {
class Dialog;
class SwitchControl;
class TextEditControl;
class ValueEditControl;
} // namespace QX::KGL

namespace tessorn::gui {

class PrefsManager;
class PrefDirectoriesForm;

// The preferences' switches have no pictures: their colour shows whether they are on.
void ShowSwitchState(QX::KGL::SwitchControl& control, int32_t value);
class PrefOptionsForm;

// The header: the title and the switches of the pages and of closing.
class PrefHeaderForm : public QX::KGL::Form {
public:
    static constexpr int32_t kFormId = 103;
    enum ControlId : int32_t { kClose = 15, kOptions = 23, kCpuUsage = 24, kDirectories = 26 };

    explicit PrefHeaderForm(PrefsManager& manager) : mManager(manager) {}

    // The first time binds the four switches to the manager.
    void updateAppearance() override;
    // The page switch of the id on, the other two off; another id changes nothing.
    void SelectButton(int32_t controlId);
    QX::KGL::SwitchControl* GetSwitch(int32_t controlId) const;

private:
    PrefsManager& mManager;
    bool mBound = false;
    // The switches of kOptions, kCpuUsage, kDirectories and kClose.
    std::array<QX::KGL::SwitchControl*, 4> mSwitches{};
};

// The CPU Usage page: the maximum CPU usage and the system information.
class PrefCpuForm : public QX::KGL::Form, public QX::KGL::ControlListener {
public:
    static constexpr int32_t kFormId = 10;
    enum ControlId : int32_t { kSystemInfo = 1, kMaxUsage = 12 };

    explicit PrefCpuForm(TTessorn& controller) : mController(controller) {}

    void updateAppearance() override;
    // Shown: OnOpen.
    void setEnabled(bool enabled) override;
    // The first time binds the controls (the system text shows lines); every time fills them.
    void OnOpen();
    void DescribeCpu();
    // A changed value of the maximum usage goes to the audio controller, truncated.
    bool OnControlChanged(int32_t controlId, int32_t notification, void* data);
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlChanged(controlId, code, data);
    }

private:
    TTessorn& mController;
    bool mBound = false;
    QX::KGL::ValueEditControl* mpUsage = nullptr;
    QX::KGL::TextEditControl* mpInfo = nullptr;
};

class PrefsManager : public QX::KGL::FormManager, public QX::KGL::ControlListener {
public:
    // No forms, no dialog, not built.
    explicit PrefsManager(TTessorn& controller);
    ~PrefsManager() override;

    // The dialog that hosts the manager (null: none).
    void SetDialog(QX::KGL::Dialog* dialog) { mpDialog = dialog; }
    // Once: the header and the three pages from their resources, the Directories page shown and
    // its switch selected.
    void BuildPages();
    // Switches from the current page to the page unless it is shown.
    void ShowPage(QX::KGL::Form* page);
    // Value changes (100001) of the header's switches: a page switch shows its page, the close
    // switch writes the folder settings and closes the dialog.
    bool OnControlChanged(int32_t controlId, int32_t notification);
    bool controlChanged(int32_t controlId, int32_t code, void*) override {
        return OnControlChanged(controlId, code);
    }

    PrefHeaderForm* GetHeader() const { return mpHeader; }
    PrefDirectoriesForm* GetDirectoriesPage() const { return mpDirectories; }
    PrefCpuForm* GetCpuPage() const { return mpCpu; }
    PrefOptionsForm* GetOptionsPage() const { return mpOptions; }
    QX::KGL::Form* GetCurrentPage() const { return mpCurrent; }
    bool IsBuilt() const { return mBuilt; }

private:
    // Adds the form from its resource (the manager owns it from then on); false when it cannot.
    bool AddPage(QX::KGL::Form* form, int32_t formId, bool shown);
    // Ends the hosting dialog's run.
    void CloseDialog();

    TTessorn& mController;
    PrefHeaderForm* mpHeader = nullptr;
    PrefDirectoriesForm* mpDirectories = nullptr;
    PrefCpuForm* mpCpu = nullptr;
    PrefOptionsForm* mpOptions = nullptr;
    QX::KGL::Form* mpCurrent = nullptr;
    QX::KGL::Dialog* mpDialog = nullptr;
    bool mBuilt = false;
};

} // namespace tessorn::gui
