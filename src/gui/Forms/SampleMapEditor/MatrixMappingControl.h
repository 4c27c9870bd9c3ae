// MatrixMappingControl: the key-by-velocity view of a sample map on the matrix page of the sample
// map editor. Keys 0 to 127 run from left to right, velocities from 127 at the top to 0 at the
// bottom; every entry of the map is a zone over its key and velocity ranges, and a one-octave
// keyboard picture repeated along the bottom names the keys. The pane scrolls and zooms both ways
// (its plus and minus buttons step the zoom, a Ctrl drag on a scroll bar zooms freely).
//
// The user selects zones by clicking, rubber band and Tab, moves and resizes them with the mouse
// (alone, or with the neighbouring zone when Ctrl is held), drags the current entry's root key
// along the keyboard and drops audio files on the matrix or the keyboard as new entries. The
// control writes the entries directly (map edits have no undo) and reports every change to its
// listener with a MatrixMappingEvent; the listener rebuilds the map's lookup table. UI thread only.
#pragma once

#include "Items_KGL.h"
#include "ResourceRef_KGL.h"
#include "ScrollablePaneControl_KGL.h"

#include "Files/FileNameColl_GP.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TAudioFileMap;
class TAudioFileMapEntry;

// The record of every listener event of the matrix; each event fills only the fields it names.
struct MatrixMappingEvent {
    int32_t sourceCode = 0;       // the event that caused it (1000 press, 1100 key, ...)
    void* sourceRecord = nullptr; // that event's record, or null
    int32_t entryIndex = -1;      // the entry concerned, -1 none
    int32_t x = 0;
    int32_t y = 0;
    uint8_t key = 0;
    uint8_t velocity = 0;
};

// The cursors the matrix shows; the platform gives each its standard cursor (null on the host).
enum class MatrixCursor : int32_t { kArrow, kHand, kSizeNWSE, kSizeNESW, kSizeNS, kSizeWE, kSizeAll };
void* MatrixCursorHandle(MatrixCursor cursor);

class MatrixMappingControl : public QX::KGL::ScrollablePaneControl {
public:
    using Rect = QX::KGL::Rect;
    using Picture = QX::UIA::Picture;

    // Listener events (Control::notifyListeners with a MatrixMappingEvent).
    enum ListenerEvent : int32_t {
        kSelectionChanged = 0,
        kEntriesAdded = 1,
        kRangesChanged = 2,
        kDeleteSelected = 3,
        kContextRequest = 4,
        kDoubleClicked = 5,
        kNoteOn = 6,
        kNoteOff = 7,
    };
    // The parts of a selected zone that a press hits; the drag mode while it is dragged.
    enum HitCode : int32_t {
        kHitNone = 0,
        kHitTopLeft = 2,
        kHitTopRight = 3,
        kHitBottomLeft = 4,
        kHitBottomRight = 5,
        kHitTop = 8,
        kHitRight = 9,
        kHitLeft = 10,
        kHitBottom = 11,
        kHitTopCoupled = 14,
        kHitBottomCoupled = 15,
        kHitRightCoupled = 16,
        kHitLeftCoupled = 17,
        kHitMove = 19,
    };
    // Handle types of GetHandleRect.
    enum HandleType : int32_t {
        kHandleTopLeft = 2,
        kHandleTopRight = 3,
        kHandleBottomLeft = 4,
        kHandleBottomRight = 5
    };
    // The keyboard pictures, one octave each, by zoom: 6, 10 and 16 pixels per key.
    static constexpr int32_t kKeyboardPictureIds[3] = {70, 69, 68};
    static constexpr int32_t kFontId = 3;

    // The colours that are not the page's to set.
    static constexpr uint32_t kZoneFill = 0xc095d4dcu;
    static constexpr uint32_t kZoneBorder = 0xffffffffu;
    static constexpr uint32_t kRootKeyMark = 0xf0f4ae44u;
    static constexpr uint32_t kBandColour = 0xf059959eu;

