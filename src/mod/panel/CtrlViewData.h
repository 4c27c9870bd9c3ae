// The view records of the panel controls: what one panel layout (panel A or panel B) knows of one
// module's control, stored in the module's holder (CtrlData.h). CtrlViewData holds the part common
// to all kinds; each kind's class adds its own fields and its reading of older records. The views
// that draw a record are the panel views' (a higher library): a record makes, tells, moves and
// removes them only through the panel side of ModuleViewHooks (ViewCommands.h), and keeps the one
// or two that show it.
#pragma once

#include "TArea.h"
#include "ViewParams.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace QX::UIA {
class Picture;
}

class CtrlView;
class ICtrlData;
class TInOut;
class TSModul;
class TessornKGLControlContainer;

// An operation run on each view of a record or holder (ForEachView) with an argument; its answer.
using CtrlViewOp = int32_t (*)(CtrlView& view, int32_t argument);

class CtrlViewData {
public:
    // View flags this format depends on.
    static constexpr int32_t kHidden = 0x1;
    static constexpr int32_t kSizeClassMask = 0x6;
    static constexpr int32_t kFrameMask = 0x38;
    static constexpr int32_t kNoLabel = 0x80;
    static constexpr int32_t kNoValue = 0x100;
    static constexpr int32_t kNoGraphic = 0x200;
    static constexpr int32_t kStyleMask = 0x70000;
    // Version of the module record from which view records are stored; older records place the
    // controls from other fields.
    static constexpr int32_t kFirstViewRecordVersion = 313;
    // Version with which one view's record is read into another when a layout is copied.
    static constexpr int32_t kCopyVersion = 357;

    CtrlViewData() = default;
    CtrlViewData(const CtrlViewData&) = delete;
    CtrlViewData& operator=(const CtrlViewData&) = delete;
    virtual ~CtrlViewData() = default;

    // Stores the module and the panel number (1 panel A, 2 panel B).
    virtual void Init(TSModul* module, int32_t panel);
    // The common fields, then the kind's additions; `version` is the module record's version.
    virtual TInOut& Read(TInOut& in, int32_t version);
    virtual TInOut& Write(TInOut& out) const;
    // The view version written first.
    virtual int32_t GetVersion() const { return 2; }
    // Runs for each record once the holder's whole record is read.
    virtual void AfterHolderRead() {}

    bool IsVisible() const { return (mFlags & kHidden) == 0; }
    // Hides the record and removes its views, or shows it and creates them. Nothing happens when
    // the record already has that visibility. Answers the visibility it had (1 shown, 0 hidden).
    int SetVisible(bool show);
    int32_t GetFlags() const { return mFlags; }
    // Stores the flags. Setting the hidden bit on a shown record hides it first (its views go);
    // with the hidden bit clear the views are refreshed, none is created.
    void SetFlags(int32_t flags);

    // The display flags that the appearance pages switch, each through its getter and setter. A
    // setter leaves the record alone when the value is stored already; otherwise it stores it and
    // refreshes with the flags' mask (Refresh). On/off setters take any non-zero value as on; the
    // field setters keep only the field's bits of the value.
    static constexpr int32_t kOrientation = 0x40;
    static constexpr int32_t kOptionBit3 = 0x8;
    int32_t GetStyle() const { return mFlags & kStyleMask; }
    void SetStyle(int32_t style) { SetFlagField(kStyleMask, style, kStyleMask); }
    int32_t IsPictureHidden() const { return (mFlags & kNoGraphic) != 0 ? 1 : 0; }
    void SetPictureHidden(int32_t hidden) { SetFlagBit(kNoGraphic, hidden, kNoGraphic); }
    int32_t IsValueHidden() const { return (mFlags & kNoValue) != 0 ? 1 : 0; }
    void SetValueHidden(int32_t hidden) { SetFlagBit(kNoValue, hidden, kNoValue); }
    int32_t IsLabelHidden() const { return (mFlags & kNoLabel) != 0 ? 1 : 0; }
    void SetLabelHidden(int32_t hidden) { SetFlagBit(kNoLabel, hidden, kNoLabel); }
    int32_t GetOrientation() const { return mFlags & kOrientation; }
    void SetOrientation(int32_t orientation) { SetFlagField(kOrientation, orientation, kOrientation); }
    int32_t GetOptionBit3() const { return (mFlags & kOptionBit3) != 0 ? 1 : 0; }
    void SetOptionBit3(int32_t on) { SetFlagBit(kOptionBit3, on, kFrameMask); }
    int32_t GetFrameStyle() const { return mFlags & kFrameMask; }
    void SetFrameStyle(int32_t style) { SetFlagField(kFrameMask, style, kFrameMask); }
    int32_t GetSizeStyle() const { return mFlags & kSizeClassMask; }
    void SetSizeStyle(int32_t style) { SetFlagField(kSizeClassMask, style, kSizeClassMask); }
    // After a change of the flags of the mask: the views lay themselves out anew.
    virtual void Refresh(int32_t mask);

