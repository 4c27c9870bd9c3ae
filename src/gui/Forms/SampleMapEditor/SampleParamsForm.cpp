/*
 * Ties three numeric fields to the current map entry, in both directions. The controls are looked
 * up once, on the first updateAppearance that finds the TUNE control; until then the field
 * pointers are null and their users check for that, so an entry may arrive earlier and be shown
 * later. SetEntry carries values from the entry to the fields, and OnControlEvent carries edits
 * back, ending a final one with CommitMapEdit.
 */
#include "SampleParamsForm.h"

#include "DocumentAccess.h"
#include "TAudioFileMapEntry.h"
#include "ValueEditControl_KGL.h"

#include <algorithm>

namespace {

constexpr const char* kBlank = " - ";
constexpr const char* kFormat = "%3.2f";

struct FieldRange {
    float minimum;
    float maximum;
};
constexpr FieldRange kTuneRange{-120.0f, 120.0f};
constexpr FieldRange kGainRange{-100.0f, 20.0f};
constexpr FieldRange kPanRange{-1.0f, 1.0f};

void Prepare(QX::KGL::ValueEditControl* field, const FieldRange& range) {
    if (field == nullptr) return;
    field->setValueType(QX::KGL::ValueEditControl::kFloat);
    field->setMinimum(range.minimum);
    field->setMaximum(range.maximum);
    field->setFormat(kFormat);
}

// A hidden field gets the blank text instead of a number, so it holds no value of the entry for a
// type that lacks it.
void ShowValue(QX::KGL::ValueEditControl* field, bool shown, float value) {
    if (field == nullptr) return;
    if (shown)
        field->setValue(value, false, 0, nullptr, true);
    else
        field->setText(kBlank);
}

} // namespace

SampleParamsForm::Shown SampleParamsForm::FieldsOfType(int32_t moduleType) {
    switch (moduleType) {
    case 220:
    case 221:
    case 222:
        return {true, false, false};
    case 223:
    case 225:
    case 226:
        return {true, true, true};
    case 224:
        return {false, true, true};
    default:
        return {};
    }
}

SampleParamsForm::SampleParamsForm(MapEditorManager* manager) : MapEditorForm(manager) {}

void SampleParamsForm::updateAppearance() {
    Form::updateAppearance();
    // The form may be updated before its controls exist, so loading waits until the TUNE control
    // can be found.
    if (!mLoaded && getControl(kTune) != nullptr) OnLoad();
}

void SampleParamsForm::OnLoad() {
    if (mLoaded) return;
    mLoaded = true;
    mTune = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kTune));
    mGain = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kGain));
    mPan = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kPan));
    Prepare(mTune, kTuneRange);
    Prepare(mGain, kGainRange);
    Prepare(mPan, kPanRange);
    for (QX::KGL::ValueEditControl* field : {mTune, mGain, mPan})
        if (field != nullptr) field->addListener(this);
    deleteControlById(kCornerSwitch);
    // Shows an entry that was set before the fields were bound; that earlier SetEntry could only
    // store it.
    SetEntry(mEntry);
}

QX::KGL::ValueEditControl* SampleParamsForm::GetField(int32_t id) const {
    return id == kTune ? mTune : id == kGain ? mGain : id == kPan ? mPan : nullptr;
}

void SampleParamsForm::ShowFields(const Shown& shown) {
    if (mTune != nullptr) mTune->setVisible(shown.tune);
    if (mGain != nullptr) mGain->setVisible(shown.gain);
    if (mPan != nullptr) mPan->setVisible(shown.pan);
}

void SampleParamsForm::SetEntry(TAudioFileMapEntry* entry) {
    mEntry = entry;
    if (entry == nullptr) {
        for (QX::KGL::ValueEditControl* field : {mTune, mGain, mPan})
            if (field != nullptr) field->setText(kBlank);
        ShowFields({});
        return;
    }
    // The field choice depends on mModule, so the module must be stored before this call, as
    // SamplerClient::SetModule does. Without a module no field shows.
    const Shown shown = mModule != nullptr ? FieldsOfType(ModuleTypeOf(*mModule)) : Shown{};
    ShowFields(shown);
    ShowValue(mGain, shown.gain, entry->GetGain());
    ShowValue(mPan, shown.pan, entry->GetPan());
    ShowValue(mTune, shown.tune, entry->GetTune());
}

bool SampleParamsForm::OnControlEvent(int32_t controlId, int32_t code, void* data) {
    if (code != QX::KGL::kNotifyValueChanged || mEntry == nullptr || data == nullptr) return false;
    const auto& event = *static_cast<const QX::KGL::ValueEditEvent*>(data);
    switch (controlId) {
    case kTune:
        mEntry->SetTune(event.value);
        break;
    case kGain:
        mEntry->SetGain(event.value);
        break;
    case kPan:
        mEntry->SetPan(event.value);
        break;
    default:
        return false;
    }
    // Steps of a running drag change only the entry; the costlier table rebuild and window refresh
    // wait for the last one.
    if (event.final) CommitMapEdit();
    return true;
}

void SampleParamsForm::OnResize() {
    if (mTune == nullptr) return;
    // A TUNE field found at x = 20 gives dx = -12.
    const int32_t dx = kTuneLeft - mTune->getRect().left;
    if (dx != 0) moveControls(dx, 0);
}

void SampleParamsForm::handleSizeChange(const QX::KGL::Size& oldSize) {
    Form::handleSizeChange(oldSize);
    OnResize();
}
