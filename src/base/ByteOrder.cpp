#include "ByteOrder.h"

#include <cstring>
#include <utility>

namespace {

constexpr int kSwapped = 1;

// Reverses the bytes of one value of Size bytes at p (p need not be aligned).
template <size_t Size>
void reverse(void* p) {
    unsigned char* bytes = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < Size / 2; ++i) std::swap(bytes[i], bytes[Size - 1 - i]);
}

template <size_t Size>
void reverseArray(void* values, int count) {
    if (values == nullptr || count <= 0) return;
    unsigned char* bytes = static_cast<unsigned char*>(values);
    for (int i = 0; i < count; ++i) reverse<Size>(bytes + static_cast<size_t>(i) * Size);
}

} // namespace

void SwapBytes2(int16_t* value, int flag) {
    if (flag == kSwapped && value != nullptr) reverse<2>(value);
}

void SwapBytes4(int32_t* value, int flag) {
    if (flag == kSwapped && value != nullptr) reverse<4>(value);
}

void SwapBytes8(double* value, int flag) {
    if (flag == kSwapped && value != nullptr) reverse<8>(value);
}

void SwapBytes4Always(uint32_t* value) {
    if (value != nullptr) reverse<4>(value);
}

void SwapArray2(uint16_t* values, int count, int flag) {
    if (flag == kSwapped) reverseArray<2>(values, count);
}

void SwapArray4(int32_t* values, int count, int flag) {
    if (flag == kSwapped) reverseArray<4>(values, count);
}

void SwapArray8(double* values, int count, int flag) {
    if (flag == kSwapped) reverseArray<8>(values, count);
}

void SwapArray3(uint8_t* values, int count, int flag) {
    if (flag == kSwapped) reverseArray<3>(values, count);
}
