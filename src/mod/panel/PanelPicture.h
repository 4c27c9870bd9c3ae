// IBmp: the picture of the panels (pixels and properties record), shared between modules through
// the SharedBmp registry (SharedBmp.h).
#pragma once

#include "Picture_UIA.h"

#include <cstdint>

class IBmp : public QX::UIA::Picture {
public:
    IBmp() = default;
    ~IBmp() override = default;

    int32_t GetWidth() const { return getWidth(); }
    int32_t GetHeight() const { return getHeight(); }
    // The properties record (int32 1, one byte, seven int32) in the stream's byte order.
    bool ReadProperties(QX::GP::Stream& stream) { return read(stream); }
    bool WriteProperties(QX::GP::Stream& stream) { return write(stream); }
};
