// The key codes of the UI library (1 to 172) and their Win32 virtual keys and set-1 scan codes.
// A key without a code makes no key event. The tables are plain data: every platform builds them.
#pragma once

#include <cstdint>

namespace QX::UIA {

class KeysWin32 {
public:
    // Fills the four look-up tables once; later calls do nothing. True.
    static bool init();
    // Code of a virtual key (0-255) or of a scan code (keypad keys with 0x80 set), or -1.
    static int codeFromVirtualKey(int virtualKey);
    static int codeFromScan(int scan);
    // Virtual key or scan code of a code (1-172), or -1.
    static int virtualKeyFromCode(int code);
    static int scanFromCode(int code);
};

// The modifier bits of a key value: Shift, Ctrl, Alt, and the Windows key only together with one of
// those three.
int32_t ModifierBitsOf(bool shift, bool ctrl, bool alt, bool windowsKey);

// The key value of a key message: virtualKey and keyFlags (the message's second parameter: scan
// code in bits 16-23, extended key in bit 24) with the given modifier bits ORed in, or -1 when the
// virtual key has no code. physicalKey receives the code of the key's position (-1 without one).
int32_t KeyValueOf(int virtualKey, uint32_t keyFlags, int32_t modifiers, int32_t* physicalKey);

} // namespace QX::UIA
