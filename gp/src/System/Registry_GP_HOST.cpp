/*
 * Keeps settings in one in-memory tree shared by the whole process. A store holds only two paths
 * into that tree and its kind of access to the machine branch, so stores opened for the same name
 * see each other's values. Operations on a store lock the tree, find the key again by its path and
 * then read or change its values. Values are plain bytes with a type code, and reads accept them
 * by size, not by type. The HostRegistry functions work on the same tree under the same lock but
 * skip the access rules of a store.
 */
#include "System/Registry_GP_HOST.h"
#include "System/Registry_GP.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace QX::GP {

namespace {

// String and key reads have the same limits as the registry store.
constexpr size_t kMaxStringBytes = 256;

// Orders names by their lower-case characters, so "Sub" and "SUB" are one map entry, which keeps
// the spelling it was first made with. The casts to unsigned char are needed because tolower is
// undefined for negative values other than EOF.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    }
};

// Writes replace both type and bytes. Since reads go by size, four raw bytes of any type can be
// read as a number.
struct Value {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
};

// Sub-keys are held by pointer, so a key can contain keys of its own type, and erasing one entry
// frees everything below it.
struct Key {
    std::map<std::string, std::unique_ptr<Key>, CaseLess> subKeys;
    std::map<std::string, Value, CaseLess> values;
};

// The mutex guards both branches and the flag. It is not recursive, so code that holds it must not
// call a function that locks it again.
struct Tree {
    std::mutex mutex;
    Key user;
    Key machine;
    bool machineWritable = true;
};

