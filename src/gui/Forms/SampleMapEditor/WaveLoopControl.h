// WaveLoopControl: the wave view of the map editor's wave/loop page. It shows the audio of one map
// entry as a waveform (one band, or two for a stereo sample) under a time ruler, with the entry's
// loop region and the flags of its sample start and end; it scrolls and zooms in time (the "+" and
// "-" buttons of the horizontal bar, a Ctrl drag of its thumb) and, through the vertical bar, in
// amplitude. With the mouse the user drags the loop's edges, the whole loop and the two sample
// flags, and draws a new loop with the right button; every step writes the entry at once and tells
// the listeners (the page marks the map modified).
//
// The view state (first visible frame, frames per pixel, amplitude zoom) lives in the entry, so
// that each sample comes back as the user left it. The column buffer of the drawing is kept from
// paint to paint and grows only with the view's width. Platform-neutral; UI thread only.
#pragma once

#include "ResourceManagers_KGL.h"
#include "ResourceRef_KGL.h"
#include "ScrollablePaneControl_KGL.h"

#include <cstdint>
#include <string>
#include <vector>

class TAudioFileMapEntry;

namespace QX::KGL {
class Font;
}

class WaveLoopControl : public QX::KGL::ScrollablePaneControl {
public:
    // The hit zones of the mouse, which are also the drag modes.
    enum DragMode : int16_t {
        kNoDrag = 0,
        kDragLoopEnd = 1,
        kDragLoopStart = 2,
        kDragWholeLoop = 3,
        kDragSampleStart = 4,
        kDragSampleEnd = 5,
    };
    // The codes of the notifications to the listeners.
    enum Notification : int32_t {
        kNotifyDragEnded = 0,
        kNotifyLoopMoved = 1,
        kNotifyLoopStartChanged = 2,
        kNotifyLoopEndChanged = 3,
        kNotifyDoubleClick = 5,
        kNotifySampleStartChanged = 6,
        kNotifySampleEndChanged = 7,
    };
    // The record of every notification: the mouse event that caused it, then -1 and 8.
    struct NotificationRecord {
        int32_t eventCode;
        void* event;
        int32_t reserved;
        int32_t size;
    };
    // The pointer's shapes over the hit zones.
    enum Cursor : int32_t { kArrowCursor = 0, kResizeCursor = 1, kHandCursor = 2 };
    using CursorSource = void* (*)(Cursor cursor);

    static constexpr int32_t kRulerHeight = 14;
    static constexpr int32_t kFontId = 13;
    // A loop or sample range keeps at least this many frames between its ends while dragged.
    static constexpr int32_t kMinimumSpan = 4;
    static constexpr float kLargestGain = 64.0f;
    // The pixels of one scroll bar with its border.
    static constexpr int32_t kBarExtent = 15;
    // Sampler types whose loop is not edited here: Grain Cloud and Beat Loop.
    static constexpr int32_t kGrainCloudType = 225;
    static constexpr int32_t kBeatLoopType = 226;

    static const char* GetTypeName() { return "WaveLoopControl"; }
    static QX::KGL::Control* Create();

    WaveLoopControl();
    ~WaveLoopControl() override;

    // --- the form library's hooks ---
    int handleEvent(int code, void* record) override { return HandleEvent(code, record) ? 1 : 0; }
    void attach(QX::KGL::Form* form) override { Attach(form); }
    void detach() override { Detach(); }
    void drawContent(QX::UIA::Picture& picture) override { Paint(picture); }
    void getContentSize(int32_t& widthOut, int32_t& heightOut) override {
        GetContentSize(widthOut, heightOut);
    }
    // One pixel per wheel notch.
    int32_t getLineStep() override { return 1; }
    bool dragHorizontalFraction(float fraction) override { return ZoomBy(fraction); }
    // The amplitude is zoomed by scrolling, not by a zoom drag.
    bool dragVerticalFraction(float /*fraction*/) override { return true; }
    bool onHorizontalPlus() override { return ZoomIn(); }
    bool onHorizontalMinus() override { return ZoomOut(); }
    void endFractionDrag() override { StoreZoomBase(); }

    bool HandleEvent(int code, void* record);
    void Attach(QX::KGL::Form* form);
    void Detach();
    void Paint(QX::UIA::Picture& picture);
    // Width: the frames at the current zoom, at least the view; height: 8 views, the amplitude range.
    void GetContentSize(int32_t& widthOut, int32_t& heightOut);

    // --- the view ---

    // Shows the entry (none: nothing); a different entry, or force, restores its stored view.
    void SetEntry(TAudioFileMapEntry* entry, bool force);
    TAudioFileMapEntry* GetEntry() const { return mEntry; }
    void FitView();
    int32_t GetNumFrames() const;
    // The loop region over the wave area; empty without an entry or when the loop is a point.
    QX::KGL::Rect GetLoopRect() const;
    // Half and double frames per pixel, the frame at the view's centre kept; true.
    bool ZoomIn();
    bool ZoomOut();
    // A step of the zoom drag: amount is the thumb's way left as a fraction of the view.
    bool ZoomBy(float amount);
    void StoreZoomBase();

    // --- drawing steps ---

