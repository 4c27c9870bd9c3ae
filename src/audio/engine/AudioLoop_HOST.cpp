// Code memory and unwind data of the generated chain in the host build (Linux x86-64, System V
// calling convention). The same generator as on Windows writes the code; the unwind data is a
// DWARF frame description handed to the C++ runtime's unwinder, so that exceptions pass out of the
// chain here too. On another processor the chain runs as the loop.
#include "AudioLoop.h"

#include <new>
#include <stdexcept>

#if defined(__x86_64__)

#include <sys/mman.h>
#include <unistd.h>

// The unwinder's registration of frame descriptions (libgcc).
extern "C" void __register_frame(void* begin);
extern "C" void __deregister_frame(void* begin);

namespace {

static_assert(kSystemVAbi.frameBytes % 16 == 8 && kSystemVAbi.frameBytes < 64,
              "the chain's frame keeps 16-byte alignment and fits one DWARF offset byte");

constexpr std::uintptr_t kSearchStep = std::uintptr_t{64} << 20; // 64 MB between tried addresses
constexpr int kSearchSteps = 24;

constexpr std::size_t AlignUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

std::size_t PageSize() {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

// The frame description: one CIE and one FDE (each padded to 8 bytes) and the zero terminator.
constexpr std::size_t kCieBytes = 24;
constexpr std::size_t kFdeBytes = 40;
constexpr std::size_t kFrameDataBytes = kCieBytes + kFdeBytes + 4;

class DwarfWriter {
public:
    explicit DwarfWriter(std::uint8_t* out) : mOut(out) {}
    void U8(std::uint8_t value) { mOut[mAt++] = value; }
    void U32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void U64(std::uint64_t value) {
        for (int i = 0; i < 8; ++i)
            U8(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void PadTo(std::size_t end) {
        while (mAt < end)
            U8(0); // DW_CFA_nop
    }
    std::size_t At() const { return mAt; }

private:
    std::uint8_t* mOut;
    std::size_t mAt = 0;
};

constexpr std::uint8_t kCfaDefCfa = 0x0C;
constexpr std::uint8_t kCfaDefCfaOffset = 0x0E;
constexpr std::uint8_t kCfaAdvanceLoc = 0x40; // + delta (< 64)
constexpr std::uint8_t kCfaAdvanceLoc4 = 0x04;
constexpr std::uint8_t kCfaOffset = 0x80; // + register
constexpr std::uint8_t kRegisterRsp = 7;
constexpr std::uint8_t kRegisterReturnAddress = 16;

// Writes the frame description of the chain at out: CFA = RSP + 8 at entry, RSP + 8 + frameBytes
// after the prologue, RSP + 8 again after the epilogue's add; the return address at CFA - 8.
void WriteFrameData(std::uint8_t* out, const std::uint8_t* code, const ChainLayout& layout) {
    DwarfWriter w(out);
    // CIE
    w.U32(kCieBytes - 4);
    w.U32(0); // CIE id
    w.U8(1);  // version
    w.U8('z');
    w.U8('R');
    w.U8(0);
    w.U8(1);    // code alignment factor
    w.U8(0x78); // data alignment factor -8 (SLEB128)
    w.U8(kRegisterReturnAddress);
    w.U8(1);    // augmentation data length
    w.U8(0x00); // addresses in the FDE: absolute, 8 bytes
    w.U8(kCfaDefCfa);
    w.U8(kRegisterRsp);
    w.U8(8);
    w.U8(kCfaOffset + kRegisterReturnAddress);
    w.U8(1);
    w.PadTo(kCieBytes);
    // FDE
    w.U32(kFdeBytes - 4);
    w.U32(static_cast<std::uint32_t>(w.At())); // distance back to the CIE
    w.U64(reinterpret_cast<std::uintptr_t>(code));
    w.U64(layout.codeBytes);
    w.U8(0); // augmentation data length
    w.U8(static_cast<std::uint8_t>(kCfaAdvanceLoc + layout.prologueBytes));
    w.U8(kCfaDefCfaOffset);
    w.U8(static_cast<std::uint8_t>(8 + kSystemVAbi.frameBytes));
    w.U8(kCfaAdvanceLoc4);
    w.U32(static_cast<std::uint32_t>(layout.epilogueOffset + 4 - layout.prologueBytes));
    w.U8(kCfaDefCfaOffset);
    w.U8(8);
    w.PadTo(kCieBytes + kFdeBytes);
    w.U32(0); // end of the frame descriptions
}

std::uint8_t* MapAt(void* hint, std::size_t bytes, int extraFlags) {
    void* block = mmap(hint, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | extraFlags, -1, 0);
    return block == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(block);
}

} // namespace

bool AudioLoop::CanGenerate() noexcept {
    return true;
}

const ChainAbi& AudioLoop::NativeAbi() noexcept {
    return kSystemVAbi;
}

std::size_t AudioLoop::UnwindReserve() noexcept {
    return 8 + kFrameDataBytes;
}

std::uint8_t* AudioLoop::AllocateWritable(std::size_t bytes, std::uintptr_t lowest, std::uintptr_t highest,
                                          std::size_t& reserved) {
    const std::size_t page = PageSize();
    reserved = AlignUp(bytes, page);
#ifdef MAP_FIXED_NOREPLACE
    constexpr int kNoReplace = MAP_FIXED_NOREPLACE;
#else
    constexpr int kNoReplace = 0;
#endif
    // Try addresses above and below the routines until one is free and within near-call reach.
    const std::uintptr_t middle =
        (lowest + (highest - lowest) / 2) & ~(static_cast<std::uintptr_t>(page) - 1);
    for (int step = 1; step <= kSearchSteps; ++step) {
        for (const int sign : {1, -1}) {
            const std::uintptr_t offset = static_cast<std::uintptr_t>(step) * kSearchStep;
            if (sign < 0 && middle < offset + page) continue;
            const std::uintptr_t hint = sign > 0 ? middle + offset : middle - offset;
            if (!ChainEmitter::BlockReaches(hint, reserved, lowest, highest)) continue;
            std::uint8_t* block = MapAt(reinterpret_cast<void*>(hint), reserved, kNoReplace);
            if (block == nullptr) continue;
            if (ChainEmitter::BlockReaches(reinterpret_cast<std::uintptr_t>(block), reserved, lowest,
                                           highest))
                return block;
            munmap(block, reserved);
        }
    }
    std::uint8_t* block = MapAt(nullptr, reserved, 0);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* AudioLoop::Seal(std::uint8_t* block, std::size_t reserved, const ChainLayout& layout) {
    std::uint8_t* frameData = block + AlignUp(layout.codeBytes, 8);
    WriteFrameData(frameData, block, layout);
    if (mprotect(block, reserved, PROT_READ | PROT_EXEC) != 0)
        throw std::runtime_error("AudioLoop: the chain's code cannot be made executable");
    __builtin___clear_cache(reinterpret_cast<char*>(block),
                            reinterpret_cast<char*>(block + layout.codeBytes));
    __register_frame(frameData);
    return frameData;
}

void AudioLoop::Release(std::uint8_t* block, std::size_t reserved, void* registration) noexcept {
    if (registration != nullptr) __deregister_frame(registration);
    munmap(block, reserved);
}

#else // not x86-64: no generator for this processor

bool AudioLoop::CanGenerate() noexcept {
    return false;
}

const ChainAbi& AudioLoop::NativeAbi() noexcept {
    return kSystemVAbi;
}

std::size_t AudioLoop::UnwindReserve() noexcept {
    return 0;
}

std::uint8_t* AudioLoop::AllocateWritable(std::size_t, std::uintptr_t, std::uintptr_t, std::size_t&) {
    throw std::bad_alloc();
}

void* AudioLoop::Seal(std::uint8_t*, std::size_t, const ChainLayout&) {
    throw std::runtime_error("AudioLoop: no code generator for this processor");
}

void AudioLoop::Release(std::uint8_t*, std::size_t, void*) noexcept {}

#endif