Tree& tree() {
    // Built on first use, which C++ makes thread-safe, so the tree is ready even for a store
    // opened during static initialization.
    static Tree instance;
    return instance;
}

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        // Empty parts are dropped: "\a\\b\" gives "a" and "b", and an empty path gives no parts.
        if (c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

Key& root(bool machine) {
    return machine ? tree().machine : tree().user;
}

// The key at path, or null; with create, missing keys on the way are made.
Key* findKey(bool machine, const std::string& path, bool create) {
    // The caller holds the tree's mutex and uses the result only while holding it, since a later
    // erase may free the key. A path without parts answers the branch root.
    Key* key = &root(machine);
    for (const auto& part : splitPath(path)) {
        auto it = key->subKeys.find(part);
        if (it == key->subKeys.end()) {
            if (!create) return nullptr;
            it = key->subKeys.emplace(part, std::make_unique<Key>()).first;
        }
        key = it->second.get();
    }
    return key;
}

// Removes the key at path with everything below it.
bool eraseKey(bool machine, const std::string& path) {
    auto parts = splitPath(path);
    // Without parts the path would mean the branch root, which has no parent to be erased from.
    if (parts.empty()) return false;
    // Copied, because pop_back destroys the element that back() refers to.
    const std::string last = parts.back();
    parts.pop_back();
    Key* parent = &root(machine);
    for (const auto& part : parts) {
        auto it = parent->subKeys.find(part);
        if (it == parent->subKeys.end()) return false;
        parent = it->second.get();
    }
    return parent->subKeys.erase(last) > 0;
}

std::string valueName(const char* name) {
    // A null name and an empty one mean the same value.
    return name ? name : "";
}

// One application's view of the tree. Public methods take the lock themselves, while the private
// lookups (userKey, machineKey, writableKey, find) rely on the caller holding it; read32 and
// write32 lock for the typed methods that call them.
class RegistryHost : public Registry {
public:
    explicit RegistryHost(const std::string& applicationName) {
        std::lock_guard lock(tree().mutex);
        userPath_ = "Software\\Orvane\\" + applicationName;
        machinePath_ = "SOFTWARE\\Orvane\\" + applicationName;
        findKey(false, userPath_, true);
        // Access is settled here for the life of the store. Changing the flag later does not
        // affect it, and a store that found no machine key never looks for one again.
        if (tree().machineWritable) {
            findKey(true, machinePath_, true);
            machine_ = kWritable;
        } else {
            machine_ = findKey(true, machinePath_, false) ? kReadOnly : kNone;
        }
    }

    bool readValue(const char* name, uint32_t defaultValue, uint32_t* out, int scope) override {
        uint32_t value = 0;
        const bool found = read32(name, &value, scope);
        // out may be null when only the existence of the value matters.
        if (out) *out = found ? value : defaultValue;
        return found;
    }

    bool readBool(const char* name, bool defaultValue, bool* out, int scope) override {
        uint32_t value = 0;
        const bool found = read32(name, &value, scope);
        if (out) *out = found ? value != 0 : defaultValue;
        return found;
    }

    bool readInt(const char* name, int defaultValue, int* out, int scope) override {
        uint32_t value = 0;
        const bool found = read32(name, &value, scope);
        // Undoes the cast in writeInt: 0xFFFFFFFF comes back as -1.
        if (out) *out = found ? static_cast<int>(value) : defaultValue;
        return found;
    }

    bool readString(const char* name, const char* defaultValue, std::string* out, int scope) override {
        // Held until the text is copied, because value points into the tree.
        std::lock_guard lock(tree().mutex);
        const Value* value =
            find(name, scope, [](const Value& v) { return v.bytes.size() <= kMaxStringBytes; });
        if (out) {
            if (value) {
                // The search stops at the terminator that writeString adds, or takes all the bytes
                // when raw data has no zero.
                const auto end = std::find(value->bytes.begin(), value->bytes.end(), uint8_t{0});
                out->assign(value->bytes.begin(), end);
            } else {
                out->assign(defaultValue ? defaultValue : "");
            }
        }
        return value != nullptr;
    }

    bool writeValue(const char* name, uint32_t value, bool machine) override {
        return write32(name, value, machine);
    }
    bool writeBool(const char* name, bool value, bool machine) override {
        return write32(name, value ? 1u : 0u, machine);
    }
    bool writeInt(const char* name, int value, bool machine) override {
        return write32(name, static_cast<uint32_t>(value), machine);
    }

    bool writeString(const char* name, const std::string& value, bool machine) override {
        std::lock_guard lock(tree().mutex);
        Key* key = writableKey(machine);
        if (!key) return false;
        // Makes the value if it is new; an existing one is replaced, even if it held a number.
        Value& stored = key->values[valueName(name)];
        stored.type = HostRegistry::kString;
        stored.bytes.assign(value.begin(), value.end());
        // The terminator counts towards the size limit of reads: 255 characters take 256 bytes and
        // can be read back, while 256 characters are stored but count as not found.
        stored.bytes.push_back(0);
        return true;
    }

    bool deleteValue(const char* name, bool machine) override {
        std::lock_guard lock(tree().mutex);
        Key* key = writableKey(machine);
        // False both when the key cannot be written and when the name is not there.
        return key && key->values.erase(valueName(name)) > 0;
    }

    bool deleteKey(const char* subKeyPath, bool machine) override {
        // An empty path would name the application's own key and take every setting with it.
        if (!subKeyPath || splitPath(subKeyPath).empty()) return false;
        std::lock_guard lock(tree().mutex);
        // Evaluated first, so nothing is erased without write access or once the application's own
        // key is gone.
        return writableKey(machine) &&
               eraseKey(machine, (machine ? machinePath_ : userPath_) + "\\" + subKeyPath);
    }

    void flush() override {}

private:
    enum MachineAccess { kNone, kReadOnly, kWritable };

    // Looked up on each use instead of being kept, because deleteTree can remove the key while the
    // store is open. Reads then give the default and writes answer false.
    Key* userKey() const { return findKey(false, userPath_, false); }
    Key* machineKey() const { return machine_ == kNone ? nullptr : findKey(true, machinePath_, false); }
    Key* writableKey(bool machine) const {
        if (machine) return machine_ == kWritable ? machineKey() : nullptr;
        return userKey();
    }

    // The first value of the name in the keys of the scope that the size check accepts.
    template <typename Accept> const Value* find(const char* name, int scope, Accept accept) const {
        // Answers a pointer into the tree, or null when the key or name is missing or the size is
        // refused.
        auto look = [&](Key* key) -> const Value* {
            if (!key) return nullptr;
            auto it = key->values.find(valueName(name));
            return it != key->values.end() && accept(it->second) ? &it->second : nullptr;
        };
        const Value* value = nullptr;
        if (scope == kScopeUser || scope == kScopeUserThenMachine) value = look(userKey());
        // A user value of the wrong size does not hide the machine's: for a number, a 3-byte user
        // value is passed over and a 4-byte machine value is used. A scope outside the three known
        // ones finds nothing.
        if (!value && (scope == kScopeMachine || scope == kScopeUserThenMachine)) value = look(machineKey());
        return value;
    }

    bool read32(const char* name, uint32_t* out, int scope) {
        std::lock_guard lock(tree().mutex);
        const Value* value =
            find(name, scope, [](const Value& v) { return v.bytes.size() == sizeof(uint32_t); });
        // out is left as it was; the callers put in the default.
        if (!value) return false;
        // Little-endian, as the registry keeps double words.
        *out = uint32_t(value->bytes[0]) | uint32_t(value->bytes[1]) << 8 | uint32_t(value->bytes[2]) << 16 |
               uint32_t(value->bytes[3]) << 24;
        return true;
    }

    bool write32(const char* name, uint32_t value, bool machine) {
        std::lock_guard lock(tree().mutex);
        Key* key = writableKey(machine);
        if (!key) return false;
        Value& stored = key->values[valueName(name)];
        stored.type = HostRegistry::kDword;
        // Least significant byte first, as read32 expects: 0x01020304 is stored as 4, 3, 2, 1.
        stored.bytes = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        return true;
    }

    std::string userPath_;
    std::string machinePath_;
    MachineAccess machine_ = kNone;
};

} // namespace

std::unique_ptr<Registry> Registry::createStore(const std::string& applicationName) {
    return std::make_unique<RegistryHost>(applicationName);
}

namespace HostRegistry {

bool createKey(bool machine, const std::string& path) {
    std::lock_guard lock(tree().mutex);
    return findKey(machine, path, true) != nullptr;
}

bool keyExists(bool machine, const std::string& path) {
    std::lock_guard lock(tree().mutex);
    return findKey(machine, path, false) != nullptr;
}

bool deleteTree(bool machine, const std::string& path) {
    std::lock_guard lock(tree().mutex);
    return eraseKey(machine, path);
}

bool setRawValue(bool machine, const std::string& path, const char* name, uint32_t type, const void* data,
                 size_t size) {
    std::lock_guard lock(tree().mutex);
    // Missing keys are not made here, so createKey or a store has to come first.
    Key* key = findKey(machine, path, false);
    if (!key) return false;
    Value& stored = key->values[valueName(name)];
    stored.type = type;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copies the bytes, so the caller's buffer may go away afterwards.
    stored.bytes.assign(bytes, bytes + size);
    return true;
}

void setMachineBranchWritable(bool writable) {
    std::lock_guard lock(tree().mutex);
    tree().machineWritable = writable;
}

} // namespace HostRegistry

} // namespace QX::GP
