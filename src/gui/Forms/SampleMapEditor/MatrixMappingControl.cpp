// MatrixMappingControl: state, geometry, zoom and drawing. Editing is in
// MatrixMappingControl_Edit.cpp, dropping files in MatrixMappingControl_Drop.cpp.
#include "MatrixMappingControl.h"

#include "FloatToInt.h"
#include "Form_KGL.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Rect = QX::KGL::Rect;

// The outline of each semitone on the reference keyboard picture (72 pixels wide): the upper part
// A beside the black keys and, for a white key, the full-width lower part B.
struct KeyShapeRow {
    // For a black key b stays all zeros. GetKeyShape scales it to an area of no width or height,
    // which DrawKeyboard skips as empty.
    Rect a, b;
};
// GetKeyShape divides the current picture's width by this to stretch the table, so the horizontal
// numbers below hold for this width only.
constexpr int32_t kReferenceWidth = 72;
constexpr KeyShapeRow kKeyShapes[12] = {
    {{1, 1, 6, 24}, {1, 24, 10, 40}},    {{6, 1, 13, 24}, {0, 0, 0, 0}},
    {{13, 1, 18, 24}, {11, 24, 20, 40}}, {{18, 1, 25, 24}, {0, 0, 0, 0}},
    {{25, 1, 30, 24}, {21, 24, 30, 40}}, {{31, 1, 36, 24}, {31, 24, 40, 40}},
    {{36, 1, 43, 24}, {0, 0, 0, 0}},     {{43, 1, 48, 24}, {41, 24, 52, 40}},
    {{48, 1, 55, 24}, {0, 0, 0, 0}},     {{55, 1, 60, 24}, {52, 24, 62, 40}},
    {{60, 1, 67, 24}, {0, 0, 0, 0}},     {{67, 1, 72, 24}, {63, 24, 72, 40}},
};
// The nominal sizes of the three keyboard pictures (one octave each).
constexpr int32_t kNominalWidths[3] = {72, 120, 192};
constexpr int32_t kNominalHeight = 41;

constexpr const char* kSemitoneNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Where long double is wider than double, the value is rounded to double first, so one a hair
// below a whole number can reach it before the cut.
int32_t Trunc(long double value) {
    return TruncToInt(static_cast<double>(value));
}

} // namespace

QX::KGL::Control* MatrixMappingControl::Create() {
    return new MatrixMappingControl;
}

// Finds out whether the type is known by asking the factory for a control of that name; only a
// null answer leads to registration, so repeated calls do no harm.
void MatrixMappingControl::Register() {
    // Once per start of the form library (which empties the factory table at its exit).
    if (QX::KGL::Control* known = QX::KGL::CreateControlByType(Name())) {
        // The probe is a real control that was attached to no form, so it is deleted here.
        delete known;
        return;
    }
    QX::KGL::RegisterControlType(&Name, &Create);
}

