/*
 * Keeps 32-bit pictures, alpha in the top byte, in one memory block and draws fills, lines,
 * copies, frames and tiled borders on them, and reads and writes picture files. The clipped area
 * calls cut their rectangle in limit and hand the rest to the UC area calls, which check nothing
 * and run the fill and copy routines picked by chooseRoutines. Drawing coordinates are relative to
 * the origin, and the clip is kept in the same coordinates. A picture has pixels after create,
 * which the file readers call once they have checked the header.
 */
#include "Picture_UIA.h"

#include "System/SystemInfo_GP.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QX::UIA {

namespace {

// Reverses the four bytes: 0x11223344 becomes 0x44332211.
uint32_t Swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The fill rule for one pixel of a colour whose alpha is neither 0 nor 255.
inline uint32_t FillBlend(uint32_t old, uint32_t colour, uint32_t a) {
    // The weights add up to 256, so blending a colour over itself changes nothing: (255 x 128 +
    // 255 x 128) >> 8 is 255. The result has alpha 0, whatever the old pixel had.
    const uint32_t b = 256 - a;
    const uint32_t r = (((colour >> 16) & 0xFF) * a + ((old >> 16) & 0xFF) * b) >> 8;
    const uint32_t g = (((colour >> 8) & 0xFF) * a + ((old >> 8) & 0xFF) * b) >> 8;
    const uint32_t bl = ((colour & 0xFF) * a + (old & 0xFF) * b) >> 8;
    return r << 16 | g << 8 | bl;
}

// The copy rule for one source pixel.
inline uint32_t CopyBlend(uint32_t old, uint32_t s) {
    const uint32_t a = s >> 24;
    // An opaque pixel is copied with its alpha and a clear one leaves the old pixel whole. Only
    // these two cases keep an alpha; a blended pixel ends with alpha 0.
    if (a == 255) return s;
    if (a == 0) return old;
    // The weights add up to 255 here, not 256 as in the fill rule, so half-transparent white over
    // white gives 255 x 255 >> 8 = 254. The SSE2 version uses the same sum; change both together.
    const uint32_t b = 255 - a;
    const uint32_t r = (((s >> 16) & 0xFF) * a + ((old >> 16) & 0xFF) * b) >> 8;
    const uint32_t g = (((s >> 8) & 0xFF) * a + ((old >> 8) & 0xFF) * b) >> 8;
    const uint32_t bl = ((s & 0xFF) * a + (old & 0xFF) * b) >> 8;
    return r << 16 | g << 8 | bl;
}

// An opaque colour is stored as it is, alpha included, and a colour with alpha 0 changes nothing.
// The SSE2 routine has to give the same pixels.
void FillRunPlain(uint32_t* p, int32_t n, uint32_t colour) {
    const uint32_t a = colour >> 24;
    if (a == 255) {
        std::fill(p, p + n, colour);
    } else if (a != 0) {
        for (int32_t i = 0; i < n; ++i)
            p[i] = FillBlend(p[i], colour, a);
    }
}

void CopyRunPlain(uint32_t* d, const uint32_t* s, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        d[i] = CopyBlend(d[i], s[i]);
}

#if defined(__SSE2__)
constexpr int32_t kStreamingRun = 32;

void FillRunSSE2(uint32_t* p, int32_t n, uint32_t colour) {
    const uint32_t a = colour >> 24;
    if (a == 0) return;
    int32_t i = 0;
    if (a == 255) {
        // Besides sending short runs to the simple fill, this test protects the alignment loop
        // below, which does not check n: it may take up to 3 steps, and at least 32 pixels are
        // there.
        if (n < kStreamingRun) {
            std::fill(p, p + n, colour);
            return;
        }
        // Streaming stores need an address that is a multiple of 16, so the first pixels are
        // written singly until one is reached.
        for (; (reinterpret_cast<uintptr_t>(p + i) & 15) != 0; ++i)
            p[i] = colour;
        const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
        for (; i + 4 <= n; i += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(p + i), c);
        // Streamed stores are weakly ordered; the fence makes them visible before the stores that
        // follow.
        _mm_sfence();
        for (; i < n; ++i)
            p[i] = colour;
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    // The colour's alpha is masked off and its bytes are widened to 16-bit lanes, so that the
    // products below have room.
    const __m128i one = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(colour & 0xFFFFFFu)), zero);
    const __m128i weighted =
        _mm_mullo_epi16(_mm_unpacklo_epi64(one, one), _mm_set1_epi16(static_cast<short>(a)));
    // The largest sum in a lane is 255 x a + 255 x (256 - a) = 65280, which still fits 16 unsigned
    // bits. The shift by 8 is a logical one, so large sums are not taken as negative.
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(256 - a));
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i lo = _mm_unpacklo_epi8(d, zero);
        __m128i hi = _mm_unpackhi_epi8(d, zero);
        lo = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_mullo_epi16(lo, inverse)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_mullo_epi16(hi, inverse)), 8);
        // The mask clears the alpha lane, which would otherwise keep a share of the old alpha and
        // differ from FillBlend.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_and_si128(_mm_packus_epi16(lo, hi), rgb));
    }
    // Up to 3 pixels remain and take the scalar rule, which gives the same values.
    for (; i < n; ++i)
        p[i] = FillBlend(p[i], colour, a);
}

// Two pixels of 16-bit channels: (s x a + d x (255 - a)) >> 8, a per pixel in every lane.
inline __m128i CopyBlendPair(__m128i s, __m128i d, __m128i a) {
    // The largest sum is 255 x 255 = 65025, so the 16-bit lanes cannot overflow.
    const __m128i b = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, b)), 8);
}

