/*
 * Runs the page that edits the loop of one map entry. Loading only clears the control pointers;
 * the next updateAppearance looks the controls up in OnLoad, and until then SetEntry just stores
 * the entry. Refresh carries values from the entry to the controls, while OnControlEvent carries
 * edits back to the entry and ends finished ones with CommitMapEdit. The module type decides which
 * groups of controls are shown and enabled.
 */
#include "WaveLoopForm.h"

#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "LabelControl_KGL.h"
#include "MapEditorManager.h"
#include "MapEditorPages.h"
#include "SwitchControl_KGL.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "ValueEditControl_KGL.h"
#include "WaveLoopControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using QX::KGL::Rect;

namespace wave_loop_form {

// Distance in frames by which a typed loop point is kept from the other one. The limits at frame 0
// and at the sample's end are applied afterwards and win over it.
constexpr int32_t kMinimumLoop = 4;

bool LoopTypes(int32_t type) {
    return type >= 220 && type <= 224;
}

// A subset of the loop types, so the release switch is not shown by type without the loop controls
// beside it.
bool ReleaseTypes(int32_t type) {
    return type >= 222 && type <= 224;
}

// Not a range: 223 also has loop controls, while 225 and 226 get the phase switch without them.
bool PhaseAlignTypes(int32_t type) {
    return type == 223 || type == 225 || type == 226;
}

// A typed value rounded half away from zero, held to the int32 range.
int64_t Rounded(float value) {
    // NaN would pass through the clamp below, and converting it to an integer is undefined.
    if (!std::isfinite(value)) return 0;
    const double r = std::round(static_cast<double>(value));
    // The clamp works on doubles because a float cannot hold 2147483647 exactly. The 64-bit result
    // lets callers add or subtract the minimum loop at the int32 limits without overflow.
    return static_cast<int64_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// Rewrites the whole parameter set with only the two points changed, so the other parameters
// survive. Negative points become 0; the order of start and end is left to the caller.
void SetLoopPoints(TAudioFileMapEntry& entry, int64_t start, int64_t end) {
    MapEntryParams p = entry.GetParams();
    p.loopStart = static_cast<int32_t>(std::clamp<int64_t>(start, 0, INT32_MAX));
    p.loopEnd = static_cast<int32_t>(std::clamp<int64_t>(end, 0, INT32_MAX));
    entry.SetParams(p);
}

// A null control is skipped, so callers can pass lookups that found nothing.
void Show(QX::KGL::Control* control, bool shown, bool enabled) {
    if (control == nullptr) return;
    control->setVisible(shown);
    control->setEnabled(enabled);
}

} // namespace wave_loop_form

using namespace wave_loop_form;

WaveLoopForm::WaveLoopForm(MapEditorManager* manager) : MapEditorForm(manager) {
    // Form 30 names the wave view by its type.
    RegisterWaveLoopControl();
}

WaveLoopForm::~WaveLoopForm() = default;

// The page comes back without controls; they are loaded once it is given a resource manager.
MapEditorForm* NewWaveLoopPage(MapEditorManager& manager) {
    return new WaveLoopForm(&manager);
}

void WaveLoopForm::setResourceManager(QX::KGL::ResourceManager* manager) {
    MapEditorForm::setResourceManager(manager);
    // The id check keeps a repeated call from loading the form again and dropping the controls
    // already found.
    if (manager != nullptr && getResourceId() != kFormId) loadFromResource(kFormId);
}

// Pointers from an earlier load are dropped before the new one starts, so a resize during loading
// finds null and skips them. The entry is kept, and OnLoad shows it again.
bool WaveLoopForm::loadFromResource(int32_t id) {
    mLoaded = false;
    mWaveView = nullptr;
    mLoopStart = mLoopEnd = mSampleStart = mSampleEnd = nullptr;
    mLoopOn = mReverse = mAlternating = mLoopInRelease = mApplyToAll = mPhaseAlign = nullptr;
    return MapEditorForm::loadFromResource(id);
}

void WaveLoopForm::updateAppearance() {
    MapEditorForm::updateAppearance();
    if (mLoaded) return;
    // Set before OnLoad, because OnLoad ends in SetEntry, which does no more than store the entry
    // while this is false. It also stops a nested call from running OnLoad twice.
    mLoaded = true;
    OnLoad();
}

void WaveLoopForm::handleSizeChange(const QX::KGL::Size& oldSize) {
    MapEditorForm::handleSizeChange(oldSize);
    OnResize();
}

// Without a module the type is 0, which belongs to none of the type groups above.
int32_t WaveLoopForm::ModuleType() const {
    return mModule != nullptr ? ModuleTypeOf(*mModule) : 0;
}

void WaveLoopForm::ShowLoopControls(bool shown, bool enabled) {
    for (QX::KGL::Control* c :
         std::initializer_list<QX::KGL::Control*>{mLoopOn, mAlternating, mReverse, mApplyToAll})
        Show(c, shown, enabled);
}

void WaveLoopForm::ShowReleaseSwitch(bool shown) {
    Show(mLoopInRelease, shown, shown);
}

void WaveLoopForm::ShowPhaseAlign(bool shown) {
    Show(mPhaseAlign, shown, shown);
    // The caption is only enabled or disabled along with the switch; its visibility is not
    // touched.
    if (QX::KGL::Control* caption = getControl(kPhaseAlignCaption)) caption->setEnabled(shown);
}

void WaveLoopForm::OnLoad() {
    // Each cast gives null when the control is absent or of another type, which is why later uses
    // test the pointer first.
    mWaveView = dynamic_cast<WaveLoopControl*>(getControl(kWaveView));
    mLoopStart = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kLoopStart));
    mLoopEnd = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kLoopEnd));
    mSampleStart = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kSampleStart));
    mSampleEnd = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kSampleEnd));
    mLoopOn = dynamic_cast<QX::KGL::SwitchControl*>(getControl(kLoopOn));
    mReverse = dynamic_cast<QX::KGL::SwitchControl*>(getControl(kReverse));
    mAlternating = dynamic_cast<QX::KGL::SwitchControl*>(getControl(kAlternating));
    mLoopInRelease = dynamic_cast<QX::KGL::SwitchControl*>(getControl(kLoopInRelease));
    mApplyToAll = dynamic_cast<QX::KGL::SwitchControl*>(getControl(kApplyToAll));
    mPhaseAlign = dynamic_cast<QX::KGL::SwitchControl*>(getControl(kPhaseAlign));
    // The sample range is edited with the flags of the wave view only.
    for (int32_t id : {kSampleStart, kSampleEnd, kSampleStartCaption, kSampleEndCaption, kSampleRangeFrame})
        Show(getControl(id), false, false);
    // The list type is spelled out because value fields and switches are different pointer types
    // and only share the Control base.
    for (QX::KGL::Control* c : std::initializer_list<QX::KGL::Control*>{
             mLoopStart, mLoopEnd, mLoopOn, mAlternating, mReverse, mLoopInRelease, mApplyToAll, mPhaseAlign})
        if (c != nullptr) c->addListener(this);
    if (mModule != nullptr) {
        const int32_t type = ModuleType();
        Show(mLoopStart, LoopTypes(type), LoopTypes(type));
        Show(mLoopEnd, LoopTypes(type), LoopTypes(type));
        ShowLoopControls(LoopTypes(type), LoopTypes(type));
        ShowReleaseSwitch(ReleaseTypes(type));
        ShowPhaseAlign(PhaseAlignTypes(type));
    } else {
        // With no module the phase switch is offered by default; Refresh follows the same rule for
        // its enabled state when there is no entry.
        ShowPhaseAlign(true);
    }
    if (mWaveView != nullptr) {
        mWaveView->setPaneBackgroundColour(0xff002954u);
        mWaveView->setBarColour(0xbfffffffu);
        mWaveView->waveformColour = 0xbfffffffu;
        mWaveView->rulerBackgroundColour = 0x64ffffffu;
        mWaveView->rulerLineColour = 0x96ffffffu;
        mWaveView->amplitudeLineColour = 0x64ffffffu;
        mWaveView->loopColour = 0xa0f4ae44u;
        mWaveView->SetEntry(nullptr, false);
        mWaveView->addListener(this);
    }
    // The form may have been told its module and entry before it was loaded.
    if (mEntry != nullptr || mModule != nullptr) SetEntry(mEntry);
}

