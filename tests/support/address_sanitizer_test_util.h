// Whether the program is built with AddressSanitizer, for the tests whose figures it changes.
#pragma once

// GCC tells AddressSanitizer by a macro, clang by a feature.
#if defined(__has_feature)
#define VELMORAN_HAS_ADDRESS_SANITIZER_FEATURE __has_feature(address_sanitizer)
#else
#define VELMORAN_HAS_ADDRESS_SANITIZER_FEATURE 0
#endif

#if defined(__SANITIZE_ADDRESS__) || VELMORAN_HAS_ADDRESS_SANITIZER_FEATURE
#define VELMORAN_ADDRESS_SANITIZER 1
#else
#define VELMORAN_ADDRESS_SANITIZER 0
#endif

namespace velmoran::testing {

inline constexpr bool kAddressSanitizer = VELMORAN_ADDRESS_SANITIZER;

}  // namespace velmoran::testing
