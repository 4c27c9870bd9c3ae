/*
 * Maps a module's type to a form id and uses that id to find a page in a stack that is built once.
 * OnLoad makes the pages and passes them to Add, which loads each into the stack and records it in
 * mPages under its form id. PageFor then sends a target through SendReceivePageFormFor and
 * GetPage, so a page must be recorded before a target can show it. A page that failed to load is
 * absent from the map, and its targets get the empty page.
 */
#include "PropertiesSendReceiveForm.h"

#include "DocumentAccess.h"
#include "ModuleTypeId.h"
#include "SendReceivePages.h"
#include "TSModul.h"

namespace tessorn::gui {

// The root flag matters for MT_Instrument alone; a macro passed with true still gets the empty
// page.
int32_t SendReceivePageFormFor(int32_t moduleType, bool isEnsembleRoot) {
    switch (moduleType) {
    case MT_Receive:
    case MT_Fader: // and the Knob, a Fader marked as a knob
    case MT_Button:
    case MT_List:
    case MT_Switch:
    case MT_Switch2x2:
        return kSendReceiveModule;
    case MT_OscSend:
    case MT_OscReceive:
    case MT_Lamp:
    case MT_Meter:
    case MT_MultiPicture:
    case MT_MultiText:
    case MT_Controller:
    case MT_ControllerOut:
        return kSendReceiveConnect;
    case MT_Instrument:
        return isEnsembleRoot ? kSendReceiveEnsemble : kSendReceiveInstrument;
    case MT_XY:
        return kSendReceiveXY;
    default:
        return kSendReceiveEmpty;
    }
}

} // namespace tessorn::gui

using namespace tessorn::gui;

// The numbers are the ids of the controls in form 38 that host the sub-forms; they must match the
// form or the handlers stay unbound.
PrpSendReceiveModuleForm::PrpSendReceiveModuleForm()
    : mReceiveExt(this, 2), mMidiReceive(this, 4), mReceiveInt(this, 3), mAutomation(this, 23) {}

PrpSendReceiveConnectForm::PrpSendReceiveConnectForm() : mReceiveInt(this, 3) {}

PropertiesSendReceiveForm::PropertiesSendReceiveForm() = default;

void PropertiesSendReceiveForm::Add(QX::KGL::Form* page, int32_t formId, bool shown) {
    if (page->getResourceManager() == nullptr) page->setResourceManager(getResourceManager());
    // A negative result means the stack did not take the page, so it is deleted here. After
    // success the map holds a plain pointer that this class does not delete.
    if (appendFormFromResource(page, formId, shown) < 0) {
        delete page;
        return;
    }
    mPages[formId] = page;
}

void PropertiesSendReceiveForm::OnLoad() {
    // Qualified because updateAppearance is overridden to call OnLoad and would recurse.
    QX::KGL::StackedForm::updateAppearance();
    // A later update (a resize, a new background) makes no pages.
    if (mPagesBuilt) return;
    // Set before the pages are added, so an update that arrives while they load returns above and
    // does not build a second set.
    mPagesBuilt = true;
    Add(new PrpSendReceiveModuleForm, kSendReceiveModule, false);
    Add(new PrpSendReceiveConnectForm, kSendReceiveConnect, false);
    Add(new PrpSendReceiveXYForm, kSendReceiveXY, false);
    Add(new PropertiesForm, kSendReceiveEmpty, false);
    Add(new PrpSendReceiveInstForm, kSendReceiveInstrument, true);
    Add(new PrpSendReceiveEnsForm, kSendReceiveEnsemble, true);
    // Before the first target the instrument page is the current one.
    if (QX::KGL::Form* first = GetPage(kSendReceiveInstrument)) setFormVisible(first, true);
}

QX::KGL::Form* PropertiesSendReceiveForm::GetPage(int32_t formId) const {
    const auto it = mPages.find(formId);
    return it != mPages.end() ? it->second : nullptr;
}

QX::KGL::Form* PropertiesSendReceiveForm::PageFor(TSModul* target) {
    if (target == nullptr) return nullptr;
    if (QX::KGL::Form* page =
            GetPage(SendReceivePageFormFor(ModuleTypeOf(*target), target->IsEnsembleRoot())))
        return page;
    return GetPage(kSendReceiveEmpty);
}