    // Reads the source's record into this one with the copy version while the copy counter is
    // raised (so a shared display-parameter record is neither written nor read). Without
    // takePosition this record keeps its left and top and takes the source's width and height.
    // The views are not told: the caller does that.
    void CopyFrom(const CtrlViewData& source, bool takePosition);

    // --- The views (through the panel side of ModuleViewHooks) ---

    // The size of the control's graphic (width, height). A new size is stored and every view lays
    // itself out anew (code 0x80000000); the same size notifies nobody.
    TPoint GetCtrlSize() const { return TPoint(mDefaultWidth, mDefaultHeight); }
    virtual void SetCtrlSize(const TPoint& size);
    // The size SetCtrlSize stores for the size asked for (kinds with steps of their own round it).
    virtual TPoint FitCtrlSize(const TPoint& size) const { return size; }
    // The size class (0 big, 2 medium, 4 small) whose default control size is the current one; 6
    // when none is.
    virtual int32_t GetDefaultSize() const { return 6; }
    // Sets the control size to the kind's default of the size class; kinds without defaults keep
    // theirs.
    virtual void SetDefaultSize(int32_t sizeClass) { (void)sizeClass; }
    // Stores the rectangle; with apply, each view whose rectangle differs is given it.
    virtual void SetGeometry(const TArea& area, bool apply);
    // Stores the point as left and top (right and bottom stay); with apply, each view whose
    // position differs is moved there, keeping its size.
    virtual void SetPosition(const TPoint& position, bool apply);
    // Asks the parent instrument or macro to show the record's control in each of its views that
    // show this record's panel; nothing for a hidden record or without a parent holder.
    virtual void CreateViews();
    // Destroys the views, view A until there is none (view B moves up as A goes).
    virtual void RemoveViews();
    // A box record (instrument, macro) creates the child's view in the children's container of
    // each of its views; other records hold no children.
    virtual void CreateChildView(CtrlViewData& child) { (void)child; }
    // The views of the record's module's children on the panel, in child order (instruments and
    // modules without a holder left out), created in the container.
    virtual void CreateChildViews(TessornKGLControlContainer& container, int32_t panel);
    // Every view lays itself out again (code 0x80000000).
    virtual void RefreshViews(int32_t code);

    // Makes the view of the record in the container for the panel (view A, or view B when A
    // exists), with the views of a box's children; answers the view's refresh hook, 0 for a
    // hidden record or a kind without a view.
    int32_t CreateViewIn(TessornKGLControlContainer& container, int32_t panel);
    // Passes the code to view A, then view B; the last view's answer, 0 without views.
    int32_t NotifyViews(int32_t code);
    // Each view's control lays itself out and its container is asked for a layout.
    void RelayoutViews();
    // Runs the operation on view A, then view B; the last answer, 0 without views.
    int32_t ForEachView(CtrlViewOp operation, int32_t argument);
    // The rectangle of the other controls shown on the panel in the structure that holds the
    // module, relative to the top-left corner that the module and they share: what a hidden
    // control's stored position is counted from. With origin, the corner they are made relative to
    // (so the bounds' absolute top-left is the answer's plus it).
    static TArea GetPanelContentBounds(const TSModul& module, int32_t panel, TPoint* origin = nullptr);

protected:
    void SetFlagBit(int32_t bit, int32_t on, int32_t refreshMask);
    void SetFlagField(int32_t mask, int32_t value, int32_t refreshMask);

public:
    TSModul* mpModule = nullptr;
    // The holder of the pair (set by the holder).
    ICtrlData* mpHolder = nullptr;
    int32_t mPanel = 0;
    int32_t mFlags = 0;
    int32_t mStoredVersion = 0;
    int32_t mCopyCounter = 0;
    TArea mArea;
    int32_t mDefaultWidth = 0;
    int32_t mDefaultHeight = 0;
    // The views that show the record (the panel views' objects, reached through the panel side of
    // ModuleViewHooks): the first one made is view A, a second one view B.
    CtrlView* mpViewA = nullptr;
    CtrlView* mpViewB = nullptr;

protected:
    // The view's record index in its holder: panel A's record was created with panel 1.
    bool IsPanelARecord() const { return mRecordIndex == 0; }
    // The other record of the holder (panel B's for panel A's and the reverse); null without a
    // holder.
    CtrlViewData* OtherRecord() const;

private:
    int32_t mRecordIndex = 0;
};

