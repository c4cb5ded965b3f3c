// Whether the tests run under continuous integration, where nothing that a
// test needs may be missing: a test that would skip there fails instead.
// CI counts as set for any non-empty value but "false" and "0", so CI=1
// and CI=yes are as strict as CI=true.
#pragma once

#include <cstdlib>
#include <cstring>

namespace panelset::ci {

inline bool RunningInCi() {
    const char* value = std::getenv("CI");
    return value && *value && std::strcmp(value, "false") != 0 && std::strcmp(value, "0") != 0;
}

}  // namespace panelset::ci

// Skips the current test, saying why, or fails it under CI.  Like
// GTEST_SKIP() it returns from the function it stands in; the reason may be
// streamed: SKIP_OUTSIDE_CI("strace cannot trace here: " << detail).
#define SKIP_OUTSIDE_CI(reason)                        \
    do {                                               \
        if (::panelset::ci::RunningInCi()) {           \
            FAIL() << "required under CI: " << reason; \
        } else {                                       \
            GTEST_SKIP() << reason;                    \
        }                                              \
    } while (0)
