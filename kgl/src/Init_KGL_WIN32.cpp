#include "AppModule_UIA.h"
#include "Common/Init_GP.h"
#include "Init_KGL.h"

namespace QX::KGL {

void CheckUIAForKGL() {
    QX::UIA::CheckUIAVersion(QX::UIA::kUIAVersion, QX::GP::kLibraryBuild);
}

} // namespace QX::KGL
