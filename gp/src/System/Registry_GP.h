// The settings store of the process: named 32-bit values and strings under the application's key,
// one branch for the user (HKEY_CURRENT_USER\Software\Orvane\<name>) and one for the machine
// (HKEY_LOCAL_MACHINE\SOFTWARE\Orvane\<name>).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace QX::GP {

// Scope of a read.
enum RegistryScope : int {
    kScopeUser = 0,    // the user's branch only
    kScopeMachine = 1, // the machine's branch only
    kScopeUserThenMachine = 2,
};

class Registry {
public:
    // Makes the library-wide store for the application name (the tag is not used). Answers true.
    static bool create(const std::string& applicationName, const std::string& applicationTag);
    // Flushes and deletes the library-wide store, if any. Answers true.
    static bool destroy();
    // The library-wide store, or null.
    static Registry* instance();
    // Makes a store of this platform opened for the application name, owned by the caller; create
    // uses it for the library-wide store, tests use it for stores of their own.
    static std::unique_ptr<Registry> createStore(const std::string& applicationName);

    virtual ~Registry() = default;

    // Reads answer whether the value was found; out receives the value or the default. A 32-bit
    // read takes only a value of exactly 4 bytes; a string read only a value of at most 256 bytes,
    // cut at its first zero byte. A value of another size counts as not found.
    virtual bool readValue(const char* name, uint32_t defaultValue, uint32_t* out, int scope) = 0;
    virtual bool readBool(const char* name, bool defaultValue, bool* out, int scope) = 0;
    virtual bool readInt(const char* name, int defaultValue, int* out, int scope) = 0;
    virtual bool readString(const char* name, const char* defaultValue, std::string* out, int scope) = 0;
    // A text setting of up to 255 characters (a string read).
    bool readText(const char* name, const char* defaultText, std::string* out, int scope) {
        return readString(name, defaultText, out, scope);
    }

    // Writes go to the user's branch, or to the machine's when machine is true; they answer
    // whether the system accepted them.
    virtual bool writeValue(const char* name, uint32_t value, bool machine) = 0;
    virtual bool writeBool(const char* name, bool value, bool machine) = 0;
    virtual bool writeInt(const char* name, int value, bool machine) = 0;
    virtual bool writeString(const char* name, const std::string& value, bool machine) = 0;
    // A text setting, stored as a zero-terminated string.
    bool writeText(const char* name, const std::string& text, bool machine) {
        return writeString(name, text, machine);
    }

    virtual bool deleteValue(const char* name, bool machine) = 0;
    // Deletes a sub-key of the branch with everything below it; false when the path is empty or
    // when a key could not be opened or deleted.
    virtual bool deleteKey(const char* subKeyPath, bool machine) = 0;
    virtual bool reserved() { return false; }
    // Asks the system to write both keys to disk.
    virtual void flush() = 0;
};

} // namespace QX::GP
