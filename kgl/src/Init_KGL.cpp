/*
 * Starts and stops the form library and holds its process-wide state: the started and pool flags,
 * the form type table, the default draw mode and the keyboard grab. InitKGL checks versions, makes
 * the region pool and then registers the built-in controls. ExitKGL clears the tables and releases
 * the pool, and doubles as the cleanup of a failed start. Nothing here takes a lock.
 */
#include "Init_KGL.h"

#include "Common/Init_GP.h"
#include "Common/Message_GP.h"
#include "Common/Region_GP.h"
#include "Control_KGL.h"
#include "Form_KGL.h"
#include "PopupMenu_KGL.h"
#include "SelectorControl_KGL.h"
#include "GenericControl_KGL.h"
#include "LabelControl_KGL.h"
#include "LevelMonitorControl_KGL.h"
#include "SubFormControl_KGL.h"
#include "SwitchControl_KGL.h"
#include "ListControl_KGL.h"
#include "TextEditControl_KGL.h"
#include "TreeControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include <vector>

namespace QX::KGL {

namespace {

bool gInitialised = false;
int32_t gDefaultDrawMode = kDrawPlain;
// Tells ExitKGL whether there is a pool to release, so it can run after a failed start or twice.
bool gPoolMade = false;

struct FormEntry {
    std::string name;
    FormCreateFunction create;
};
// A function-local static is built on first use, so registrations made during static
// initialisation find a ready table.
std::vector<FormEntry>& FormTypes() {
    static std::vector<FormEntry> table;
    return table;
}

} // namespace

void CheckKGLVersion(unsigned version, unsigned build) {
    if (version != kKGLVersion) QX::GP::fatalError("Init_KGL", __LINE__, "Wrong KGL library version");
    // The build word is compared in halves: for 0x00060031 first 0x0031, then 0x0006. The text is
    // the same, so only the reported source line tells which half differed.
    if ((build & 0xffffu) != (kKGLBuild & 0xffffu))
        QX::GP::fatalError("Init_KGL", __LINE__, "Wrong KGL library build");
    if ((build >> 16) != (kKGLBuild >> 16))
        QX::GP::fatalError("Init_KGL", __LINE__, "Wrong KGL library build");
}

bool InitKGL(unsigned version, unsigned build) {
    if (gInitialised) QX::GP::fatalError("Init_KGL", __LINE__, "The KGL library is started twice");
    QX::GP::checkLibraryVersion(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild);
    CheckUIAForKGL();
    CheckKGLVersion(version, build);
    try {
        gPoolMade = QX::GP::Region::initPool();
        if (!gPoolMade) {
            ExitKGL();
            return false;
        }
    } catch (...) {
        // A throw leaves gPoolMade false, so no pool is released here; form types registered
        // before the failed start are dropped.
        ExitKGL();
        return false;
    }
    // The library's own control types.
    GenericControl::Register();
    LabelControl::Register();
    LevelMonitorControl::Register();
    RegisterControlType(&SubFormControl::Name, &SubFormControl::Create);
    RegisterControlType(&SelectorControl::Name, &SelectorControl::Create);
    AddControlFactory("selector.dll", &SelectorControl::Create);
    RegisterControlType(&SwitchControl::Name, &SwitchControl::Create);
    AddControlFactory("switch.dll", &SwitchControl::Create);
    RegisterControlType(&ButtonMenuControl::Name, &ButtonMenuControl::Create);
    RegisterControlType(&ListControl::Name, &ListControl::Create);
    RegisterControlType(&TextEditControl::Name, &TextEditControl::Create);
    RegisterControlType(&TreeControl::Name, &TreeControl::Create);
    RegisterControlType(&ValueEditControl::Name, &ValueEditControl::Create);
    // Set last, so a failed start still counts as not started and InitKGL may be called again.
    gInitialised = true;
    return true;
}

void ExitKGL() {
    FormTypes().clear();
    ClearControlFactories();
    if (gPoolMade) QX::GP::Region::exitPool();
    gPoolMade = false;
    gInitialised = false;
}

bool IsKGLInitialised() {
    return gInitialised;
}

void RegisterFormType(const std::string& name, FormCreateFunction create) {
    FormTypes().push_back({name, create});
}

Form* CreateFormByType(const std::string& name) {
    for (const FormEntry& entry : FormTypes())
        if (entry.name == name) return entry.create();
    return nullptr;
}

int32_t GetCompatibilityVersion() {
    return -1;
}

int32_t GetDefaultDrawMode() {
    return gDefaultDrawMode;
}

namespace {
bool gKeyboardGrab = false;
} // namespace

// The local copy lets HasKeyboardGrab answer even where PassKeyboardGrab does nothing.
void SetKeyboardGrab(bool grab) {
    gKeyboardGrab = grab;
    PassKeyboardGrab(grab);
}

bool HasKeyboardGrab() {
    return gKeyboardGrab;
}

void SetDefaultDrawMode(int32_t mode) {
    gDefaultDrawMode = mode;
}

} // namespace QX::KGL
