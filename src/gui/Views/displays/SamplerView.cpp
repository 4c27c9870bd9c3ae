/*
 * Feeds the waveform base class with audio from two sources and edits one of them. The sampler
 * keeps the buffer in its reader and renews it in CheckSource, which DataChanged and UpdateMapping
 * both call, so its length, rate and reader all answer for the buffer found at the last check. The
 * tape deck asks its module for the buffer at each query instead. Its copy, cut and paste arrive
 * through HandleCommand, take their frames from the selection in the view parameters and pass
 * audio through the ensemble's clipboard.
 */
#include "SamplerView.h"

#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "IAudioBuf.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TapeDeckEdits.h"
#include "TessornCmdHandler.h"
#include "ViewParams.h"

namespace {

constexpr int32_t kUnitsMilliseconds = 2;
constexpr int32_t kStyleLine = 1;
constexpr int32_t kMouseNone = 0;
constexpr int32_t kMouseSelect = 2;
// Answers for the rate while the sampler's reader holds no buffer; the tape deck answers 0 in that
// case.
constexpr float kRateWithoutData = 44100.0f;

// What both displays set on the shared record when they are made: both zooms fit the data, no
// recording marker, the line style, the mouse mode, the X axis in milliseconds.
void ImposeSettings(TWaveformViewParams& params, int32_t mouseMode) {
    // Runs in the constructors, so these settings are overwritten in the record each time a view
    // is made.
    params.GetXZoom().SetAutoFit(1);
    params.GetValueZoom().SetAutoFit(1);
    params.SetShowWritePosition(0);
    params.SetDisplayStyle(kStyleLine);
    params.SetMouseMode(mouseMode);
    params.GetUnits().SetUnitType(kUnitsMilliseconds);
}

} // namespace

float AudioBufReader::Read(int32_t index, int32_t channel) {
    // Without a buffer a read gives silence, so the reader may be used before a source is set.
    return mpBuffer != nullptr ? mpBuffer->GetSampleWrapped(index, channel) : 0.0f;
}

// --- Sampler ---

SamplerView::SamplerView(int32_t panel, TessornKGLControlContainer* parent, SamplerViewData& data)
    : WaveformView(panel, parent, data) {
    ImposeSettings(GetParams(), kMouseNone);
    // Needed here because CheckSource renews the label on a change of buffer alone: a module
    // without a sample keeps the null buffer the reader starts with, and no change would be seen.
    ShowTableName();
}

SamplerView::~SamplerView() = default;

void SamplerView::ShowTableName() {
    const TSModul* module = GetModule();
    GetParams().SetLabel(TStr(module != nullptr ? SampleMapInfo(*module).c_str() : ""));
}

int32_t SamplerView::OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) {
    if (mLabelArea.Contains(TPoint(event.x, event.y))) {
        ShowProperties();
        return 1;
    }
    return WaveformView::OnLeftDoubleClick(event);
}

WaveDataReader* SamplerView::GetDataReader() {
    return mReader.GetBuffer() != nullptr ? &mReader : nullptr;
}

bool SamplerView::HasData() const {
    return mReader.GetBuffer() != nullptr;
}

int32_t SamplerView::GetDataLength() const {
    const IAudioBuf* data = mReader.GetBuffer();
    // A negative frame count is answered as 0, so callers can use the length as a loop bound.
    return data != nullptr ? std::max(data->GetNumFrames(), 0) : 0;
}

float SamplerView::GetSampleRate() const {
    const IAudioBuf* data = mReader.GetBuffer();
    return data != nullptr ? static_cast<float>(data->GetSampleRate()) : kRateWithoutData;
}

bool SamplerView::CheckSource() {
    const TSModul* module = GetModule();
    IAudioBuf* data = module != nullptr ? PlayedSampleData(*module) : nullptr;
    bool changed = false;
    // Buffers are compared by address. A change to null counts too: the reader is emptied and the
    // label renewed, while the units keep their last rate.
    if (data != mReader.GetBuffer()) {
        mReader.SetBuffer(data);
        ShowTableName();
        changed = true;
    }
    // The rate is handed on at each check and not just with a new buffer, so a rate that differs
    // in the units is noticed even while the same buffer plays.
    if (data != nullptr && GetParams().GetUnits().SetRate(static_cast<float>(data->GetSampleRate())))
        changed = true;
    return changed;
}

bool SamplerView::DataChanged() {
    return CheckSource();
}

bool SamplerView::UpdateMapping() {
    const bool mapped = WaveformView::UpdateMapping();
    // Called in a statement of its own: written as one expression with ||, the source check would
    // be skipped whenever the mapping had changed.
    const bool source = CheckSource();
    if (mapped || source) SetChanged();
    return mapped || source;
}

// --- Tape deck ---

TapedeckView::TapedeckView(int32_t panel, TessornKGLControlContainer* parent, TapedeckViewData& data)
    : WaveformView(panel, parent, data) {
    ImposeSettings(GetParams(), kMouseSelect);
    ShowTableName();
}

