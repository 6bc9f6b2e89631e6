// Whether this build runs under AddressSanitizer, for the few tests that do
// less there: GCC says so with a macro, Clang through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KESTR_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTR_UNDER_SANITIZER 1
#endif
#endif
#ifndef KESTR_UNDER_SANITIZER
#define KESTR_UNDER_SANITIZER 0
#endif
