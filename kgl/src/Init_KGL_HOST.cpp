// The host build has no UIA application library: there is no UIA version to check and nobody to
// pass the keyboard grab to.
#include "Init_KGL.h"

namespace QX::KGL {

void CheckUIAForKGL() {}

void PassKeyboardGrab(bool /*grab*/) {}

} // namespace QX::KGL
