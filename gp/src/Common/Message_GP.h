// Message boxes, fatal reports and debugger output of the platform library.
// These work whether or not the library has been started.
#pragma once

namespace QX::GP {

// Button sets of messageBox.
enum MessageButtons : int {
    kButtonsOk = 0,
    kButtonsOkCancel = 1,
    kButtonsYesNo = 2,
    kButtonsYesNoCancel = 3,
    kButtonsRetryCancel = 4,
    kButtonsAbortRetryIgnore = 5,
};

// Result codes of messageBox (also the values of its defaultButton argument).
enum MessageResult : int {
    kResultOk = 0,
    kResultCancel = 1,
    kResultYes = 2,
    kResultNo = 3,
    kResultAbort = 4,
    kResultRetry = 5,
    kResultIgnore = 6,
    kNoDefault = 7,
};

// Every message box of the program ends here. A sink gets the text, the caption, the button set and
// the default-button code and answers a result code. Tests install one that records and answers as
// the test says, so that no test ever waits on a modal window; batch mode installs one that logs.
using MessageSink = int (*)(const char* text, const char* caption, int buttons, int defaultButton);

// Installs a sink (null: the system's message box) and answers the sink installed before.
MessageSink setMessageSink(MessageSink sink);
MessageSink getMessageSink();

// Copies at most 255 characters into the caption of every box; null restores "Orvane".
bool setMessageCaption(const char* text);
const char* getMessageCaption();

// Shows a task-modal box with the caption; answers the result code of the button pressed.
int messageBox(const char* text, int buttons, int defaultButton);

// The buttons a box shows: its button set (any set not listed above is the single OK button), the
// result code of each button in order, and the position of the default button (0 the first).
struct BoxButtons {
    MessageButtons set;
    int count;
    MessageResult results[3];
    int defaultPosition;
};
// The default is the button whose result code is defaultButton; any other value leaves the first.
BoxButtons boxButtons(int buttons, int defaultButton);

// The fatal error report: shows "Error file:line\n\ntext", closes all files and ends the process
// with exit code 1. A second report while one is in progress ends the process without a message.
[[noreturn]] int fatalError(const char* file, int line, const char* text);

// printf-style text of at most 511 characters to the debugger output.
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The system's message box, used when no sink is installed (one form per platform).
int systemMessageBox(const char* text, const char* caption, int buttons, int defaultButton);
// Text to the debugger output (one form per platform).
void systemDebugOutput(const char* text);

} // namespace QX::GP
