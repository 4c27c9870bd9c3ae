/*
 * Shows a module's picture, multi-picture and XY settings on three property pages and turns edits
 * into commands on that module. The range, resolution, step and default fields are handlers built
 * in the constructors from pairs of the free functions below. The picture menu, the index field,
 * the incremental switches and the labels are wired by hand in OnLoad instead; their events arrive
 * in onControlEvent and leave through Submit. RefreshAll carries values the other way, from the
 * module and its view parameters into the controls. A flag on each page keeps the wiring to the
 * first load.
 */
#include "PictureXYFunctionPages.h"

#include "DocumentAccess.h"
#include "FunctionPageSupport.h"
#include "PanelPicture.h"
#include "PictureCommands.h"
#include "PopupMenu_KGL.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"
#include "ValueEditControl_KGL.h"
#include "ViewParams.h"
#include "ViewParamsCommands.h"

#include <algorithm>
#include <memory>
#include <string>

using namespace function_pages;

namespace picture_xy_pages {

// Null when the module has no ensemble, and also when the ensemble's observer is of another type.
// The pages pass the result on to the picture choice as it is.
TTessorn* ControllerOfTarget(const TSModul& module) {
    TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

// Null covers two cases that the callers treat alike: a module without picture parameters, and
// parameters that hold no picture.
IBmp* PictureOf(const TSModul& module) {
    const TBitmapCtrlViewParams* params = PictureParamsOf(module);
    return params != nullptr ? params->GetPicture() : nullptr;
}

// Without picture parameters the index reads as 0, the same as a real index of 0, so entering 0 in
// the index field then counts as no change.
int32_t PictureIndexOf(const TSModul& module) {
    const TBitmapCtrlViewParams* params = PictureParamsOf(module);
    return params != nullptr ? params->GetPictureIndex() : 0;
}

// The picture menu's event: a chosen picture other than the current one as "Set Picture".
bool PictureMenuEvent(PropertiesForm& page, PrpPictureSelector& choice, int32_t code, const void* data) {
    TSModul* target = page.GetTarget();
    if (target == nullptr) return false;
    IBmp* current = PictureOf(*target);
    // Starts as the current picture and is handed to the menu, which can replace it. A command is
    // submitted only if the menu reports a chosen picture and the pointer now differs, so picking
    // the current picture again records nothing.
    IBmp* slot = current;
    if (choice.OnMenuEvent(slot, code, data) == PrpPictureSelector::kPictureChosen && slot != current)
        Submit(*target, std::make_unique<SetBitmapBmpCmd>(target, slot));
    // Runs whether or not a command was submitted, so the page shows the module's picture again
    // after any menu event.
    page.RefreshAll();
    return true;
}

// From here on come the getters and setters that the field handlers take as function pointers, so
// their signatures have to match the handlers: float for ranges, step sizes and defaults, long for
// resolutions and step counts.
float MaxX(TSModul& m) {
    return m.GetRangeMax();
}
void SetMaxX(TSModul& m, float v) {
    m.SetRangeMax(v);
}
float MinX(TSModul& m) {
    return m.GetRangeMin();
}
void SetMinX(TSModul& m, float v) {
    m.SetRangeMin(v);
}
long ResoX(TSModul& m) {
    return m.GetMouseResolution();
}
// The handler works with long while the module takes 32 bits, hence the cast here and in the other
// whole-number setters.
void SetResoX(TSModul& m, long v) {
    m.SetMouseResolution(static_cast<int32_t>(v));
}
long StepsX(TSModul& m) {
    return m.GetNumSteps();
}
void SetStepsX(TSModul& m, long v) {
    m.SetNumSteps(static_cast<int32_t>(v));
}
float StepX(TSModul& m) {
    return static_cast<float>(m.GetStepSize());
}
void SetStepX(TSModul& m, float v) {
    m.SetStepSize(v);
}
// The default value pair is used by the XY page alone; the Multi Picture page has no field for it.
float DefaultX(TSModul& m) {
    return m.GetDefaultValue();
}
void SetDefaultX(TSModul& m, float v) {
    m.SetDefaultValue(v);
}
// The Y functions mirror the X ones but call the module's members ending in 2. A missing 2 would
// still compile and make a Y field edit the X axis.
float MaxY(TSModul& m) {
    return m.GetRangeMax2();
}
void SetMaxY(TSModul& m, float v) {
    m.SetRangeMax2(v);
}
float MinY(TSModul& m) {
    return m.GetRangeMin2();
}
void SetMinY(TSModul& m, float v) {
    m.SetRangeMin2(v);
}
long ResoY(TSModul& m) {
    return m.GetMouseResolution2();
}
void SetResoY(TSModul& m, long v) {
    m.SetMouseResolution2(static_cast<int32_t>(v));
}
long StepsY(TSModul& m) {
    return m.GetNumSteps2();
}
void SetStepsY(TSModul& m, long v) {
    m.SetNumSteps2(static_cast<int32_t>(v));
}
float StepY(TSModul& m) {
    return static_cast<float>(m.GetStepSize2());
}
void SetStepY(TSModul& m, float v) {
    m.SetStepSize2(v);
}
float DefaultY(TSModul& m) {
    return m.GetDefaultValue2();
}
void SetDefaultY(TSModul& m, float v) {
    m.SetDefaultValue2(v);
}

} // namespace picture_xy_pages

using namespace picture_xy_pages;

// ---------------------------------------------------------------------------------------------
// Picture

void PrpFuncPictureForm::OnLoad() {
    PropertiesForm::OnLoad();
    // The base load runs on each call, the wiring below only on the first.
    if (mWired) return;
    mWired = true;
    mChoice.mpMenu = WireControl<QX::KGL::ButtonMenuControl>(*this, kSelect, this);
    mChoice.mpIndex = WireControl<QX::KGL::ValueEditControl>(*this, kIndex, this);
    // Keeps negative indices out of the field. The control may be absent from the form, so the
    // pointer is tested here.
    if (mChoice.mpIndex != nullptr) mChoice.mpIndex->setMinimum(0.0f);
}

void PrpFuncPictureForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    // Without a module the picture choice keeps what it showed last.
    if (GetTarget() == nullptr) return;
    mChoice.Show(PictureOf(*GetTarget()), PictureIndexOf(*GetTarget()), ControllerOfTarget(*GetTarget()));
}

