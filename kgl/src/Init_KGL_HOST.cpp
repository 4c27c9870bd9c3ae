// The host build has no UIA application library: there is no UIA version to check.
#include "Init_KGL.h"

namespace QX::KGL {

void CheckUIAForKGL() {}

} // namespace QX::KGL
