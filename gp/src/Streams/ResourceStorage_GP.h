// A read-only storage over a resource of the executable.
#pragma once

#include "Streams/MemoryStorage_GP.h"

namespace QX::GP {

class ResourceStorage : public IStorage {
public:
    ResourceStorage() = default;
    ~ResourceStorage() override;

    // For a closed storage: finds the resource with the numeric id (its low 16 bits) and the type
    // name in the module (a module instance handle; null means the executable), and reads it
    // through a memory storage. Answers false when the resource cannot be found or loaded.
    bool open(void* module, int id, const char* typeName);
    void close();

    int read(void* buffer, int count) override;
    // Resource bytes are read-only: answers 0.
    int write(const void* buffer, int count) override;
    int getPosition() override;
    void setPosition(int offset, int origin) override;
    long long getSize() override;

    // Finds and locks the resource; the bytes stay valid while the module is loaded. The host
    // build has no resources and answers false.
    static bool findResource(void* module, int id, const char* typeName, const void** bytes, int* size);

private:
    MemoryStorage* mMemory = nullptr;
};

} // namespace QX::GP
