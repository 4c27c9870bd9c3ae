// CtrlView: what every control on an instrument, macro or ensemble panel has in common, whatever
// its kind. It shows one module on one of the two panel layouts; its position, size, size class and
// visibility live in its record (CtrlViewData). CtrlView lays out the three areas of a control (the
// name label, the graphic and the value box) from the record's size class, answers the hit areas,
// turns change notifications into relayouts and redraws, handles the keys of a selected control,
// opens the one context menu of the panel controls and carries out its commands, and draws the
// label, the value box and the frames that the kinds share. It keeps no value: the value is read
// from the module whenever it is drawn. Every panel view is a TessornKGLControl<CtrlView> or a
// TessornKGLSubFormControl<CtrlView>. UI thread only.
#pragma once

#include "TessornKGLControlBase.h"
#include "TessornKGLControlContainer.h"

#include <array>
#include <cstdint>
#include <vector>

class CtrlViewData;
class IFnt;

namespace QX::GP {
class Region;
}

class CtrlView : public TessornKGLControlBase {
public:
    // One line of a context menu: a text and a command id, or a separator (id -1); a sub-menu name
    // puts it into that sub-menu.
    using MenuLine = ViewMenuLine;

    // The palette: references to cells of the instrument's panel colour scheme, in this order.
    enum PaletteEntry : int32_t {
        PanelBack,
        PanelLight,
        PanelShade,
        PanelShadow,
        FieldBack,
        FieldShade,
        FieldShadow,
        Indicator,
        IndicatorShade,
        IndicatorShadow,
        PanelDeep,
        // The eleven scheme entries that follow PanelDeep.
        SchemeExtra0,
        SchemeExtra10 = SchemeExtra0 + 10,
        DarkGrey,
        DeepGrey,
        // The scheme's last four entries.
        GraphLine,
        GraphFill,
        GraphBG,
        GraphGrid,
        kPaletteSize
    };

    // Style bits: the control has no value area; the areas are not centred on each other and the
    // bounds are not widened.
    static constexpr int32_t kStyleNoValue = 0x1;
    static constexpr int32_t kStyleNoCentre = 0x2;
    // Size classes (bits 1 and 2 of the record's flags).
    static constexpr int32_t kSizeBig = 0;
    static constexpr int32_t kSizeMedium = 2;
    static constexpr int32_t kSizeSmall = 4;
    // Notification codes.
    static constexpr int32_t kNotifyLayout = static_cast<int32_t>(0x80000000u);
    static constexpr int32_t kNotifyRelayoutBits = static_cast<int32_t>(0x80000001u);
    static constexpr int32_t kNotifyState = 2;
    static constexpr int32_t kNotifyWhole = 0x7fffffff;
    static constexpr int32_t kNotifySelection = 256;
    // Panel font ids.
    static constexpr int32_t kFontLabel = 11;
    static constexpr int32_t kFontLabelSmall = 10;
    static constexpr int32_t kFontLabelSelected = 9;
    static constexpr int32_t kFontLabelSelectedSmall = 8;
    static constexpr int32_t kFontValue = 13;
    static constexpr int32_t kFontValueSmall = 12;
    // The text a value box too narrow for the range shows.
    static constexpr const char* kNoValueText = "---";

    explicit CtrlView(TSModul* module);
    ~CtrlView() override;

