/*
 * Looks up a resource with the Windows resource calls and hands out a pointer to its bytes and
 * their length. The outputs are cleared first, so each failure leaves null and 0.
 */
#include "Streams/ResourceStorage_GP.h"

#include <windows.h>

namespace QX::GP {

bool ResourceStorage::findResource(void* module, int id, const char* typeName, const void** bytes,
                                   int* size) {
    *bytes = nullptr;
    *size = 0;
    HMODULE instance = module != nullptr ? static_cast<HMODULE>(module) : GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(instance, MAKEINTRESOURCEA(id & 0xFFFF), typeName);
    if (info == nullptr) return false;
    HGLOBAL loaded = LoadResource(instance, info);
    if (loaded == nullptr) return false;
    const void* data = LockResource(loaded);
    const DWORD length = SizeofResource(instance, info);
    // The length is unsigned, while storages count in int, so anything above INT_MAX is refused.
    if (data == nullptr || length > 0x7FFFFFFF) return false;
    *bytes = data;
    *size = static_cast<int>(length);
    return true;
}

} // namespace QX::GP
