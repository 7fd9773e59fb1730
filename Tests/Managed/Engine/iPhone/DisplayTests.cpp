// RovedEngine.Display: the managed screen list the engine replaces when screens
// come and go, and the listeners it fires afterwards.

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/iPhone/Display.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "Tests/Support/TestChild.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <vector>

using RovedEngine::Display;
using RovedEngine::DisplaysUpdatedCallback;

namespace
{
std::string gHeard;

struct DisplayListener : System::Object
{
    // What the list looks like when the listener runs.
    static void First() { gHeard += "first:" + std::to_string(Display::displays->Length()) + " "; }
    static void Second() { gHeard += "second "; }
    static void Throwing() { ri2var::RaiseNullReference(); }
    static void Describe(ri2var::ClassBuilder<DisplayListener>& c)
    {
        using Self = DisplayListener;
        c.Name("DisplayTests", "DisplayListener").RI2VAR_METHOD(First).RI2VAR_METHOD(Second).RI2VAR_METHOD(Throwing);
    }
};

ri2var::Array<void*>* Handles(std::vector<uintptr_t> values)
{
    auto* array = ri2var::NewArray<void*>(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        array->Data()[i] = reinterpret_cast<void*>(values[i]);
    return array;
}

std::vector<uintptr_t> ListedHandles()
{
    std::vector<uintptr_t> handles;
    for (Display* display : *Display::displays)
        handles.push_back(reinterpret_cast<uintptr_t>(display->nativeDisplay));
    return handles;
}

class DisplayTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { StartScriptingRuntimeForTests(); }
    void SetUp() override { gHeard.clear(); }
    void TearDown() override { Display::displaysUpdated = nullptr; }
};
} // namespace

// The class's first use happens once in a process, and any test before this one
// may have made it: the first use is checked in a process of its own. Its exit
// status names the first check that failed.
ROVED_TEST_CHILD(DisplayFirstUse)
{
    StartScriptingRuntimeForTests();
    // A listener stored before the class is first used survives its initialisation.
    Display::displaysUpdated = ri2var::MakeDelegate<DisplaysUpdatedCallback, &DisplayListener::Second>();
    Display::EnsureStaticsInitialized();
    if (Display::displaysUpdated == nullptr)
        return 10;
    if (ListedHandles() != std::vector<uintptr_t>{0})
        return 11;
    if (Display::mainDisplay != (*Display::displays)[0])
        return 12;
    // The first list replaces the placeholder.
    Display* placeholder = Display::mainDisplay;
    Display::RecreateDisplayList(Handles({0x10}));
    return Display::mainDisplay != placeholder && ListedHandles() == std::vector<uintptr_t>{0x10} ? 0 : 13;
}

TEST_F(DisplayTest, OnePlaceholderUntilTheFirstListThenEachListReplacesTheWhole)
{
    const pid_t child = StartTestChild("DisplayFirstUse", {});
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: the listener was lost, 11: not one placeholder, 12: the main display "
                                         "is not the first, 13: the first list did not replace the placeholder";

    Display::RecreateDisplayList(Handles({0x10, 0x20, 0x30}));
    EXPECT_EQ(ListedHandles(), (std::vector<uintptr_t>{0x10, 0x20, 0x30}));
    EXPECT_EQ(Display::mainDisplay, (*Display::displays)[0]);

    // Old displays are not reused, even for the same handle.
    Display* kept = (*Display::displays)[1];
    Display::RecreateDisplayList(Handles({0x10, 0x20}));
    EXPECT_NE((*Display::displays)[1], kept);
    EXPECT_EQ(kept->nativeDisplay, reinterpret_cast<void*>(0x20));
}

TEST_F(DisplayTest, NullAndEmptyListsFailAsTheRuntimeWould)
{
    Display::RecreateDisplayList(Handles({0x40}));
    Display* main = Display::mainDisplay;

    EXPECT_EQ(
        ManagedExceptionOf([] { Display::RecreateDisplayList(nullptr); }).rfind("System.NullReferenceException", 0),
        0u);
    EXPECT_EQ(ListedHandles(), (std::vector<uintptr_t>{0x40})); // nothing changed

    EXPECT_EQ(ManagedExceptionOf([] { Display::RecreateDisplayList(Handles({})); })
                  .rfind("System.IndexOutOfRangeException", 0),
              0u);
    EXPECT_TRUE(ListedHandles().empty());
    EXPECT_EQ(Display::mainDisplay, main);
}

TEST_F(DisplayTest, ListenersRunInTheOrderAddedAndTheirExceptionsPropagate)
{
    Display::FireDisplaysUpdated(); // no listener: nothing happens
    EXPECT_EQ(gHeard, "");

    Display::RecreateDisplayList(Handles({1, 2}));
    Display::displaysUpdated = reinterpret_cast<DisplaysUpdatedCallback*>(
        System::Delegate::Combine(ri2var::MakeDelegate<DisplaysUpdatedCallback, &DisplayListener::First>(),
                                  ri2var::MakeDelegate<DisplaysUpdatedCallback, &DisplayListener::Second>()));
    Display::FireDisplaysUpdated();
    EXPECT_EQ(gHeard, "first:2 second ");

    Display::displaysUpdated = ri2var::MakeDelegate<DisplaysUpdatedCallback, &DisplayListener::Throwing>();
    EXPECT_EQ(ManagedExceptionOf([] { Display::FireDisplaysUpdated(); }).rfind("System.NullReferenceException", 0), 0u);
}
