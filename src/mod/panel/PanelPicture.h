// IBmp: the picture of the panels (pixels and properties record), shared between modules through
// the SharedBmp registry and between instruments through the TintedBmp registry (SharedBmp.h).
#pragma once

#include "Picture_UIA.h"

#include <cstdint>

class IBmp : public QX::UIA::Picture {
public:
    IBmp() = default;
    ~IBmp() override = default;

    // The program's picture resource of the id, of type "TGAX" above 7599 and "PICTURE" otherwise,
    // read by the resource reader installed in TBmpManager (the panel views install theirs at
    // start). False, with no pixels, when no reader is installed or the resource does not read.
    bool LoadResource(int32_t id);
    int32_t GetWidth() const { return getWidth(); }
    int32_t GetHeight() const { return getHeight(); }
    // The properties record (int32 1, one byte, seven int32) in the stream's byte order.
    bool ReadProperties(QX::GP::Stream& stream) { return read(stream); }
    bool WriteProperties(QX::GP::Stream& stream) { return write(stream); }
};