void CopyRunSSE2(uint32_t* dst, const uint32_t* src, int32_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        // Both comparisons give a pixel of all ones or all zeros, used below as masks to select
        // without branches.
        const __m128i opaque = _mm_cmpeq_epi32(alpha, full);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        // Puts the alpha into both halves of its pixel, so that unpacking the pixel with itself
        // fills four lanes: 0x80 becomes 0x00800080 and then four times 0x0080.
        const __m128i pairs = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        const __m128i lo = CopyBlendPair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                                         _mm_unpacklo_epi32(pairs, pairs));
        const __m128i hi = CopyBlendPair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                                         _mm_unpackhi_epi32(pairs, pairs));
        const __m128i blended = _mm_and_si128(_mm_packus_epi16(lo, hi), rgb);
        // Takes the source where alpha is 255, the old pixel where it is 0 and the blend
        // elsewhere, the same three cases as CopyBlend.
        const __m128i result = _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)),
                                            _mm_andnot_si128(_mm_or_si128(opaque, clear), blended));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), result);
    }
    CopyRunPlain(dst + i, src + i, n - i);
}
#endif

// Adds the origin to the drawing position to find the pixel in the buffer. The row product is made
// in 64 bits because large pictures exceed 32. There is no range check, so callers must stay
// inside the buffer.
uint32_t* RowAt(Picture& p, int32_t x, int32_t y) {
    return p.getPixels() + static_cast<int64_t>(p.getOriginY() + y) * p.getWidth() + (p.getOriginX() + x);
}

const uint32_t* RowAt(const Picture& p, int32_t x, int32_t y) {
    return p.getPixels() + static_cast<int64_t>(p.getOriginY() + y) * p.getWidth() + (p.getOriginX() + x);
}

// Makes a rectangle routine from a run routine, once for the plain version and once for SSE2. The
// run routine gets at least one pixel and a colour with some alpha.
template <void (*Run)(uint32_t*, int32_t, uint32_t)>
void FillRoutineOf(Picture& p, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    if (width <= 0 || height <= 0 || (colour >> 24) == 0) return;
    for (int32_t row = 0; row < height; ++row)
        Run(RowAt(p, x, y + row), width, colour);
}

template <void (*Run)(uint32_t*, const uint32_t*, int32_t)>
void CopyRoutineOf(Picture& p, int32_t x, int32_t y, int32_t width, int32_t height, const Picture& source,
                   int32_t sourceX, int32_t sourceY) {
    if (width <= 0 || height <= 0) return;
    // Within one picture, rows are taken in the order that reads each before it is overwritten.
    const bool upwards = &p == &source && y > sourceY;
    for (int32_t i = 0; i < height; ++i) {
        const int32_t row = upwards ? height - 1 - i : i;
        uint32_t* d = RowAt(p, x, y + row);
        const uint32_t* s = RowAt(source, sourceX, sourceY + row);
        // Only a transparent source is blended. Otherwise whole rows are moved with their alpha
        // bytes, and memmove allows the two rows to overlap.
        if (source.isTransparent())
            Run(d, s, width);
        else
            std::memmove(d, s, static_cast<size_t>(width) * 4);
    }
}

Picture::Rect Intersect(const Picture::Rect& a, const Picture::Rect& b) {
    Picture::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would have crossed edges; they become the zero rectangle, so
    // later code sees one form of empty.
    if (r.isEmpty()) r = {};
    return r;
}

// Reads count bytes into the buffer; false when fewer arrived.
bool ReadExactly(QX::GP::Stream& stream, uint8_t* buffer, int64_t count) {
    while (count > 0) {
        // readBytes takes an int, so a large count is split into pieces of at most 2^30 bytes. A
        // short piece ends the read as a failure, with part of the buffer already filled.
        const int chunk = static_cast<int>(std::min<int64_t>(count, 1 << 30));
        if (stream.readBytes(buffer, chunk) != chunk) return false;
        buffer += chunk;
        count -= chunk;
    }
    return true;
}

// Blocks above this many bytes are refused before the memory is asked for.
constexpr int64_t kMaxBlock = std::numeric_limits<int64_t>::max() / 4;

} // namespace

// The number of bytes left lets a reader compare a header's sizes with the data before it asks for
// memory. -1 means unknown, for a stream without storage or with a negative size or position; a
// position past the end counts as 0.
int64_t RemainingBytes(QX::GP::Stream& stream) {
    QX::GP::IStorage* storage = stream.getStorage();
    if (storage == nullptr) return -1;
    const long long size = storage->getSize();
    const int position = storage->getPosition();
    if (size < 0 || position < 0) return -1;
    return std::max<int64_t>(0, static_cast<int64_t>(size) - position);
}

// The order of the fields is the file format and has to match write, including top and bottom
// before left and right.
bool PictureProperties::read(QX::GP::Stream& stream) {
    // The leading number, which write sets to 1, is skipped and selects nothing here.
    stream.readInt32();
    mTransparent = stream.readUInt8() != 0;
    mFrameLayout = stream.readInt32();
    mFrameCount = stream.readInt32();
    mBorderFlags = stream.readInt32();
    mTop = stream.readUInt32();
    mBottom = stream.readUInt32();
    mLeft = stream.readUInt32();
    mRight = stream.readUInt32();
    return true;
}

