// The settings store over the Windows registry.
#pragma once

#include "System/Registry_GP.h"

#include <windows.h>

#include <memory>
#include <string>

namespace QX::GP {

// One open registry key; the destructor closes it.
class RegistryKey {
public:
    explicit RegistryKey(HKEY handle) : handle_(handle) {}
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY handle() const { return handle_; }

private:
    HKEY handle_;
};

class RegistryWin32 : public Registry {
public:
    RegistryWin32() = default;
    ~RegistryWin32() override;

    // Creates or opens HKEY_CURRENT_USER\Software\Orvane\<name> and
    // HKEY_LOCAL_MACHINE\SOFTWARE\Orvane\<name>; the machine key is opened for reading only when the
    // user may not write it, and is left out when it cannot be opened at all.
    void open(const std::string& applicationName);
    void close();

    bool readValue(const char* name, uint32_t defaultValue, uint32_t* out, int scope) override;
    bool readBool(const char* name, bool defaultValue, bool* out, int scope) override;
    bool readInt(const char* name, int defaultValue, int* out, int scope) override;
    bool readString(const char* name, const char* defaultValue, std::string* out, int scope) override;

    bool writeValue(const char* name, uint32_t value, bool machine) override;
    bool writeBool(const char* name, bool value, bool machine) override;
    bool writeInt(const char* name, int value, bool machine) override;
    bool writeString(const char* name, const std::string& value, bool machine) override;

    bool deleteValue(const char* name, bool machine) override;
    bool deleteKey(const char* subKeyPath, bool machine) override;
    void flush() override;

private:
    bool read32(const char* name, uint32_t* value, int scope);
    bool write32(const char* name, uint32_t value, bool machine);
    HKEY target(bool machine) const;

    bool opened_ = false;
    std::unique_ptr<RegistryKey> userKey_;
    std::unique_ptr<RegistryKey> machineKey_;
};

} // namespace QX::GP
