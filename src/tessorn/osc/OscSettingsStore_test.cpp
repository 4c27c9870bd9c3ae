// The settings a running port manager leaves when it goes, in a store of their own. Under Wine
// the check after this program (osc_registry_names) reads them with Windows' own registry tool.
#include "OscNetwork.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "TOSCPortManager.h"
#include "FreeUdpPort_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

TEST(TOSCPortManager, LeavesItsSettingsInTheStoreWhenItGoes) {
    using QX::GP::Registry;
    // Another test's store may be open; this one writes where the registry check looks.
    const bool ownStore = Registry::instance() == nullptr;
    if (!ownStore) GTEST_SKIP() << "a settings store is open already";
    ASSERT_TRUE(Registry::create("Tessorn 4 OSC Settings", "Tsn4"));
    for (const char* name : {"OscLocalIdent", "OscLocalPort", "OscNetSyncState", "OscTimeOffset",
                             "OscTimeMasterIdent", "OscTarget1", "OscTarget2", "OscWasRunning"})
        Registry::instance()->deleteValue(name, false);

    const int port = FreeUdpPort();
    ASSERT_NE(port, 0);
    {
        TOSCPortManager manager;
        OscNetwork::AttachTo(manager);
        manager.setLocalPort(port);
        ASSERT_TRUE(manager.start());
        manager.setLocalIdent(TStr("Studio"));
        OscPort* peer = manager.GetPortList().update(TStr("Peer"), OscPeerAddress{0x7F000001, 9001});
        manager.setTimeMaster(peer);
        manager.setSyncMode(2);
        manager.setTimeOffset(0.02);
    }

    EXPECT_EQ(std::string(GetSettingString(TStr("OscLocalIdent"), TStr("")).GetText()), "Studio");
    EXPECT_EQ(GetSettingInt(TStr("OscLocalPort"), -1), port);
    EXPECT_EQ(GetSettingInt(TStr("OscNetSyncState"), -1), 2);
    EXPECT_EQ(std::string(GetSettingString(TStr("OscTimeMasterIdent"), TStr("")).GetText()), "Peer");
    EXPECT_EQ(std::string(GetSettingString(TStr("OscTarget1"), TStr("")).GetText()), "Peer|127.0.0.1|9001");
    EXPECT_EQ(GetSettingInt(TStr("OscWasRunning"), -1), 1);
    const float offset = 0.02f;
    int32_t bits = 0;
    std::memcpy(&bits, &offset, sizeof bits);
    EXPECT_EQ(GetSettingInt(TStr("OscTimeOffset"), 0), bits);
    // The values stay for the registry check.
    Registry::destroy();
}