bool PictureProperties::write(QX::GP::Stream& stream) {
    stream.writeInt32(1);
    stream.writeBool(mTransparent);
    stream.writeInt32(mFrameLayout);
    stream.writeInt32(mFrameCount);
    stream.writeInt32(mBorderFlags);
    // The cast keeps the 32 bits as they are, and read takes them back as unsigned.
    stream.writeInt32(static_cast<int32_t>(mTop));
    stream.writeInt32(static_cast<int32_t>(mBottom));
    stream.writeInt32(static_cast<int32_t>(mLeft));
    stream.writeInt32(static_cast<int32_t>(mRight));
    return true;
}

Picture::Picture() {
    chooseRoutines(processorFeatures());
}

Picture::Picture(Picture&& other) noexcept
    : PictureProperties(other), mBlock(std::move(other.mBlock)), mPixels(other.mPixels),
      mBlockSize(other.mBlockSize), mWidth(other.mWidth), mHeight(other.mHeight), mClipping(other.mClipping),
      mClip(other.mClip), mOriginX(other.mOriginX), mOriginY(other.mOriginY), mFill(other.mFill),
      mCopy(other.mCopy) {
    // The block now belongs to the new picture. The source is left without pixels or size, but
    // keeps its routines, so create can be called on it again.
    other.mPixels = nullptr;
    other.mBlockSize = 0;
    other.mWidth = other.mHeight = 0;
}

Picture& Picture::operator=(Picture&& other) noexcept {
    if (this != &other) {
        PictureProperties::operator=(other);
        mBlock = std::move(other.mBlock);
        mPixels = std::exchange(other.mPixels, nullptr);
        mBlockSize = std::exchange(other.mBlockSize, 0);
        mWidth = std::exchange(other.mWidth, 0);
        mHeight = std::exchange(other.mHeight, 0);
        mClipping = other.mClipping;
        mClip = other.mClip;
        mOriginX = other.mOriginX;
        mOriginY = other.mOriginY;
        mFill = other.mFill;
        mCopy = other.mCopy;
    }
    return *this;
}

// On x64 the three bits are added whatever the system information holds, so the SSE2 routines do
// not depend on it having been filled in.
uint32_t Picture::processorFeatures() {
    uint32_t features = QX::GP::SystemInfo::features;
#if defined(__x86_64__) || defined(_M_X64)
    // Every x64 processor has MMX, SSE and SSE2.
    features |= QX::GP::SystemInfo::kMMX | QX::GP::SystemInfo::kSSE | QX::GP::SystemInfo::kSSE2;
#endif
    return features;
}

void Picture::chooseRoutines(uint32_t features) {
    // The plain routines are set first, so both pointers are valid even when the SSE2 bit is
    // missing or the build has no SSE2 code. Both sets give the same pixels.
    mFill = FillRoutineOf<FillRunPlain>;
    mCopy = CopyRoutineOf<CopyRunPlain>;
#if defined(__SSE2__)
    if ((features & QX::GP::SystemInfo::kSSE2) != 0) {
        mFill = FillRoutineOf<FillRunSSE2>;
        mCopy = CopyRoutineOf<CopyRunSSE2>;
    }
#else
    (void)features;
#endif
}

bool Picture::allocate(int32_t width, int32_t height, bool reallocate) {
    if (width < 0 || height < 0) return false;
    const int64_t pixels = static_cast<int64_t>(width) * height;
    // The limit is turned round to the pixel count, so the multiplication by 4 and the added
    // header area on the next line cannot overflow.
    if (pixels > (kMaxBlock - kHeaderArea) / 4) return false;
    const int64_t needed = pixels * 4 + kHeaderArea;
    // A block of the right size is kept, and a larger one too unless the caller wants an exact
    // fit. A kept block still holds its old pixels, while a new one is filled with zeros.
    if (mBlock && (mBlockSize == needed || (mBlockSize > needed && !reallocate))) return true;
    // The old block goes before the new one is asked for, so the two never take memory together;
    // the old picture is lost if the request fails.
    clear();
    // Matters where size_t has 32 bits: the cast below would cut the size and give too small a
    // block.
    if (static_cast<uint64_t>(needed) > std::numeric_limits<size_t>::max()) return false;
    mBlock.reset(new (std::nothrow) uint8_t[static_cast<size_t>(needed)]());
    if (!mBlock) return false;
    mBlockSize = needed;
    // The pixels start after a header area at the front of the same block, so they are freed with
    // it and have no owner of their own.
    mPixels = reinterpret_cast<uint32_t*>(mBlock.get() + kHeaderArea);
    return true;
}

void Picture::clear() {
    mBlock.reset();
    mPixels = nullptr;
    mBlockSize = 0;
    mWidth = 0;
    mHeight = 0;
}

bool Picture::create(int32_t width, int32_t height, bool reallocate) {
    if (!allocate(width, height, reallocate)) {
        // A size that is refused before the old block was dropped would leave the former picture
        // in place; clearing makes every failure end in an empty one.
        clear();
        return false;
    }
    mWidth = width;
    mHeight = height;
    mOriginX = mOriginY = 0;
    // Comes after the size is stored, because the reset clip is made from the width and height.
    resetClip();
    return true;
}

uint32_t Picture::getPixel(int32_t x, int32_t y) const {
    // Positions are those of the buffer: origin and clip play no part here or in setPixel.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) throw std::out_of_range("picture pixel");
    return mPixels[static_cast<int64_t>(y) * mWidth + x];
}

