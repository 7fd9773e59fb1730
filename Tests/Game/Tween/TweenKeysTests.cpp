// The tween vocabulary: the author's reference in docs/scenario-reference.md agrees with the key
// table and the ease names, and the keys are one lower-case set.

#include "Game/Tween/TweenKeys.h"
#include "Game/Tween/TweenerDefaults.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The table rows ("| `...") of the reference's tween section, in order.
std::vector<std::string> ReferenceRows()
{
    std::ifstream file(std::string(ROVED_SOURCE_DIR) + "/docs/scenario-reference.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    size_t start = readme.find("## Tween arguments");
    EXPECT_NE(start, std::string::npos);
    size_t end = readme.find("\n#", start + 1);
    std::istringstream lines(readme.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("| `"))
            rows.push_back(line);
    return rows;
}

TEST(TweenKeysTest, TheAuthorsReferenceListsEveryKeyAndEase)
{
    std::vector<std::string> expected;
    for (const auto& key : Zurad::TweenKeys::kKeyReference)
        expected.push_back("| `" + std::string(key.text) + "` | " + std::string(key.meaning) + " |");
    for (const System::EnumMember& ease : EnumMembers(Zurad::TweenEase{}))
        expected.push_back("| `" + std::string(ease.name.begin(), ease.name.end()) + "` | " +
                           std::to_string(ease.value) + " |");
    EXPECT_EQ(ReferenceRows(), expected);
}

TEST(TweenKeysTest, KeysAreDistinctAndLowerCase)
{
    std::set<std::string> seen;
    for (const auto& key : Zurad::TweenKeys::kKeyReference)
    {
        std::string text(key.text);
        EXPECT_TRUE(seen.insert(text).second) << text;
        for (char c : text)
            EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << text;
    }
    // Callback receivers and arguments are the callback's key followed by these two.
    using namespace Zurad::TweenKeys;
    EXPECT_EQ(std::string(kOnStepSubject), std::string(kOnStep) + kSubject);
    EXPECT_EQ(std::string(kOnEndPayload), std::string(kOnEnd) + kPayload);
}
} // namespace
