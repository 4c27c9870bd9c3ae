// The exceptions of the OSC code. Only TParseError is raised, always with "OSC: parse error".
#pragma once

#include <exception>
#include <string>

namespace OSC {

class TError : public std::exception {
public:
    explicit TError(std::string text) : mText(std::move(text)) {}
    const char* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

class TParseError : public TError {
public:
    TParseError() : TError("OSC: parse error") {}
};

} // namespace OSC