    static const char* Name() { return "MatrixMappingControl"; }
    static QX::KGL::Control* Create();
    static void Register();

    MatrixMappingControl();
    ~MatrixMappingControl() override;

    // ---- the form library's slots, each handing over to the operation below ----
    int handleEvent(int code, void* record) override { return HandleEvent(code, record) ? 1 : 0; }
    void attach(QX::KGL::Form* form) override { Attach(form); }
    void detach() override { Detach(); }
    void drawContent(Picture& picture) override { Draw(picture); }
    void getContentSize(int32_t& widthOut, int32_t& heightOut) override {
        GetContentSize(widthOut, heightOut);
    }
    int32_t getLineStep() override;
    bool dragHorizontalFraction(float fraction) override { return ZoomHorizontalBy(fraction); }
    bool dragVerticalFraction(float fraction) override { return ZoomVerticalBy(fraction); }
    bool onHorizontalPlus() override { return ZoomInHorizontal(); }
    bool onHorizontalMinus() override { return ZoomOutHorizontal(); }
    bool onVerticalPlus() override { return ZoomInVertical(); }
    bool onVerticalMinus() override { return ZoomOutVertical(); }
    void endFractionDrag() override { StoreZoomBase(); }

    // ---- state, geometry and zoom ----
    bool HandleEvent(int code, void* record);
    // The keyboard pictures and the font from the form's managers, then the pane's attach.
    void Attach(QX::KGL::Form* form);
    // Gives the pictures and the font back and forgets the form.
    void Detach();

    void SetMap(TAudioFileMap* map);
    TAudioFileMap* GetMap() const { return mMap; }

    // The key-by-velocity area, the keyboard strip below it (from the pane's viewport).
    Rect GetMatrixArea() const;
    Rect GetKeyboardArea() const;
    // The keyboard picture of the current horizontal zoom (null when not resolved).
    Picture* GetKeyboardPicture() const;
    // Its width and height: the picture's, or the nominal size of its id when it is missing.
    void GetKeyboardSize(int32_t& width, int32_t& height) const;
    int32_t GetKeyWidth() const;
    // The height of one velocity row; 0 when the matrix area has no height.
    long double GetVelocityStep() const;
    int32_t GetRowStep() const;
    // The zone of an entry (right and bottom exclusive), at least one pixel each way.
    Rect GetZoneRect(const TAudioFileMapEntry& entry) const;
    Rect GetZoneRect(int32_t lowKey, int32_t highKey, int32_t lowVelocity, int32_t highVelocity) const;
    // The two rectangles of key 0..127 on the keyboard strip (B empty for a black key).
    void GetKeyShape(int32_t key, Rect& a, Rect& b) const;
    // The corner handle of a zone by type (2 top left ... 5 bottom right); empty for others.
    Rect GetHandleRect(const Rect& zone, int32_t type) const;
    void GetContentSize(int32_t& width, int32_t& height);
    // Lays the pane out and scrolls to the middle of the keyboard.
    void CentreKeyboard();

    void SetZoom(float horizontal, float vertical, bool redraw);
    float GetHorizontalZoom() const { return mZoomX; }
    float GetVerticalZoom() const { return mZoomY; }
    bool ZoomHorizontalBy(float distance);
    bool ZoomVerticalBy(float distance);
    bool ZoomInHorizontal();
    bool ZoomOutHorizontal();
    bool ZoomInVertical();
    bool ZoomOutVertical();
    bool StoreZoomBase();

    // ---- drawing ----
    void Draw(Picture& picture);
    void DrawGrid(Picture& picture);
    void DrawKeyboard(Picture& picture);
    void DrawZones(Picture& picture);
    void DrawZone(Picture& picture, const TAudioFileMapEntry& entry, bool preview);
    void DrawDragReadout(Picture& picture);
    void DrawBand(Picture& picture);