void Picture::setPixel(int32_t x, int32_t y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) throw std::out_of_range("picture pixel");
    mPixels[static_cast<int64_t>(y) * mWidth + x] = colour;
}

int32_t Picture::getFrameWidth() const {
    // Layout 2 has the frames side by side, other values stack them: a width of 96 with 4 frames
    // gives 24. A frame count of 0 or less counts as one, which avoids a division by zero.
    return mFrameLayout == 2 ? mWidth / std::max(1, mFrameCount) : mWidth;
}

int32_t Picture::getFrameHeight() const {
    return mFrameLayout == 2 ? mHeight : mHeight / std::max(1, mFrameCount);
}

void Picture::fill(uint32_t colour) {
    // Overwrites the whole buffer with the colour, alpha included. Unlike fillArea it does not
    // blend and ignores origin and clip.
    if (mPixels != nullptr) std::fill(mPixels, mPixels + static_cast<int64_t>(mWidth) * mHeight, colour);
}

void Picture::flipVertical() {
    // Half the height is enough, as each step swaps two rows. With 5 rows, 0 trades with 4 and 1
    // with 3, and the middle one stays.
    for (int32_t i = 0; i < mHeight / 2; ++i) {
        uint32_t* top = mPixels + static_cast<int64_t>(i) * mWidth;
        uint32_t* bottom = mPixels + static_cast<int64_t>(mHeight - 1 - i) * mWidth;
        std::swap_ranges(top, top + mWidth, bottom);
    }
}

// Clip and origin.

void Picture::resetClip() {
    mClipping = false;
    mClip = {0, 0, mWidth, mHeight};
}

void Picture::setClipRect(const Rect& rect) {
    // The buffer seen from the origin: a 100 x 50 picture with origin (10, 5) covers -10 to 90 and
    // -5 to 45. Negative coordinates are then cut off, so the clip can reach from 0 to 90 and from
    // 0 to 45 at most.
    Rect area{-mOriginX, -mOriginY, mWidth - mOriginX, mHeight - mOriginY};
    if (!area.isEmpty() && area.right > 0 && area.bottom > 0) {
        area.left = std::max(area.left, 0);
        area.top = std::max(area.top, 0);
    } else {
        area = {};
    }
    mClip = Intersect(area, rect);
    mClipping = true;
}

bool Picture::clipRect(Rect& rect, int32_t& cutX, int32_t& cutY) const {
    // A rectangle may come with its edges reversed. It is put in order for the cut and reversed
    // again at the end, so the caller gets back the direction it passed.
    const bool swapX = rect.left > rect.right, swapY = rect.top > rect.bottom;
    if (swapX) std::swap(rect.left, rect.right);
    if (swapY) std::swap(rect.top, rect.bottom);
    const Rect cut = Intersect(rect, mClip);
    if (cut.isEmpty()) {
        rect = {};
        cutX = cutY = 0;
        return false;
    }
    // The cuts are zero or negative: a left edge of -3 against a clip starting at 0 gives -3.
    // copyArea subtracts them to move its source position forward.
    cutX = rect.left - cut.left;
    cutY = rect.top - cut.top;
    rect = cut;
    if (swapX) std::swap(rect.left, rect.right);
    if (swapY) std::swap(rect.top, rect.bottom);
    return true;
}

bool Picture::limit(Rect& rect, int32_t& cutX, int32_t& cutY) const {
    if (mClipping) return clipRect(rect, cutX, cutY);
    // Without clipping the buffer still bounds the drawing.
    const Rect area{-mOriginX, -mOriginY, mWidth - mOriginX, mHeight - mOriginY};
    const Rect cut = Intersect(rect, area);
    // With an empty result these differences mean nothing, so callers must stop at false before
    // using them.
    cutX = rect.left - cut.left;
    cutY = rect.top - cut.top;
    rect = cut;
    return !cut.isEmpty();
}

void Picture::setOrigin(int32_t x, int32_t y) {
    if (!mClipping) {
        mOriginX = x;
        mOriginY = y;
        return;
    }
    // The clip moves against the origin and so stays over the same pixels: with the origin going
    // from 0 to 10, a left edge of 20 becomes 10, and 10 + 10 is column 20 again.
    const int32_t dx = mOriginX - x, dy = mOriginY - y;
    const Rect moved{mClip.left + dx, mClip.top + dy, mClip.right + dx, mClip.bottom + dy};
    mOriginX = x;
    mOriginY = y;
    // Called after the new origin is stored, because setClipRect works out the visible buffer from
    // it. That also cuts off whatever moved to negative coordinates.
    setClipRect(moved);
}

void Picture::restoreClip(const ClipState& state) {
    // The origin is restored first, since setClipRect limits the saved clip by the current origin.
    mOriginX = state.originX;
    mOriginY = state.originY;
    if (state.clipping)
        setClipRect(state.clip);
    else
        resetClip();
}

// Lines and rectangles.

void Picture::fillAreaUC(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    // Passes the rectangle on as it is, so the whole of it must lie inside the buffer. fillArea
    // makes sure of that through limit.
    mFill(*this, x, y, width, height, colour);
}