void WaveLoopForm::OnResize() {
    // The phase switch and its caption must hold their place, so their rectangles are saved before
    // moveControls and laid out again after it.
    QX::KGL::Control* phase = getControl(kPhaseAlign);
    QX::KGL::Control* caption = getControl(kPhaseAlignCaption);
    const Rect phaseRect = phase != nullptr ? phase->getRect() : Rect{};
    const Rect captionRect = caption != nullptr ? caption->getRect() : Rect{};
    // Shifts the controls so that the loop start field begins at x = 8: a left edge of 20 gives a
    // shift of -12. Once it is at 8, later resizes skip the move.
    if (mLoopStart != nullptr && mLoopStart->getRect().left != 8)
        moveControls(8 - mLoopStart->getRect().left, 0);
    if (phase != nullptr) phase->layout(phaseRect);
    if (caption != nullptr) caption->layout(captionRect);
    if (mWaveView != nullptr) {
        const Rect v = mWaveView->getRect();
        // Keeps a margin of 6 on both sides: a form 500 wide gives a view from 6 to 494. The floor
        // of 7 keeps the right edge beyond the left one on a very narrow form.
        mWaveView->layout(Rect{6, v.top, std::max(getSize().width - 6, 7), v.bottom});
        // Read back after the layout so that the frame is drawn one unit outside the rectangle the
        // view really has.
        const Rect w = mWaveView->getRect();
        if (QX::KGL::Control* frame = getControl(kWaveFrame))
            frame->layout(Rect{w.left - 1, w.top - 1, w.right + 1, w.bottom + 1});
    }
}

