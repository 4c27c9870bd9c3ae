#include "KSAudioEngine.h"

namespace QX::KSA {

void registerPlatformDevices(KSAudioEngine&) {}

} // namespace QX::KSA
