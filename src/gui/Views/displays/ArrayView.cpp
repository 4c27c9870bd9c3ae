#include "ArrayView.h"

#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "IDrawContext.h"
#include "TArrayModParams.h"
#include "TInstr.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TableRendering.h"
#include "ViewParams.h"
#include "WaveDisplayCache.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCmdProperties = 4000;
constexpr int32_t kCmdShowInStructure = 4018;
constexpr int32_t kCmdDuplicate = 1561;
constexpr int32_t kCmdDelete = 1553;
constexpr int32_t kRowsCode = 64;

} // namespace

ArrayView::ArrayView(int32_t panel, TessornKGLControlContainer* parent, CtrlViewData& data)
    : WaveformView(panel, parent, data), mEditing(*data.mpModule), mReader(*this) {
    mOffersModeButton = true;
    if (TSModul* module = GetModule()) module->UpdateTableModule(false);
    ShowTableName();
}

ArrayView::~ArrayView() = default;

TPoint ArrayView::Local(const TPoint& point) const {
    return TPoint(point.x - mGraphicArea.left, point.y - mGraphicArea.top);
}

void ArrayView::Follow() {
    if (!mEditing.mRedraw) return;
    mEditing.mRedraw = false;
    SetChanged();
    Update();
}

// --- Tools

void ArrayView::DrawDown1D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawDown1D(Local(point), modifiers);
}

void ArrayView::DrawDown2D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawDown2D(Local(point), modifiers);
}

void ArrayView::DrawDrag1D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawDrag1D(Local(point), modifiers);
}

void ArrayView::DrawDrag2D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawDrag2D(Local(point), modifiers);
}

void ArrayView::DrawUp1D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawUp1D(Local(point), modifiers);
}

void ArrayView::DrawUp2D(const TPoint& point, int32_t modifiers) {
    mEditing.DrawUp2D(Local(point), modifiers);
}

void ArrayView::SelectPanelAreaOnDoubleClick(const TPoint& point, int32_t modifiers) {
    mEditing.SelectPanelAreaOnDoubleClick(Local(point), modifiers);
    Follow();
}

void ArrayView::ScaleDown(const TPoint& point) {
    mEditing.ScaleDown(Local(point));
}

bool ArrayView::FitRows() {
    return mEditing.FitRows();
}

int32_t ArrayView::OnKey(int32_t key) {
    mEditing.OnKey(key);
    Follow();
    return 0;
}

void ArrayView::OnWaveDown(const TPoint& point, int32_t modifiers) {
    mEditing.MouseDown(Local(point), modifiers);
    Follow();
}

void ArrayView::OnWaveDrag(const TPoint& point, int32_t modifiers) {
    mEditing.MouseDrag(Local(point), modifiers);
    Follow();
}

void ArrayView::OnWaveUp(const TPoint& point, int32_t modifiers) {
    mEditing.MouseUp(Local(point), modifiers);
    Follow();
}

void ArrayView::OnWaveDoubleClick(const TPoint& point, int32_t modifiers) {
    mEditing.MouseDoubleClick(Local(point), modifiers);
    Follow();
}

// --- Overrides

int32_t ArrayView::OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) {
    if (mLabelArea.Contains(TPoint(event.x, event.y))) {
        ShowProperties();
        return 1;
    }
    return WaveformView::OnLeftDoubleClick(event);
}

int32_t ArrayView::OnKeyDown(QX::UIA::KeyEvent& event) {
    TSModul* module = GetModule();
    if (module == nullptr || !IsModuleSelected(*module) || !IsPanelLockedFor(*module))
        return WaveformView::OnKeyDown(event);
    return OnKey(event.keyValue);
}

void ArrayView::ShowTableName() {
    mEditing.ShowTableName();
}

void ArrayView::CopyData() {
    mEditing.CopyData();
    Follow();
}

void ArrayView::CutData() {
    mEditing.CutData();
    Follow();
}

void ArrayView::PasteData() {
    mEditing.PasteData();
    Follow();
}

void ArrayView::TrimSelection() {
    mEditing.TrimSelection();
    Follow();
}

void ArrayView::ShowRangeText() {
    mEditing.ShowRangeText();
}