void Picture::fillArea(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    Rect r{x, y, x + width, y + height};
    int32_t cutX = 0, cutY = 0;
    // Sizes of 0 or less leave before limit is called, which clipRect would otherwise treat as a
    // rectangle with reversed edges.
    if (width <= 0 || height <= 0 || !limit(r, cutX, cutY)) return;
    fillAreaUC(r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
}

void Picture::drawHLineUC(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    fillAreaUC(x, y, length, 1, colour);
}

void Picture::drawVLineUC(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    fillAreaUC(x, y, 1, length, colour);
}

void Picture::drawHLine(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    fillArea(x, y, length, 1, colour);
}

void Picture::drawVLine(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    fillArea(x, y, 1, length, colour);
}

void Picture::plot(int32_t x, int32_t y, uint32_t colour) {
    if (mClip.isEmpty() || x < mClip.left || x >= mClip.right || y < mClip.top || y >= mClip.bottom) return;
    const int64_t bx = static_cast<int64_t>(mOriginX) + x, by = static_cast<int64_t>(mOriginY) + y;
    // The clip alone is not relied on to stay inside the buffer; the position is tested again in
    // buffer coordinates, in 64 bits so that adding the origin cannot overflow.
    if (bx < 0 || by < 0 || bx >= mWidth || by >= mHeight) return;
    // One pixel under the fill rule, so a half-transparent line blends with what is there.
    FillRunPlain(mPixels + by * mWidth + bx, 1, colour);
}

void Picture::lineWalk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    // The start is drawn here and the loops begin at step 1, so no point of the line is drawn
    // twice; with a half-transparent colour a repeated point would blend twice.
    plot(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    // The walk along the longer axis; the other coordinate is the exact value of start + k x
    // slope, truncated towards zero, so that the last step lands on the end point.
    const int64_t dx = std::abs(static_cast<int64_t>(x1) - x0), dy = std::abs(static_cast<int64_t>(y1) - y0);
    // Equal distances take the second branch. Its divisor cannot be 0, because a line of a single
    // point has already returned.
    if (dx > dy) {
        const int32_t step = x1 > x0 ? 1 : -1;
        for (int64_t k = 1; k <= dx; ++k) {
            // From (0, 0) to (4, 2) the steps give 2/4, 4/4, 6/4 and 8/4, so y is 0, 1, 1 and 2.
            // Computing each value from the start keeps rounding errors from adding up.
            const int64_t y = (static_cast<int64_t>(y0) * dx + (static_cast<int64_t>(y1) - y0) * k) / dx;
            plot(static_cast<int32_t>(x0 + step * k), static_cast<int32_t>(y), colour);
        }
    } else {
        const int32_t step = y1 > y0 ? 1 : -1;
        for (int64_t k = 1; k <= dy; ++k) {
            const int64_t x = (static_cast<int64_t>(x0) * dy + (static_cast<int64_t>(x1) - x0) * k) / dy;
            plot(static_cast<int32_t>(x), static_cast<int32_t>(y0 + step * k), colour);
        }
    }
}

void Picture::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    lineWalk(x0, y0, x1, y1, colour);
}

// Takes the same path as drawLine, so it is held to the clip and the buffer too, unlike the UC
// area calls.
void Picture::drawLineUC(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    lineWalk(x0, y0, x1, y1, colour);
}

// Copies.

void Picture::copyAreaUC(int32_t x, int32_t y, int32_t width, int32_t height, const Picture& source,
                         int32_t sourceX, int32_t sourceY) {
    // Both rectangles must lie inside their pictures, since the routine computes addresses without
    // checking.
    mCopy(*this, x, y, width, height, source, sourceX, sourceY);
}

void Picture::copyArea(int32_t x, int32_t y, int32_t width, int32_t height, const Picture& source,
                       int32_t sourceX, int32_t sourceY) {
    if (width <= 0 || height <= 0) return;
    Rect r{x, y, x + width, y + height};
    int32_t cutX = 0, cutY = 0;
    if (!limit(r, cutX, cutY)) return;
    // Subtracting the zero or negative cut skips the hidden source pixels: a copy to x = -3 that
    // starts at 0 has a cut of -3 and begins at source column 3.
    sourceX -= cutX;
    sourceY -= cutY;
    // The part of the source rectangle outside the source picture is left out.
    const int64_t sx = static_cast<int64_t>(source.mOriginX) + sourceX;
    const int64_t sy = static_cast<int64_t>(source.mOriginY) + sourceY;
    // The columns and rows that lie before the source picture's first ones: with sx = -2, two
    // columns are left out and the target moves right by two.
    const int64_t left = std::max<int64_t>(0, -sx), top = std::max<int64_t>(0, -sy);
    // The right side is cut at the source's edge before the skipped left columns are taken off.
    // For a width of 10, sx = -2 and a source 6 wide this is min(10, 8) - 2 = 6.
    const int64_t w = std::min<int64_t>(r.right - r.left, source.mWidth - sx) - left;
    const int64_t h = std::min<int64_t>(r.bottom - r.top, source.mHeight - sy) - top;
    if (w <= 0 || h <= 0) return;
    copyAreaUC(static_cast<int32_t>(r.left + left), static_cast<int32_t>(r.top + top),
               static_cast<int32_t>(w), static_cast<int32_t>(h), source, static_cast<int32_t>(sourceX + left),
               static_cast<int32_t>(sourceY + top));
}

