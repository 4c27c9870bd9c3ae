/*
 * Keeps GDI handles together with a linked list of the device contexts that have them selected, so
 * an object can be deselected everywhere before it is deleted. Pens, brushes and fonts create
 * their handle once and hold it until release; a second create does not replace it. The default
 * font, the memory device context and the two holder caches are process-wide state. InitGDI sets
 * up the context and the caches, and ExitGDI undoes both, while the default font has its own pair
 * of functions.
 */
#include "GdiObjects_WIN32.h"

#include <new>

namespace QX::UIA {

// The listener must not be in a list already: its links are overwritten, which would break the old
// list.
void GdiObject::addListener(GdiListener* listener) {
    listener->mpPrevious = nullptr;
    listener->mpNext = mpHead;
    if (mpHead != nullptr) mpHead->mpPrevious = listener;
    mpHead = listener;
}

void GdiObject::removeListener(GdiListener* listener) {
    // A listener with null links that is not the head changes nothing here, so removing it twice
    // does no harm.
    if (listener->mpPrevious != nullptr)
        listener->mpPrevious->mpNext = listener->mpNext;
    else if (mpHead == listener)
        mpHead = listener->mpNext;
    if (listener->mpNext != nullptr) listener->mpNext->mpPrevious = listener->mpPrevious;
    listener->mpPrevious = listener->mpNext = nullptr;
}

void GdiObject::tellListeners() {
    // The head is read afresh each time, because deselect normally takes the listener off the list
    // and clears its links.
    while (mpHead != nullptr) {
        GdiListener* first = mpHead;
        first->deselect();
        // A listener that did not leave is taken off, so that the loop ends.
        if (mpHead == first) removeListener(first);
    }
}

void GdiObject::release() {
    if (mHandle == nullptr) return;
    // Must precede the deletion: GDI does not delete a pen or brush that is still selected into a
    // device context.
    tellListeners();
    DeleteObject(mHandle);
    mHandle = nullptr;
}

void Pen::create(const PenRecord& record) {
    if (mHandle != nullptr) return;
    // COLORREF keeps red in the lowest byte, so 0xFF102030 becomes 0x00302010 and the alpha is
    // dropped.
    const COLORREF colour =
        RGB((record.colour >> 16) & 0xFF, (record.colour >> 8) & 0xFF, record.colour & 0xFF);
    mHandle = CreatePen(PS_SOLID, record.width, colour);
    mRasterOperation = record.mode == 1 ? R2_NOT : record.mode == 2 ? R2_XORPEN : R2_COPYPEN;
}

HBRUSH Brush::create(uint32_t colour) {
    // The colour counts only while there is no handle; later calls return the existing brush.
    if (mHandle == nullptr)
        mHandle = CreateSolidBrush(RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    return getBrush();
}

bool Font::create(const FontDescriptor& d) {
    if (mHandle != nullptr) return false;
    // Flag 8 forces a created font even for this face name.
    if ((d.flags & 8) == 0 && d.face == "ANSI Var") {
        mHandle = GetStockObject(ANSI_VAR_FONT);
        mStock = true;
        return true;
    }
    mHandle =
        CreateFontA(d.height, 0, 0, 0, (d.flags & 1) ? FW_BOLD : FW_NORMAL, (d.flags & 2) ? TRUE : FALSE,
                    (d.flags & 4) ? TRUE : FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, d.face.c_str());
    mStock = false;
    return mHandle != nullptr;
}

void Font::release() {
    if (mHandle == nullptr) return;
    tellListeners();
    // Stock objects belong to the system, so only the handle is forgotten.
    if (!mStock) DeleteObject(mHandle);
    mHandle = nullptr;
    mStock = false;
}

namespace {

Font gDefaultFont;
HDC gMemoryDC = nullptr;
bool gGdiDone = false;

} // namespace

bool InitDefaultFont() {
    // The handle is tested first, because create answers false when a font is held already.
    return gDefaultFont.getHandle() != nullptr || gDefaultFont.create({"ANSI Var", 0, 0});
}

void ExitDefaultFont() {
    gDefaultFont.release();
}

Font& GetDefaultFont() {
    return gDefaultFont;
}

namespace {

struct GdiCache {
    uint32_t colours[MRUGDIObjects::kEntries] = {};
    GdiObject* holders[MRUGDIObjects::kEntries] = {};
    int count = 0;
    bool initialised = false;
};

// Indexed by the Cache values, pens first.
GdiCache gCaches[2];

GdiObject* makeHolder(int cache) {
    if (cache == MRUGDIObjects::kPens) return new (std::nothrow) Pen;
    return new (std::nothrow) Brush;
}

} // namespace

bool MRUGDIObjects::init() {
    for (int c = 0; c < 2; ++c) {
        GdiCache& cache = gCaches[c];
        if (cache.initialised) continue;
        cache.initialised = true; // clear deletes the holders made so far
        for (GdiObject*& holder : cache.holders) {
            holder = makeHolder(c);
            if (holder == nullptr) {
                // Clears both caches, including one that was complete, so init leaves either
                // everything or nothing. Holders not reached yet are null, and deleting them does
                // nothing.
                clear();
                return false;
            }
        }
        cache.count = 0;
    }
    return true;
}

void MRUGDIObjects::clear() {
    for (GdiCache& cache : gCaches) {
        if (!cache.initialised) continue;
        for (int i = 0; i < cache.count; ++i)
            cache.holders[i]->release();
        cache.count = 0;
        for (GdiObject*& holder : cache.holders) {
            delete holder;
            holder = nullptr;
        }
        cache.initialised = false;
    }
}

bool MRUGDIObjects::isInitialised(int cache) {
    // The mask keeps the index within the two caches: 2 reads cache 0.
    return gCaches[cache & 1].initialised;
}

int MRUGDIObjects::count(int cache) {
    return gCaches[cache & 1].count;
}

bool InitGDI() {
    if (gGdiDone) return false;
    gMemoryDC = CreateCompatibleDC(nullptr);
    if (gMemoryDC == nullptr) return false;
    // Set before the caches are made; on failure ExitGDI resets it, so that InitGDI can be tried
    // again.
    gGdiDone = true;
    if (!MRUGDIObjects::init()) {
        ExitGDI();
        return false;
    }
    return true;
}

void ExitGDI() {
    if (gMemoryDC != nullptr) DeleteDC(gMemoryDC);
    gMemoryDC = nullptr;
    MRUGDIObjects::clear();
    gGdiDone = false;
}

HDC GetMemoryDC() {
    return gMemoryDC;
}

} // namespace QX::UIA
