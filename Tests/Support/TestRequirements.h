#pragma once

#include <gtest/gtest.h>

#include <string>

// What a test needs of the machine besides the build: an OpenGL ES context on
// Mesa, a virtual X server, a reference tool. Where it is missing the test is
// skipped, and CTest shows the suite as skipped rather than passed (TestMain.cpp)
// -- unless the run requires the component: ROVED_TESTS_REQUIRE lists the
// components (comma-separated) that must be there, and the test fails instead.
// CI's machine requires what it is set up to test (.ci/run).
//
//     if (!context)
//         ROVED_SKIP_WITHOUT(kRequiresGLES) << "no OpenGL ES 3 context here";

constexpr const char* kRequiresGLES = "gles";       // an OpenGL ES 3 context on Mesa's EGL
constexpr const char* kRequiresWindow = "window";   // Xvfb and xdotool, for the player's window
constexpr const char* kRequiresAstcenc = "astcenc"; // the ASTC reference encoder
constexpr const char* kRequiresAVX2 = "avx2";       // a processor with AVX2

// True when ROVED_TESTS_REQUIRE names the component.
bool IsRequiredByThisRun(const char* component);

// How a missing component ends the test: skipped, or failed where the run
// requires it; and the start of the message saying which.
testing::TestPartResult::Type MissingComponentResult(const char* component);
std::string MissingComponentMessage(const char* component);

// Skips the current test, or fails it where the run requires the component;
// takes a reason with <<. Like GTEST_SKIP it returns from the calling function.
#define ROVED_SKIP_WITHOUT(component)                                                                                  \
    return GTEST_MESSAGE_(MissingComponentMessage(component).c_str(), MissingComponentResult(component))
