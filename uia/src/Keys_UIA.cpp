/*
 * Translates between Windows virtual keys, scan codes and the library's own key codes. Four lookup
 * tables are filled once from a list of single keys and a few contiguous ranges, and -1 marks
 * entries without a counterpart. Each lookup runs init first, so callers need no setup call.
 * KeyValueOf builds on the lookups to turn a key message into a code with keypad and modifier
 * bits, and can also report the physical key.
 */
#include "Keys_UIA.h"

#include "Events_UIA.h"

namespace QX::UIA {

namespace {

struct KeyRow {
    int code, virtualKey, scan;
};

// The keys that have a code; ranges (digits, letters, keypad digits, function keys) are added by init.
constexpr KeyRow kKeys[] = {
    {1, 0x1B, 0x01},   {2, 0xC0, 0x29},   {3, 0xBD, 0x0C},   {4, 0xBB, 0x0D},   {5, 0x08, 0x0E},
    {6, 0x09, 0x0F},   {7, 0xDB, 0x1A},   {8, 0xDD, 0x1B},   {10, 0xBA, 0x27},  {11, 0xDE, 0x28},
    {12, 0xDC, 0x2B},  {13, 0x0D, 0x1C},  {15, 0xBC, 0x33},  {16, 0xBE, 0x34},  {17, 0xBF, 0x35},
    {19, 0x20, 0x39},  {20, 0x2D, 0x52},  {21, 0x2E, 0x53},  {22, 0x24, 0x47},  {23, 0x23, 0x4F},
    {24, 0x21, 0x49},  {25, 0x22, 0x51},  {128, 0x90, 0xC5}, {129, 0x26, 0x48}, {130, 0x28, 0x50},
    {131, 0x25, 0x4B}, {132, 0x27, 0x4D}, {154, 0x6F, 0xB5}, {155, 0x6A, 0xB7}, {156, 0x6D, 0xCA},
    {157, 0x6B, 0xCE}, {171, 0x7A, 0x57}, {172, 0x7B, 0x58},
};
// Set-1 scan codes of the letters A-Z, of the digits 0-9 and of keypad 0-9.
constexpr int kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                  0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                  0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr int kDigitScans[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
// These are the plain scan codes with 0x80 added, as KeyValueOf does for keypad keys: 0x47 for
// keypad 7 becomes 0xC7. This keeps them apart from the navigation keys.
constexpr int kKeypadScans[10] = {0xD2, 0xCF, 0xD0, 0xD1, 0xCB, 0xCC, 0xCD, 0xC7, 0xC8, 0xC9};

// One more than the highest code, 172.
constexpr int kCodes = 173;
int gCodeToVirtual[kCodes];
int gCodeToScan[kCodes];
int gVirtualToCode[256];
int gScanToCode[256];
bool gDone = false;

// Fills both directions at once; if two keys shared a virtual key or scan code, the later entry
// would win the reverse lookup.
void enter(int code, int virtualKey, int scan) {
    gCodeToVirtual[code] = virtualKey;
    gCodeToScan[code] = scan;
    gVirtualToCode[virtualKey] = code;
    gScanToCode[scan] = code;
}

} // namespace

bool KeysWin32::init() {
    if (gDone) return true;
    for (int& v : gCodeToVirtual)
        v = -1;
    for (int& v : gCodeToScan)
        v = -1;
    for (int& v : gVirtualToCode)
        v = -1;
    for (int& v : gScanToCode)
        v = -1;
    for (const KeyRow& row : kKeys)
        enter(row.code, row.virtualKey, row.scan);
    // The third range covers only F1 to F10, codes 161 to 170. The scan codes of F11 and F12 do
    // not follow on from 0x44, so those two are rows of the table.
    for (int i = 0; i < 10; ++i) {
        enter(48 + i, 0x30 + i, kDigitScans[i]);
        enter(144 + i, 0x60 + i, kKeypadScans[i]);
        enter(161 + i, 0x70 + i, 0x3B + i);
    }
    for (int i = 0; i < 26; ++i)
        enter(65 + i, 0x41 + i, kLetterScans[i]);
    gDone = true;
    return true;
}

int KeysWin32::codeFromVirtualKey(int virtualKey) {
    init();
    return virtualKey >= 0 && virtualKey < 256 ? gVirtualToCode[virtualKey] : -1;
}
int KeysWin32::codeFromScan(int scan) {
    init();
    return scan >= 0 && scan < 256 ? gScanToCode[scan] : -1;
}
int KeysWin32::virtualKeyFromCode(int code) {
    init();
    return code >= 0 && code < kCodes ? gCodeToVirtual[code] : -1;
}
int KeysWin32::scanFromCode(int code) {
    init();
    return code >= 0 && code < kCodes ? gCodeToScan[code] : -1;
}

int32_t ModifierBitsOf(bool shift, bool ctrl, bool alt, bool windowsKey) {
    int32_t bits = (shift ? kShiftBit : 0) | (ctrl ? kCtrlBit : 0) | (alt ? kAltBit : 0);
    // The Windows key is recorded only together with Shift, Ctrl or Alt; alone it gives zero.
    if (bits != 0 && windowsKey) bits |= kWindowsKeyBit;
    return bits;
}

// Takes the flags in the layout of a key message's lParam. Virtual key 0x24 with scan 0x47 and no
// extended flag is the keypad's: the result is code 22 with kKeypadBit, and the physical key is
// 151, keypad 7. With the extended flag both are plain 22.
int32_t KeyValueOf(int virtualKey, uint32_t keyFlags, int32_t modifiers, int32_t* physicalKey) {
    const int code = KeysWin32::codeFromVirtualKey(virtualKey);
    int scan = static_cast<int>((keyFlags >> 16) & 0xFF);
    const bool extended = (keyFlags & 0x01000000u) != 0;
    // Keypad Enter is the extended Enter; the navigation keys without the extended flag are the
    // keypad's (Num Lock off); the keypad's own virtual keys are 0x60-0x6F.
    const bool keypad = (virtualKey == 0x0D && extended) ||
                        (!extended && ((virtualKey >= 0x21 && virtualKey <= 0x28) || virtualKey == 0x2D ||
                                       virtualKey == 0x2E)) ||
                        (virtualKey >= 0x60 && virtualKey <= 0x6F);
    if (keypad) scan |= 0x80;
    // Written before the check of the code, so the caller gets the physical key even when the
    // result is -1.
    if (physicalKey) *physicalKey = KeysWin32::codeFromScan(scan);
    if (code < 0) return -1;
    return code | (keypad ? kKeypadBit : 0) | modifiers;
}

} // namespace QX::UIA
