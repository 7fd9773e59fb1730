#pragma once

// ROVED_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, whichever
// compiler made it: GCC says so with __SANITIZE_ADDRESS__, clang only through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ROVED_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROVED_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ROVED_ADDRESS_SANITIZER
#define ROVED_ADDRESS_SANITIZER 0
#endif
