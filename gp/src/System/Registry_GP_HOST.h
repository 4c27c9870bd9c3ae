// The settings store of the host build: an in-memory tree with a user and a machine branch that
// lives as long as the process and answers like the registry (names compare without case).
// The functions below let tests set up what the program itself cannot write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace QX::GP::HostRegistry {

// Value types, with the registry's codes.
enum ValueType : uint32_t { kString = 1, kBinary = 3, kDword = 4 };

// Paths are relative to the branch root, parts separated by '\' ("Software\Orvane\Name\Sub").
bool createKey(bool machine, const std::string& path);
bool keyExists(bool machine, const std::string& path);
// Removes a key with everything below it; false when it does not exist.
bool deleteTree(bool machine, const std::string& path);
// Stores raw bytes of any type under a name in an existing key.
bool setRawValue(bool machine, const std::string& path, const char* name, uint32_t type, const void* data,
                 size_t size);
// When false, stores opened afterwards get the machine key for reading only (as a user without
// rights does), or none when it does not exist yet.
void setMachineBranchWritable(bool writable);

} // namespace QX::GP::HostRegistry
