// Defines GP_TEST_UNDER_ASAN in an AddressSanitizer build: gcc says so with __SANITIZE_ADDRESS__,
// clang through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define GP_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GP_TEST_UNDER_ASAN 1
#endif
#endif