void WaveLoopForm::SetEntry(TAudioFileMapEntry* entry) {
    // Stored even before loading, since OnLoad passes it on later. Null is valid and makes Refresh
    // blank the page.
    mEntry = entry;
    if (!mLoaded) return;
    if (mWaveView != nullptr) mWaveView->SetEntry(entry, true);
    Refresh();
}

std::string WaveLoopForm::LengthText(double frames, double rate) {
    char text[64];
    // The rate must be above zero, which the caller checks. For example, 66150 frames at 44100 are
    // 1500 ms and read "1.50 s", while 11025 frames read "250 ms".
    const double ms = frames * 1000.0 / rate;
    if (ms >= 1000.0)
        std::snprintf(text, sizeof text, "%.2f s", ms * 0.001);
    else
        std::snprintf(text, sizeof text, "%.0f ms", ms);
    return text;
}

void WaveLoopForm::SetLabel(int32_t id, const std::string& text) {
    if (auto* label = dynamic_cast<QX::KGL::LabelControl*>(getControl(id))) label->setTextString(text);
}

void WaveLoopForm::SetSwitch(QX::KGL::SwitchControl* control, int32_t value) {
    if (control != nullptr) control->setState(value != 0 ? 1 : 0);
}

void WaveLoopForm::Refresh() {
    if (!mLoaded) return;
    const int32_t type = ModuleType();
    // With no entry the editing controls are blanked and hidden, but their enabled state still
    // follows the module type.
    if (mEntry == nullptr) {
        for (QX::KGL::ValueEditControl* field : {mSampleStart, mSampleEnd, mLoopStart, mLoopEnd})
            if (field != nullptr) field->setText(" - ");
        SetLabel(kSampleRate, " - ");
        SetLabel(kLength, " - ");
        for (QX::KGL::SwitchControl* s : {mLoopOn, mAlternating, mLoopInRelease, mReverse})
            SetSwitch(s, 0);
        for (QX::KGL::Control* c : std::initializer_list<QX::KGL::Control*>{
                 mSampleStart, mSampleEnd, mLoopStart, mLoopEnd, mLoopOn, mAlternating, mLoopInRelease,
                 mReverse, mApplyToAll, mPhaseAlign})
            if (c != nullptr) c->setVisible(false);
        SetSwitch(mPhaseAlign, 0);
        for (QX::KGL::Control* c :
             std::initializer_list<QX::KGL::Control*>{mLoopOn, mAlternating, mReverse, mApplyToAll})
            if (c != nullptr) c->setEnabled(LoopTypes(type));
        if (mLoopInRelease != nullptr) mLoopInRelease->setEnabled(ReleaseTypes(type));
        // A missing module counts as allowing phase alignment, as in OnLoad.
        const bool phase = mModule == nullptr || PhaseAlignTypes(type);
        if (mPhaseAlign != nullptr) mPhaseAlign->setEnabled(phase);
        if (QX::KGL::Control* caption = getControl(kPhaseAlignCaption)) caption->setEnabled(phase);
        return;
    }
    if (!mEntry->HasData()) {
        SetLabel(kSampleRate, "Data Missing");
        SetLabel(kLength, "Data Missing");
    } else {
        const int32_t rate = mEntry->GetSampleRate();
        SetLabel(kSampleRate, std::to_string(rate));
        if (rate > 0) SetLabel(kLength, LengthText(mEntry->GetNumFrames(), rate));
    }
    // The loop points and switches are read from the entry only for types that have a loop; the
    // other branch resets them so that no values of an earlier entry remain in hidden controls.
    if (LoopTypes(type)) {
        if (mLoopStart != nullptr)
            mLoopStart->setValue(static_cast<float>(mEntry->GetLoopStart()), false, 0, nullptr, true);
        if (mLoopEnd != nullptr)
            mLoopEnd->setValue(static_cast<float>(mEntry->GetLoopEnd()), false, 0, nullptr, true);
        SetSwitch(mLoopOn, mEntry->GetPlaybackOption());
        SetSwitch(mAlternating, mEntry->GetLoopAlternating());
        SetSwitch(mReverse, mEntry->GetExtraSwitch());
        Show(mLoopStart, true, true);
        Show(mLoopEnd, true, true);
        ShowLoopControls(true, true);
    } else {
        for (QX::KGL::ValueEditControl* field : {mLoopStart, mLoopEnd})
            if (field != nullptr) {
                field->setText(" - ");
                field->setVisible(false);
            }
        for (QX::KGL::SwitchControl* s : {mLoopOn, mAlternating, mReverse})
            SetSwitch(s, 0);
        ShowLoopControls(false, false);
    }
    // The entry's general option value is what the release switch shows and sets.
    if (ReleaseTypes(type)) {
        SetSwitch(mLoopInRelease, mEntry->GetOption());
        ShowReleaseSwitch(true);
    } else {
        SetSwitch(mLoopInRelease, 0);
        ShowReleaseSwitch(false);
    }
    if (PhaseAlignTypes(type)) {
        SetSwitch(mPhaseAlign, mEntry->GetAnalysisWanted());
        ShowPhaseAlign(true);
    } else {
        SetSwitch(mPhaseAlign, 0);
        ShowPhaseAlign(false);
    }
}