    // ---- editing with mouse and keys ----
    bool OnPress(int32_t x, int32_t y, bool shift, bool ctrl, int32_t code, void* record);
    bool OnDoubleClick(int32_t x, int32_t y, bool shift, bool ctrl, int32_t code, void* record);
    bool OnRelease(int32_t x, int32_t y, bool shift, bool ctrl, int32_t code, void* record);
    bool OnMatrixMove(int32_t x, int32_t y, bool shift, bool ctrl, int32_t code, void* record);
    bool OnKeyboardPress(int32_t x, int32_t y, bool shift, bool ctrl, int32_t code, void* record);
    bool OnKeyboardMove(int32_t x, int32_t y, bool shift, bool ctrl, int32_t code, void* record);
    // The hit code on the selected zones (0 without a current entry).
    int32_t HitTest(TPoint point, bool coupled, bool enlarge) const;
    // The entry latest in list order whose zone holds the point, or null.
    TAudioFileMapEntry* ZoneAt(int32_t x, int32_t y) const;
    // Applies the rubber band; true when a selected flag changed.
    bool SelectInBand(bool add);
    TAudioFileMapEntry* FirstSelected() const;
    // The entry's position in the map's list, or -1.
    int32_t IndexOf(const TAudioFileMapEntry* entry) const;
    // Every entry's edit record from its current values.
    void SnapshotEntries();
    // Applies the running drag (from the entry's snapshot and the total offset) to one entry.
    void DragSelected(TPoint point, TAudioFileMapEntry& entry);
    TAudioFileMapEntry* FindLeftNeighbour(int32_t index) const;
    TAudioFileMapEntry* FindRightNeighbour(int32_t index) const;
    TAudioFileMapEntry* FindUpperNeighbour(int32_t index) const;
    TAudioFileMapEntry* FindLowerNeighbour(int32_t index) const;
    // Scrolls toward a point outside the matrix area by its distance; the anchor and the band
    // follow the content.
    void AutoScroll(int32_t x, int32_t y, bool horizontalOnly);
    // The key under a point of the keyboard strip, or -1.
    int32_t KeyAt(int32_t x, int32_t y) const;
    // The velocity of a point on a key: 0 at the key's top, 127 at its bottom and below.
    int32_t KeyVelocityAt(int32_t key, int32_t y) const;

    // ---- dropping audio files ----
    // A zone that a drop makes: keys, velocities and root key.
    struct DropZone {
        int32_t lowKey, highKey, lowVelocity, highVelocity, rootKey;
    };
    // Sets the drop members from the point; true when it lies in the matrix area or on the keyboard.
    bool PrepareDrop(int32_t fileCount, int32_t x, int32_t y);
    // Adds the audio files of the collection; (x, y) in the coordinates of the hosting window.
    void ActualDrop(const QX::GP::FileNameColl& files, int32_t x, int32_t y);
    void ClearDropPreview();
    // The zones of a drop of count files by the drop members (the preview draws them, the drop adds them).
    std::vector<DropZone> PlanDrop(int32_t count) const;

    // ---- options and colours ----
    bool GetAutoMoveRootKey() const { return mAutoMoveRootKey != 0; }
    void SetAutoMoveRootKey(bool on) { mAutoMoveRootKey = on ? 1 : 0; }
    bool GetShowSampleNames() const { return mShowSampleNames != 0; }
    // Asked at each drop whether the dropped files keep the zones' keys as root keys (true, also
    // without a question) or play at the root keys the files name.
    void SetIgnoreRootKeyQuestion(std::function<bool()> question) { mIgnoreRootKey = std::move(question); }
    bool IgnoresRootKey() const { return !mIgnoreRootKey || mIgnoreRootKey(); }
    void SetShowSampleNames(bool on) { mShowSampleNames = on ? 1 : 0; }
    void SetOctaveLineColour(uint32_t argb) { mOctaveLineColour = argb; }
    void SetKeyLineColour(uint32_t argb) { mKeyLineColour = argb; }
    void SetPreviewColours(uint32_t fill, uint32_t border) {
        mPreviewFill = fill;
        mPreviewBorder = border;
    }
    void SetSelectedColours(uint32_t fill, uint32_t border) {
        mSelectedFill = fill;
        mSelectedBorder = border;
    }
    void SetHandleColour(uint32_t argb) { mHandleColour = argb; }