// Knobs and faders. The first word of the control size is the fader length, kept of the form
// 6k + 1 (one tick every 6 pixels); every size class has the default length 91.
class FaderViewData : public CtrlViewData {
public:
    static constexpr int32_t kDefaultLength = 91;
    static constexpr int32_t kFaderStyle = 0x10000;

    FaderViewData();
    // A fader module (type 20) that is not in fader style is put in it (a knob's creation clears
    // it again).
    void Init(TSModul* module, int32_t panel) override;
    void SetCtrlSize(const TPoint& size) override;
    // One tick every 6 pixels: the length is of the form 6k + 1, at least 1 (95 becomes 91).
    TPoint FitCtrlSize(const TPoint& size) const override;
    // The record's own size class while the length is the default; 6 otherwise.
    int32_t GetDefaultSize() const override;
    void SetDefaultSize(int32_t sizeClass) override;
};

// A new button shows no value text.
class ButtonViewData : public CtrlViewData {
public:
    ButtonViewData();
};

// Switches and lists. The control size is that of the menu, list and spin styles (the buttons
// style sizes itself by its pictures). A record of version 2 or less is given the default size of
// its style.
class SwitchViewData : public CtrlViewData {
public:
    // Flags of the kind.
    static constexpr int32_t kNoEntryLabels = 0x8;
    static constexpr int32_t kOneToggle = 0x10;
    // Display styles (kStyleMask).
    static constexpr int32_t kStyleButtons = 0;
    static constexpr int32_t kStyleMenu = 0x10000;
    static constexpr int32_t kStyleList = 0x20000;
    static constexpr int32_t kStyleSpin = 0x40000;
    // The control sizes of the size classes big, medium and small.
    static constexpr TPoint kDefaultSizes[3] = {TPoint(96, 64), TPoint(64, 48), TPoint(48, 38)};

    // Size (96, 64), no value text.
    SwitchViewData();
    TInOut& Read(TInOut& in, int32_t version) override;
    int32_t GetVersion() const override { return 3; }
    // 0, 2 or 4 for the three default sizes, 6 for any other.
    int32_t GetDefaultSize() const override;
    // 0, 2 and 4 set their default size; other codes change nothing.
    void SetDefaultSize(int32_t sizeClass) override;
};

// Lamps and meters: the control size is the lamp's (a meter's segment) width and height; the frame
// bits (0x38) choose the look (8 framed, 0 flat, others draw no lamp). A new record hides the value
// text; lamps before version 5 get it hidden too (not the meters).
class LampViewBaseData : public CtrlViewData {
public:
    static constexpr int32_t kFramed = 8;

    LampViewBaseData();
    TInOut& Read(TInOut& in, int32_t version) override;
    int32_t GetVersion() const override { return 5; }
    // The size presets of the module's kind (meters, other lamps) by size class 0, 2, 4; 6 when the
    // size is none of them; setting 6 changes nothing.
    int32_t GetDefaultSize() const override;
    void SetDefaultSize(int32_t sizeClass) override;

protected:
    virtual bool IsMeter() const { return false; }
};

// The fixed colour schemes of the lamps and meters (the style bits 0x70000): red, green, blue and
// yellow, each an on and an off colour.
class DesignColor {
public:
    // The scheme's on and off colours; false (nothing set) for a scheme without fixed colours.
    static bool FixedColours(int32_t scheme, uint32_t& on, uint32_t& off);
};

// A two-colour lamp (Lamp, Level Lamp) and the base of the meter: an on and an off colour, set from
// the colour scheme of the style bits (0x70000): red, green, blue, yellow, derived from the
// instrument's indicator colour, or custom (the stored colours).
class LampBiViewData : public LampViewBaseData, public DesignColor {
public:
    enum Scheme : int32_t {
        kRed = 0,
        kGreen = 0x10000,
        kBlue = 0x20000,
        kYellow = 0x30000,
        kIndicator = 0x40000,
        kCustom = 0x50000
    };