    // --- Operations of the view base ---
    int32_t GetAutomationIndex(bool forHost) const override;
    int32_t Notify(int32_t code) override;
    void OnGeometryChanged(bool now) override;
    void SetSelected(bool select, bool exclusive) override;
    bool IsSelected() const override;
    bool IsLocked() const override;
    void SelectObject() override;
    bool GetInfoText(TStr& text, int32_t kind) override;
    bool HitTest(int32_t code, const TPoint& point, bool relative) const override;
    // A rubber band must enclose the whole control.
    bool IsInArea(const TArea& area) const override;
    int32_t ContextMenu(const TPoint& point) override;
    void CountForMenu(int32_t* counts) override;
    int32_t OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) override;
    int32_t OnKeyDown(QX::UIA::KeyEvent& event) override;
    // The record forgets the view (view B moves up when view A goes).
    void Detach() override;

    // --- Operations of the panel controls ---
    virtual void ShowTableName() {}
    virtual void ControlHook() {}
    virtual void CopyData() {}
    virtual void CutData() {}
    virtual void PasteData() {}
    virtual void TrimSelection() {}
    virtual void ShowRangeText() {}
    // Lays the view out anew from its record and the module (Relayout); notifications that arrive
    // meanwhile are dropped.
    virtual void OnValueChanged();
    virtual CtrlViewData* GetCtrlViewData() const = 0;
    virtual void LayoutLabel();
    virtual void LayoutGraphic();
    virtual void LayoutValue();
    virtual void ComputeBounds();
    virtual void UpdateChildren() {}
    virtual void FitSize();
    virtual void RefreshState() {}
    virtual void ShowProperties();

    // The command interface: phase 0 executes, 1 answers enabled, 2 checked; false for an id the
    // control does not know, so that the caller asks another handler.
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    // Whether a command of the table is enabled for the module (phase 1): the tape commands by the
    // module's tape tests, the structure paste on an unlocked panel with a filled clipboard, the
    // structure commands unless the structure is locked, saving the delay buffer when the module
    // has one; the other commands always.
    static bool IsCommandEnabled(const TSModul& module, int32_t id);
    // Pastes the ensemble's structure clipboard, from its start, into the module and has the engine
    // take the changed structure; a paste that fails destroys the clipboard's content and says so
    // in a message box. Nothing without a filled clipboard.
    static void PasteStructureClipboard(TSModul& module);

    // Lines a kind adds at the end of the context menu (with its own commands); none here.
    virtual void AddOwnMenuLines(std::vector<MenuLine>& lines) { (void)lines; }

    // Takes the palette's cell references anew from the module's instrument.
    void RefreshPalette();
    // The region a notification code redraws, in container coordinates; false when it is empty.
    bool GetRedrawRegion(int32_t code, QX::GP::Region& region) const;

    // --- Drawing helpers for the kinds' Draw ---
    void DrawLabel(IDrawContext& context, const TArea& update);
    void DrawValueBox(IDrawContext& context, const TArea& update, float value);
    void DrawSelectionFrame(IDrawContext& context, const TArea& rect);
    void DrawSunkenFrame(IDrawContext& context, const TArea& rect, int32_t distance);
    void DrawEdgeFrame(IDrawContext& context, const TArea& rect, const uint32_t& top, const uint32_t& right,
                       const uint32_t& bottom, const uint32_t& left, int32_t distance);

    // The value box's text of a value for a range in a size class: an integer width from the range
    // ends, the decimals that the box has left, trailing zeros cut; "---" when the box is too
    // narrow for the range or the value is not finite.
    static TStr FormatValue(float value, float rangeMin, float rangeMax, int32_t sizeClass);
    // The panel font of the id (one of IFnt's table).
    static IFnt& PanelFont(int32_t id);

    // The palette cell of the entry (the shared black cell until the palette is taken).
    const uint32_t& Colour(PaletteEntry entry) const { return *mPalette[static_cast<size_t>(entry)]; }
    int32_t GetSizeClass() const;
    int32_t GetDataFlags() const;
    const TArea& GetLabelArea() const { return mLabelArea; }
    const TArea& GetGraphicArea() const { return mGraphicArea; }
    const TArea& GetValueArea() const { return mValueArea; }
    const TArea& GetBounds() const { return mBounds; }
    bool HasSideLabel() const { return mSideLabel; }
    int32_t GetCentreLine() const { return mCentreLine; }

protected:
    // Shows the lines as a form-library menu through the container, at the point in view
    // coordinates; the chosen command id, -1 when none was chosen or there is no container.
    int32_t ShowMenuLines(const std::vector<MenuLine>& lines, const TPoint& point);

    // Rounds up to a multiple of 4.
    static int32_t RoundUp4(int32_t v);
    // The width of the text in the font, 0 without a loaded font; its height likewise.
    static int32_t TextWidth(int32_t fontId, const TStr& text);
    static int32_t FontHeight(int32_t fontId);
    TStr ModuleNameText() const;

    std::array<const uint32_t*, kPaletteSize> mPalette{};
    int32_t mStyle = 0;
    bool mSideLabel = false;
    int32_t mCentreLine = 0;
    int32_t mSmallGraphicDrop = 2;
    int32_t mSmallValueGap = 1;
    int32_t mUpdateDepth = 0;
    TArea mLabelArea;
    TArea mGraphicArea;
    TArea mValueArea;
    TArea mBounds;
    int32_t mDoubleClickAsClick = 0;
    int32_t mSpare0 = 0;
    int32_t mSpare1 = 0;

private:
    // Has the form library repaint what the code changed.
    void InvalidateCode(int32_t code);
};
