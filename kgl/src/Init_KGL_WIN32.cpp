/*
 * Connects the form library to the Windows application library; a keyboard grab is not passed on
 * while no application exists.
 */
#include "AppModule_UIA.h"
#include "Application_UIA.h"
#include "Common/Init_GP.h"
#include "Init_KGL.h"

namespace QX::KGL {

void CheckUIAForKGL() {
    QX::UIA::CheckUIAVersion(QX::UIA::kUIAVersion, QX::GP::kLibraryBuild);
}

void PassKeyboardGrab(bool grab) {
    if (QX::UIA::Application* application = QX::UIA::GetApplication()) application->setKeyboardGrab(grab);
}

} // namespace QX::KGL
