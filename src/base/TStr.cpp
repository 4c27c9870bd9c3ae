/*
 * Implements the text type on top of one private routine, Replace, which builds a new block and
 * then swaps it in. Operations that can change the length end there, while ToLower and ReplaceChar
 * keep the length and write into the block directly. Text that is joined, padded or formatted is
 * first assembled in a separate work area, so arguments may point into the string being changed.
 * Searching and copying go by the stored length and so see zero bytes inside the text; comparison
 * stops at the first one.
 */
#include "TStr.h"

#include "StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <stdexcept>
#include <string_view>

namespace {

// Without the cap the cast would wrap: a length of 300 would be stored as 44.
uint8_t lengthByte(int32_t length) {
    return static_cast<uint8_t>(std::min<int32_t>(length, 255));
}

// A length that a TStr can hold (its buffer is length + 2 bytes, the length a 32-bit integer).
int checkedLength(size_t length) {
    // Callers run this check before Replace, so a text that is too long throws while the old
    // content is still in place.
    if (length > static_cast<size_t>(INT32_MAX - 2)) throw std::length_error("TStr: text too long");
    return static_cast<int>(length);
}

// printf-style output into a working buffer of kMaxFormatLength + 1 bytes; longer output is cut.
int formatInto(char (&work)[TStr::kMaxFormatLength + 1], const char* format, va_list args) {
    if (format == nullptr) return 0;
    int n = std::vsnprintf(work, sizeof work, format, args);
    if (n < 0) return 0; // an encoding error gives the empty text
    // vsnprintf returns the length the whole output would have had, so n may be 5000 although work
    // holds only 4607 characters.
    return std::min(n, TStr::kMaxFormatLength);
}

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

} // namespace

TStr::TStr() {
    Replace("", 0);
}

TStr::TStr(const char* text) {
    if (text == nullptr) text = "";
    Replace(text, checkedLength(std::strlen(text)));
}

TStr::TStr(int note) {
    // The remainder takes the sign of the note, so negative notes are shifted up into 0..11. For
    // -1 that gives r = 11, "B", and the octave (-1 - 11) / 12 - 2 = -3; for 60 it gives r = 0 and
    // 60 / 12 - 2 = 3.
    int r = note % 12;
    if (r < 0) r += 12;
    // 64-bit arithmetic: note - r must not overflow for the smallest notes.
    long long octave = (static_cast<long long>(note) - r) / 12 - 2;
    // The longest result is a two-character name with a ten-character octave, so n is the length
    // really written.
    char work[32];
    int n = std::snprintf(work, sizeof work, "%s%lld", kNoteNames[r], octave);
    Replace(work, n);
}

TStr::TStr(unsigned id) {
    Replace("", 0);
    LoadString(id);
}

TStr::TStr(const TStr& other) {
    Replace(other.GetText(), other.length_);
}

TStr::~TStr() {
    delete[] buffer_;
}

// The count must not be negative. For "abc" and 3 the block is five bytes: 3, 'a', 'b', 'c', 0.
void TStr::Replace(const char* source, int count) {
    // The new buffer is complete before the old one is freed: the source may be this string's own
    // text, and an allocation failure leaves the string as it was.
    char* block = new char[static_cast<size_t>(count) + 2];
    block[0] = static_cast<char>(lengthByte(count));
    if (count > 0) std::memcpy(block + 1, source, static_cast<size_t>(count));
    block[count + 1] = '\0';
    delete[] buffer_;
    buffer_ = block;
    length_ = count;
}

TStr& TStr::operator=(const TStr& other) {
    // The test only saves a copy; Replace copes with its own text as source.
    if (this != &other) Replace(other.GetText(), other.length_);
    return *this;
}

TStr& TStr::operator=(const char* text) {
    // Null keeps the present text here, whereas the constructor turns null into the empty text.
    if (text != nullptr) Replace(text, checkedLength(std::strlen(text)));
    return *this;
}

void TStr::Assign(const char* source, int count) {
    if (source == nullptr || count < 0) return;
    Replace(source, count);
}

TStr& TStr::operator+=(const TStr& other) {
    // Both operands are read completely before Replace frees the old block, so s += s works.
    std::string joined;
    joined.reserve(static_cast<size_t>(length_) + static_cast<size_t>(other.length_));
    joined.append(GetText(), static_cast<size_t>(length_));
    joined.append(other.GetText(), static_cast<size_t>(other.length_));
    Replace(joined.data(), checkedLength(joined.size()));
    return *this;
}

void TStr::Format(const char* format, ...) {
    char work[kMaxFormatLength + 1];
    va_list args;
    va_start(args, format);
    int n = formatInto(work, format, args);
    va_end(args);
    // Only now is the old block freed, so an argument may be this string's own GetText().
    Replace(work, n);
}

bool TStr::operator==(const TStr& other) const {
    // A text holding 'a', 0, 'b' therefore equals "a".
    return std::strcmp(GetText(), other.GetText()) == 0;
}

