// GDI objects that know which device contexts have them selected (pens, brushes, fonts), the
// process-wide default font and memory device context.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace QX::UIA {

// One user of a GDI object: a device context's selection of it. Told to deselect when the object
// goes away; it then selects the stock object and leaves the object's list.
class GdiListener {
public:
    virtual ~GdiListener() = default;
    virtual void deselect() = 0;

    GdiListener* mpPrevious = nullptr;
    GdiListener* mpNext = nullptr;
};

class GdiObject {
public:
    GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    virtual ~GdiObject() { release(); }

    HGDIOBJ getHandle() const { return mHandle; }
    // Puts the listener at the head of the list; removes it from the list.
    void addListener(GdiListener* listener);
    void removeListener(GdiListener* listener);
    GdiListener* firstListener() const { return mpHead; }
    // Tells every listener (each leaves the list), then deletes the object; nothing without one.
    virtual void release();

protected:
    void tellListeners();

    GdiListener* mpHead = nullptr;
    HGDIOBJ mHandle = nullptr;
};

// A pen's description: colour 0xAARRGGBB, width, mode 0 copy, 1 invert, 2 xor.
struct PenRecord {
    uint32_t colour = 0xFF000000u;
    int width = 1;
    int mode = 0;
};

class Pen : public GdiObject {
public:
    // Makes the solid pen on first use (later calls keep it) and its raster operation by the mode.
    void create(const PenRecord& record);
    HPEN getPen() const { return static_cast<HPEN>(mHandle); }
    int getRasterOperation() const { return mRasterOperation; }

private:
    int mRasterOperation = R2_COPYPEN;
};

class Brush : public GdiObject {
public:
    // The brush's handle; made first as a solid brush of the colour (0xAARRGGBB, alpha dropped).
    HBRUSH create(uint32_t colour);
    HBRUSH getBrush() const { return static_cast<HBRUSH>(mHandle); }
};

// Style flags: 1 bold, 2 italic, 4 underline, 8 never the stock font.
struct FontDescriptor {
    std::string face;
    int32_t height = 0;
    int32_t flags = 0;
};

class Font : public GdiObject {
public:
    // False when a font is held already. "ANSI Var" (without flag 8) takes the stock ANSI variable
    // font; anything else is made with CreateFontA. True when the object holds a font.
    bool create(const FontDescriptor& descriptor);
    // Tells the listeners, deletes the font unless it is a stock object.
    void release() override;
    HFONT getFont() const { return static_cast<HFONT>(mHandle); }
    bool isStock() const { return mStock; }

private:
    bool mStock = false;
};

// The default font {"ANSI Var", 0, 0}, made at the library start.
bool InitDefaultFont();
void ExitDefaultFont();
Font& GetDefaultFont();

// Two small caches of GDI objects by colour, pens (solid, width 1) and solid brushes: ten entries
// each, with their holders made at init and deleted at clear.
class MRUGDIObjects {
public:
    static constexpr int kEntries = 10;
    enum Cache : int { kPens = 0, kBrushes = 1 };
    // Makes the holders of every cache not yet set up; false (everything cleared) when one fails.
    static bool init();
    // Releases the objects of the entries in use and deletes the holders.
    static void clear();
    static bool isInitialised(int cache);
    // Entries of the cache in use.
    static int count(int cache);
};

// The memory device context compatible with the screen: false when it is made already or cannot be.
bool InitGDI();
void ExitGDI();
HDC GetMemoryDC();

} // namespace QX::UIA
