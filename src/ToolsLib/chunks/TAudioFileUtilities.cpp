/*
 * Packs doubles into ten big-endian bytes and unpacks them again. Both directions split the 64-bit
 * mantissa into two 32-bit halves, which pass through the unsigned conversions and the word
 * helpers. No state is kept between calls.
 */
#include "TAudioFileUtilities.h"

#include <cmath>
#include <cstring>

namespace {

void PutWord(uint8_t* bytes, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(word >> (24 - 8 * i));
}

uint32_t GetWord(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

} // namespace

uint32_t TAudioFileUtilities::DoubleToUInt32(double value) {
    // The negated comparison also catches NaN, which becomes 0 like zero and negative values.
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return 0xFFFFFFFFu;
    // The upper half of the range does not fit a signed conversion, so 2^31 is taken off and put
    // back as the top bit: 3000000000 converts as 852516352, then gets 0x80000000.
    if (value >= 2147483648.0)
        return static_cast<uint32_t>(static_cast<int32_t>(value - 2147483648.0)) | 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

double TAudioFileUtilities::UInt32ToDouble(uint32_t value) {
    if (value & 0x80000000u)
        return static_cast<double>(static_cast<int32_t>(value & 0x7FFFFFFFu)) + 2147483648.0;
    return static_cast<double>(static_cast<int32_t>(value));
}

void TAudioFileUtilities::DoubleToExtended80(double value, uint8_t bytes[10]) {
    std::memset(bytes, 0, 10);
    const uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    double x = std::fabs(value);
    if (x == 0.0) return;
    if (std::isinf(x) || std::isnan(x)) {
        bytes[0] = static_cast<uint8_t>((sign | 0x7FFF) >> 8);
        bytes[1] = 0xFF;
        if (std::isnan(x)) bytes[2] = 0xC0;
        return;
    }
    int e = 0;
    std::frexp(x, &e); // x = m * 2^e with m in [0.5, 1): the unbiased exponent is e - 1
    --e;
    const uint16_t exponent = static_cast<uint16_t>(sign | (e + 16383));
    bytes[0] = static_cast<uint8_t>(exponent >> 8);
    bytes[1] = static_cast<uint8_t>(exponent);
    // For 44100, e is 15: the exponent field is 16398 (0x400E) and scaled is 44100 * 2^16, so the
    // high word is 0xAC440000 and the low word 0.
    const double scaled = std::ldexp(x, 31 - e); // in [2^31, 2^32)
    const double high = std::floor(scaled);
    const double low = std::floor(std::ldexp(scaled - high, 32));
    PutWord(bytes + 2, DoubleToUInt32(high));
    PutWord(bytes + 6, DoubleToUInt32(low));
}

double TAudioFileUtilities::Extended80ToDouble(const uint8_t bytes[10]) {
    const int exponent = (bytes[0] & 0x7F) << 8 | bytes[1];
    const uint32_t high = GetWord(bytes + 2);
    const uint32_t low = GetWord(bytes + 6);
    double value = 0.0;
    if (exponent != 0 || high != 0 || low != 0) {
        if (exponent == 0x7FFF) {
            // The mantissa's leading bit is masked out, so an infinity is recognised with or
            // without it.
            value = (high & 0x7FFFFFFFu) == 0 && low == 0 ? HUGE_VAL : std::nan("");
        } else {
            const int e = exponent - 16383;
            value = std::ldexp(UInt32ToDouble(high), e - 31) + std::ldexp(UInt32ToDouble(low), e - 63);
        }
    }
    return bytes[0] & 0x80 ? -value : value;
}
