// Start and stop of the form library, its version check, the registry of form types by name and
// the draw mode new forms take.
#pragma once

#include <cstdint>
#include <string>

namespace QX::KGL {

class Form;

inline constexpr unsigned kKGLVersion = 0x03000004u;
inline constexpr unsigned kKGLBuild = 0x00060031u;

// Checks the platform, UIA and KGL version words (a mismatch is a fatal report that ends the
// process; so is a second start) and makes the region node pool. False when that failed.
bool InitKGL(unsigned version, unsigned build);
// Empties the form type registry and the control factory table and releases the node pool.
void ExitKGL();
void CheckKGLVersion(unsigned version, unsigned build);
bool IsKGLInitialised();

using FormCreateFunction = Form* (*)();
// Appends an entry; names may repeat and the first registration wins.
void RegisterFormType(const std::string& name, FormCreateFunction create);
// A new form of the first entry whose name equals the name exactly; null when none. The caller
// owns the form.
Form* CreateFormByType(const std::string& name);
// The library version whose record formats writers produce: -1, no restriction.
int32_t GetCompatibilityVersion();

// The draw mode new forms take: 0 until the program sets 2 at start-up.
int32_t GetDefaultDrawMode();
void SetDefaultDrawMode(int32_t mode);

// The UIA version check of the start (Windows; the host build has no UIA application library).
void CheckUIAForKGL();

// The keyboard grab, set while a control is the key target of a form manager, and passed on to
// the platform (Windows: the UIA application's flag, which keeps key presses from being taken as
// shortcuts; the host has nothing to pass it to).
void SetKeyboardGrab(bool grab);
bool HasKeyboardGrab();
void PassKeyboardGrab(bool grab);

} // namespace QX::KGL
