// The host has no dialogs: the close switch only writes the folder settings.
#include "PrefsManager.h"

namespace tessorn::gui {

void PrefsManager::CloseDialog() {}

} // namespace tessorn::gui