    // ---- state, for the page and the tests ----
    int32_t GetDragMode() const { return mDragMode; }
    bool IsRootKeyDrag() const { return mRootKeyDrag != 0; }
    int32_t GetPressedKey() const { return mPressedKey; }
    bool IsBandActive() const { return mBandActive != 0; }
    int32_t GetDropFileCount() const { return mDropFileCount; }
    int32_t GetDropKeysPerFile() const { return mDropKeysPerFile; }
    bool IsDropLayered() const { return mDropLayered != 0; }
    int32_t GetDropStartKey() const { return mDropStartKey; }
    MatrixCursor GetCursorShown() const { return mCursorShown; }
    const QX::KGL::Font* GetFont() const { return mFont.get(); }

    // True when (x, y) lies in the rectangle (right and bottom outside).
    static bool Holds(const Rect& r, int32_t x, int32_t y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    }
    // The key codes the matrix answers (low 16 bits of a key event).
    static constexpr int32_t kKeyTab = 6;
    static constexpr int32_t kKeyDelete = 21;

    // The name of a key: its semitone and key / 12 - 2 ("C3" for 60).
    static std::string KeyName(int32_t key);

private:
    using PictureRef = QX::KGL::DETAIL::ResourceRef<QX::KGL::PictureManager>;
    using FontRef = QX::KGL::DETAIL::ResourceRef<QX::KGL::FontManager>;

    // Index 0..2 of the keyboard picture for the horizontal zoom.
    int32_t KeyboardIndex(float zoom) const;
    void KeyboardSizeAt(int32_t index, int32_t& width, int32_t& height) const;
    long double VelocityStepAt(float verticalZoom) const;
    TAudioFileMapEntry* CurrentEntry() const;
    void PaintZone(Picture& picture, const Rect& zone, uint32_t fill, uint32_t border,
                   const std::string& name);
    void DrawText(Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                  const std::string& text);
    void ShowCursor(MatrixCursor cursor);
    void ShowCursorOfHit(int32_t hit);
    void Notify(int32_t event, const MatrixMappingEvent& record);
    void KeySpan(int32_t key, int32_t& top, int32_t& bottom) const;
    // The neighbour search: the nearest other entry that the test admits, by the distance.
    template <class Admit, class Distance>
    TAudioFileMapEntry* FindNeighbour(int32_t index, Admit admit, Distance distance) const;
    bool OnKey(int32_t keyValue, void* record);
    bool OnDragEvent(int code, void* record);

    float mZoomX = 1.0f;
    float mZoomY = 1.0f;
    float mZoomBaseX = 1.0f;
    float mZoomBaseY = 1.0f;
    TAudioFileMap* mMap = nullptr;
    int32_t mDragMode = kHitNone;
    uint8_t mRootKeyDrag = 0;
    int8_t mPressedKey = -1;
    TPoint mDragAnchor;
    int32_t mDropFileCount = 0;
    int16_t mDropKeysPerFile = 0;
    uint8_t mDropLayered = 0;
    int32_t mDropStartKey = 0;
    FontRef mFont;
    PictureRef mKeyboards[3];
    uint32_t mOctaveLineColour = 0x0032494cu;
    uint32_t mKeyLineColour = 0x001f3236u;
    uint32_t mPreviewFill = 0x30ffe080u;
    uint32_t mPreviewBorder = 0xe0606020u;
    uint32_t mSelectedFill = 0xb395d4dcu;
    uint32_t mSelectedBorder = 0xff95d4dcu;
    uint32_t mHandleColour = 0xff000000u;
    int32_t mHandleSize = 4;
    uint8_t mBandActive = 0;
    TPoint mBandStart;
    TPoint mBandEnd;
    uint8_t mShowSampleNames = 0;
    uint8_t mAutoMoveRootKey = 1;
    std::function<bool()> mIgnoreRootKey;
    MatrixCursor mCursorShown = MatrixCursor::kArrow;
};