void ArrayView::ShowSelectionText() {
    mEditing.ShowSelectionText();
}

void ArrayView::OnValueChanged() {
    ++mUpdateDepth;
    WaveformView::OnValueChanged();
    if (TArrayViewParams* params = mEditing.Params()) {
        params->BuildPalette();
        params->AllocateIndexTables(std::max(mGraphicArea.Width(), 0), std::max(mGraphicArea.Height(), 0));
    }
    mEditing.SetGraphSize(mGraphicArea.Width(), mGraphicArea.Height());
    --mUpdateDepth;
    SetChanged();
    Update();
}

bool ArrayView::UpdateMapping() {
    if (IsPictureHidden() || !CanMap()) return false;
    mEditing.SetGraphSize(mGraphicArea.Width(), mGraphicArea.Height());
    bool changed = WaveformView::UpdateMapping();
    changed = mEditing.UpdateMapping() || changed;
    if (mEditing.mRedraw) {
        mEditing.mRedraw = false;
        changed = true;
    }
    return changed;
}

void ArrayView::RenderAll() {
    TArrayViewParams* params = mEditing.Params();
    if (params == nullptr || !params->IsTwoDimensionalStyle()) {
        WaveformView::RenderAll();
        return;
    }
    if (mUpdateDepth > 0) return;
    IBmp& picture = params->GetDisplayCache().sharedPicture;
    const int32_t width = picture.getWidth();
    const int32_t height = picture.getHeight();
    if (width <= 0 || height <= 0 || picture.getPixels() == nullptr) return;
    const TArrayModParams* settings = TableSettingsOf(*GetModule());
    const TablePixels pixels{picture.getPixels(), width, height, width};
    RenderTable2D(mEditing.Table(), *params, pixels,
                  {params->GetBackgroundColour(), mTraceColour, WaveformView::kSelectionColour},
                  settings == nullptr || settings->mClip != 0);
}

void ArrayView::VScrollDoubleClick() {
    TArrayViewParams* params = mEditing.Params();
    const TRealArray* table = mEditing.Table();
    if (params == nullptr || !params->IsTwoDimensionalStyle()) {
        WaveformView::VScrollDoubleClick();
        return;
    }
    if (table == nullptr || table->mY <= 1) return;
    TZoomParams& rows = params->GetRowZoom();
    if (rows.IsAutoFit() != 0)
        rows.LeaveAutoFit();
    else
        rows.SetAutoFit(1);
    if (TSModul* module = GetModule()) module->UpdatePanelViews(kRowsCode);
    SetChanged();
    Update();
}

WaveDataReader* ArrayView::GetDataReader() {
    return mEditing.Table() != nullptr ? &mReader : nullptr;
}

bool ArrayView::HasData() const {
    return mEditing.Table() != nullptr;
}

int32_t ArrayView::GetDataLength() const {
    const TRealArray* table = mEditing.Table();
    return table != nullptr ? table->mX : 1;
}

float ArrayView::GetSampleRate() const {
    const TRealArray* table = mEditing.Table();
    return table != nullptr ? table->mXUnits.GetRate() : 0.0f;
}

float ArrayView::GetZeroValue() const {
    const TRealArray* table = mEditing.Table();
    return table != nullptr ? table->mDefault : 0.0f;
}

float ArrayView::GetMaximumValue() const {
    const TRealArray* table = mEditing.Table();
    return table != nullptr ? table->mMaximum : 0.0f;
}

float ArrayView::GetMinimumValue() const {
    const TRealArray* table = mEditing.Table();
    return table != nullptr ? table->mMinimum : 0.0f;
}

void ArrayView::RowReader::Begin() {
    const TRealArray* table = mView.mEditing.Table();
    TArrayViewParams* params = mView.mEditing.Params();
    mRow = 0;
    if (table == nullptr || params == nullptr) return;
    const float shown = params->GetRowZoom().GetStart();
    if (std::isfinite(shown))
        mRow = std::clamp(static_cast<int32_t>(std::clamp(shown, 0.0f, 1e9f)), 0, table->mY - 1);
}

float ArrayView::RowReader::Read(int32_t index, int32_t /*channel*/) {
    const TRealArray* table = mView.mEditing.Table();
    if (table == nullptr || index < 0 || index >= table->mX || mRow >= table->mY) return 0.0f;
    return table->At(index, mRow);
}

