// Conversions between doubles and the 80-bit extended-precision numbers of AIFF (sign, 15-bit
// exponent with bias 16383, 64-bit mantissa with its explicit leading one, big-endian).
#pragma once

#include <cstdint>

class TAudioFileUtilities {
public:
    // Ten bytes; the mantissa is truncated. Zero (also -0) gives ten zero bytes, infinities and NaN
    // the largest exponent.
    static void DoubleToExtended80(double value, uint8_t bytes[10]);
    // The double of ten bytes; an exponent and mantissa of zero give 0, and numbers beyond the
    // double range give an infinity.
    static double Extended80ToDouble(const uint8_t bytes[10]);
    // The mantissa halves as unsigned 32-bit values.
    static uint32_t DoubleToUInt32(double value);
    static double UInt32ToDouble(uint32_t value);
};
