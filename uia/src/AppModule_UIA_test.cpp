#include "AppModule_UIA.h"

#include "Streams/Stream_GP.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using QX::UIA::AppModule;
using QX::UIA::GetAppModule;

TEST(AppModule, StandInIsTheRunningExecutableUntilAModuleIsRegistered) {
    AppModule* standIn = GetAppModule();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->getInstance(), GetModuleHandleA(nullptr));

    // An invented handle: it is only stored and compared, and no resource is loaded through it.
    HINSTANCE other = reinterpret_cast<HINSTANCE>(static_cast<LONG_PTR>(0x10000));
    {
        AppModule first;
        first.setInstance(other);
        AppModule second; // later modules do not replace the first
        EXPECT_EQ(GetAppModule(), &first);
        EXPECT_EQ(GetAppModule()->getInstance(), other);
    }
    // The registered module is gone: the stand-in answers again, unchanged.
    EXPECT_EQ(GetAppModule(), standIn);
    EXPECT_EQ(GetAppModule()->getInstance(), GetModuleHandleA(nullptr));
}

TEST(AppModule, OpenResourceReadsTheModulesResourceInTheByteOrderGiven) {
    AppModule module;
    module.setInstance(GetModuleHandleA(nullptr));
    // The string 20003 is entry 3 of string block 20003 / 16 + 1: length-prefixed UTF-16 texts.
    char expected[256] = {};
    ASSERT_GT(LoadStringA(module.getInstance(), 20003, expected, sizeof(expected)), 0);
    // 20003 / 16 is 1250, so the block is 1251; 20003 % 16 is 3, so three entries precede the
    // text.
    const int block = 20003 / 16 + 1;
    for (int byteOrder : {0, 1}) {
        std::unique_ptr<QX::GP::Stream> stream(module.openResource(block, MAKEINTRESOURCEA(6), byteOrder));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->getByteOrder(), byteOrder);
    }
    std::unique_ptr<QX::GP::Stream> stream(module.openResource(block, MAKEINTRESOURCEA(6), 1));
    // Entries have no index: each earlier one is passed by reading its length and then that many
    // 16-bit units. A length of 0 is an empty entry.
    for (int entry = 0; entry < 20003 % 16; ++entry) {
        const int length = stream->readInt16();
        for (int i = 0; i < length; ++i)
            stream->readInt16();
    }
    const int length = stream->readInt16();
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>(stream->readInt16());
    EXPECT_EQ(text, expected);
    // No such resource: no stream.
    EXPECT_EQ(module.openResource(block, "NOSUCHTYPE", 1), nullptr);
    EXPECT_EQ(module.openResource(4000, MAKEINTRESOURCEA(6), 1), nullptr);
}

} // namespace
