// roved-bundle as a person uses it: build a bundle, then load it twice on one
// cache folder; the first load converts and caches, the second is a cache hit.

#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
// The command's exit status and its standard output.
int RunTool(const std::string& arguments, std::string& output)
{
    output.clear();
    // Standard error is merged into the output, so the tests can match error messages too. The
    // shell splits the arguments at spaces, so the paths passed in must not contain any.
    FILE* pipe = ::popen((std::string(ROVED_BUNDLE_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t count = 0;
    // The pipe is drained before pclose, which waits for the tool; a tool blocked on a full pipe
    // would never exit.
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    const int status = ::pclose(pipe);
    // A tool ended by a signal has no exit status and gives -1, which no test here expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(BundleTool, BuildThenLoadTwiceConvertsOnceAndThenHitsTheCache)
{
    TemporaryFolder folder;
    // The unnamed stream is destroyed at the end of the statement, so the description is flushed
    // and closed before the tool reads it.
    std::ofstream(folder / "hero.txt") << "name hero\ncompression lzma\ntext hero/line.txt Hello\n";
    std::string output;
    ASSERT_EQ(RunTool("build " + (folder / "hero.txt") + " " + (folder / "hero.bundle"), output), 0) << output;
    EXPECT_NE(output.find(" crc "), std::string::npos) << output;

    // Both loads run this same string. The URL, version and library folder therefore agree, which
    // is what lets the second run find the first one's cache entry.
    const std::string load = "load " + (folder / "hero.bundle") + " --url http://host.test/hero.bundle --version 1 " +
                             "--library " + (folder / "Library");
    ASSERT_EQ(RunTool(load, output), 0) << output;
    EXPECT_NE(output.find("converted and cached: " + (folder / "Library/RovedCache/Shared/")), std::string::npos)
        << output;
    // The asset hero/line.txt is listed as "line", and its text Hello is the 5 bytes.
    EXPECT_NE(output.find("line (TextAsset): 5 bytes"), std::string::npos) << output;
    ASSERT_EQ(RunTool(load, output), 0) << output;
    EXPECT_NE(output.find("cache hit: "), std::string::npos) << output;
    EXPECT_NE(output.find("bundle 'hero': 1 assets"), std::string::npos) << output;

    // Textures and audio clips join text assets, in the description's order.
    std::ofstream(folder / "scene.txt") << "name scene\ntexture bg/room.png 8 4\naudio se/bell.wav 2 22050\n"
                                        << "text bg/room.txt words\n";
    // This description has no compression line, so the build must accept one without it.
    ASSERT_EQ(RunTool("build " + (folder / "scene.txt") + " " + (folder / "scene.bundle"), output), 0) << output;
    ASSERT_EQ(RunTool("load " + (folder / "scene.bundle") + " --url http://host.test/scene.bundle --version 1 " +
                          "--library " + (folder / "Library"),
                      output),
              0)
        << output;
    EXPECT_NE(output.find("bundle 'scene': 3 assets"), std::string::npos) << output;
    EXPECT_NE(output.find("room (Texture2D)"), std::string::npos) << output;
    EXPECT_NE(output.find("bell (AudioClip)"), std::string::npos) << output;
    std::ofstream(folder / "flat.txt") << "name flat\ntexture bg/flat.png 0 4\n";
    // The zero width stands on the description's second line, which is the line number the message
    // must give. A bad description exits with 1.
    EXPECT_EQ(RunTool("build " + (folder / "flat.txt") + " " + (folder / "flat.bundle"), output), 1);
    EXPECT_NE(output.find("line 2: sizes must be positive"), std::string::npos) << output;

    EXPECT_EQ(RunTool("build " + (folder / "missing.txt") + " " + (folder / "x.bundle"), output), 1);
    // An unknown command exits with 2, which sets it apart from the 1 of a failed build.
    EXPECT_EQ(RunTool("frobnicate", output), 2);
}
