// The settings store of the process: named 32-bit values and strings under the application's key,
// one branch for the user (HKEY_CURRENT_USER\Software\Orvane\<name>) and one for the machine
// (HKEY_LOCAL_MACHINE\SOFTWARE\Orvane\<name>).
#pragma once

#include <cstdint>
#include <string>

namespace QX::GP {

// Scope of a read.
enum RegistryScope : int {
    kScopeUser = 0,          // the user's branch only
    kScopeMachine = 1,       // the machine's branch only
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

    virtual ~Registry() = default;

    // Reads answer whether the value was found; out receives the value or the default.
    virtual bool readValue(const char* name, uint32_t defaultValue, uint32_t* out, int scope) = 0;
    virtual bool readBool(const char* name, bool defaultValue, bool* out, int scope) = 0;
    virtual bool readInt(const char* name, int defaultValue, int* out, int scope) = 0;
    virtual bool readString(const char* name, const char* defaultValue, std::string* out, int scope) = 0;

    // Writes go to the user's branch, or to the machine's when machine is true; they answer
    // whether the system accepted them.
    virtual bool writeValue(const char* name, uint32_t value, bool machine) = 0;
    virtual bool writeBool(const char* name, bool value, bool machine) = 0;
    virtual bool writeInt(const char* name, int value, bool machine) = 0;
    virtual bool writeString(const char* name, const std::string& value, bool machine) = 0;

    virtual bool deleteValue(const char* name, bool machine) = 0;
    // Deletes a sub-key of the branch with everything below it.
    virtual bool deleteKey(const char* subKeyPath, bool machine) = 0;
    virtual bool reserved() { return false; }
    // Asks the system to write both keys to disk.
    virtual void flush() = 0;
};

} // namespace QX::GP