    LampBiViewData();
    TInOut& Read(TInOut& in, int32_t version) override;
    TInOut& Write(TInOut& out) const override;
    // The colours of the scheme of the style bits (the custom scheme keeps its own).
    void UpdateSchemeColours();
    // After a change of the bits of the mask: style bits bring the scheme's colours; the views lay
    // themselves out anew.
    void Refresh(int32_t mask) override;
    int32_t GetScheme() const { return mFlags & kStyleMask; }

    // 0xAARRGGBB words.
    uint32_t mOnColour = 0;
    uint32_t mOffColour = 0;
};

class LampRGBViewData : public LampViewBaseData {
public:
    LampRGBViewData();
};

class MeterViewData : public LampBiViewData {
public:
    static constexpr int32_t kNewMeterSize = 51;
    // The segment counts a meter takes (the meter page's range), however given.
    static constexpr int32_t kMinMeterSize = 1;
    static constexpr int32_t kMaxMeterSize = 1024;

    MeterViewData();
    TInOut& Read(TInOut& in, int32_t version) override;
    TInOut& Write(TInOut& out) const override;
    int32_t GetVersion() const override { return 4; }
    // Stores the number of segments, kept within 1 to 1024; a change rebuilds the views.
    void SetMeterSize(int32_t segments);
    int32_t GetMeterSize() const { return mMeterSize; }

    // 1 to 1024.
    int32_t mMeterSize = kNewMeterSize;

protected:
    bool IsMeter() const override { return true; }
};

// The curve of an envelope, filter, equaliser, shaper or Scope: the control size is the curve
// area (100 x 52 for a new one). Every curve but the Scope's starts hidden on both panels.
class GraphViewData : public CtrlViewData {
public:
    static constexpr TPoint kNewSize{100, 52};
    void Init(TSModul* module, int32_t panel) override;
};

// The record of a control with a display-parameter record P, the module's one object of its class
// shared by both views. P's record follows panel A's view record, and only while the copy counter
// is 0. ViewParamsOf<P> names how a module's object of class P is found or made and released:
//   static P* Take(TSModul& module);      // the module's object (made when it has none), counted
//   static void Release(TSModul& module, P* params);
// P also answers GetOldPanelLayout(): what its last read said of the panel data, which the holder
// applies to both views once its record is read.
template <class P> struct ViewParamsOf;

template <class P> class CtrlViewWithParamsData : public CtrlViewData {
public:
    ~CtrlViewWithParamsData() override {
        if (mpParams != nullptr && mpModule != nullptr) ViewParamsOf<P>::Release(*mpModule, mpParams);
    }
    void Init(TSModul* module, int32_t panel) override {
        CtrlViewData::Init(module, panel);
        if (mpParams == nullptr && module != nullptr) mpParams = ViewParamsOf<P>::Take(*module);
    }
    // Files before the view records carry the parameter record (with the older placement) too.
    TInOut& Read(TInOut& in, int32_t version) override {
        CtrlViewData::Read(in, version);
        mParamsRead = CarriesParams();
        if (mParamsRead) Params()->Read(in);
        return in;
    }
    TInOut& Write(TInOut& out) const override {
        CtrlViewData::Write(out);
        if (CarriesParams()) Params()->Write(out);
        return out;
    }
    // An older file's control size goes to both views, its panel-A and panel-B positions to the
    // views' areas (an empty rectangle at the point); a frame style read sets both frame flags.
    void AfterHolderRead() override {
        if (!mParamsRead) return;
        mParamsRead = false;
        const TOldPanelLayout& old = Params()->GetOldPanelLayout();
        CtrlViewData* other = OtherRecord();
        CtrlViewData* const views[2] = {this, other};
        for (CtrlViewData* view : views) {
            if (view == nullptr) continue;
            if (old.hasPlacement) {
                const TPoint& at = view == this ? old.positionA : old.positionB;
                view->mDefaultWidth = old.size.x;
                view->mDefaultHeight = old.size.y;
                view->mArea = TArea(at.x, at.y, at.x, at.y);
            }
            if (old.setFrameFlag) view->mFlags |= kFrameFlag;
        }
    }
    // The module's shared object.
    P* Params() const {
        if (mpParams == nullptr) mpParams = ViewParamsOf<P>::Take(*mpModule);
        return mpParams;
    }

private:
    static constexpr int32_t kFrameFlag = 0x8;

    bool CarriesParams() const { return IsPanelARecord() && mCopyCounter == 0 && mpModule != nullptr; }

    mutable P* mpParams = nullptr;
    bool mParamsRead = false;
};

