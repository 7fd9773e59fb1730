/*
 * Decides from a comma-separated environment variable whether a missing component skips a test or
 * fails it, and words the message to match.
 */
#include "Tests/Support/TestRequirements.h"

#include <cstdlib>
#include <string_view>

bool IsRequiredByThisRun(const char* component)
{
    const char* list = std::getenv("ROVED_TESTS_REQUIRE");
    if (list == nullptr)
        return false;
    std::string_view rest(list);
    while (!rest.empty())
    {
        const size_t comma = rest.find(',');
        // Names must match exactly, spaces included: "gles,avx2" is compared as "gles", then
        // "avx2". Without a comma, substr takes all that is left.
        if (rest.substr(0, comma) == component)
            return true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

testing::TestPartResult::Type MissingComponentResult(const char* component)
{
    return IsRequiredByThisRun(component) ? testing::TestPartResult::kFatalFailure : testing::TestPartResult::kSkip;
}

std::string MissingComponentMessage(const char* component)
{
    if (IsRequiredByThisRun(component))
        return std::string("this run requires ") + component + " (ROVED_TESTS_REQUIRE), which is missing";
    return std::string(component) + " is missing";
}
