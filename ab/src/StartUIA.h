// The guarded start of the UI framework library, beside the bridge library's own start.
#pragma once

namespace QX::AB {

using UIAStartFunction = bool (*)(unsigned version, unsigned build);
using UIAExitFunction = void (*)();

// Calls InitUIA; when it answers false or throws, calls ExitUIA and answers false. Otherwise marks
// the framework started and answers true. (Windows: the framework exists only there.)
bool StartUIA(unsigned version, unsigned build);
// StartUIA over the given start and exit functions.
bool StartUIAWith(UIAStartFunction start, UIAExitFunction exit, unsigned version, unsigned build);
// Whether the last start succeeded.
bool IsUIAStarted();

} // namespace QX::AB