int32_t TStr::Find(char c, bool first) const {
    // The index counts from the first text byte, not from the length byte, and the terminator is
    // outside the view, so it is never found.
    std::string_view text(GetText(), static_cast<size_t>(length_));
    size_t at = first ? text.find(c) : text.rfind(c);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t TStr::FindText(const TStr& pattern) const {
    std::string_view text(GetText(), static_cast<size_t>(length_));
    size_t at = text.find(std::string_view(pattern.GetText(), static_cast<size_t>(pattern.length_)));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

TStr TStr::Mid(int start, int count) const {
    TStr part;
    if (start < 0 || start > length_) return part;
    int available = length_ - start;
    // Taking the smaller count avoids computing start + count, which could overflow. From "abcdef"
    // with start 4 and kToEnd, 2 bytes are taken; a negative count takes none.
    int taken = std::min(count, available);
    if (taken > 0) part.Replace(GetText() + start, taken);
    return part;
}

void TStr::ToLower() {
    // Starts at 1 because byte 0 is the length: a length of 65 looks like 'A' and would be changed
    // to 97.
    for (int32_t i = 1; i <= length_; ++i)
        if (buffer_[i] >= 'A' && buffer_[i] <= 'Z') buffer_[i] = static_cast<char>(buffer_[i] - 'A' + 'a');
}

void TStr::ReplaceChar(char from, char to) {
    // Byte 0 is skipped here too, since the length may happen to equal from.
    for (int32_t i = 1; i <= length_; ++i)
        if (buffer_[i] == from) buffer_[i] = to;
}

void TStr::RemoveChar(char c) {
    std::string kept(GetText(), static_cast<size_t>(length_));
    kept.erase(std::remove(kept.begin(), kept.end(), c), kept.end());
    if (static_cast<int32_t>(kept.size()) != length_) Replace(kept.data(), checkedLength(kept.size()));
}

void TStr::PadTo(int n, char fill, bool atFront) {
    if (length_ >= n) return;
    // Holds just the missing bytes at first, then the text is joined on at the proper end: "42"
    // padded to 5 with '0' in front becomes "00042".
    std::string padded(static_cast<size_t>(n - length_), fill);
    if (atFront)
        padded.append(GetText(), static_cast<size_t>(length_));
    else
        padded.insert(0, GetText(), static_cast<size_t>(length_));
    Replace(padded.data(), n);
}

void TStr::SetNumber(float value, int mode, bool fixed) {
    const double v = value;
    const bool shortForm = mode == 3 || mode == 4;
    const double limit = shortForm ? 9999.9 : 99999.9;
    const double tiny = shortForm ? 0.001 : 0.0001;
    const double magnitude = std::fabs(v);

    // This must come first: infinity would pass for a value beyond the limit, and NaN fails all
    // the comparisons below and would reach the formatting.
    if (!std::isfinite(v)) {
        *this = "naN";
        return;
    }
    if (v >= limit) {
        *this = ">>";
        return;
    }
    if (v <= -limit) {
        *this = "<<";
        return;
    }
    // With fixed set, a tiny value goes on to the formats instead and keeps its decimals, as "0.0"
    // in mode 3.
    if (magnitude < tiny && !fixed) {
        *this = "0";
        return;
    }

    const char* format;
    // With fixed set, 42.37 gives "42.4" and 250 gives "250"; otherwise three significant digits
    // are kept, so 1234 gives "1.23e+03".
    if (mode == 3) {
        if (magnitude < 100)
            format = fixed ? "%2.1f" : "%1.3g";
        else
            format = fixed ? "%3.0f" : "%1.3g";
    } else if (mode == 4) {
        // The fixed formats trade decimals for integer digits to stay at four digits: "5.000",
        // "42.00", "250.0".
        if (magnitude < 10)
            format = fixed ? "%1.3f" : "%1.4g";
        else if (magnitude < 100)
            format = fixed ? "%2.2f" : "%1.4g";
        else
            format = fixed ? "%3.1f" : "%1.4g";
    } else {
        // Here the precision grows with the magnitude: fixed, 0.05 gives "0.050", 0.5 gives
        // "0.5000" and 12.5 gives "12.50000".
        if (magnitude < 0.001)
            format = fixed ? "%3.1f" : "%3.1g";
        else if (magnitude < 0.01)
            format = fixed ? "%3.2f" : "%3.2g";
        else if (magnitude < 0.1)
            format = fixed ? "%3.3f" : "%3.3g";
        else if (magnitude < 1)
            format = fixed ? "%3.4f" : "%3.4g";
        else
            format = fixed ? "%3.5f" : "%3.5g";
    }
    char work[64];
    int n = std::snprintf(work, sizeof work, format, v);
    Replace(work, std::clamp(n, 0, static_cast<int>(sizeof work) - 1));
    // The minimum widths in the formats pad with blanks in front: 5 under "%3.5g" comes out as two
    // blanks and "5".
    RemoveChar(' ');
}

bool TStr::LoadString(unsigned id) {
    std::string text;
    LoadResString(text, id);
    Replace(text.data(), checkedLength(text.size()));
    return true;
}

TStr operator+(const TStr& a, const TStr& b) {
    TStr joined(a);
    joined += b;
    return joined;
}

void ReplaceText(TStr& text, const TStr& find, const TStr& replacement) {
    // An empty pattern would be found at 0 again and again without shortening the rest, and the
    // loop would not end.
    if (find.IsEmpty()) return;
    // The same result as replacing the first occurrence and going on behind it in the rest of the
    // text, without a recursion as deep as the number of occurrences.
    std::string_view rest(text.GetText(), static_cast<size_t>(text.GetLength()));
    std::string_view pattern(find.GetText(), static_cast<size_t>(find.GetLength()));
    size_t at = rest.find(pattern);
    if (at == std::string_view::npos) return;
    // Built apart from text, because rest looks into its buffer and find or replacement may be the
    // same object. Replacing "X" by "XY" in "aXbX" gives "aXY", then "bXY"; the search goes on
    // behind the match, so the inserted X is not met again.
    std::string result;
    while (at != std::string_view::npos) {
        result.append(rest.substr(0, at));
        result.append(replacement.GetText(), static_cast<size_t>(replacement.GetLength()));
        rest.remove_prefix(at + pattern.size());
        at = rest.find(pattern);
    }
    result.append(rest);
    text.Assign(result.data(), checkedLength(result.size()));
}
