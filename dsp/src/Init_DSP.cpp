#include "Init_DSP.h"

#include "Common/Init_GP.h"
#include "Common/Message_GP.h"

namespace QX::DSP {

namespace {
// The reports name the unit and one fixed line per check, the same in every build, so that the
// text a user passes on tells which check failed.
const char kUnitName[] = "Init_DSP";
constexpr int kLineSecondStart = 53;
constexpr int kLineVersion = 95;
constexpr int kLineBuildLow = 98;
constexpr int kLineBuildHigh = 101;
bool gStarted = false;
} // namespace

void checkVersion(unsigned version, unsigned build) {
    if (version != kVersion) QX::GP::fatalError(kUnitName, kLineVersion, nullptr);
    if ((build & 0xFFFFu) != 49u) QX::GP::fatalError(kUnitName, kLineBuildLow, nullptr);
    if (build < 0x60000u || build > 0x6FFFFu) QX::GP::fatalError(kUnitName, kLineBuildHigh, nullptr);
}

int init(unsigned version, unsigned build) {
    if (gStarted) QX::GP::fatalError(kUnitName, kLineSecondStart, nullptr);
    QX::GP::checkLibraryVersion(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild);
    checkVersion(version, build);
    gStarted = true;
    return 1;
}

void exit() {
    gStarted = false;
}

bool isStarted() {
    return gStarted;
}

} // namespace QX::DSP
