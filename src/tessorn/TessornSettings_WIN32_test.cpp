// What the controller's exit leaves in the registry, as Windows' own registry tool lists it.
#include "ControllerFakes_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using ctltest::ControllerTest;

// "name" -> "type data" of the values under the key, as reg.exe prints them.
std::map<std::string, std::string> RegQuery(const std::string& key) {
    std::map<std::string, std::string> values;
    // Standard error joins the pipe, so reg.exe's message for a missing key is read here too; it
    // has no indent, and the map stays empty.
    FILE* pipe = _popen(("reg query \"" + key + "\" 2>&1").c_str(), "r");
    if (!pipe) return values;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Only value lines start with four spaces; the key's own line and blank lines do not.
        if (text.rfind("    ", 0) != 0) continue;
        text.erase(0, 4);
        const size_t gap = text.find("    ");
        if (gap == std::string::npos) continue;
        std::string rest = text.substr(gap + 4);
        const size_t second = rest.find("    ");
        // "    MasterSync    REG_DWORD    0x1" ends up as "MasterSync" -> "REG_DWORD 0x1".
        if (second != std::string::npos) rest = rest.substr(0, second) + " " + rest.substr(second + 4);
        values[text.substr(0, gap)] = rest;
    }
    _pclose(pipe);
    return values;
}

TEST_F(ControllerTest, TheExitWritesTheSyncSwitchesThatRegListsAndABatchExitWritesNone) {
    ASSERT_TRUE(ownStore) << "the test needs the library-wide store of its own";
    const std::string key = "HKEY_CURRENT_USER\\Software\\Orvane\\Tessorn 4 Controller Settings Test";
    // With both switches stored as 1 the master wins and external sync stays off, so the 0 read
    // below can only come from the exit.
    SetSettingInt("ExternalSync", 1);
    SetSettingInt("MasterSync", 1);
    ASSERT_TRUE(controller.RestoreFromSettings());
    EXPECT_EQ(controller.Exit(), 1);
    Store().flush();
    std::map<std::string, std::string> values = RegQuery(key);
    EXPECT_EQ(values["ExternalSync"], "REG_DWORD 0x0");
    EXPECT_EQ(values["MasterSync"], "REG_DWORD 0x1");
    EXPECT_EQ(values.count("LastEnsPath"), 1u);

    // The first exit's values must go, or the counts below would find them whatever the batch exit
    // did.
    Store().deleteValue("ExternalSync", false);
    Store().deleteValue("MasterSync", false);
    ctltest::BatchController job;
    job.batch = true;
    ASSERT_TRUE(job.CreateEnsemble());
    // A switch that is on gives the exit a state it would store outside batch mode.
    TAudioIO::AttachNew(*job.GetAttachedEnsemble()).SetExternalSync(true);
    EXPECT_EQ(job.Exit(), 1);
    Store().flush();
    values = RegQuery(key);
    // count() is used because operator[] would insert the missing name.
    EXPECT_EQ(values.count("ExternalSync"), 0u);
    EXPECT_EQ(values.count("MasterSync"), 0u);
}

} // namespace
