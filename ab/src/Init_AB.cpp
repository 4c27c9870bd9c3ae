/*
 * Starts and stops the bridge library together with the DSP library, setting gStarted only after
 * the version checks and DSP::init have gone through.
 */
#include "Init_AB.h"

#include "Common/Init_GP.h"
#include "Common/Message_GP.h"
#include "Init_DSP.h"

namespace QX::AB {

namespace {
// Reports name the unit and one fixed line per check.
const char kUnitName[] = "Init_AB";
constexpr int kLineSecondStart = 31;
constexpr int kLineVersion = 62;
constexpr int kLineBuildLow = 65;
constexpr int kLineBuildRange = 68;
bool gStarted = false;
} // namespace

void CheckABVersion(unsigned version, unsigned build) {
    if (version != kVersion) GP::fatalError(kUnitName, kLineVersion, nullptr);
    // Only the low 16 bits count here: 0x60031 passes this check and the range check below.
    if ((build & 0xFFFFu) != 0x31u) GP::fatalError(kUnitName, kLineBuildLow, nullptr);
    if (build < 0x60000u || build > 0x6FFFFu) GP::fatalError(kUnitName, kLineBuildRange, nullptr);
}

bool InitAB(unsigned version, unsigned build) {
    if (gStarted) GP::fatalError(kUnitName, kLineSecondStart, nullptr);
    GP::checkLibraryVersion(GP::kLibraryVersion, build);
    DSP::checkVersion(DSP::kVersion, build);
    CheckABVersion(version, build);
    try {
        if (!DSP::isStarted()) DSP::init(DSP::kVersion, build);
    } catch (...) {
        // Stops a DSP library that already counts as started when the failure came, so InitAB can
        // be called again.
        ExitAB();
        return false;
    }
    gStarted = true;
    return true;
}

void ExitAB() {
    if (DSP::isStarted()) DSP::exit();
    gStarted = false;
}

bool IsABStarted() {
    return gStarted;
}

} // namespace QX::AB