// Sets only the resource ids. The pictures and the font themselves come from the form's managers,
// so they wait for Attach.
MatrixMappingControl::MatrixMappingControl() {
    setForceBars(true, true);
    setPlusMinusButtons(true, true);
    setPaneBackgroundColour(0xff002954u);
    mFont.setId(kFontId, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        mKeyboards[i].setId(kKeyboardPictureIds[i], nullptr);
}

// Resources are given back only while a form is still known, since Detach reaches the managers
// through it. After an earlier Detach there is nothing left to do.
MatrixMappingControl::~MatrixMappingControl() {
    if (getForm() != nullptr) Detach();
}

std::string MatrixMappingControl::KeyName(int32_t key) {
    // The second modulo brings a negative key into 0..11: for -1 the remainder is -1, then 11, a
    // B. Subtracting the semitone first makes the octave division exact, so 127 gives semitone 7,
    // 120 / 12 - 2 = 8 and "G8".
    const int32_t semitone = ((key % 12) + 12) % 12;
    const int32_t octave = (key - semitone) / 12 - 2;
    return std::string(kSemitoneNames[semitone]) + std::to_string(octave);
}

// ---- resources ----

void MatrixMappingControl::Attach(QX::KGL::Form* form) {
    // The form has to be known before its managers can be asked for. The keyboards come before the
    // pane's own attach because the content size is worked out from their widths and heights.
    Control::attach(form);
    QX::KGL::PictureManager* pictures = getPictureManager();
    // A picture that is already held is not acquired a second time, so each one matches the single
    // release in Detach.
    for (PictureRef& keyboard : mKeyboards)
        if (keyboard.get() == nullptr) keyboard.acquire(pictures);
    ScrollablePaneControl::attach(form);
    mFont.acquire(getFontManager());
}

// Runs in the reverse order of Attach: the font and pictures go back while the managers can still
// be reached, and the pane's detach comes last.
void MatrixMappingControl::Detach() {
    mFont.release(getFontManager());
    QX::KGL::PictureManager* pictures = getPictureManager();
    for (PictureRef& keyboard : mKeyboards)
        keyboard.release(pictures);
    ScrollablePaneControl::detach();
}

// Setting the same map again leaves a running drag alone. Another map, or null, ends the drag, the
// band and the drop preview, because they refer to the entries of the old one. The map stays the
// caller's: it is not deleted here or in the destructor.
void MatrixMappingControl::SetMap(TAudioFileMap* map) {
    if (map == mMap) return;
    mMap = map;
    mDragMode = kHitNone;
    mBandActive = 0;
    mRootKeyDrag = 0;
    mDropFileCount = 0;
}

// The current entry is the one at the map's selected index, which is separate from the selected
// flag that several entries can carry. Callers must test for null.
TAudioFileMapEntry* MatrixMappingControl::CurrentEntry() const {
    return mMap != nullptr ? mMap->GetEntryAt(mMap->GetSelectedIndex()) : nullptr;
}

// ---- geometry ----

int32_t MatrixMappingControl::KeyboardIndex(float zoom) const {
    // A smaller zoom value means larger keys. With the nominal pictures 1.0 gives keys of 6
    // pixels, 0.5 of 10 and 0.2 of 16. The key width moves only in these three steps, so zooms
    // between two limits look alike horizontally.
    if (zoom > 0.666f) return 0;
    if (zoom > 0.333f) return 1;
    return 2;
}

void MatrixMappingControl::KeyboardSizeAt(int32_t index, int32_t& width, int32_t& height) const {
    const Picture* picture = mKeyboards[index].get();
    // A picture narrower than an octave of one-pixel keys cannot be a keyboard: the nominal size
    // keeps every key at least a pixel wide.
    if (picture != nullptr && picture->getWidth() >= 12 && picture->getHeight() > 0) {
        width = picture->getWidth();
        height = picture->getHeight();
    } else {
        // The nominal size also serves before Attach, so the geometry can be computed without any
        // picture.
        width = kNominalWidths[index];
        height = kNominalHeight;
    }
}

QX::UIA::Picture* MatrixMappingControl::GetKeyboardPicture() const {
    return mKeyboards[KeyboardIndex(mZoomX)].get();
}

void MatrixMappingControl::GetKeyboardSize(int32_t& width, int32_t& height) const {
    KeyboardSizeAt(KeyboardIndex(mZoomX), width, height);
}

int32_t MatrixMappingControl::GetKeyWidth() const {
    int32_t w = 0, h = 0;
    GetKeyboardSize(w, h);
    return w / 12;
}

MatrixMappingControl::Rect MatrixMappingControl::GetMatrixArea() const {
    const Rect& view = getViewport();
    int32_t w = 0, h = 0;
    GetKeyboardSize(w, h);
    // Two pixels stay free between the matrix and the keyboard: a viewport of 0 to 300 with a
    // strip of 41 gives a matrix down to 257 and a keyboard from 259. In a very low pane the
    // bottom can lie above the top, so users of the height must allow for that.
    return {view.left, view.top, view.right, view.bottom - h - 2};
}

MatrixMappingControl::Rect MatrixMappingControl::GetKeyboardArea() const {
    const Rect& view = getViewport();
    int32_t w = 0, h = 0;
    GetKeyboardSize(w, h);
    return {view.left, view.bottom - h, view.right, view.bottom};
}

// At zoom 1 the area's height holds 127 steps, and a smaller zoom makes each step taller: 254
// pixels give 2 per step at 1.0 and 4 at 0.5. SetZoom keeps the divisor at 0.125 or more. The
// result stays fractional so that rounding does not add up over the rows.
long double MatrixMappingControl::VelocityStepAt(float verticalZoom) const {
    const Rect area = GetMatrixArea();
    const int32_t height = std::max(area.bottom - area.top, 0);
    return static_cast<long double>(height) / (127.0L * static_cast<long double>(verticalZoom));
}

long double MatrixMappingControl::GetVelocityStep() const {
    return VelocityStepAt(mZoomY);
}

int32_t MatrixMappingControl::GetRowStep() const {
    return Trunc(GetVelocityStep());
}

// The row step truncates to 0 when rows are lower than a pixel or the area has no height; the
// minimum of 1 keeps a line scroll moving.
int32_t MatrixMappingControl::getLineStep() {
    return std::max(GetRowStep(), 1);
}

void MatrixMappingControl::GetContentSize(int32_t& width, int32_t& height) {
    int32_t w = 0, h = 0;
    GetKeyboardSize(w, h);
    // Multiplying before dividing keeps the part octave: 72 * 128 / 12 is 768, the width of all
    // 128 keys at 6 pixels.
    width = w * 128 / 12;
    // The strip and its gap are added because the viewport includes them. At zoom 1 the sum is
    // therefore about the viewport's own height, and only a smaller zoom gives something to scroll
    // vertically.
    height = Trunc(GetVelocityStep() * 127.0L + h + 2);
}

// Keys 60 to 71 with velocities 64 to 127, at 6 pixels per key, a step of 2, no scroll and an area
// starting at 0, give left 360, right 432, top 0 and bottom 128. The added key and the 128 in the
// bottom edge make the right and bottom exclusive.
MatrixMappingControl::Rect MatrixMappingControl::GetZoneRect(int32_t lowKey, int32_t highKey,
                                                             int32_t lowVelocity,
                                                             int32_t highVelocity) const {
    const Rect area = GetMatrixArea();
    const long double kw = GetKeyWidth();
    const long double s = GetVelocityStep();
    // Scroll offsets are zero or negative once the content has moved left or up, so they are
    // added, not subtracted.
    const long double ox = static_cast<long double>(getScrollX()) + area.left;
    const long double oy = static_cast<long double>(getScrollY()) + area.top;
    Rect zone{Trunc(lowKey * kw + ox), Trunc((127.0L - highVelocity) * s + oy),
              Trunc((highKey + 1.0L) * kw + ox), Trunc((128.0L - lowVelocity) * s + oy)};
    // The minimum keeps narrow zones visible and also turns a reversed range into a zone of one
    // pixel.
    if (zone.right - zone.left < 1) zone.right = zone.left + 1;
    if (zone.bottom - zone.top < 1) zone.bottom = zone.top + 1;
    return zone;
}

MatrixMappingControl::Rect MatrixMappingControl::GetZoneRect(const TAudioFileMapEntry& entry) const {
    return GetZoneRect(entry.GetLowKey(), entry.GetHighKey(), entry.GetLowVelocity(),
                       entry.GetHighVelocity());
}

// Stretches the table horizontally to the current picture; the vertical edges are taken unscaled.
// Key 62 on a picture 120 wide has semitone 2 and octave 5: part A runs from 13 * 1.667, cut to
// 21, to 18 * 1.667, rounded to 30, and with 5 * 120 added it covers 621 to 630 before scroll and
// strip offset.
void MatrixMappingControl::GetKeyShape(int32_t key, Rect& a, Rect& b) const {
    // Keeps the table index and the octave in range for any key; callers that must not mark a
    // wrong key test the range themselves.
    key = std::clamp(key, 0, 127);
    int32_t pw = 0, ph = 0;
    GetKeyboardSize(pw, ph);
    const double f = static_cast<double>(pw) / kReferenceWidth;
    const Rect strip = GetKeyboardArea();
    const int32_t dx = key / 12 * pw + getScrollX() + strip.left;
    const int32_t dy = strip.top;
    const KeyShapeRow& row = kKeyShapes[key % 12];
    const auto place = [&](const Rect& r) {
        return Rect{TruncToInt(f * r.left) + dx, r.top + dy, TruncToInt(f * r.right + 0.5) + dx,
                    r.bottom + dy};
    };
    a = place(row.a);
    b = place(row.b);
}

MatrixMappingControl::Rect MatrixMappingControl::GetHandleRect(const Rect& zone, int32_t type) const {
    const int32_t h = mHandleSize;
    int32_t x = 0, y = 0;
    switch (type) {
    case kHandleTopLeft:
        x = zone.left, y = zone.top;
        break;
    case kHandleTopRight:
        // PaintZone draws the right border in the column zone.right itself, so the handle reaches
        // one pixel past the exclusive edge: with size 4 and a right edge of 432 it covers 429 to
        // 432. The bottom handles do the same vertically.
        x = zone.right - h + 1, y = zone.top;
        break;
    case kHandleBottomLeft:
        x = zone.left, y = zone.bottom - h + 1;
        break;
    case kHandleBottomRight:
        x = zone.right - h + 1, y = zone.bottom - h + 1;
        break;
    default:
        return Rect{};
    }
    return {x, y, x + h, y + h};
}

void MatrixMappingControl::CentreKeyboard() {
    // The viewport read below is current only after the layout has run.
    updateLayout();
    int32_t pw = 0, ph = 0;
    GetKeyboardSize(pw, ph);
    const Rect& view = getViewport();
    const int32_t a = pw * 127 / 12 - (view.right - view.left);
    // With keys of 6 pixels and a view of 400, a is 762 - 400 = 362 and the pane scrolls to -181.
    // When the keyboard fits, the scroll position is left as it is.
    if (a > 0) scrollTo(-(a / 2), getScrollY());
}

// ---- zoom ----

void MatrixMappingControl::SetZoom(float horizontal, float vertical, bool redraw) {
    // Out-of-range and NaN zooms (from a caller, never from the hooks) keep the old value.
    const auto limited = [](float value, float low, float old) {
        // NaN has no place in clamp's ordering, so it has to be caught before it could get into
        // the zoom members.
        return std::isnan(value) ? old : std::clamp(value, low, 1.0f);
    };
    horizontal = limited(horizontal, 0.2f, mZoomX);
    vertical = limited(vertical, 0.125f, mZoomY);
    // The old step and key width must be read before the members change and the new ones after,
    // since both getters work from the members.
    const long double s0 = GetVelocityStep();
    const int32_t k0 = GetKeyWidth();
    mZoomX = horizontal;
    mZoomY = vertical;
    const long double s1 = GetVelocityStep();
    const int32_t k1 = GetKeyWidth();
    // Scaling the offset by the ratio of key widths keeps the same key at the left edge: -180 at 6
    // pixels becomes -300 at 10, key 30 in both cases. The vertical offset follows the velocity
    // step likewise. The tests avoid a division by zero, as with an area of no height, and then
    // keep the offset.
    const int32_t x = k0 > 0 ? Trunc(static_cast<long double>(getScrollX()) * k1 / k0) : getScrollX();
    const int32_t y = s0 > 0 ? Trunc(static_cast<long double>(getScrollY()) * s1 / s0) : getScrollY();
    scrollTo(x, y);
    // The value is 1 when the rows are magnified at least as much as the keys, equal zooms
    // included, and 0 when the keys are magnified more.
    setWheelOrientation(mZoomX >= mZoomY ? 1 : 0);
    if (redraw) invalidate(0);
}

// The distance counts from the stored base, not from the last call, so repeated calls during one
// drag do not add up. From a base of 1.0 a distance of 0.2 gives 0.45.
bool MatrixMappingControl::ZoomHorizontalBy(float distance) {
    SetZoom(std::clamp(mZoomBaseX - 2.75f * distance, 0.25f, 1.0f), mZoomY, true);
    return true;
}

bool MatrixMappingControl::ZoomVerticalBy(float distance) {
    SetZoom(mZoomX, std::clamp(mZoomBaseY - 0.875f * distance, 0.125f, 1.0f), true);
    return true;
}

// Zooming in lowers the value. From 1.0 the steps go to 0.6 and then 0.2, and each one reaches the
// next larger keyboard picture.
bool MatrixMappingControl::ZoomInHorizontal() {
    mZoomBaseX = mZoomX;
    SetZoom(std::max(mZoomBaseX - 0.4f, 0.2f), mZoomY, true);
    return true;
}

bool MatrixMappingControl::ZoomOutHorizontal() {
    mZoomBaseX = mZoomX;
    SetZoom(std::min(mZoomBaseX + 0.4f, 1.0f), mZoomY, true);
    return true;
}

// Seven steps lead from 1.0 to 0.125. They are equal in zoom value but not in row height: the
// first makes rows a seventh taller, the last doubles them.
bool MatrixMappingControl::ZoomInVertical() {
    mZoomBaseY = mZoomY;
    SetZoom(mZoomX, std::max(mZoomBaseY - 0.125f, 0.125f), true);
    return true;
}

bool MatrixMappingControl::ZoomOutVertical() {
    mZoomBaseY = mZoomY;
    SetZoom(mZoomX, std::min(mZoomBaseY + 0.125f, 1.0f), true);
    return true;
}

// Runs at the end of a scroll bar drag, through endFractionDrag, so that the next drag measures
// from the zoom now reached.
bool MatrixMappingControl::StoreZoomBase() {
    mZoomBaseX = mZoomX;
    mZoomBaseY = mZoomY;
    return true;
}

// ---- drawing ----

void MatrixMappingControl::DrawText(Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                                    const std::string& text) {
    const QX::KGL::Font* font = mFont.get();
    // Without a font, as before Attach, or without room, text is left out and the rest of the
    // drawing goes on.
    if (font == nullptr || width <= 0 || height <= 0) return;
    font->drawText(picture, x, y, 0, 0, width, height, text, false);
}

// Paints from back to front: background, pane, grid, keyboard, then the zones, which must come
// after the grid to lie over its lines.
void MatrixMappingControl::Draw(Picture& picture) {
    const Rect& r = getRect();
    picture.fillArea(r.left, r.top, r.right - r.left, r.bottom - r.top, getPaneBackgroundColour());
    // The call names the base class because the control's own drawContent leads back here and
    // would recurse without end.
    ScrollablePaneControl::drawContent(picture);
    // Each part draws inside its area and the update region; the clip comes back after it, also
    // when a part throws.
    {
        QX::KGL::PaneClip clip(picture);
        if (clip.narrow(GetMatrixArea())) DrawGrid(picture);
    }
    {
        QX::KGL::PaneClip clip(picture);
        if (clip.narrow(GetKeyboardArea())) DrawKeyboard(picture);
    }
    {
        QX::KGL::PaneClip clip(picture);
        Rect area = GetMatrixArea();
        // One more row lets the bottom border show, which PaintZone draws at zone.bottom, when a
        // zone ends exactly at the area's lower edge.
        area.bottom += 1;
        if (clip.narrow(area)) DrawZones(picture);
    }
}

void MatrixMappingControl::DrawGrid(Picture& picture) {
    const Rect area = GetMatrixArea();
    const int32_t height = area.bottom - area.top;
    if (height <= 0) return;
    int32_t pw = 0, ph = 0;
    GetKeyboardSize(pw, ph);
    const int32_t kw = pw / 12;
    const QX::KGL::Font* font = mFont.get();
    const int32_t fontHeight = font != nullptr ? font->getHeight() : 0;
    int32_t x = getScrollX() + area.left;
    // Twelve octaves are more than the 128 keys need; the clip set in Draw cuts off what lies
    // outside the area.
    for (int32_t octave = 0; octave < 12; ++octave) {
        picture.drawVLine(x, area.top, height, mOctaveLineColour);
        for (int32_t i = 1; i < 12; ++i)
            picture.drawVLine(x + i * kw, area.top, height, mKeyLineColour);
        // Uses the same octave count as KeyName, so the first line reads "C-2" and the one at key
        // 60 "C3".
        const std::string label = "C" + std::to_string(octave - 2);
        if (font != nullptr)
            DrawText(picture, x, area.bottom - fontHeight, font->getTextWidth(label), fontHeight, label);
        x += pw;
    }
    // Velocity lines at the tops of the rows, at least 32 pixels apart, from 127 at the top of the
    // content.
    const long double s = GetVelocityStep();
    // Distances are measured from the top of the content, not of the view, so the same velocities
    // keep their lines while the pane scrolls. With a step of 2 the lines fall at 0, 32 and 64
    // pixels and read 127, 111 and 95.
    const long double top = static_cast<long double>(area.top) + getScrollY();
    long double y = top;
    long double threshold = 0;
    for (int32_t n = 1; n <= 127; ++n) {
        // Rows run downward, so the first one below the area ends the loop.
        if (y - area.top >= height) break;
        if (y - top >= threshold) {
            const int32_t row = Trunc(y);
            picture.drawHLine(area.left, row, area.right - area.left, mOctaveLineColour);
            // A label is drawn only where its full height fits above the lower edge; its line is
            // drawn in either case.
            if (font != nullptr && y + fontHeight - area.top < height) {
                const std::string label = std::to_string(128 - n);
                DrawText(picture, area.left, row, font->getTextWidth(label), fontHeight, label);
            }
            threshold += 32;
        }
        y += s;
    }
}

void MatrixMappingControl::DrawKeyboard(Picture& picture) {
    const Rect strip = GetKeyboardArea();
    int32_t pw = 0, ph = 0;
    GetKeyboardSize(pw, ph);
    // Without a picture the keys are missing, but the root key is still marked below, at the
    // nominal size.
    if (const Picture* keyboard = GetKeyboardPicture()) {
        for (int32_t octave = 0; octave < 12; ++octave)
            picture.drawFrame(strip.left + getScrollX() + octave * pw, strip.top, *keyboard, 0, nullptr);
    }
    if (const TAudioFileMapEntry* current = CurrentEntry()) {
        const int32_t root = current->GetRootKey();
        // GetKeyShape would clamp a root key outside the range to 0 or 127 and so mark a key that
        // is not the root.
        if (root >= 0 && root <= 127) {
            Rect a, b;
            GetKeyShape(root, a, b);
            for (const Rect& r : {a, b})
                if (!r.isEmpty())
                    picture.fillArea(r.left, r.top, r.right - r.left, r.bottom - r.top, kRootKeyMark);
        }
    }
}

void MatrixMappingControl::DrawZones(Picture& picture) {
    if (mMap != nullptr) {
        // The current entry is held back from the loop and drawn after it, so its handles and
        // readout are not covered by overlapping zones.
        const int32_t selected = mMap->GetSelectedIndex();
        const int32_t count = mMap->GetNumEntries();
        for (int32_t i = 0; i < count; ++i)
            if (i != selected) DrawZone(picture, *mMap->GetEntryAt(i), false);
        if (const TAudioFileMapEntry* current = CurrentEntry()) DrawZone(picture, *current, false);
        // The preview uses the same plan as the drop itself, so it shows the zones that would be
        // added. It lies over the existing zones.
        if (mDropFileCount != 0) {
            for (const DropZone& zone : PlanDrop(mDropFileCount))
                PaintZone(picture,
                          GetZoneRect(zone.lowKey, zone.highKey, zone.lowVelocity, zone.highVelocity),
                          mPreviewFill, mPreviewBorder, std::string());
        }
    }
    // Stands outside the map test, so the rubber band shows without a map too.
    DrawBand(picture);
}

// The right and bottom borders lie on the exclusive edges, so neighbouring zones share one border
// line. A zone from 360 to 432 is filled from 361 to 431 and bordered at 360 and 432. The four
// corner pixels stay unpainted.
void MatrixMappingControl::PaintZone(Picture& picture, const Rect& zone, uint32_t fill, uint32_t border,
                                     const std::string& name) {
    const int32_t l = zone.left, t = zone.top, r = zone.right, b = zone.bottom;
    const int32_t w = r - l, h = b - t;
    if (w > 1 && h > 1) {
        picture.fillArea(l + 1, t + 1, w - 1, h - 1, fill);
        picture.drawHLine(l + 1, t, w - 1, border);
        picture.drawHLine(l + 1, b, w - 1, border);
        picture.drawVLine(l, t + 1, h - 1, border);
        picture.drawVLine(r, t + 1, h - 1, border);
        if (name.empty() || mFont.get() == nullptr) return;
        const int32_t fontHeight = mFont.get()->getHeight();
        // In a zone taller than wide the name runs downward. One narrower than 8 pixels starts its
        // text on the border column to gain a pixel.
        if (w < h) {
            // Down the zone, one character per line.
            const int32_t x = w < 8 ? l : l + 1;
            for (size_t i = 0; i < name.size(); ++i) {
                // Each character takes the font's height plus one pixel: with a height of 10 they
                // start 1, 12 and 23 pixels below the top.
                const int32_t y = t + 1 + static_cast<int32_t>(i) * (fontHeight + 1);
                if (y >= b) break;
                DrawText(picture, x, y, w - 1, b - y, name.substr(i, 1));
            }
        } else {
            DrawText(picture, l + 1, t + 1, w - 1, h - 1, name);
        }
    } else if (w > 1) {
        // A zone one pixel high has no room for a fill or two borders, so a single line stands for
        // it; the next branch does the same for one pixel of width.
        picture.drawHLine(l + 1, t, w - 2, border);
    } else if (h > 1) {
        picture.drawVLine(l, t + 1, h - 2, border);
    } else {
        // One pixel: fillArea keeps to the clip and blends by the border's alpha.
        picture.fillArea(l, t, 1, 1, border);
    }
}

// Preview colours take precedence over the selected ones, and a preview gets no name, handles or
// readout.
void MatrixMappingControl::DrawZone(Picture& picture, const TAudioFileMapEntry& entry, bool preview) {
    const bool selected = entry.IsSelected() != 0;
    uint32_t fill = kZoneFill, border = kZoneBorder;
    if (preview) {
        fill = mPreviewFill;
        border = mPreviewBorder;
    } else if (selected) {
        fill = mSelectedFill;
        border = mSelectedBorder;
    }
    // Stays empty when names are off or the entry has no audio data; PaintZone then draws no text.
    std::string name;
    if (!preview && mShowSampleNames != 0 && entry.GetAudioData() != nullptr)
        name = entry.GetAudioData()->GetFileName().baseName();
    const Rect zone = GetZoneRect(entry);
    PaintZone(picture, zone, fill, border, name);
    if (!selected || preview) return;
    // Relies on the four corner types being consecutive, from 2 to 5.
    for (int32_t type = kHandleTopLeft; type <= kHandleBottomRight; ++type) {
        const Rect handle = GetHandleRect(zone, type);
        picture.fillArea(handle.left, handle.top, handle.right - handle.left, handle.bottom - handle.top,
                         mHandleColour);
    }
    // The readout describes the current entry: drawn once, with it.
    if (&entry == CurrentEntry()) DrawDragReadout(picture);
}

// Shows the values that the running drag changes: key and velocity at a corner, one of them at an
// edge. A move shows none. The values are read from the entry itself, so they follow the drag.
void MatrixMappingControl::DrawDragReadout(Picture& picture) {
    const TAudioFileMapEntry* current = CurrentEntry();
    const QX::KGL::Font* font = mFont.get();
    if (mDragMode == kHitNone || mDragMode == kHitMove || current == nullptr || font == nullptr) return;
    const Rect zone = GetZoneRect(*current);
    const int32_t fontHeight = font->getHeight();
    const auto keyVel = [](int32_t key, int32_t velocity) {
        return "key:" + KeyName(key) + " vel:" + std::to_string(velocity);
    };
    std::string text;
    int32_t anchorX = 0, top = 0;
    // Leaves two pixels between text and edge: with a font height of 12 and an edge at 100 the
    // text covers 86 to 98.
    const auto above = [&](int32_t edge) { return edge - fontHeight - 2; };
    const auto below = [&](int32_t edge) { return edge + 2; };
    const int32_t middleX = zone.left + (zone.right - zone.left) / 2;
    const int32_t middleY = zone.top + (zone.bottom - zone.top) / 2 - fontHeight / 2;
    switch (mDragMode) {
    case kHitTopLeft: {
        const Rect h = GetHandleRect(zone, kHandleTopLeft);
        text = keyVel(current->GetLowKey(), current->GetHighVelocity());
        anchorX = h.left, top = above(h.top);
        break;
    }
    case kHitTopRight: {
        const Rect h = GetHandleRect(zone, kHandleTopRight);
        text = keyVel(current->GetHighKey(), current->GetHighVelocity());
        anchorX = h.left, top = above(h.top);
        break;
    }
    case kHitBottomLeft: {
        const Rect h = GetHandleRect(zone, kHandleBottomLeft);
        text = keyVel(current->GetLowKey(), current->GetLowVelocity());
        anchorX = h.left, top = below(h.bottom);
        break;
    }
    case kHitBottomRight: {
        const Rect h = GetHandleRect(zone, kHandleBottomRight);
        text = keyVel(current->GetHighKey(), current->GetLowVelocity());
        anchorX = h.left, top = below(h.bottom);
        break;
    }
    // A coupled drag shows the same text as a plain one, since only the current entry's own value
    // is given, not the neighbour's.
    case kHitTop:
    case kHitTopCoupled:
        text = "vel:" + std::to_string(current->GetHighVelocity());
        anchorX = middleX, top = above(zone.top);
        break;
    case kHitBottom:
    case kHitBottomCoupled:
        text = "vel:" + std::to_string(current->GetLowVelocity());
        anchorX = middleX, top = below(zone.bottom);
        break;
    case kHitLeft:
    case kHitLeftCoupled:
        text = "key:" + KeyName(current->GetLowKey());
        anchorX = zone.left, top = middleY;
        break;
    case kHitRight:
    case kHitRightCoupled:
        text = "key:" + KeyName(current->GetHighKey());
        anchorX = zone.right, top = middleY;
        break;
    default:
        return;
    }
    const int32_t width = font->getTextWidth(text);
    const Rect area = GetMatrixArea();
    int32_t left = anchorX - width / 2;
    // The text is pushed back inside the area: with a width of 60, an area of 0 to 400 and an
    // anchor at 395, left goes from 365 to 340. The lower limit is applied last, so text wider
    // than the area keeps its beginning visible.
    left = std::max(std::min(left, area.right - width), area.left);
    top = std::max(std::min(top, area.bottom - fontHeight), area.top);
    DrawText(picture, left, top, width, fontHeight, text);
}

void MatrixMappingControl::DrawBand(Picture& picture) {
    if (mBandActive == 0) return;
    // The band can be drawn out in any direction, so its two points are sorted first. Both belong
    // to the frame, hence the added 1 in the lengths.
    const int32_t l = std::min(mBandStart.x, mBandEnd.x), r = std::max(mBandStart.x, mBandEnd.x);
    const int32_t t = std::min(mBandStart.y, mBandEnd.y), b = std::max(mBandStart.y, mBandEnd.y);
    picture.drawHLine(l, t, r - l + 1, kBandColour);
    picture.drawHLine(l, b, r - l + 1, kBandColour);
    // The vertical lines leave out the rows that the horizontal ones have painted: a band from 5
    // to 15 gets verticals from 6 to 14. With no row in between they are skipped.
    if (b - t > 1) {
        picture.drawVLine(l, t + 1, b - t - 1, kBandColour);
        picture.drawVLine(r, t + 1, b - t - 1, kBandColour);
    }
}
