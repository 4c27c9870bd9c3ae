/*
 * Gives the registrytest helpers their Windows form and checks the store's work with a tool from
 * outside the program. The helpers call the Win32 registry functions directly, never the store, so
 * a test can prepare states the store cannot write and check results without relying on the code
 * under test. The test at the end writes through the store, lists the key with the reg tool, then
 * deletes the values and lists again.
 */
#include "System/Registry_GP.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {
HKEY branchRoot(bool machine) {
    return machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}
// Must build the same paths as RegistryWin32::open, otherwise the helpers would prepare and
// inspect a different key from the one the store uses.
std::string branchPath(const std::string& application, bool machine) {
    return (machine ? "SOFTWARE\\Orvane\\" : "Software\\Orvane\\") + application;
}
} // namespace

namespace registrytest {

// Clears both branches whatever the test used. The results are ignored, so an application without
// keys is no failure.
void removeApplication(const std::string& application) {
    RegDeleteTreeA(HKEY_CURRENT_USER, branchPath(application, false).c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, branchPath(application, false).c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, branchPath(application, true).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, branchPath(application, true).c_str());
}

// RegCreateKeyExA also creates the missing keys on the way, so "Layouts\\A\\B1" makes Layouts and
// A too. The handle is closed at once because only the key's existence matters.
bool createSubKey(const std::string& application, bool machine, const std::string& subPath) {
    HKEY key = nullptr;
    const std::string path = branchPath(application, machine) + "\\" + subPath;
    if (RegCreateKeyExA(branchRoot(machine), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool subKeyExists(const std::string& application, bool machine, const std::string& subPath) {
    HKEY key = nullptr;
    const std::string path = branchPath(application, machine) + "\\" + subPath;
    if (RegOpenKeyExA(branchRoot(machine), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Opens the application's key without creating it, so a store must have been created first. The
// bytes go in exactly as given, with no zero added, which is how tests get values that writeString
// would not produce.
bool writeRawBinary(const std::string& application, bool machine, const char* name, const void* data,
                    size_t size) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(branchRoot(machine), branchPath(application, machine).c_str(), 0, KEY_SET_VALUE,
                      &key) != ERROR_SUCCESS)
        return false;
    const LONG result =
        RegSetValueExA(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

} // namespace registrytest

namespace {

using QX::GP::Registry;

struct Listed {
    std::string type;
    std::string data;
};

// Runs Windows' own registry tool on the key and collects "name  type  data" lines.
std::map<std::string, Listed> queryWithRegTool(const std::string& key, std::string* output) {
    std::map<std::string, Listed> values;
    // The quotes keep a key with a space in its name in one argument, and 2>&1 brings the tool's
    // error messages into the output that the test traces.
    const std::string command = "reg query \"" + key + "\" 2>&1";
    FILE* pipe = _popen(command.c_str(), "r");
    if (!pipe) return values;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        *output += line;
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Value lines are indented and their fields are separated by four spaces.
        if (text.rfind("    ", 0) != 0) continue;
        text.erase(0, 4);
        // For "Test Skin Name    REG_SZ    Dark Steel", first is 14 and second is 24: the type is
        // the 24 - 14 - 4 = 6 characters from 18, and the data starts at 28. Single spaces inside
        // a name or text do not split it.
        const size_t first = text.find("    ");
        if (first == std::string::npos) continue;
        const size_t second = text.find("    ", first + 4);
        Listed listed;
        listed.type =
            text.substr(first + 4, second == std::string::npos ? std::string::npos : second - first - 4);
        listed.data = second == std::string::npos ? "" : text.substr(second + 4);
        values[text.substr(0, first)] = listed;
    }
    _pclose(pipe);
    return values;
}

TEST(RegistryOfTheProgram, SettingsAreVisibleToTheRegistryTool) {
    auto store = Registry::createStore("Tessorn 4");
    ASSERT_TRUE(store);
    char point[32];
    std::snprintf(point, sizeof point, "%i %i", -5, 120);
    ASSERT_TRUE(store->writeInt("Test Window Count", 7, false));
    ASSERT_TRUE(store->writeString("Test Skin Name", "Dark Steel", false));
    ASSERT_TRUE(store->writeString("Test Window Position", point, false));
    store->flush();

    std::string output;
    const auto values = queryWithRegTool("HKCU\\Software\\Orvane\\Tessorn 4", &output);
    SCOPED_TRACE(output);
    // The count is asserted before at() is called, because at() throws when the name is missing.
    ASSERT_EQ(values.count("Test Window Count"), 1u);
    EXPECT_EQ(values.at("Test Window Count").type, "REG_DWORD");
    EXPECT_EQ(values.at("Test Window Count").data, "0x7");
    ASSERT_EQ(values.count("Test Skin Name"), 1u);
    EXPECT_EQ(values.at("Test Skin Name").type, "REG_SZ");
    EXPECT_EQ(values.at("Test Skin Name").data, "Dark Steel");
    ASSERT_EQ(values.count("Test Window Position"), 1u);
    EXPECT_EQ(values.at("Test Window Position").type, "REG_SZ");
    EXPECT_EQ(values.at("Test Window Position").data, "-5 120");

    // Only the test's own three values are removed; the application's key itself stays.
    EXPECT_TRUE(store->deleteValue("Test Window Count", false));
    EXPECT_TRUE(store->deleteValue("Test Skin Name", false));
    EXPECT_TRUE(store->deleteValue("Test Window Position", false));
    std::string after;
    const auto left = queryWithRegTool("HKCU\\Software\\Orvane\\Tessorn 4", &after);
    EXPECT_EQ(left.count("Test Window Count"), 0u) << after;
    EXPECT_EQ(left.count("Test Skin Name"), 0u) << after;
    EXPECT_EQ(left.count("Test Window Position"), 0u) << after;
}

} // namespace