void Picture::drawFrame(int32_t x, int32_t y, const Picture& source, int32_t frame, const Rect* sourceRect) {
    int32_t sx = sourceRect != nullptr ? sourceRect->left : 0;
    int32_t sy = sourceRect != nullptr ? sourceRect->top : 0;
    int32_t w = sourceRect != nullptr ? sourceRect->right - sourceRect->left : source.mWidth;
    int32_t h = sourceRect != nullptr ? sourceRect->bottom - sourceRect->top : source.mHeight;
    const int32_t count = source.mFrameCount;
    // A picture of fewer than two frames is copied as a whole, and the frame number is ignored.
    if (count < 2) {
        copyArea(x, y, w, h, source, sx, sy);
        return;
    }
    // Frame numbers outside the range take the nearest frame: of 4 frames, 7 shows the last one
    // and -1 the first.
    const int32_t index = std::clamp(frame, 0, count - 1);
    // A given source rectangle is counted from the corner of the frame, so the frame's offset is
    // added to it.
    if (source.mFrameLayout == 2)
        sx += index * source.getFrameWidth();
    else
        sy += index * source.getFrameHeight();
    // Without a rectangle the size is that of one frame, not of the whole picture set above.
    if (sourceRect == nullptr) {
        w = source.getFrameWidth();
        h = source.getFrameHeight();
    }
    if (sx < source.mWidth && sy < source.mHeight) copyArea(x, y, w, h, source, sx, sy);
}

void Picture::pieceRow(const Rect& d, int32_t y, int32_t height, const Picture& p, int32_t sx, int32_t sy,
                       int32_t left, int32_t right, int32_t middle) {
    // The column where the right piece should start; the middle fills the space up to it.
    const int32_t x1 = d.right - right;
    int32_t x = d.left;
    if (left > 0) {
        copyArea(x, y, left, height, p, sx, sy);
        x += left;
    }
    while (x < x1) {
        // The middle piece is repeated, not stretched, and the last one is cut. For a target of 0
        // to 50, edges of 5 and a middle of 16, the widths are 16, 16 and 8. A middle of 0 would
        // loop forever, so drawPicture returns before that can happen.
        const int32_t w = std::min(x1 - x, middle);
        copyArea(x, y, w, height, p, sx + left, sy);
        x += w;
    }
    // In a target narrower than both edges, this piece starts after the left one and runs past the
    // target; the clip set by drawPicture cuts it.
    if (right > 0) copyArea(x, y, right, height, p, sx + left + middle, sy);
}

void Picture::drawPicture(const Rect& destination, const Picture& source, int32_t frame, const Rect* clip) {
    const Rect& d = destination;
    // Kept because clipTo changes the picture's own clip; each path that calls it ends with
    // restoreClip.
    const ClipState saved = saveClip();
    // Drawing inside the rectangle, limited by the current clip when clipping is on.
    auto clipTo = [&](const Rect& r) { setClipRect(mClipping ? Intersect(r, mClip) : r); };
    // Without border flags the frame is drawn once at its own size from the top left corner; it is
    // not repeated to fill the target.
    if (source.mBorderFlags == 0) {
        if (clip == nullptr) {
            drawFrame(d.left, d.top, source, frame, nullptr);
            return;
        }
        clipTo(*clip);
        drawFrame(d.left, d.top, source, frame, nullptr);
        restoreClip(saved);
        return;
    }
    Rect whole = d;
    if (d.right - d.left == source.mWidth && d.bottom - d.top == source.mHeight) {
        if (clip == nullptr) {
            drawFrame(d.left, d.top, source, frame, nullptr);
            clip = &whole;
        } else if (clip->right - clip->left == source.mWidth && clip->bottom - clip->top == source.mHeight) {
            drawFrame(clip->left, clip->top, source, frame, nullptr);
        }
    }
    // The corner of the chosen frame in the source, to which the positions of the border pieces
    // are added.
    int32_t fx = 0, fy = 0;
    if (source.mFrameCount >= 2) {
        const int32_t index = std::clamp(frame, 0, source.mFrameCount - 1);
        if (source.mFrameLayout == 2)
            fx = index * source.getFrameWidth();
        else
            fy = index * source.getFrameHeight();
    }
    // Bit 1 turns on the top and bottom borders and bit 2 the left and right ones. A side that is
    // off counts as 0, and its pixels belong to the middle.
    const bool topBottom = (source.mBorderFlags & 1) != 0, leftRight = (source.mBorderFlags & 2) != 0;
    const int64_t top = topBottom ? source.mTop : 0, bottom = topBottom ? source.mBottom : 0;
    const int64_t left = leftRight ? source.mLeft : 0, right = leftRight ? source.mRight : 0;
    // Worked out in 64 bits because the border sizes are unsigned 32-bit values; a border larger
    // than the frame gives a negative middle instead of wrapping.
    const int64_t middleWidth = source.getFrameWidth() - left - right;
    const int64_t middleHeight = source.getFrameHeight() - top - bottom;
    // A frame of 20 with borders of 12 and 8 has no middle left to repeat. The clip has not been
    // changed yet, so nothing needs restoring.
    if (middleWidth <= 0 || middleHeight <= 0) return;
    const auto l = static_cast<int32_t>(left), r = static_cast<int32_t>(right);
    const auto t = static_cast<int32_t>(top), b = static_cast<int32_t>(bottom);
    const auto mw = static_cast<int32_t>(middleWidth), mh = static_cast<int32_t>(middleHeight);

    clipTo(clip != nullptr ? *clip : d);
    const int32_t y1 = d.bottom - b;
    if (t > 0) pieceRow(d, d.top, t, source, fx, fy, l, r, mw);
    int32_t y = d.top + t;
    // Works down the target as pieceRow works across it: the middle band is repeated at its own
    // height, and the last one is cut at the bottom border.
    while (y < y1) {
        const int32_t h = std::min(y1 - y, mh);
        pieceRow(d, y, h, source, fx, fy + t, l, r, mw);
        y += h;
    }
    // Starts at y, where the middle ended. In a target too low for both borders it follows the top
    // one directly, and the clip cuts the rest.
    if (b > 0) pieceRow(d, y, b, source, fx, fy + t + mh, l, r, mw);
    restoreClip(saved);
}

