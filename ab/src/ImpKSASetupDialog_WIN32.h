// The "Audio Setup" dialog: a tab form (1007), the sound card (1001), routing (1006) and MIDI (1008)
// pages and the OK/Cancel form (1002), all FRM forms of the form library. The pages are views of
// one AudioSetupModel: they hand the user's choices to it and show its values when it changes.
#pragma once

#include "AudioSetupModel.h"
#include "Dialog_KGL_WIN32.h"
#include "Form_KGL.h"
#include "PopupMenu_KGL.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace QX::KGL {
class ListControl;
class ResourceManager;
} // namespace QX::KGL

namespace QX::AB {

class ImpKSA;

// Popup menu ids: the choice each menu of the pages shows.
enum SetupMenu : std::int32_t {
    kMenuDevice = 5555,
    kMenuRoutingChannel = 5556,
    kMenuSampleRate = 5557,
    kMenuDriverType = 5558,
    kMenuCaptureDevice = 5559,
};

// A page of the dialog: listens to its controls and its popup menu, which shows every choice of
// the page under the control it belongs to.
class ImpKSASetupFormBase : public KGL::Form, public KGL::ControlListener, public ISetupView {
public:
    ImpKSASetupFormBase();
    ~ImpKSASetupFormBase() override;

    void setModel(AudioSetupModel* model, ImpKSA* bridge);
    bool controlChanged(std::int32_t controlId, std::int32_t code, void* data) override;
    KGL::PopupMenu& getMenu() { return mMenu; }

protected:
    void listen(std::initializer_list<std::int32_t> ids);
    void setLabel(std::int32_t id, const std::string& text);
    void enableControl(std::int32_t id, bool on);
    void showControl(std::int32_t id, bool on);
    // Opens the menu of the id below the rectangle with the items; the index of the chosen item
    // comes back through menuChosen.
    void openMenu(std::int32_t menuId, const KGL::Rect& under, const std::vector<std::string>& items);
    virtual void menuChosen(std::int32_t menuId, std::int32_t index) = 0;
    virtual void controlEvent(std::int32_t controlId, std::int32_t code, void* data) = 0;

    AudioSetupModel* mpModel = nullptr;
    ImpKSA* mpBridge = nullptr;
    KGL::PopupMenu mMenu;
    // The values of the open menu's items.
    std::vector<std::int32_t> mMenuValues;
};

class ImpKSASetupSoundCardForm : public ImpKSASetupFormBase {
public:
    void setUp();
    void refresh(const AudioSetupModel& model) override;

protected:
    void menuChosen(std::int32_t menuId, std::int32_t index) override;
    void controlEvent(std::int32_t controlId, std::int32_t code, void* data) override;

private:
    std::vector<KSA::KSAInDeviceEntry> mCaptureEntries;
};

class ImpKSARoutingForm : public ImpKSASetupFormBase {
public:
    void setUp();
    void refresh(const AudioSetupModel& model) override;
    // 1 outputs, 0 inputs.
    int getDirection() const { return mDirection; }

protected:
    void menuChosen(std::int32_t menuId, std::int32_t index) override;
    void controlEvent(std::int32_t controlId, std::int32_t code, void* data) override;

private:
    void setDirection(int direction);
    int mDirection = 1;
    std::int32_t mMenuRow = -1;
};

class ImpKSAMidiForm : public ImpKSASetupFormBase {
public:
    void setUp();
    void refresh(const AudioSetupModel& model) override;

protected:
    void menuChosen(std::int32_t, std::int32_t) override {}
    void controlEvent(std::int32_t controlId, std::int32_t code, void* data) override;
};

class ImpKSASetupDialog : public KGL::Dialog, public KGL::ControlListener, public ISetupView {
public:
    // The forms come from the resource manager (open); showTabs false hides the tab form.
    ImpKSASetupDialog(ImpKSA& bridge, KGL::ResourceManager* resources, bool showTabs);
    ~ImpKSASetupDialog() override;

    // Takes the interface's settings, runs the dialog modally over the parent window, and answers
    // 1 after OK (applied and stored), 0 otherwise (the stored settings loaded again).
    int run(const char* title, QX::UIA::WindowBase* parent = nullptr);
    int getDialogResult() const { return mResult; }
    bool isFinished() const { return mFinished; }

    bool controlChanged(std::int32_t controlId, std::int32_t code, void* data) override;
    void refresh(const AudioSetupModel& model) override;
    // 100 the sound card page, 103 routing, 104 MIDI.
    void showPage(std::int32_t tab);

    AudioSetupModel& getModel() { return mModel; }
    KGL::Form& getTabForm() { return *mpTabs; }
    KGL::Form& getButtonForm() { return *mpButtons; }
    ImpKSASetupSoundCardForm& getSoundCardPage() { return *mpSoundCard; }
    ImpKSARoutingForm& getRoutingPage() { return *mpRouting; }
    ImpKSAMidiForm& getMidiPage() { return *mpMidi; }
    KGL::Form* getShownPage() const { return mpShown; }

private:
    // OK (1) applies, anything else restores; the dialog closes once.
    void finish(int result);

    ImpKSA& mBridge;
    bool mShowTabs;
    KGL::Form* mpTabs;
    KGL::Form* mpButtons;
    ImpKSASetupSoundCardForm* mpSoundCard;
    ImpKSARoutingForm* mpRouting;
    ImpKSAMidiForm* mpMidi;
    KGL::Form* mpShown = nullptr;
    AudioSetupModel mModel;
    int mResult = 0;
    bool mFinished = false;
};

} // namespace QX::AB
