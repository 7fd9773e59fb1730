#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Work a test needs done in a process of its own that it can kill or wait for: the
// test binary starts again with ROVED_TEST_CHILD naming a registered entry and
// runs that entry instead of its tests (TestMain.cpp), exiting with its result.
//
//     ROVED_TEST_CHILD(SaveLoop) { ...; return 0; }
//     pid_t child = StartTestChild("SaveLoop", {"FOLDER=/tmp/x"});

using TestChildEntry = int (*)();

bool RegisterTestChild(const char* name, TestChildEntry entry);
// The entry registered under the name, or null.
TestChildEntry FindTestChild(const std::string& name);

// Starts this binary as the named child with the variables ("NAME=value") added
// to the environment and its output discarded; -1 when it cannot start.
pid_t StartTestChild(const char* name, const std::vector<std::string>& variables);

constexpr const char* kTestChildVariable = "ROVED_TEST_CHILD";

#define ROVED_TEST_CHILD(name)                                                                                         \
    static int name##ChildMain();                                                                                      \
    [[maybe_unused]] static const bool name##ChildRegistered = RegisterTestChild(#name, &name##ChildMain);             \
    static int name##ChildMain()