// Returns true when the event belongs to this page, even if there was nothing to change, and false
// when it is left to the caller.
bool WaveLoopForm::OnControlEvent(int32_t controlId, int32_t code, void* data) {
    if (controlId == kWaveView) {
        // The test relies on the notification codes from drag end to loop end change being
        // consecutive. These commit the edit, whereas sample range changes only refresh the page.
        if (code >= WaveLoopControl::kNotifyDragEnded && code <= WaveLoopControl::kNotifyLoopEndChanged)
            CommitMapEdit();
        else if (code == WaveLoopControl::kNotifySampleStartChanged ||
                 code == WaveLoopControl::kNotifySampleEndChanged)
            Refresh();
        return true;
    }
    if (code != QX::KGL::kNotifyValueChanged) return false;
    // The value carried by the event takes precedence; the control's own state is read only when
    // the event has no data. Either way the result is 0 or 1.
    const auto switchValue = [data](QX::KGL::SwitchControl* control) {
        if (data != nullptr) return static_cast<const QX::KGL::SwitchEvent*>(data)->value != 0 ? 1 : 0;
        return control != nullptr && control->getValue() != 0 ? 1 : 0;
    };
    switch (controlId) {
    // The sample range fields are hidden, so their events are accepted without changing the entry.
    case kSampleStart:
    case kSampleEnd:
        return true;
    case kLoopStart:
    case kLoopEnd: {
        if (mEntry == nullptr || data == nullptr) return true;
        const auto* e = static_cast<const QX::KGL::ValueEditEvent*>(data);
        int64_t n = Rounded(e->value);
        if (controlId == kLoopStart) {
            // With the end at 1000, a typed 998 becomes 996. With the end at 2, the start becomes
            // 0 and the loop stays shorter than four frames. A typed negative start is raised to 0
            // in SetLoopPoints.
            const int64_t end = mEntry->GetLoopEnd();
            // At least four frames before the end, and never before the first frame.
            if (end - n < kMinimumLoop) n = std::max<int64_t>(end - kMinimumLoop, 0);
            SetLoopPoints(*mEntry, n, end);
        } else {
            const int64_t start = mEntry->GetLoopStart();
            // With the start at 1000, a typed 1001 becomes 1004. The frame count is applied last,
            // so in a sample of 1002 frames the end is 1002.
            if (n - start < kMinimumLoop) n = start + kMinimumLoop;
            n = std::min<int64_t>(n, mEntry->GetNumFrames());
            SetLoopPoints(*mEntry, start, n);
        }
        // The entry already holds the new points in both cases. Intermediate values only update
        // the wave view, and the commit waits for the final one.
        if (e->final)
            CommitMapEdit();
        else if (mWaveView != nullptr)
            mWaveView->SetEntry(mEntry, true);
        return true;
    }
    case kApplyToAll:
        // A hidden loop switch means there is no entry or the type has no loop, so there is
        // nothing to apply.
        if (mMap == nullptr || mLoopOn == nullptr || !mLoopOn->isVisible()) return true;
        // The values come from the switches as they stand, not from the entry. A missing or hidden
        // release switch is passed as -1 to set it apart from one that is off.
        mMap->SetLoopOptions(mLoopOn->getValue() != 0 ? 1 : 0,
                             mLoopInRelease != nullptr && mLoopInRelease->isVisible()
                                 ? (mLoopInRelease->getValue() != 0 ? 1 : 0)
                                 : -1,
                             mAlternating != nullptr && mAlternating->getValue() != 0 ? 1 : 0,
                             mReverse != nullptr && mReverse->getValue() != 0 ? 1 : 0);
        CommitMapEdit();
        return true;
    case kLoopOn: {
        if (mEntry == nullptr) return true;
        const int32_t on = switchValue(mLoopOn);
        mEntry->SetPlaybackOption(on);
        // Both points at 0 mean no loop has been set, so switching on loops the whole sample:
        // 48000 frames give 0 to 48000. Existing points are kept.
        if (on != 0 && mEntry->GetLoopStart() == 0 && mEntry->GetLoopEnd() == 0) {
            SetLoopPoints(*mEntry, 0, mEntry->GetNumFrames());
            // The points changed without the fields being typed in, so the fields and the wave
            // view must be brought up to date here.
            Refresh();
            if (mWaveView != nullptr) mWaveView->invalidate(0);
        }
        CommitMapEdit();
        return true;
    }
    case kReverse:
        // Without an entry the event is still taken, but nothing is committed; the switches below
        // follow the same rule.
        if (mEntry != nullptr) {
            mEntry->SetExtraSwitch(switchValue(mReverse));
            CommitMapEdit();
        }
        return true;
    case kAlternating:
        if (mEntry != nullptr) {
            mEntry->SetLoopAlternating(switchValue(mAlternating));
            CommitMapEdit();
        }
        return true;
    case kLoopInRelease:
        if (mEntry != nullptr) {
            mEntry->SetOption(switchValue(mLoopInRelease));
            CommitMapEdit();
        }
        return true;
    case kPhaseAlign:
        if (mEntry != nullptr) {
            mEntry->SetAnalysisWanted(switchValue(mPhaseAlign));
            CommitMapEdit();
        }
        return true;
    default:
        return false;
    }
}
