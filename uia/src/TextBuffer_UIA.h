// A title text: the characters and the capacity they take with their terminator; a capacity of 0
// means no text at all (unlike an empty text, which still has a capacity of 1).
#pragma once

#include <cstddef>
#include <string>

namespace QX::UIA {

class TextBuffer {
public:
    TextBuffer() = default;
    // Copies the text; null removes it.
    explicit TextBuffer(const char* text) { set(text); }
    TextBuffer& operator=(const char* text) {
        set(text);
        return *this;
    }
    void set(const char* text) {
        mHasText = text != nullptr;
        mText = text ? text : "";
    }
    void clear() { set(nullptr); }
    // The text ("" when there is none).
    const char* c_str() const { return mText.c_str(); }
    const std::string& str() const { return mText; }
    bool hasText() const { return mHasText; }
    std::size_t capacity() const { return mHasText ? mText.size() + 1 : 0; }

private:
    std::string mText;
    bool mHasText = false;
};

} // namespace QX::UIA
