// TStr: the program's 8-bit text type.
//
// The text lives in an owned heap block of length + 2 bytes: byte 0 holds the length capped at 255
// (so the block can be handed where a counted short string is expected), then the text, then a
// terminating zero. The full length is kept beside it; a text longer than 255 bytes is kept whole.
#pragma once

#include <cstdint>

// Format's arguments are checked as printf's: gcc names the C99 formats that the MinGW runtime
// implements here gnu_printf, clang (host builds only) printf.
#if defined(__clang__)
#define TSTR_FORMAT_CHECK __attribute__((format(printf, 2, 3)))
#else
#define TSTR_FORMAT_CHECK __attribute__((format(gnu_printf, 2, 3)))
#endif

class TStr {
public:
    // Largest text that Format and the formatting constructor produce; longer output is cut here.
    static constexpr int kMaxFormatLength = 4607;
    // Count for Mid that takes everything up to the end.
    static constexpr int kToEnd = 0x3FFFFFFF;

    // The empty string (it still owns a buffer: length byte 0 and the terminator).
    TStr();
    // The C text up to its first zero byte; no formatting ('%' is copied like any character).
    TStr(const char* text);
    // printf-style formatting, as Format (chosen when arguments follow the format; a lone text is
    // never taken for a format).
    template <class... Args>
    requires(sizeof...(Args) > 0) TStr(const char* format, Args... args) : TStr() { Format(format, args...); }
    // The name of a MIDI note with its octave: 60 is "C3", 61 "C#3", 0 "C-2", -1 "B-3".
    explicit TStr(int note);
    // The string-table entry of the id (empty when there is none).
    explicit TStr(unsigned id);
    TStr(const TStr& other);
    virtual ~TStr();

    TStr& operator=(const TStr& other);
    TStr& operator=(const char* text);
    // Copies exactly count bytes (zero bytes included) and adds the terminator. A null source or a
    // negative count leaves the string unchanged.
    void Assign(const char* source, int count);
    TStr& operator+=(const TStr& other);
    // Replaces the text by printf-style output of at most kMaxFormatLength characters.
    void Format(const char* format, ...) TSTR_FORMAT_CHECK;

    // The buffer, length byte first.
    char* GetBuffer() { return buffer_; }
    const char* GetBuffer() const { return buffer_; }
    // The zero-terminated text.
    const char* GetText() const { return buffer_ != nullptr ? buffer_ + 1 : ""; }
    int32_t GetLength() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }

    // Byte-wise, case-sensitive comparison of the texts up to their terminators.
    bool operator==(const TStr& other) const;
    bool operator!=(const TStr& other) const { return !(*this == other); }

    // Index of the first (first true) or last occurrence of c; -1 when it does not occur.
    int32_t Find(char c, bool first) const;
    // Index of the first occurrence of pattern; -1 when absent; an empty pattern is found at 0.
    int32_t FindText(const TStr& pattern) const;
    // The substring from start with at most count bytes (kToEnd: up to the end). A start outside
    // 0 .. length gives the empty string.
    TStr Mid(int start, int count) const;

    // Lower-cases A to Z; no other byte changes.
    void ToLower();
    void ReplaceChar(char from, char to);
    void RemoveChar(char c);
    // Grows the text to n bytes with fill, in front of the text or behind it; nothing happens when
    // the text has n bytes or more.
    void PadTo(int n, char fill, bool atFront);

    // The text of a value for a display: mode 3 and 4 are the short forms, any other mode the long
    // one; fixed selects fixed-point formats.
    void SetNumber(float value, int mode, bool fixed);
    // The text becomes the string-table entry of the id (empty when there is none). Answers true.
    bool LoadString(unsigned id);

private:
    // Installs a new buffer holding count bytes of source (source may point into the old buffer).
    void Replace(const char* source, int count);

    char* buffer_ = nullptr;
    int32_t length_ = 0;
};

TStr operator+(const TStr& a, const TStr& b);

// Replaces every occurrence of find in text by replacement. The replacement itself is never searched
// again; an empty find leaves text unchanged.
void ReplaceText(TStr& text, const TStr& find, const TStr& replacement);
