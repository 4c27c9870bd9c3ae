/*
 * Runs the "Audio Setup" dialog: a row of tabs, three pages (sound card, routing, MIDI) and the OK
 * and Cancel buttons. User actions reach a page's controlEvent or, from a pop-up menu, its
 * menuChosen; both hand the change to the AudioSetupModel that the pages share. The dialog's
 * refresh redraws the pages from that model, so they keep little state beyond what an open menu
 * needs. The model and bridge must be set on a page before its setUp, and run sets up the pages
 * before it begins the model.
 */
#include "ImpKSASetupDialog_WIN32.h"

#include "AudioSetupLists.h"
#include "FormManager_KGL.h"
#include "ImpKSA.h"
#include "LabelControl_KGL.h"
#include "ListControl_KGL.h"
#include "ResourceManager_KGL.h"
#include "SelectorControl_KGL.h"
#include "SwitchControl_KGL.h"

#include <algorithm>
#include <cstdio>

namespace QX::AB {

namespace {

// Form ids of the dialog's FRM resources.
constexpr std::int32_t kSoundCardForm = 1001, kButtonForm = 1002, kRoutingForm = 1006, kTabForm = 1007,
                       kMidiForm = 1008;
constexpr std::int32_t kTabSoundCard = 100, kTabRouting = 103, kTabMidi = 104;
constexpr std::int32_t kOk = 1, kCancel = 2;
constexpr const char* kNotSelected = "- not selected -";

// A rate as a whole number.
std::string wholeNumber(double value) {
    char text[32];
    // The cast drops the fraction: 44100.9 shows as 44100.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return text;
}

void setSwitch(KGL::Form& form, std::int32_t id, std::int32_t value) {
    // A form without this control, or with another kind of control under the id, is quietly left
    // alone, because the cast then gives null.
    if (auto* s = dynamic_cast<KGL::SwitchControl*>(form.getControl(id))) s->setValue(value);
}

} // namespace

// --- ImpKSASetupFormBase ---

ImpKSASetupFormBase::ImpKSASetupFormBase() {
    mMenu.addListener(this);
}

ImpKSASetupFormBase::~ImpKSASetupFormBase() {
    // The menu is closed and the listener taken off while this form still exists to be
    // unregistered.
    if (mMenu.isOpen()) mMenu.close(true);
    mMenu.removeListener(this);
}

void ImpKSASetupFormBase::setModel(AudioSetupModel* model, ImpKSA* bridge) {
    // With a null model controlChanged turns events away, which is how the dialog disconnects its
    // pages before it goes.
    mpModel = model;
    mpBridge = bridge;
}

void ImpKSASetupFormBase::listen(std::initializer_list<std::int32_t> ids) {
    for (std::int32_t id : ids)
        if (KGL::Control* control = getControl(id)) {
            // Removing first keeps a single registration when setUp runs again for another run of
            // the dialog; otherwise each event could arrive twice.
            control->removeListener(this);
            control->addListener(this);
        }
}

void ImpKSASetupFormBase::setLabel(std::int32_t id, const std::string& text) {
    if (auto* label = dynamic_cast<KGL::LabelControl*>(getControl(id))) label->setTextString(text);
}

void ImpKSASetupFormBase::enableControl(std::int32_t id, bool on) {
    if (KGL::Control* control = getControl(id)) control->setEnabled(on);
}

void ImpKSASetupFormBase::showControl(std::int32_t id, bool on) {
    if (KGL::Control* control = getControl(id)) control->setVisible(on);
}

void ImpKSASetupFormBase::openMenu(std::int32_t menuId, const KGL::Rect& under,
                                   const std::vector<std::string>& items) {
    // With nothing to choose from, no menu appears, and one already open stays as it is.
    if (items.empty()) return;
    if (mMenu.isOpen()) mMenu.close(true);
    mMenu.clear();
    for (std::size_t i = 0; i < items.size(); ++i)
        mMenu.addItem(items[i], nullptr, static_cast<std::int32_t>(i));
    // This id comes back as the controlId of the choice and tells menuChosen which list the index
    // belongs to.
    mMenu.setId(menuId);
    mMenu.open(under.left, under.bottom, this, true, false);
}

bool ImpKSASetupFormBase::controlChanged(std::int32_t controlId, std::int32_t code, void* data) {
    if (mpModel == nullptr) return false;
    // Choices from the pop-up menu arrive by the same route as control events and are told apart
    // by the menu's address. A negative index is consumed without a choice being made.
    if (code == KGL::kNotifyValueChanged && data != nullptr &&
        static_cast<KGL::MenuChoiceRecord*>(data)->menu == &mMenu) {
        const std::int32_t index = static_cast<KGL::MenuChoiceRecord*>(data)->index;
        if (index >= 0) menuChosen(controlId, index);
        return true;
    }
    controlEvent(controlId, code, data);
    return true;
}

// --- ImpKSASetupSoundCardForm ---

void ImpKSASetupSoundCardForm::setUp() {
    // Four settings answer on two controls each: 6 and 14 open the device menu, 8 and 24 the
    // driver types, 10 and 15 the capture devices, 22 and 23 the sample rates.
    listen({2, 3, 6, 8, 10, 14, 15, 22, 23, 24, 103});
    setLabel(8, "--");
}

void ImpKSASetupSoundCardForm::refresh(const AudioSetupModel& model) {
    InterfaceKSA& device = *mpBridge->getInterfaceKSA();
    const std::int32_t id = model.selectedDevice();
    setLabel(6, model.deviceName());
    setLabel(8, id == -1 ? "--" : driverTypeName(model.selectedDriverType()));
    setLabel(10, model.captureDeviceName().empty() ? kNotSelected : model.captureDeviceName());
    setLabel(22, wholeNumber(model.shownSampleRate()));
    // The id is tested first, so the device is not asked about a control panel while none is
    // selected.
    enableControl(103, id != -1 && device.hasControlPanel(id));
    setLabel(19, model.latencyLabel(1));
    setLabel(25, model.latencyLabel(0));
    const bool settable = model.latencySettable();
    bool inputInfo = false;
    KSA::KSAInDeviceEntry active{};
    // The input slider needs all of this: a settable latency in general, a device that allows it
    // for input, and an active input device with a valid index. The && order stops the later
    // queries once one condition fails.
    const bool inputSettable = settable && device.isInputLatencySettable(id, &inputInfo) &&
                               device.getActiveInputDevice(id, &active) && active.index >= 0;
    for (int direction : {1, 0}) {
        // Control 2 is the output slider (direction 1) and control 3 the input slider (direction
        // 0).
        auto* slider = dynamic_cast<KGL::SelectorControl*>(getControl(direction == 1 ? 2 : 3));
        if (slider == nullptr) continue;
        slider->setMinimum(static_cast<float>(model.sliderMin(direction)));
        slider->setMaximum(static_cast<float>(model.sliderMax(direction)));
        slider->setValue(static_cast<float>(model.shownLatency(direction)));
    }
    enableControl(2, settable);
    for (std::int32_t control : {3, 25, 20})
        enableControl(control, inputSettable);
    // An instrument without inputs has no input row: the output latency takes its place.
    const bool inputs = mpBridge->numInputs() != 0;
    bool listRead = false;
    // Called here for the flag alone; the entries are fetched again when the capture menu opens.
    // Without a device the flag stays false and the input row is disabled.
    if (id != -1) device.getInputDeviceList(id, &listRead);
    for (std::int32_t control : {9, 10, 15})
        enableControl(control, inputs && listRead);
    if (!inputs && getControl(9) != nullptr && getControl(18) != nullptr) {
        // The shift is measured from the current positions, so repeated refreshes don't move the
        // row further: with tops at 120 and 80 the first shift is 40, the next one 0. Control 9
        // must keep its place for this, which is why it is hidden and not moved.
        const std::int32_t dy = getControl(9)->getRect().top - getControl(18)->getRect().top;
        for (std::int32_t control : {18, 2, 19}) {
            KGL::Rect r = getControl(control)->getRect();
            r.top += dy;
            r.bottom += dy;
            getControl(control)->layout(r);
        }
        for (std::int32_t control : {9, 10, 15, 20, 3, 25}) {
            enableControl(control, false);
            showControl(control, false);
        }
    }
    requestRepaint();
}

void ImpKSASetupSoundCardForm::controlEvent(std::int32_t controlId, std::int32_t code, void* data) {
    if (code != KGL::kNotifyValueChanged) return;
    InterfaceKSA& device = *mpBridge->getInterfaceKSA();
    // mMenuValues runs parallel to the menu's items. It is a member because the choice is reported
    // later, in menuChosen, when the local list of texts is gone.
    mMenuValues.clear();
    std::vector<std::string> items;
    switch (controlId) {
    case 2:
    case 3:
        if (data != nullptr)
            mpModel->setLatencySlider(controlId == 2 ? 1 : 0, static_cast<KGL::SelectorEvent*>(data)->value);
        return;
    case 6:
    case 14:
        // The menu shows names while mMenuValues holds the ids, so two devices of the same name
        // stay distinct.
        for (std::int32_t id : mpModel->devicesOfSelectedType()) {
            mMenuValues.push_back(id);
            items.push_back(device.getDeviceName(id));
        }
        openMenu(kMenuDevice, getControl(6)->getRect(), items);
        return;
    case 10:
    case 15:
        // Whole entries are kept here, since chooseCaptureDevice takes an entry and not a number.
        mCaptureEntries.clear();
        if (mpModel->selectedDevice() != -1)
            mCaptureEntries = device.getInputDeviceList(mpModel->selectedDevice());
        for (const KSA::KSAInDeviceEntry& entry : mCaptureEntries)
            items.push_back(entry.name);
        openMenu(kMenuCaptureDevice, getControl(10)->getRect(), items);
        return;
    case 22:
    case 23:
        for (std::int32_t rate : mpModel->sampleRates()) {
            mMenuValues.push_back(rate);
            items.push_back(wholeNumber(rate));
        }
        openMenu(kMenuSampleRate, getControl(22)->getRect(), items);
        return;
    case 8:
    case 24:
        for (std::int32_t type : mpModel->offeredDriverTypes()) {
            mMenuValues.push_back(type);
            items.push_back(driverTypeName(type));
        }
        openMenu(kMenuDriverType, getControl(8)->getRect(), items);
        return;
    case 103:
        // The switch shows as pressed for as long as the openControlPanel call lasts.
        setSwitch(*this, 103, 1);
        mpModel->openControlPanel();
        setSwitch(*this, 103, 0);
        return;
    default:
        return;
    }
}

void ImpKSASetupSoundCardForm::menuChosen(std::int32_t menuId, std::int32_t index) {
    const auto i = static_cast<std::size_t>(index);
    // Handled before the check below, because a capture menu leaves mMenuValues empty and the
    // check would drop its choice.
    if (menuId == kMenuCaptureDevice) {
        if (i < mCaptureEntries.size()) mpModel->chooseCaptureDevice(mCaptureEntries[i]);
        return;
    }
    // An index beyond the list is ignored. With values 44100 and 48000 in the sample rate menu,
    // index 1 chooses 48000.
    if (i >= mMenuValues.size()) return;
    if (menuId == kMenuDevice)
        mpModel->chooseDevice(mMenuValues[i]);
    else if (menuId == kMenuSampleRate)
        mpModel->chooseSampleRate(mMenuValues[i]);
    else if (menuId == kMenuDriverType)
        mpModel->chooseDriverType(mMenuValues[i]);
}

// --- ImpKSARoutingForm ---

void ImpKSARoutingForm::setUp() {
    listen({1, 116, 117});
    if (auto* list = dynamic_cast<KGL::ListControl*>(getControl(1))) {
        list->setSelectionMode(0);
        list->widths[0] = 150;
        list->widths[1] = 150;
        list->widths[2] = 18;
        list->titles[0] = "Channel";
        list->titles[1] = "Device Channel";
    }
    // Without inputs the output switch takes over the input switch's place; the rectangle is read
    // before the input switch is hidden.
    if (mpBridge->numInputs() == 0 && getControl(116) != nullptr && getControl(117) != nullptr) {
        getControl(117)->layout(getControl(116)->getRect());
        showControl(116, false);
    }
    if (mpBridge->numOutputs() == 0) showControl(117, false);
    // Starts on the outputs and, through refresh, fills the list for the first time.
    setDirection(1);
}

void ImpKSARoutingForm::setDirection(int direction) {
    mDirection = direction;
    // The two switches act as one choice: both are set each time, so exactly one of them is on for
    // direction 0 or 1.
    setSwitch(*this, 116, direction == 0 ? 1 : 0);
    setSwitch(*this, 117, direction == 1 ? 1 : 0);
    if (mpModel != nullptr) refresh(*mpModel);
}

void ImpKSARoutingForm::refresh(const AudioSetupModel& model) {
    auto* list = dynamic_cast<KGL::ListControl*>(getControl(1));
    if (list == nullptr) return;
    // The list is rebuilt from the start in channel order, so a row's number is also the
    // instrument channel it stands for; controlEvent relies on that.
    list->clear();
    for (int row = 0; row < model.rows(mDirection); ++row) {
        std::string name;
        if (mDirection == 1)
            mpBridge->outputChannelName(row, name);
        else
            mpBridge->inputChannelName(row, name);
        const std::int32_t r = list->addRow();
        list->setCellText(r, 0, name.c_str(), nullptr);
        list->setCellText(
            r, 1, (" " + model.deviceChannelName(mDirection, model.routingEntry(mDirection, row))).c_str(),
            nullptr);
    }
    list->invalidate(0);
    requestRepaint();
}

void ImpKSARoutingForm::controlEvent(std::int32_t controlId, std::int32_t code, void* data) {
    if ((controlId == 116 || controlId == 117) && code == KGL::kNotifyValueChanged) {
        setDirection(controlId == 117 ? 1 : 0);
        return;
    }
    if (controlId != 1 || code != KGL::kNotifyRowPressedSelected || data == nullptr) return;
    const std::int32_t row = static_cast<KGL::ListEvent*>(data)->row;
    const std::int32_t device = mpModel->selectedDevice();
    // No device means no channels, and then a click on a row opens no menu.
    const std::int32_t channels =
        device == -1 ? 0 : mpBridge->getInterfaceKSA()->countPorts(device, mDirection);
    if (row < 0 || channels <= 0) return;
    // The "not connected" entry takes index 0, so device channel k sits at index k + 1: channel 2
    // is the fourth item, index 3. The model receives this menu index unchanged.
    std::vector<std::string> items{AudioSetupModel::kNotConnected};
    for (std::int32_t k = 0; k < channels && k < kMaxChannels; ++k)
        items.push_back(mpModel->deviceChannelName(mDirection, k));
    // The menu reports only its own index, so the row it was opened for is remembered until
    // menuChosen.
    mMenuRow = row;
    auto* list = static_cast<KGL::ListControl*>(getControl(1));
    KGL::Rect cell = list->getCellRect(row, 1);
    openMenu(kMenuRoutingChannel, cell, items);
}

void ImpKSARoutingForm::menuChosen(std::int32_t menuId, std::int32_t index) {
    if (menuId == kMenuRoutingChannel && mMenuRow >= 0) mpModel->route(mDirection, mMenuRow, index);
}

// --- ImpKSAMidiForm ---

void ImpKSAMidiForm::setUp() {
    // List 1 holds the ports of direction 0 and list 2 those of direction 1; refresh and
    // controlEvent use the same pairing.
    listen({1, 2});
    for (std::int32_t id : {1, 2})
        if (auto* list = dynamic_cast<KGL::ListControl*>(getControl(id))) list->setSelectionMode(0);
}

void ImpKSAMidiForm::refresh(const AudioSetupModel& model) {
    InterfaceKSA& device = *mpBridge->getInterfaceKSA();
    const std::int32_t midi = device.midiDevice();
    for (int direction : {0, 1}) {
        auto* list = dynamic_cast<KGL::ListControl*>(getControl(direction == 0 ? 1 : 2));
        if (list == nullptr) continue;
        list->clear();
        // Without a MIDI device both lists are emptied and stay empty. More than kMaxChannels
        // ports are not shown.
        const std::int32_t ports =
            midi == -1 ? 0 : std::min(device.countPorts(midi, direction), kMaxChannels);
        for (std::int32_t port = 0; port < ports; ++port) {
            const std::int32_t r = list->addRow();
            list->setCellText(r, 0, device.getPortName(midi, port, direction).c_str(), nullptr);
            list->setCellText(r, 1, model.midiPort(direction, port) ? "on" : "off", nullptr);
        }
        list->invalidate(0);
    }
    requestRepaint();
}

void ImpKSAMidiForm::controlEvent(std::int32_t controlId, std::int32_t code, void* data) {
    if (code != KGL::kNotifyRowPressedSelected || data == nullptr) return;
    const std::int32_t row = static_cast<KGL::ListEvent*>(data)->row;
    // Rows were added in port order from 0, so the row number is the port number.
    if (row >= 0) mpModel->toggleMidiPort(controlId == 1 ? 0 : 1, row);
}

// --- ImpKSASetupDialog ---

ImpKSASetupDialog::ImpKSASetupDialog(ImpKSA& bridge, KGL::ResourceManager* resources, bool showTabs)
    : mBridge(bridge), mShowTabs(showTabs), mpTabs(new KGL::Form), mpButtons(new KGL::Form),
      mpSoundCard(new ImpKSASetupSoundCardForm), mpRouting(new ImpKSARoutingForm), mpMidi(new ImpKSAMidiForm),
      mModel(bridge, this) {
    RegisterAudioSetupLists();
    // Set before the forms are appended, as each one is built from a resource.
    setResourceManager(resources);
    KGL::FormManager& manager = *getFormManager();
    // The manager owns the forms made with new above, so the destructor here doesn't delete them.
    manager.setOwnsForms(true);
    manager.appendFormFromResource(mpTabs, kTabForm, true);
    manager.appendFormFromResource(mpSoundCard, kSoundCardForm, false);
    manager.appendFormFromResource(mpRouting, kRoutingForm, false);
    manager.appendFormFromResource(mpMidi, kMidiForm, false);
    manager.appendFormFromResource(mpButtons, kButtonForm, true);
    for (std::int32_t id : {kTabSoundCard, kTabRouting, kTabMidi})
        if (KGL::Control* tab = mpTabs->getControl(id)) tab->addListener(this);
    for (std::int32_t id : {kOk, kCancel})
        if (KGL::Control* button = mpButtons->getControl(id)) button->addListener(this);
    // Each page gets its model and bridge before run calls setUp, which already reads the bridge's
    // channel counts.
    mpSoundCard->setModel(&mModel, &bridge);
    mpRouting->setModel(&mModel, &bridge);
    mpMidi->setModel(&mModel, &bridge);
    showPage(kTabSoundCard);
}

ImpKSASetupDialog::~ImpKSASetupDialog() {
    // The forms go with the manager; the model must not show anything on them any more.
    mpSoundCard->setModel(nullptr, &mBridge);
    mpRouting->setModel(nullptr, &mBridge);
    mpMidi->setModel(nullptr, &mBridge);
    // A window that still exists is destroyed here, while the dialog's members are still alive.
    if (getHandle() != nullptr) destroy();
}

void ImpKSASetupDialog::showPage(std::int32_t tab) {
    // An id that is neither routing nor MIDI leads to the sound card page.
    KGL::Form* page = tab == kTabRouting ? static_cast<KGL::Form*>(mpRouting)
                      : tab == kTabMidi  ? static_cast<KGL::Form*>(mpMidi)
                                         : static_cast<KGL::Form*>(mpSoundCard);
    // Set before the early return, so that clicking the tab already in front leaves its switch on.
    for (std::int32_t id : {kTabSoundCard, kTabRouting, kTabMidi})
        setSwitch(*mpTabs, id, id == tab ? 1 : 0);
    if (page == mpShown) return;
    KGL::FormManager& manager = *getFormManager();
    // The first call, from the constructor, has no earlier page to switch away from.
    if (mpShown != nullptr)
        manager.switchForms(mpShown, page);
    else
        manager.setFormVisible(page, true);
    mpShown = page;
    page->setNeedsRedraw();
    // The constructor also comes through here before there is a window, and then there is nothing
    // to paint on.
    if (manager.getWindow() != nullptr) manager.paintForms(manager.getPicture(), false);
}

int ImpKSASetupDialog::run(const char* title, QX::UIA::WindowBase* parent) {
    // Both are reset so that an earlier run's answer can't pass for this one's.
    mResult = 0;
    mFinished = false;
    if (!mShowTabs) getFormManager()->setFormVisible(mpTabs, false);
    mpSoundCard->setUp();
    mpRouting->setUp();
    mpMidi->setUp();
    mModel.begin();
    QX::UIA::WindowDescription description;
    description.style = 0x10; // with the close box
    description.setTitle(title != nullptr ? title : "Audio Setup");
    if (parent != nullptr) {
        description.parent = parent;
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    const bool shown = show(description, QX::UIA::Dialog::kModal) == 1;
    // Closed without OK or Cancel (or never shown): the stored settings come back.
    if (!mFinished) {
        // Marked finished before the cancel, so a finish call arriving late does nothing.
        mFinished = true;
        mModel.cancel();
        mResult = 0;
    }
    return shown ? mResult : 0;
}

void ImpKSASetupDialog::finish(int result) {
    // The first answer counts: once OK or Cancel has been taken, a second one can't apply or undo
    // the settings again. run reads the same flag to see whether it still has to cancel.
    if (mFinished) return;
    mFinished = true;
    mResult = result;
    if (result == 1)
        mModel.ok();
    else
        mModel.cancel();
    close();
}

void ImpKSASetupDialog::refresh(const AudioSetupModel& model) {
    // Hidden pages are brought up to date too, so showPage can switch to one without a refresh.
    mpSoundCard->refresh(model);
    mpRouting->refresh(model);
    mpMidi->refresh(model);
}

bool ImpKSASetupDialog::controlChanged(std::int32_t controlId, std::int32_t code, void* data) {
    // This handles the tabs and the two buttons; the controls on the pages report to their own
    // forms.
    if (code != KGL::kNotifyValueChanged || data == nullptr) return false;
    if (controlId == kTabSoundCard || controlId == kTabRouting || controlId == kTabMidi) {
        showPage(controlId);
        return true;
    }
    if (controlId == kOk || controlId == kCancel) {
        finish(controlId == kOk ? 1 : 0);
        return true;
    }
    return false;
}

// --- the bridge's dialog ---

int ImpKSA::showSetupDialog(void* parent, bool showTabs, const char* title) {
    KGL::ResourceManager resources;
    // If the resources can't be opened, no dialog is made and the result is the same 0 as for
    // Cancel.
    if (!resources.open(0, 0)) return 0;
    int result = 0;
    {
        // The driver types this bridge withholds are left out of the dialog's driver menu by the
        // model, which asks isDriverTypeEnabled.
        ImpKSASetupDialog dialog(*this, &resources, showTabs);
        result = dialog.run(title, static_cast<QX::UIA::WindowBase*>(parent));
    }
    // The inner block has already destroyed the dialog, which holds a pointer to the resources, so
    // they are closed after their last use.
    resources.close();
    return result;
}

} // namespace QX::AB
