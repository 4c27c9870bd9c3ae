#include "System/Registry_GP_WIN32.h"

#include <cstring>

namespace QX::GP {

namespace {

// A string read takes at most this many bytes; one more byte of the buffer stays zero.
constexpr DWORD kMaxStringBytes = 256;
// Key names are at most 255 characters long.
constexpr DWORD kMaxKeyNameChars = 256;

std::unique_ptr<RegistryKey> createKey(HKEY root, const std::string& path) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return std::make_unique<RegistryKey>(handle);
}

std::unique_ptr<RegistryKey> openKeyForReading(HKEY root, const std::string& path) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return nullptr;
    return std::make_unique<RegistryKey>(handle);
}

// The keys a read looks in, in order.
bool readsUser(int scope) {
    return scope == kScopeUser || scope == kScopeUserThenMachine;
}
bool readsMachine(int scope) {
    return scope == kScopeMachine || scope == kScopeUserThenMachine;
}

// Queries the raw bytes of a value. The answer is false when the value is missing or larger than
// the buffer; size receives the number of bytes the system wrote.
bool query(HKEY key, const char* name, void* buffer, DWORD capacity, DWORD* size) {
    if (!key) return false;
    *size = capacity;
    return RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), size) == ERROR_SUCCESS;
}

// Deletes the key at path below parent, its sub-keys first, always taking the first one left.
bool deleteTree(HKEY parent, const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, path, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (;;) {
        char name[kMaxKeyNameChars] = {};
        DWORD length = kMaxKeyNameChars;
        const LONG result = RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || !deleteTree(key, name)) {
            ok = false;
            break;
        }
    }
    RegCloseKey(key);
    return ok && RegDeleteKeyA(parent, path) == ERROR_SUCCESS;
}

} // namespace

RegistryKey::~RegistryKey() {
    if (handle_) RegCloseKey(handle_);
}

std::unique_ptr<Registry> Registry::createStore(const std::string& applicationName) {
    auto store = std::make_unique<RegistryWin32>();
    store->open(applicationName);
    return store;
}

RegistryWin32::~RegistryWin32() {
    close();
}

void RegistryWin32::open(const std::string& applicationName) {
    close();
    userKey_ = createKey(HKEY_CURRENT_USER, "Software\\Orvane\\" + applicationName);
    const std::string machinePath = "SOFTWARE\\Orvane\\" + applicationName;
    machineKey_ = createKey(HKEY_LOCAL_MACHINE, machinePath);
    if (!machineKey_) machineKey_ = openKeyForReading(HKEY_LOCAL_MACHINE, machinePath);
    opened_ = true;
}

void RegistryWin32::close() {
    userKey_.reset();
    machineKey_.reset();
    opened_ = false;
}

HKEY RegistryWin32::target(bool machine) const {
    const auto& key = machine ? machineKey_ : userKey_;
    return key ? key->handle() : nullptr;
}

bool RegistryWin32::read32(const char* name, uint32_t* value, int scope) {
    // Only a value of exactly 4 bytes is a 32-bit value: a shorter one would leave bytes unset.
    auto tryKey = [&](HKEY key) {
        uint32_t buffer = 0;
        DWORD size = 0;
        if (!query(key, name, &buffer, sizeof buffer, &size) || size != sizeof buffer) return false;
        *value = buffer;
        return true;
    };
    return (readsUser(scope) && tryKey(target(false))) || (readsMachine(scope) && tryKey(target(true)));
}

bool RegistryWin32::readValue(const char* name, uint32_t defaultValue, uint32_t* out, int scope) {
    uint32_t value = defaultValue;
    const bool found = read32(name, &value, scope);
    if (out) *out = found ? value : defaultValue;
    return found;
}

bool RegistryWin32::readBool(const char* name, bool defaultValue, bool* out, int scope) {
    uint32_t value = 0;
    const bool found = read32(name, &value, scope);
    if (out) *out = found ? value != 0 : defaultValue;
    return found;
}

bool RegistryWin32::readInt(const char* name, int defaultValue, int* out, int scope) {
    uint32_t value = 0;
    const bool found = read32(name, &value, scope);
    if (out) *out = found ? static_cast<int>(value) : defaultValue;
    return found;
}

bool RegistryWin32::readString(const char* name, const char* defaultValue, std::string* out, int scope) {
    // The buffer has one byte more than a read may fill, and the text ends at the size the system
    // answered, so a value without a zero byte is never read past its end.
    auto tryKey = [&](HKEY key) {
        char buffer[kMaxStringBytes + 1] = {};
        DWORD size = 0;
        if (!query(key, name, buffer, kMaxStringBytes, &size) || size > kMaxStringBytes) return false;
        if (out) out->assign(buffer, strnlen(buffer, size));
        return true;
    };
    const bool found =
        (readsUser(scope) && tryKey(target(false))) || (readsMachine(scope) && tryKey(target(true)));
    if (!found && out) out->assign(defaultValue ? defaultValue : "");
    return found;
}

bool RegistryWin32::write32(const char* name, uint32_t value, bool machine) {
    const HKEY key = target(machine);
    return key && RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof value) == ERROR_SUCCESS;
}

bool RegistryWin32::writeValue(const char* name, uint32_t value, bool machine) {
    return write32(name, value, machine);
}

bool RegistryWin32::writeBool(const char* name, bool value, bool machine) {
    return write32(name, value ? 1u : 0u, machine);
}

bool RegistryWin32::writeInt(const char* name, int value, bool machine) {
    return write32(name, static_cast<uint32_t>(value), machine);
}

bool RegistryWin32::writeString(const char* name, const std::string& value, bool machine) {
    const HKEY key = target(machine);
    if (!key || value.size() >= MAXDWORD) return false;
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool RegistryWin32::deleteValue(const char* name, bool machine) {
    const HKEY key = target(machine);
    return key && RegDeleteValueA(key, name) == ERROR_SUCCESS;
}

bool RegistryWin32::deleteKey(const char* subKeyPath, bool machine) {
    // An empty path would name the application's own key and take every setting with it.
    const HKEY key = target(machine);
    if (!key || !subKeyPath || !*subKeyPath) return false;
    return deleteTree(key, subKeyPath);
}

void RegistryWin32::flush() {
    if (userKey_) RegFlushKey(userKey_->handle());
    if (machineKey_) RegFlushKey(machineKey_->handle());
}

} // namespace QX::GP