// --- The control's menu

int32_t ArrayView::ContextMenu(const TPoint& point) {
    TSModul* module = GetModule();
    if (module == nullptr) return 0;
    std::vector<MenuLine> lines;
    if (!IsLocked()) {
        lines.push_back({"Duplicate", kCmdDuplicate});
        lines.push_back({"Delete", kCmdDelete});
        lines.push_back({nullptr, -1});
    }
    // The sub-menus' lines follow each other, a separator between two sub-menus.
    const char* group = nullptr;
    for (const TableEditing::MenuItem& item : TableEditing::MenuItems()) {
        if (item.submenu != group && item.submenu != nullptr && !lines.empty() && lines.back().id != -1)
            lines.push_back({nullptr, -1});
        group = item.submenu;
        lines.push_back({item.text, item.id});
    }
    const std::string properties = "\"" + ModuleName(*module) + "\" Properties";
    lines.push_back({"Show in Structure", kCmdShowInStructure});
    lines.push_back({nullptr, -1});
    lines.push_back({properties.c_str(), kCmdProperties});
    const int32_t chosen = ShowMenuLines(lines, point);
    if (chosen >= 0) {
        int32_t value = 0;
        HandleCommand(chosen, 0, &value);
    }
    return 1;
}

bool ArrayView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    if (mEditing.HandleCommand(id, phase, value)) {
        if (phase == 0) Follow();
        return true;
    }
    return WaveformView::HandleCommand(id, phase, value);
}

// --- The two kinds

void ReadTablePositions(TSModul& module, float& readX, float& readY, float& writeX, float& writeY,
                        int32_t voice) {
    readX = readY = writeX = writeY = 0.0f;
    const TRealArray* table = TableOf(module);
    if (table == nullptr) return;
    float in[4] = {};
    for (int32_t i = 0; i < 4 && i < InputCountOf(module); ++i)
        in[i] = voice < 0 ? module.GetInputValueOfCurrentVoice(i) : module.GetInputValue(voice, i);
    TArrayModParams defaults(nullptr);
    const TArrayModParams& settings =
        TableSettingsOf(module) != nullptr ? *TableSettingsOf(module) : defaults;
    const bool clip = settings.mClip != 0;
    readX = table->ClampToColumnRange(table->mXUnits.FromUnits(in[0], clip), settings);
    readY = table->ClampToRange(table->mYUnits.FromUnits(in[1], clip), settings);
    writeX = table->ClampToColumnRange(table->mXUnits.FromUnits(in[2], clip), settings);
    writeY = table->ClampToRange(table->mYUnits.FromUnits(in[3], clip), settings);
}

AudioArrayView::AudioArrayView(int32_t panel, TessornKGLControlContainer* parent, AudioArrayViewData& data)
    : ArrayView(panel, parent, data) {}

void AudioArrayView::GetPositions(float& readX, float& readY, float& writeX, float& writeY, int32_t voice) {
    if (TSModul* module = GetModule()) ReadTablePositions(*module, readX, readY, writeX, writeY, voice);
}

EventArrayView::EventArrayView(int32_t panel, TessornKGLControlContainer* parent, EventArrayViewData& data)
    : ArrayView(panel, parent, data) {}

void EventArrayView::GetPositions(float& readX, float& readY, float& writeX, float& writeY, int32_t voice) {
    if (TSModul* module = GetModule()) ReadTablePositions(*module, readX, readY, writeX, writeY, voice);
}

// --- The tables' notices to the panel views

namespace {

class TableViewsHook : public TablePanelHook {
public:
    void ShowFileName(TSModul& module, const std::string& path) override {
        if (TArrayViewParams* params = TableViewParamsOf(module)) params->SetLabel(TStr(path.c_str()));
    }
    void Redraw(TSModul& module) override {
        if (TArrayViewParams* params = TableViewParamsOf(module))
            params->InvalidateViews();
        else
            module.UpdatePanelViews(CtrlView::kNotifyWhole);
    }
};

} // namespace

void InstallTablePanelHook() {
    static TableViewsHook hook;
    SetTablePanelHook(&hook);
}
