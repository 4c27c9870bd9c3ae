/*
 * Fills up to three arguments into a template text, then shows the result in a platform message
 * box or throws it as std::logic_error. Box calls that take a message or an id meet in
 * ShowMessageBox, which composes first; plain strings go through MessageBoxText with their
 * placeholders untouched. AssertReport builds its own text and calls the platform box directly.
 */
#include "TMessageText.h"

#include "Common/Message_GP.h"

#include <stdexcept>

namespace {
// Arg returns a reference, so an index out of range needs an object that outlives the call.
const TStr kNoArgument;
} // namespace

TMessageText::TMessageText(unsigned id) {
    text_.LoadString(id);
}

const TStr& TMessageText::Arg(int index) const {
    if (index < 1 || index > 3) return kNoArgument;
    return args_[index - 1];
}

void TMessageText::SetArg(int index, const TStr& value) {
    if (index < 1 || index > 3) return;
    args_[index - 1] = value;
}

void TMessageText::SetArgNumber(int index, float value) {
    if (index < 1 || index > 3) return;
    // Seven significant digits: 0.1f gives "0.1", 12345678.0f gives "1.234568E+07".
    args_[index - 1].Format("%.7G", static_cast<double>(value));
}

TStr TMessageText::Compose() const {
    std::string result(text_.GetText(), static_cast<size_t>(text_.GetLength()));
    // The ascending order shows in the result: with "$2" as argument 1 and "two" as argument 2,
    // "[$1]" becomes "[$2]" and then "[two]", while a "$1" brought in by argument 2 stays.
    for (int n = 1; n <= 3; ++n) {
        const char placeholder[3] = {'$', static_cast<char>('0' + n), '\0'};
        const TStr& argument = args_[n - 1];
        size_t from = 0;
        for (size_t at; (at = result.find(placeholder, from)) != std::string::npos;) {
            result.replace(at, 2, argument.GetText(), static_cast<size_t>(argument.GetLength()));
            // The search goes on behind the inserted argument, never inside it.
            from = at + static_cast<size_t>(argument.GetLength());
        }
    }
    TStr composed;
    composed.Assign(result.data(), static_cast<int>(result.size()));
    return composed;
}

int MessageBoxText(const std::string& text, int buttons) {
    return QX::GP::messageBox(text.c_str(), buttons, QX::GP::kNoDefault);
}

int MessageOk(const std::string& text) {
    return MessageBoxText(text, QX::GP::kButtonsOk);
}

int ShowMessageBox(const TMessageText& message, int buttons) {
    // The temporary from Compose lives until the full expression ends, so the pointer stays valid
    // while the box is open.
    return QX::GP::messageBox(message.Compose().GetText(), buttons, QX::GP::kNoDefault);
}

int MessageBoxMsg(const TMessageText& message, int buttons) {
    return ShowMessageBox(message, buttons);
}

int MessageOkMsg(const TMessageText& message) {
    return MessageBoxMsg(message, QX::GP::kButtonsOk);
}

int MessageBoxId(unsigned id, int buttons) {
    return ShowMessageBox(TMessageText(id), buttons);
}

int MessageOkId(unsigned id) {
    return MessageBoxId(id, QX::GP::kButtonsOk);
}

void ThrowLogicError(const std::string& text) {
    throw std::logic_error(text);
}

void ThrowMessageId(unsigned id) {
    TMessageText message(id);
    TStr text = message.Compose();
    // The exception keeps its own copy of the string, so the local text may be destroyed during
    // unwinding.
    throw std::logic_error(std::string(text.GetText(), static_cast<size_t>(text.GetLength())));
}

void AssertReport(const char* expression, const char* message, const char* file, int line) {
    // Appending a null pointer to a std::string is undefined, so a null file becomes an empty
    // name.
    if (file == nullptr) file = "";
    std::string report;
    if (message != nullptr && *message != '\0') {
        report += message;
        report += '\n';
    }
    const std::string lineText = std::to_string(line);
    if (expression != nullptr && *expression != '\0') {
        report += "Expression '";
        report += expression;
        report += "' in File '";
    } else {
        report += "in File '";
    }
    report += file;
    report += "' in Line ";
    report += lineText;
    if (expression != nullptr && *expression != '\0') report += " is FALSE!";
    QX::GP::messageBox(report.c_str(), QX::GP::kButtonsOk, QX::GP::kNoDefault);
}
