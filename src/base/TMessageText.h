// Messages of the program: a text (usually from the string table) with up to three arguments that
// fill the placeholders "$1", "$2" and "$3"; the boxes that show them, the exceptions that carry
// them, the alert sound and the report of a failed internal check.
#pragma once

#include "TStr.h"

#include <string>

class TMessageText {
public:
    // Text and arguments empty.
    TMessageText() = default;
    // The text is the string-table entry of the id (empty when there is none).
    explicit TMessageText(unsigned id);

    TStr& Text() { return text_; }
    const TStr& Text() const { return text_; }
    // Argument 1, 2 or 3 (the empty string for any other index).
    const TStr& Arg(int index) const;

    // Argument index (1, 2 or 3) becomes value; any other index is ignored.
    void SetArg(int index, const TStr& value);
    // Argument index becomes the value formatted "%.7G".
    void SetArgNumber(int index, float value);

    // The text with "$1".."$3" replaced by the arguments (unset ones by the empty text). An argument
    // is inserted as it stands: "$1" inside argument 1 stays, "$2" inside argument 1 is replaced by
    // argument 2. Other uses of "$" stay.
    TStr Compose() const;

private:
    TStr text_;
    TStr args_[3];
};

// Boxes. Each is shown under the caption of the platform library with the first button the default
// and answers the result code of the button pressed; buttons 0 is a single OK button.
int MessageBoxText(const std::string& text, int buttons);
int MessageOk(const std::string& text);
int MessageBoxMsg(const TMessageText& message, int buttons);
int MessageOkMsg(const TMessageText& message);
// The string-table message of the id, composed with empty arguments.
int MessageOkId(unsigned id);
int MessageBoxId(unsigned id, int buttons);
// The composed message: the routine under MessageBoxMsg and MessageBoxId.
int ShowMessageBox(const TMessageText& message, int buttons);

// Throws std::logic_error carrying text.
[[noreturn]] void ThrowLogicError(const std::string& text);
// Throws std::logic_error carrying the string-table message of the id, composed with empty arguments.
[[noreturn]] void ThrowMessageId(unsigned id);

// The system's default alert sound.
void MessageBeepWrap();

// Shows the report of a failed internal check (OK button) and returns when it is closed; the
// program goes on. message, when given, comes first on a line of its own.
void AssertReport(const char* expression, const char* message, const char* file, int line);