TapedeckView::~TapedeckView() = default;

void TapedeckView::ShowTableName() {
    const TSModul* module = GetModule();
    GetParams().SetLabel(TStr(module != nullptr ? TapeDeckInfo(*module).c_str() : "No buffer!"));
}

WaveDataReader* TapedeckView::GetDataReader() {
    const TSModul* module = GetModule();
    // Fetched anew at each call, so the reader handed out refers to the tape's present buffer and
    // not to one the module has since replaced.
    mReader.SetBuffer(module != nullptr ? TapeDeckBuffer(*module) : nullptr);
    return mReader.GetBuffer() != nullptr ? &mReader : nullptr;
}

bool TapedeckView::HasData() const {
    const TSModul* module = GetModule();
    // A busy module counts as having no data although its buffer exists. The length and the rate
    // do not depend on this test.
    return module != nullptr && TapeDeckBuffer(*module) != nullptr && !IsModuleBusy(*module);
}

int32_t TapedeckView::GetDataLength() const {
    const TSModul* module = GetModule();
    return module != nullptr ? TapeDeckLength(*module) : 0;
}

float TapedeckView::GetSampleRate() const {
    const TSModul* module = GetModule();
    const IAudioBuf* buffer = module != nullptr ? TapeDeckBuffer(*module) : nullptr;
    return buffer != nullptr ? static_cast<float>(buffer->GetSampleRate()) : 0.0f;
}

int32_t TapedeckView::OnKeyDown(QX::UIA::KeyEvent& event) {
    TSModul* module = GetModule();
    if (module == nullptr || !IsModuleSelected(*module) || !IsLocked()) return WaveformView::OnKeyDown(event);
    // The mask keeps the low 16 bits, so Tab matches whatever the upper bits hold. On a selected,
    // locked module the other keys end here with 0 and do not reach the base class.
    if ((event.keyValue & 0xffff) != kKeyTab) return 0;
    GetParams().ToggleMouseMode();
    return 1;
}

bool TapedeckView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    if (id != kCmdCopyData && id != kCmdCutData && id != kCmdPasteData)
        return WaveformView::HandleCommand(id, phase, value);
    int32_t scratch = 0;
    // Callers that want no answer may pass null; the phases below can then write without testing.
    if (value == nullptr) value = &scratch;
    *value = 0;
    const TSModul* module = GetModule();
    const TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    const bool selection = GetParams().GetSelectionLength() > 0;
    switch (phase) {
    case TessornCmdHandler::kPhaseExecute:
        if (id == kCmdCopyData) CopyData();
        if (id == kCmdCutData) CutData();
        if (id == kCmdPasteData) PasteData();
        break;
    // With 10 frames selected and an empty clipboard, Copy and Cut answer 1 and Paste answers 0.
    case TessornCmdHandler::kPhaseEnabled:
        *value = selection && (id != kCmdPasteData ||
                               (ensemble != nullptr && ensemble->GetAudioClipboard() != nullptr))
                     ? 1
                     : 0;
        break;
    default:
        break;
    }
    // The three ids are taken in any phase; a phase without a case leaves the answer at 0.
    return true;
}

void TapedeckView::CopyData() {
    TSModul* module = GetModule();
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    if (ensemble == nullptr) return;
    const TWaveformViewParams& params = GetParams();
    IAudioBuf* copy = CopyTapeFrames(*module, params.GetSelectionStart(), params.GetSelectionLength());
    // When no copy could be made, the clipboard keeps what it held.
    if (copy != nullptr) ensemble->SetAudioClipboard(copy);
}

void TapedeckView::CutData() {
    TSModul* module = GetModule();
    if (module == nullptr || TapeDeckBuffer(*module) == nullptr) return;
    // The copy has to come first, since the frames are gone from the tape after the removal.
    CopyData();
    TWaveformViewParams& params = GetParams();
    const int32_t start = params.GetSelectionStart();
    // The selection collapses to its start when frames were removed or the start still lies on the
    // tape. On an empty tape with 0 to 10 selected neither holds (0 < 0 is false), and the
    // selection stays.
    if (RemoveTapeFrames(*module, start, params.GetSelectionLength()) > 0 ||
        start < TapeDeckLength(*module)) {
        params.SetSelectionX(start, 0);
        SetChanged();
    }
}

void TapedeckView::PasteData() {
    TSModul* module = GetModule();
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    IAudioBuf* clip = ensemble != nullptr ? ensemble->GetAudioClipboard() : nullptr;
    if (clip == nullptr) return;
    const TWaveformViewParams& params = GetParams();
    // The module exists here, because a clip was found through its ensemble. The view is redrawn
    // only if frames were pasted.
    if (PasteTapeFrames(*module, *clip, params.GetSelectionStart(), params.GetSelectionLength()) > 0)
        SetChanged();
}
