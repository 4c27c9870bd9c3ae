#include "KSAudioEngine.h"

namespace QX::KSA {

// The host build has no drivers of its own: its devices are the ones the tests register.
void registerPlatformDevices(KSAudioEngine&) {}

} // namespace QX::KSA