// The display-parameter records of the modules' slots (made by the first view that needs one).
template <> struct ViewParamsOf<TXYViewParams> {
    static TXYViewParams* Take(TSModul& module);
    static void Release(TSModul& module, TXYViewParams* params);
};
template <> struct ViewParamsOf<TBitmapCtrlViewParams> {
    static TBitmapCtrlViewParams* Take(TSModul& module);
    static void Release(TSModul& module, TBitmapCtrlViewParams* params);
};
template <> struct ViewParamsOf<TArrayViewParams> {
    static TArrayViewParams* Take(TSModul& module);
    static void Release(TSModul& module, TArrayViewParams* params);
};
template <> struct ViewParamsOf<TWaveformViewParams> {
    static TWaveformViewParams* Take(TSModul& module);
    static void Release(TSModul& module, TWaveformViewParams* params);
};

// The bases of the display kinds: XY over TXYViewParams, the picture over TBitmapCtrlViewParams,
// the two arrays over TArrayViewParams, the tape deck and sampler over TWaveformViewParams.
using XYViewBase = CtrlViewWithParamsData<TXYViewParams>;
using BitmapViewBase = CtrlViewWithParamsData<TBitmapCtrlViewParams>;
using ArrayViewBase = CtrlViewWithParamsData<TArrayViewParams>;
using WaveformViewBase = CtrlViewWithParamsData<TWaveformViewParams>;

// What the points of an XY control's ring are drawn by: the view that drains its ring, one call per
// point in the order the audio routine queued them.
class XYPlotTarget {
public:
    virtual ~XYPlotTarget() = default;
    // Object type 8: the control's own mark colour.
    virtual void PlotPoint(float x, float y) = 0;
    // Object type 9: the colour with its alpha forced to 0xFF.
    virtual void PlotRgbPoint(float x, float y, uint32_t colour) = 0;
    // Object type 10: the ARGB colour as given.
    virtual void PlotArgbPoint(float x, float y, uint32_t colour) = 0;
};

// The XY control's record. Besides its stored fields it carries the points that the audio
// routines of object types 8, 9 and 10 plot: the audio thread never touches a view's pixels, it
// queues each point into a ring of every view that shows the record (at most kMaxPlotViews), and
// the view draws what its ring holds into its field picture on the UI thread. A full ring drops
// points. The rings are made when a view first attaches and live as long as the record.
class XYViewData : public XYViewBase {
public:
    static constexpr int32_t kMaxPlotViews = 2;
    // Points a ring holds (a power of two).
    static constexpr uint32_t kPlotRingSize = 8192;

    // A new field of 150 x 150 pixels.
    XYViewData() {
        mDefaultWidth = 150;
        mDefaultHeight = 150;
    }
    ~XYViewData() override;

    // UI thread. A view that shows the record takes a slot (-1 when both are taken) and gives it
    // back when it closes; a slot starts empty.
    int32_t AttachPlotView();
    void DetachPlotView(int32_t slot);
    // Draws the points queued for the slot into the view's field: a value pair falls on pixel
    // (trunc((x - X min) x width / X range), trunc((Y max - y) x height / Y range)) of the ranges of
    // the display parameters (a range of width 0 gives column or row 0); points outside the
    // picture's clip rectangle, and points that are not numbers, are skipped. Colours follow the
    // picture's fill rule: opaque stored, alpha 0 nothing, others blended. Answers the points taken.
    int32_t DrawPlotPoints(int32_t slot, QX::UIA::Picture& field);
    // Hands the points queued for the slot to the target, oldest first, and empties the ring;
    // answers the points taken.
    int32_t TakePlotPoints(int32_t slot, XYPlotTarget& target);

    // Audio thread, no lock, no allocation. The control's own colour (its mark colour, with bit 7
    // of the alpha forced on), resolved when the view draws.
    void PlotPoint(float x, float y);
    // 0x..RRGGBB, drawn opaque.
    void PlotPointRGB(float x, float y, uint32_t colour);
    // 0xAARRGGBB: alpha 255 replaces the pixel, 0 leaves it, others blend.
    void PlotPointARGB(float x, float y, uint32_t colour);

