// The host build has no executable resources.
#include "Streams/ResourceStorage_GP.h"

namespace QX::GP {

bool ResourceStorage::findResource(void*, int, const char*, const void** bytes, int* size) {
    *bytes = nullptr;
    *size = 0;
    return false;
}

} // namespace QX::GP
