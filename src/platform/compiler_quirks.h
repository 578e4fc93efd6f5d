#pragma once
// Silences one warning of one compiler around the few lines that need it, where that
// compiler is known to be wrong. GCC 12 at -O3 (the Release build) reports
// -Wrestrict for `"text" + std::string(...)` (its bug 105651, an overlap that the
// string's own buffer management rules out), and -Warray-bounds and
// -Wstringop-overread inside std::vector's copy when a vector made from a short
// initializer list is resized; all come from the standard library's inlined code,
// not from ours. Every other compiler, version
// and warning stays as strict as the rest of the tree.

#define LV_QUIRK_PRAGMA(text) _Pragma(#text)

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define LV_GCC12_FALSE_POSITIVE_BEGIN(warning) \
  LV_QUIRK_PRAGMA(GCC diagnostic push) LV_QUIRK_PRAGMA(GCC diagnostic ignored warning)
#define LV_GCC12_FALSE_POSITIVE_END LV_QUIRK_PRAGMA(GCC diagnostic pop)
#else
#define LV_GCC12_FALSE_POSITIVE_BEGIN(warning)
#define LV_GCC12_FALSE_POSITIVE_END
#endif

// Set where the build runs under ThreadSanitizer (clang's and GCC's spellings), for
// the few places that must tell it what it cannot see or cannot follow.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LV_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(LV_THREAD_SANITIZER)
#define LV_THREAD_SANITIZER 1
#endif
