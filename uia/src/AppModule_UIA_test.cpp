#include "AppModule_UIA.h"

#include <gtest/gtest.h>

namespace {

using QX::UIA::AppModule;
using QX::UIA::GetAppModule;

TEST(AppModule, StandInIsTheRunningExecutableUntilAModuleIsRegistered) {
    AppModule* standIn = GetAppModule();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->getInstance(), GetModuleHandleA(nullptr));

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

} // namespace
