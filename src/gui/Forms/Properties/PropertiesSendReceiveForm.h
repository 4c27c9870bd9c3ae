// The send/receive page stack of the properties window: how the selected module takes part in the
// traffic of values (MIDI reception and sending, internal and OSC connections, automation). One
// page per kind of target, made on the stack's first appearance update and loaded from its form:
// the module page (the four sub-forms of a Fader, Knob, Button, List, Switch or Receive), the
// connect page (internal connections only), the XY, instrument and ensemble pages, and the empty
// page of every module that sends and receives nothing. A page whose form is missing is left out
// and its targets show the empty page.
//
// UI thread only.
#pragma once

#include "PropertiesForm.h"

#include <cstdint>
#include <map>

namespace tessorn::gui {

// The send/receive pages by the form each is loaded from.
enum SendReceivePageForm : int32_t {
    kSendReceiveModule = 38,
    kSendReceiveConnect = 132,
    kSendReceiveXY = 133,
    kSendReceiveEmpty = 111,
    kSendReceiveInstrument = 110,
    kSendReceiveEnsemble = 143,
};

// The page of a module by its type id; type 9 is the ensemble page for the ensemble's top module
// and the instrument page for every other instrument.
int32_t SendReceivePageFormFor(int32_t moduleType, bool isEnsembleRoot);

} // namespace tessorn::gui

// The page of the controls with MIDI settings of their own: the hosted sub-forms only.
class PrpSendReceiveModuleForm : public PropertiesForm {
public:
    PrpSendReceiveModuleForm();

private:
    SubFormEventHandler mReceiveExt;
    SubFormEventHandler mMidiReceive;
    SubFormEventHandler mReceiveInt;
    SubFormEventHandler mAutomation;
};

// The page of the controls that only connect: the internal-connections sub-form.
class PrpSendReceiveConnectForm : public PropertiesForm {
public:
    PrpSendReceiveConnectForm();

private:
    SubFormEventHandler mReceiveInt;
};

class PropertiesSendReceiveForm : public PropertiesStackedForm {
public:
    PropertiesSendReceiveForm();

    // The stacked form's own update; the first call makes the pages and shows the instrument page.
    void updateAppearance() override { OnLoad(); }
    void OnLoad();
    // The page of the module's kind (the empty page when that page is missing); null only before
    // the pages exist or for a null module.
    QX::KGL::Form* PageFor(TSModul* target) override;

    // The page loaded from the form, or null.
    QX::KGL::Form* GetPage(int32_t formId) const;
    bool HasPages() const { return mPagesBuilt; }

private:
    void Add(QX::KGL::Form* page, int32_t formId, bool shown);

    bool mPagesBuilt = false;
    std::map<int32_t, QX::KGL::Form*> mPages;
};
