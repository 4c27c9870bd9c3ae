// A stream over a resource storage of its own.
#pragma once

#include "Streams/ResourceStorage_GP.h"
#include "Streams/Stream_GP.h"

namespace QX::GP {

class ResourceStream : public Stream {
public:
    // Over its own closed storage; byte order 1 until its user sets another.
    ResourceStream() : Stream(&mResource) {}
    ~ResourceStream() override = default;

    bool open(void* module, int id, const char* typeName) { return mResource.open(module, id, typeName); }
    void close() { mResource.close(); }

private:
    ResourceStorage mResource;
};

} // namespace QX::GP