// Recolours a picture whose channels are weights: green says how much of colourB is used, blue how
// much of colourA, and red is added to all three channels as plain brightness.
void Picture::tint(uint32_t colourA, uint32_t colourB) {
    const int64_t count = static_cast<int64_t>(mWidth) * mHeight;
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t p = mPixels[i];
        // Clear pixels are left alone only in a picture marked as transparent; otherwise alpha has
        // no meaning and they are tinted too.
        if (mTransparent && (p >> 24) == 0) continue;
        const uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        uint32_t out = p & 0xFF000000u;
        for (int shift = 16; shift >= 0; shift -= 8) {
            const uint32_t a = (colourA >> shift) & 0xFF, b = (colourB >> shift) & 0xFF;
            // With red and green 0, blue 128 and a colourA channel of 200, the result is 200 x 128
            // / 255 = 100. The sum can exceed 255 and is capped, so it does not spill into the
            // next channel.
            out |= std::min<uint32_t>(255, red + (green * b + blue * a) / 255) << shift;
        }
        mPixels[i] = out;
    }
}

// Files.

bool Picture::readTGA(QX::GP::Stream& stream, bool checkTransparency) {
    // The header fields are read one after another, including those not used, because each read
    // moves the stream to the next field.
    const int idLength = stream.readUInt8();
    stream.readUInt8(); // colour map type
    stream.readUInt8(); // image type
    stream.readInt16(); // colour map start
    stream.readInt16(); // colour map length
    stream.readUInt8(); // colour map entry size
    stream.readInt16(); // x origin
    stream.readInt16(); // y origin
    const int32_t width = stream.readInt16();
    const int32_t height = stream.readInt16();
    const int depth = stream.readUInt8();
    const int descriptor = stream.readUInt8();
    const int bytesPerPixel = depth / 8;
    const int64_t count = static_cast<int64_t>(width) * height;
    // The image id follows the header; the pixels follow it.
    uint8_t id[255];
    if (idLength > 0 && stream.isGood() && !ReadExactly(stream, id, idLength)) {
        failRead();
        return false;
    }
    // Measured after the image id, so that only bytes available for pixels are counted.
    const int64_t remaining = RemainingBytes(stream);
    // The pixel data must fit in what remains before create asks for memory. create comes last, so
    // the old picture's block is not replaced for a header that fails these tests.
    if (!stream.isGood() || (depth != 16 && depth != 24 && depth != 32) || remaining < 0 ||
        count * bytesPerPixel > remaining || !create(width, height, true)) {
        failRead();
        return false;
    }
    if (checkTransparency) mTransparent = false;
    const bool little = stream.getByteOrder() == QX::GP::kByteOrderLittleEndian;
    auto* bytes = reinterpret_cast<uint8_t*>(mPixels);
    // The stored pixels go to the end of the buffer and are widened in place from the start: pixel
    // i is written below the bytes of pixel i + 1.
    const int64_t offset = count * (4 - bytesPerPixel);
    // Ten 24-bit pixels take 30 bytes, which go to offset 10 of the 40-byte buffer.
    if (!ReadExactly(stream, bytes + offset, count * bytesPerPixel)) {
        failRead();
        return false;
    }
    const uint8_t* in = bytes + offset;
    for (int64_t i = 0; i < count; ++i, in += bytesPerPixel) {
        // The pixel is put together here and stored at the end of the step, since its target may
        // overlap the bytes it is read from.
        uint32_t pixel = 0;
        if (depth == 32) {
            std::memcpy(&pixel, in, 4);
            if (!little) pixel = Swap32(pixel);
            // One pixel that is not fully opaque is enough to mark the picture as transparent.
            if (checkTransparency && (pixel >> 24) != 0xFF) mTransparent = true;
        } else if (depth == 24) {
            pixel =
                0xFF000000u | static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[1]) << 8 | in[0];
        } else {
            const uint32_t v = little ? (in[0] | in[1] << 8) : (in[1] | in[0] << 8);
            // Each channel has five bits, which move to the top of its byte: 0x7FFF becomes
            // 0xFFF8F8F8. The value 0 means a clear pixel, while 0x8000 gives opaque black.
            if (v != 0)
                pixel = 0xFF000000u | (v & 0x1Fu) << 3 | (v & 0x3E0u) << 6 | (v & 0x7C00u) << 9;
            else if (checkTransparency)
                mTransparent = true;
        }
        mPixels[i] = pixel;
    }
    // Bit 0x20 of the descriptor says the top row comes first. Without it the rows are stored from
    // the bottom, and the picture is turned over.
    if ((descriptor & 0x20) == 0) flipVertical();
    return true;
}

