/*
 * Builds the stack of function pages and picks the one for a target. The first appearance update
 * creates the pages, loads each from its form number and records it in a map. PageFor asks
 * FunctionPageFormFor for a number from the module's type, its ensemble-root state and its audio
 * state, then looks it up there, with the poly page as the fallback. The base stack's SetTarget
 * calls PageFor, shows the result and passes the target to it.
 */
#include "PropertiesFunctionForm.h"

#include "ComposedFunctionPages.h"
#include "ControlFunctionPages.h"
#include "DocumentAccess.h"
#include "FunctionPageRules.h"
#include "InstrumentPages.h"
#include "MidiFunctionPages.h"
#include "ModeFunctionPages.h"
#include "PictureXYFunctionPages.h"
#include "TableFunctionPage.h"
#include "TSModul.h"

using namespace tessorn::gui;

PropertiesFunctionForm::PropertiesFunctionForm() = default;

void PropertiesFunctionForm::Add(QX::KGL::Form* page, int32_t formId) {
    if (page->getResourceManager() == nullptr) page->setResourceManager(getResourceManager());
    // A form that does not load leaves the page without controls; it is kept all the same.
    if (appendFormFromResource(page, formId, false) < 0) {
        // A negative result means the stack did not take the page, so it is deleted here and gets
        // no map entry. Types that map to this number then receive the poly page.
        delete page;
        return;
    }
    // The stack owns the page; the map holds a plain pointer for lookup by form number. Each
    // number must be added once, since a second page under it would replace the first in the
    // lookup.
    mPages[formId] = page;
}

void PropertiesFunctionForm::OnLoad() {
    QX::KGL::StackedForm::updateAppearance();
    if (mPagesBuilt) return;
    // Set ahead of the additions, so an update that arrives while the pages are being built does
    // not start a second build. It also means the build is not repeated when a page fails to load.
    mPagesBuilt = true;
    // The pages in the stack's order; those of the types whose pages are not built yet are left
    // out (their types get the poly page).
    Add(new PrpFuncEnsForm, kPageEnsemble);
    Add(new PrpFuncInstrForm, kPageInstrument);
    Add(new PrpFuncButtonForm, kPageButton);
    Add(new PrpFuncConstantForm, kPageConstant);
    Add(new PrpFuncEventDelayForm, kPageEventDelay);
    Add(new PrpFuncETMCtrlForm, kPageMidiOutController);
    Add(new PrpFuncETMNoteForm, kPageMidiOutNote);
    Add(new PrpFuncETMPolyATForm, kPageMidiOutPolyAT);
    Add(new PrpFuncKnobForm, kPageKnob);
    Add(new PrpFuncLampForm, kPageLamp);
    Add(new PrpFuncMeterForm, kPageMeter);
    Add(new PrpFuncMIDICaStgForm, kPageMidiMono);
    Add(new PrpFuncMIDIClockForm, kPageMidiClock);
    Add(new PrpFuncMIDIInPolyForm, kPageMidiInPoly);
    Add(new PrpFuncMIDICtrlSelForm, kPageMidiController);
    Add(new PrpFuncMIDIPitchbendForm, kPageMidiPitchbend);
    Add(new PrpFuncMIDIPolyForm, kPageMidiOut);
    Add(new PrpFuncMIDISelNGateForm, kPageMidiNoteGate);
    Add(new PrpFuncMIDISyncForm, kPageSyncClock);
    Add(new PrpFuncMonoForm, kPageMono);
    Add(new PrpFuncMonoGrowForm, kPageMonoGrow);
    Add(new PrpFuncPolyForm, kPagePoly);
    Add(new PrpFuncPolyGrowForm, kPagePolyGrow);
    Add(new PrpFuncScopeForm, kPageScope);
    Add(new PrpFuncSmootherForm, kPageSmoother);
    Add(new PrpFuncRouterMForm, kPageRouter);
    Add(new PrpFuncAlwaysActForm, kPageAlwaysActive);
    Add(new PrpFuncAlwActGrowForm, kPageAlwaysActiveGrow);
    Add(new PrpFuncSnapshotForm, kPageSnapshot);
    Add(new PrpFuncIterationForm, kPageIteration);
    Add(new PrpFuncSnapValueForm, kPageSnapValue);
    Add(new PrpFuncListForm, kPageList);
    Add(new PrpFuncReceiveTerminalForm, kPageReceive);
    Add(new PrpFuncMultiTextForm, kPageMultiText);
    Add(new PrpFuncSwitchForm, kPageSwitch);
    Add(new PrpFuncDelayForm, kPageDelay);
    Add(new PrpFuncGCloudDelayForm, kPageCloudDelay);
    Add(new PrpFuncRampOscForm, kPageRampOsc);
    Add(new PrpFuncLadderForm, kPageLadder);
    Add(new PrpFuncScrubForm, kPageScrub);
    Add(new PrpFuncSamplerForm, kPageSampler);
    Add(new PrpFuncSamplerForm2, kPageSampler2);
    Add(new PrpFuncSamplerForm3, kPageSampler3);
    Add(new PrpFuncGrainCloudForm, kPageGrainCloud);
    Add(new PrpFuncRelayM1Form, kPageRelay);
    Add(new PrpFuncXFadeForm, kPageCrossfade);
    Add(new PrpFuncMacroForm, kPageMacro);
    Add(new PrpFuncTapedeckForm, kPageTapeDeck);
    Add(new PrpFuncArrayForm, kPageArray);
    Add(new PrpFuncPictureForm, kPagePicture);
    Add(new PrpFuncMultiPictureForm, kPageMultiPicture);
    Add(new PrpFuncXYForm, kPageXY);
    Add(new PropertiesForm, kPageEmpty);
    // Looked up only after the additions, as the map has no poly page before. If that page did not
    // load, this stays null.
    mpPolyPage = GetPage(kPagePoly);
    // Before any target the poly-grow page shows, as the poly and poly-grow pages were the last
    // ones shown while the stack was built.
    if (QX::KGL::Form* first = GetPage(kPagePolyGrow)) setFormVisible(first, true);
}

QX::KGL::Form* PropertiesFunctionForm::GetPage(int32_t formId) const {
    const auto it = mPages.find(formId);
    return it != mPages.end() ? it->second : nullptr;
}

// Before the build both the map and the poly pointer are empty, so the result is null and the base
// stack leaves its current page alone. Afterwards a number missing from the map leads to the poly
// page, which lets a new module type work without a page of its own.
QX::KGL::Form* PropertiesFunctionForm::PageFor(TSModul* target) {
    if (target == nullptr) return nullptr;
    const int32_t form =
        FunctionPageFormFor(ModuleTypeOf(*target), target->IsEnsembleRoot(), target->IsAudio());
    if (QX::KGL::Form* page = GetPage(form)) return page;
    return mpPolyPage;
}
