// Support of the instrument tests: an ensemble with its root instrument, and the listening modules
// that the instrument's notifications reach.
#pragma once

#include "EnsembleTestSupport_test.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace enstest {

// Records the listening modules that notifications reach.
inline std::vector<TSModul*> gNotified;
inline void RecordNotification(TSModul* module) {
    gNotified.push_back(module);
}

class InstrTest : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        gNotified.clear();
        TInstr::SetListenerUpdate(&RecordNotification);
    }
    void TearDown() override { TInstr::SetListenerUpdate(nullptr); }

    TSModul* Top() { return ensemble.mpTopModule; }
    TInstr* Root() { return ensemble.mpTopModule->mpInstr; }
    std::string Name(const TSModul* m) { return m->mName.GetText(); }

    RecordingController controller;
    TEnsemble ensemble{&controller};
};

} // namespace enstest