int64_t Picture::writeTGA(QX::GP::Stream& stream) const {
    // The header has 16 bits for each size, so a larger picture is refused before a byte is
    // written.
    if (mWidth > 0xFFFF || mHeight > 0xFFFF) return 0;
    stream.writeUInt8(0);
    stream.writeUInt8(0);
    // Image type 2: uncompressed true colour.
    stream.writeUInt8(2);
    stream.writeInt16(0);
    stream.writeInt16(0);
    stream.writeUInt8(0);
    stream.writeInt16(0);
    stream.writeInt16(0);
    stream.writeInt16(mWidth);
    stream.writeInt16(mHeight);
    stream.writeUInt8(32);
    // A descriptor of 0 means the bottom row comes first. The loop below writes the rows in that
    // order, and readTGA turns them back.
    stream.writeUInt8(0);
    uint8_t row[4096];
    constexpr int32_t kChunk = sizeof(row) / 4;
    for (int32_t y = mHeight - 1; y >= 0; --y) {
        const uint32_t* in = mPixels + static_cast<int64_t>(y) * mWidth;
        for (int32_t x = 0; x < mWidth; x += kChunk) {
            // The buffer holds 1024 pixels, so a row of 2500 is written in pieces of 1024, 1024
            // and 452.
            const int32_t n = std::min(kChunk, mWidth - x);
            // Splitting the pixel with shifts puts the low byte first on every machine, whatever
            // its byte order.
            for (int32_t i = 0; i < n; ++i)
                for (int b = 0; b < 4; ++b)
                    row[i * 4 + b] = static_cast<uint8_t>(in[x + i] >> (8 * b));
            stream.writeBytes(row, n * 4);
        }
    }
    return static_cast<int64_t>(mWidth) * mHeight * 4 + kTgaHeaderBytes;
}

bool Picture::readBMP(QX::GP::Stream& stream) {
    QX::GP::IStorage* storage = stream.getStorage();
    // The data offset in the header counts from the start of the bitmap, which need not be the
    // start of the stream.
    const int start = storage != nullptr ? storage->getPosition() : -1;
    const int b = stream.readUInt8();
    const int m = stream.readUInt8();
    stream.readInt32(); // file size
    stream.readInt16(); // reserved
    stream.readInt16();
    const int64_t dataOffset = static_cast<uint32_t>(stream.readInt32());
    const int32_t headerSize = stream.readInt32();
    const int32_t width = stream.readInt32();
    const int32_t storedHeight = stream.readInt32();
    stream.readInt16(); // planes
    const int bitCount = stream.readInt16();
    for (int i = 0; i < 6; ++i)
        stream.readInt32(); // compression, image size, resolutions, colours
    const bool topDown = storedHeight < 0;
    // A negative height marks rows stored from the top. It is negated in 64 bits because the
    // lowest 32-bit value has no positive counterpart; the result is then refused as too large.
    const int64_t height = topDown ? -static_cast<int64_t>(storedHeight) : storedHeight;
    const int bytesPerPixel = bitCount / 8;
    // Rows are padded to a multiple of 4 bytes, and for 3-byte pixels the padding equals width %
    // 4: a width of 5 takes 15 + 1 = 16 bytes. Rows of 4-byte pixels need none.
    const int64_t rowBytes = static_cast<int64_t>(width) * bytesPerPixel + (bitCount == 24 ? width % 4 : 0);
    bool good = stream.isGood() && start >= 0 && b == 'B' && m == 'M' && headerSize == 40 && width >= 0 &&
                height <= std::numeric_limits<int32_t>::max() && (bitCount == 24 || bitCount == 32);
    // The pixel data must lie inside the stream.
    if (good) {
        // The storage cannot be null here, as good requires a start of at least 0.
        const int64_t size = storage->getSize();
        // The height is compared with the number of rows that fit, by division, so that no product
        // of height and row size can overflow. The seek comes last, once the position is known to
        // fit an int.
        good = size >= 0 && start + dataOffset <= size &&
               (rowBytes == 0 || height <= (size - (start + dataOffset)) / rowBytes) &&
               start + dataOffset <= std::numeric_limits<int>::max() &&
               stream.seek(static_cast<int>(start + dataOffset));
    }
    // A picture without pixels has no rows to read.
    if (good && (width == 0 || height == 0)) return create(0, 0, true);
    if (!good || !create(width, static_cast<int32_t>(height), true)) {
        failRead();
        return false;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(mPixels);
    if (bitCount == 32) {
        // These rows have no padding, so the whole picture is read at once, straight into its
        // place.
        if (!ReadExactly(stream, bytes, rowBytes * height)) {
            failRead();
            return false;
        }
        // The bytes were read raw, low byte first, so with the other byte order each pixel is
        // turned round.
        if (stream.getByteOrder() != QX::GP::kByteOrderLittleEndian)
            for (int64_t i = 0; i < static_cast<int64_t>(width) * height; ++i)
                mPixels[i] = Swap32(mPixels[i]);
    } else {
        // Each row goes to the end of its own row of pixels and is widened in place from the start.
        uint8_t padding[3];
        for (int64_t y = 0; y < height; ++y) {
            uint32_t* out = mPixels + y * width;
            // A row has room for 4 x width bytes, and its 3 x width stored bytes take the end, so
            // they start width bytes in. Each pixel is then written no further than the bytes
            // already read.
            uint8_t* in = reinterpret_cast<uint8_t*>(out) + width;
            if (!ReadExactly(stream, in, static_cast<int64_t>(width) * 3) ||
                !ReadExactly(stream, padding, width % 4)) {
                failRead();
                return false;
            }
            for (int32_t x = 0; x < width; ++x, in += 3)
                out[x] = 0xFF000000u | static_cast<uint32_t>(in[2]) << 16 |
                         static_cast<uint32_t>(in[1]) << 8 | in[0];
        }
    }
    // A positive height means the bottom row came first, so the rows are reversed to put the top
    // one at the start.
    if (!topDown) flipVertical();
    return true;
}

} // namespace QX::UIA