bool PrpFuncPictureForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr) return false;
    if (controlId == kSelect) return PictureMenuEvent(*this, mChoice, code, data);
    if (controlId != kIndex || code != QX::KGL::kNotifyValueChanged) return false;
    int32_t index = 0;
    // Submits only an index that can be read from the event and differs from the module's: with 3
    // current, entering 3 records nothing and 4 records one command. This is the menu's command
    // class, built from a number instead of a picture.
    if (properties::ValueOfEvent<QX::KGL::ValueEditControl>(mChoice.mpIndex, data, index) &&
        index != PictureIndexOf(*module))
        Submit(*module, std::make_unique<SetBitmapBmpCmd>(module, index));
    // The event counts as handled even when nothing was submitted.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Multi Picture

PrpFuncMultiPictureForm::PrpFuncMultiPictureForm()
    : mMaxX(this, 16, "Max. X Value", MaxX, SetMaxX, true),
      mMinX(this, 18, "Min. X Value", MinX, SetMinX, true),
      mResoX(this, 25, "Mouse Reso. X", ResoX, SetResoX),
      mStepsX(this, 23, "Num. Steps X", StepsX, SetStepsX, true),
      mStepX(this, 21, "Step Size X", StepX, SetStepX, true),
      mMaxY(this, 28, "Max. Y Value", MaxY, SetMaxY, true),
      mMinY(this, 30, "Min. Y Value", MinY, SetMinY, true),
      mResoY(this, 37, "Mouse Reso. Y", ResoY, SetResoY),
      mStepsY(this, 32, "Num. Steps Y", StepsY, SetStepsY, true),
      mStepY(this, 34, "Step Size Y", StepY, SetStepY, true) {}

void PrpFuncMultiPictureForm::OnLoad() {
    PropertiesForm::OnLoad();
    if (mWired) return;
    mWired = true;
    mChoice.mpMenu = WireControl<QX::KGL::ButtonMenuControl>(*this, kSelect, this);
    // The returned pointer is not kept, since RefreshAll looks the switch up by its number.
    WireControl<QX::KGL::SwitchControl>(*this, kIncremental, this);
    // The count is read from the picture and only displayed, so the field takes no input.
    if (QX::KGL::Control* count = getControl(kNumPictures)) count->setEnabled(false);
}

// The frame field reads 0 only when there is no picture: a picture reporting 0 frames shows 1, and
// one reporting 12 shows 12.
void PrpFuncMultiPictureForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    TSModul* module = GetTarget();
    if (module == nullptr) return;
    // No frame index on this page.
    IBmp* picture = PictureOf(*module);
    mChoice.Show(picture, -1, ControllerOfTarget(*module));
    // A frame count of 0 stands for one frame.
    properties::ShowValue(
        getControl(kNumPictures),
        static_cast<int32_t>(picture != nullptr ? std::max(picture->getFrameCount(), 1) : 0));
    // A module without picture parameters shows the switch as off.
    const TBitmapCtrlViewParams* params = PictureParamsOf(*module);
    properties::ShowValue(getControl(kIncremental),
                          static_cast<int32_t>(params != nullptr && params->IsIncremental() ? 1 : 0));
}

bool PrpFuncMultiPictureForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr) return false;
    if (controlId == kSelect) return PictureMenuEvent(*this, mChoice, code, data);
    // The control number decides what the data points to, so both it and the null test must come
    // before the cast to a switch event.
    if (controlId != kIncremental || code != QX::KGL::kNotifyValueChanged || data == nullptr) return false;
    const bool on = static_cast<const QX::KGL::SwitchEvent*>(data)->value != 0;
    Submit(*module, std::make_unique<PictureIncrementalCmd>(module, on), "Set Incremental Mode");
    return true;
}

// ---------------------------------------------------------------------------------------------
// XY

PrpFuncXYForm::PrpFuncXYForm()
    : mMaxX(this, 11, "Max. X Value", MaxX, SetMaxX, true),
      mMinX(this, 13, "Min. X Value", MinX, SetMinX, true),
      mResoX(this, 15, "Mouse Reso. X", ResoX, SetResoX),
      mStepsX(this, 17, "Num. Steps X", StepsX, SetStepsX, true),
      mStepX(this, 21, "Step Size X", StepX, SetStepX, true),
      mDefaultX(this, 37, "Default X", DefaultX, SetDefaultX, true),
      mMaxY(this, 24, "Max. Y Value", MaxY, SetMaxY, true),
      mMinY(this, 26, "Min. Y Value", MinY, SetMinY, true),
      mResoY(this, 28, "Mouse Reso. Y", ResoY, SetResoY),
      mStepsY(this, 30, "Num. Steps Y", StepsY, SetStepsY, true),
      mStepY(this, 34, "Step Size Y", StepY, SetStepY, true),
      mDefaultY(this, 39, "Default Y", DefaultY, SetDefaultY, true) {}

void PrpFuncXYForm::OnLoad() {
    PropertiesForm::OnLoad();
    if (mWired) return;
    mWired = true;
    WireControl<QX::KGL::SwitchControl>(*this, kIncremental, this);
    WireControl<QX::KGL::TextEditControl>(*this, kLabelX, this);
    WireControl<QX::KGL::TextEditControl>(*this, kLabelY, this);
}

void PrpFuncXYForm::RefreshAll() {
    TSModul* module = GetTarget();
    // Tested before the base refresh, unlike on the picture pages, so without a module the field
    // handlers are not refreshed either.
    if (module == nullptr) return;
    PropertiesForm::RefreshAll();
    const TXYViewParams* params = XYViewParamsOf(*module);
    // The ranges, steps and defaults come from the module itself and are already refreshed here;
    // only the labels and the incremental switch need the view parameters and stay as they were
    // without them.
    if (params == nullptr) return;
    // Each label is looked up and tested separately, so one that is absent does not keep the other
    // from being filled.
    if (auto* x = dynamic_cast<QX::KGL::TextEditControl*>(getControl(kLabelX)))
        x->setTextString(params->GetXLabel().GetText());
    if (auto* y = dynamic_cast<QX::KGL::TextEditControl*>(getControl(kLabelY)))
        y->setTextString(params->GetYLabel().GetText());
    properties::ShowValue(getControl(kIncremental),
                          static_cast<int32_t>(params->GetIncremental() != 0 ? 1 : 0));
}

bool PrpFuncXYForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || code != QX::KGL::kNotifyValueChanged || data == nullptr) return false;
    switch (controlId) {
    // Both labels share one command, whose last argument names the axis: true for the X label,
    // false for the Y label. An event without text sets an empty label.
    case kLabelX:
    case kLabelY: {
        const char* text = static_cast<const QX::KGL::TextEditEvent*>(data)->text;
        Submit(*module,
               std::make_unique<XYLabelCmd>(module, TStr(text != nullptr ? text : ""), controlId == kLabelX));
        return true;
    }
    case kIncremental: {
        const bool on = static_cast<const QX::KGL::SwitchEvent*>(data)->value != 0;
        Submit(*module, std::make_unique<XYIncrementalCmd>(module, on), "Set Incremental Mode");
        return true;
    }
    // The numeric fields have handlers of their own, so their control numbers are not taken here.
    default:
        return false;
    }
}