    // Points dropped because a ring was full, for the record's lifetime.
    uint64_t DroppedPlotPoints() const { return mDropped.load(std::memory_order_relaxed); }

private:
    struct PlotRing;
    void QueuePoint(float x, float y, uint32_t colour, uint32_t kind);

    std::atomic<PlotRing*> mpRings[kMaxPlotViews];
    std::atomic<uint64_t> mDropped{0};
};

// Records of module records of version 330 or less are moved 4 pixels right and down.
class BitmapViewData : public BitmapViewBase {
public:
    static constexpr TPoint kNewSize{32, 32};
    // The common set-up; a new record's picture area is 32 x 32.
    void Init(TSModul* module, int32_t panel) override;
    TInOut& Read(TInOut& in, int32_t version) override;
};

class EventArrayViewData : public ArrayViewBase {};
class AudioArrayViewData : public ArrayViewBase {};
// A new wave display of a tape deck or a sampler shows 200 x 104 pixels.
class TapedeckViewData : public WaveformViewBase {
public:
    TapedeckViewData() {
        mDefaultWidth = 200;
        mDefaultHeight = 104;
    }
};
class SamplerViewData : public WaveformViewBase {
public:
    SamplerViewData() {
        mDefaultWidth = 200;
        mDefaultHeight = 104;
    }
};
// The Cloud Delay's ring: a curve area of 100 x 52 for a new one.
class DelayGraphViewData : public CtrlViewData {
public:
    void Init(TSModul* module, int32_t panel) override;
};
class MacroViewData : public CtrlViewData {
public:
    void CreateChildView(CtrlViewData& child) override;
};

// An instrument's box: the panel number holds the panel the box shows (1 or 2) with bit 31 set
// while the box is minimized; the record stores it as its panel word.
class InstrViewData : public CtrlViewData {
public:
    static constexpr uint32_t kMinimized = 0x80000000u;

    TInOut& Read(TInOut& in, int32_t version) override;
    TInOut& Write(TInOut& out) const override;

    // The box holds the children's controls of its shown panel.
    void CreateChildView(CtrlViewData& child) override;
    // The children's views of the panel the box shows, whichever panel its window is.
    void CreateChildViews(TessornKGLControlContainer& container, int32_t panel) override;

    // 1000 when minimized, plus 1 for panel A, else 2 for panel B (else 0).
    int32_t PanelWord() const;
    void SetPanelWord(int32_t word);
    // Shows the panel (1 or 2, with kMinimized while minimized): a change has every box of the
    // record drop its children's views and make those of the panel now shown.
    void ShowPanel(int32_t panel);
    // The box's view mode as the header's switches set it: 1 view A, 2 view B, either with
    // kMinimized (the sign bit) while minimized.
    void SetViewMode(int32_t mode) { ShowPanel(mode); }
    int32_t GetViewMode() const { return mPanel; }
    // 1 (panel A) or 2 (panel B), without the minimized bit.
    int32_t ShownPanel() const { return (static_cast<uint32_t>(mPanel) & 1u) != 0 ? 1 : 2; }
    bool IsMinimized() const { return (static_cast<uint32_t>(mPanel) & kMinimized) != 0; }

    // Where controls inserted into the box are placed.
    TPoint mInsertPoint = TPoint(8, 27);
};

// Panel A's record of version 2 or less (or of a module record before view records) carries the
// text's older layout, frame style and alignment, which it applies to both records.
// Text and Multi Text: the frame bits (0x38) give no frame (0), a raised field (8) or a sunken box
// (16); the style bits the alignment (0 left, 0x10000 centre, 0x20000 right).
class TextViewData : public CtrlViewData {
public:
    static constexpr int32_t kRaisedField = 8;
    static constexpr int32_t kSunkenBox = 16;
    static constexpr int32_t kCentred = 0x10000;
    static constexpr int32_t kRight = 0x20000;

    TextViewData();
    TInOut& Read(TInOut& in, int32_t version) override;
    int32_t GetVersion() const override { return 3; }

    // The three points of records before view records (position and areas of the two panel
    // views), kept for the panel views to apply.
    TPoint mOldPlacement[3];

private:
    void ReadOlderFields(TInOut& in, int32_t version);
};

// A new snapshot selector is a pop-up menu of (50, 50).
class SnapViewData : public SwitchViewData {
public:
    SnapViewData();
};
// A new list is a list box of (50, 50).
class ListViewData : public SwitchViewData {
public:
    ListViewData();
};

class ReceiveTerminalViewData : public SwitchViewData {
public:
    ReceiveTerminalViewData();
};
