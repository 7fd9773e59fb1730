// roved-adv settings run as a user would, on the sample book of the tools.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace
{
// When the pipe cannot be opened, exitCode keeps the value the caller gave it and the returned
// text is empty.
std::string RunSettings(const std::string& arguments, int& exitCode)
{
    // popen in read mode hands back standard output alone, so the redirect is what brings the
    // tool's error messages into the text a failing check prints.
    std::string command = std::string(ROVED_ADV_TOOL) + " settings " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    // The last read is usually shorter than the buffer, so n bytes are appended rather than all
    // 4096; a count of 0 ends the loop.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    // pclose waits for the tool and gives a wait status, not an exit code. A tool ended by a
    // signal has no exit code and is reported as -1.
    int status = ::pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

TEST(SettingsToolTest, TheSampleBookBootsIntoItsTables)
{
    int exitCode = -1;
    std::string output = RunSettings(std::string(ROVED_SOURCE_DIR) + "/Tools/Adv/SampleBook --root Res", exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    // Each fragment is looked for on its own anywhere in the output, so their order is not
    // checked. The one with a line break does tie a heading to the entry right below it.
    for (const char* line : {"4 setting sheets, 1 scenario sheets",
                             "Res/Texture/BG/room_night.jpg pivot (0.5, 0.5) scale (1, 1) if night",
                             "Res/Texture/Event/meeting.jpg pivot (0.5, 0) scale (1.2, 1.2)", "Res/hero ",
                             "Res/Sound/SE:\n    se_click -> Res/Sound/SE/click.", "scene gallery categories: \"Spring\" \"\"",
                             "CG pages: 2", "thumb_meeting.jpg: ev_meeting ev_meeting_b",
                             "localisation keys: title_start title_load", "logged: 1"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;

    // exitCode still holds the first run's result here, so the 1 has to come from this run.
    RunSettings("/nonexistent-folder", exitCode);
    EXPECT_EQ(exitCode, 1);
}
} // namespace