    // (minimum, maximum) per pixel column of one channel into out from channel x W; columns after
    // the sample's end read (0, 0), columns without a frame keep a minimum above their maximum.
    struct ColumnPair {
        float minimum;
        float maximum;
    };
    void ComputePeaks(ColumnPair* out, TAudioFileMapEntry& entry, int32_t channel) const;
    void ComputeWaveform(ColumnPair* out, TAudioFileMapEntry& entry) const;
    void DrawAmplitudeLines(QX::UIA::Picture& picture, float gain);
    void DrawTimeRuler(QX::UIA::Picture& picture, float framesPerPixel, int32_t firstFrame);
    void DrawWaveform(QX::UIA::Picture& picture, const ColumnPair* pairs, float gain, int32_t width,
                      bool split);
    void DrawSampleRangeMarkers(QX::UIA::Picture& picture);
    void DrawLoopRegion(QX::UIA::Picture& picture);

    // The ruler's label of t seconds at a major step of step seconds.
    static std::string RulerLabel(double seconds, double step);
    // The ruler's major step in seconds and in pixels for the view's width, zoom and sample rate.
    static void RulerStep(int32_t width, double framesPerPixel, double rate, double& stepOut,
                          int32_t& pixelsOut);

    // --- editing ---

    int32_t HitTest(int32_t x, int32_t y) const;
    bool BeginDrag(int32_t x, int32_t y, bool shift, bool ctrl, int32_t eventCode, void* event);
    bool OnRightButtonDown(int32_t x, int32_t y, bool shift, bool ctrl, int32_t eventCode, void* event);
    bool OnMouseMove(int32_t x, int32_t y, bool shift, bool ctrl, int32_t eventCode, void* event);
    bool OnDoubleClick(int32_t x, int32_t y, bool shift, bool ctrl, int32_t eventCode, void* event);
    bool EndDrag(int32_t x, int32_t y, bool shift, bool ctrl, int32_t eventCode, void* event);
    void AutoScroll(int32_t x, int32_t y);

    // Where the program takes the pointer shapes from (none: the shape is only remembered).
    static void SetCursorSource(CursorSource source);

    // --- state ---
    int16_t GetDragMode() const { return mDragMode; }
    bool IsLoopEditable() const { return mLoopEditable != 0; }
    bool IsZooming() const { return mZooming != 0; }
    float GetZoomBase() const { return mZoomBase; }
    double GetLargestFramesPerPixel() const { return mLargestFramesPerPixel; }
    int32_t GetAnchorFrame() const { return mAnchorFrame; }
    int32_t GetVerticalRange() const { return mVerticalRange; }
    // The amplitude gain of the vertical scroll position: 1 at the bottom to 64 at the top.
    float GetGain() const;
    // The vertical scroll position as 0 (bottom, gain 1) to 1 (top, the largest gain).
    float AmplitudePosition() const;
    Cursor GetCursorShown() const { return mCursorShown; }
    // Columns of the buffer the paint keeps (0 until a paint had an entry).
    size_t GetColumnCapacity() const { return mColumns.size(); }
    QX::KGL::Font* GetFont() const { return mFont.get(); }

    uint32_t waveformColour = 0x00203c2au;
    uint32_t loopColour = 0x80a02020u;
    uint32_t rulerBackgroundColour = 0x60303030u;
    uint32_t rulerLineColour = 0x00404060u;
    uint32_t amplitudeLineColour = 0x008080a0u;
    uint32_t sampleStartColour = 0x0000c400u;
    uint32_t sampleEndColour = 0x00c40000u;

private:
    float FramesPerPixel() const;
    // The view's width in pixels (the content rectangle's).
    int32_t ViewWidth() const;
    // The entry's audio holds samples.
    bool HasAudio() const;
    // Keeps the anchor frame at the view's centre after a zoom.
    void ScrollToAnchor();
    void UpdateFineFactor();
    void Notify(int32_t code, int32_t eventCode, void* event);
    void ShowCursor(Cursor cursor);
    // The bands of the wave area: top and height of each.
    int32_t BandCount() const;
    void Band(int32_t band, int32_t& top, int32_t& height) const;
    void DrawText(QX::UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                  const std::string& text);

    int32_t mRulerHeight = kRulerHeight;
    TAudioFileMapEntry* mEntry = nullptr;
    uint8_t mLoopEditable = 1;
    QX::KGL::DETAIL::ResourceRef<QX::KGL::FontManager> mFont;
    float mZoomBase = 2.0f;
    int32_t mAnchorFrame = 0;
    uint8_t mZooming = 0;
    double mLargestFramesPerPixel = 1.0;
    float mLargestGain = kLargestGain;
    int32_t mVerticalRange = 0;
    int32_t mDragOriginX = 0;
    int32_t mLoopStartAtGrab = 0;
    int32_t mLoopEndAtGrab = 0;
    int32_t mSampleStartAtGrab = 0;
    int32_t mSampleEndAtGrab = 0;
    int16_t mDragMode = kNoDrag;
    Cursor mCursorShown = kArrowCursor;
    // The paint's columns, kept between paints; resized only when the width needs more.
    std::vector<ColumnPair> mColumns;
};

// Registers "WaveLoopControl" with the form library's control factory (once).
void RegisterWaveLoopControl();
