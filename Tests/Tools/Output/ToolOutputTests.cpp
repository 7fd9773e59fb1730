// The tools that write files, as a person runs them: pointed at a place they
// cannot write (below a regular file), each one ends with status 1 and names the
// place; the seed writers make a folder that is missing.

#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// One command line to try. The name is more than a label: TheSeedWritersMakeAMissingFolder picks
// its writers by it.
struct Writer
{
    const char* name;
    const char* tool;
    // The arguments, with "@" where the destination goes.
    std::string arguments;
};

std::string WithDestination(std::string arguments, const std::string& destination)
{
    // Replaces the first "@" only, so "@ 0.1" with /tmp/x becomes "/tmp/x 0.1". The arguments must
    // hold one: without it replace gets npos as its position and throws.
    return arguments.replace(arguments.find('@'), 1, destination);
}

// Every writer, given files of its own to read from where it needs some.
std::vector<Writer> Writers(const std::string& inputs)
{
    // The scene, package and path list under inputs are made by SetUp, so their names have to
    // agree with it.
    return {
        {"audio seeds", ROVED_AUDIO_SEEDS_TOOL, "@ 0.1"},
        {"audio recording", ROVED_AUDIO_TOOL, "play " + inputs + "/tone16.wav --seconds 0.1 --out @"},
        {"texture seeds", ROVED_TEXTURE_SEEDS_TOOL, "@ images"},
        {"physics seeds", ROVED_PHYSICS_TOOL, "seeds @"},
        {"2D physics seeds", ROVED_PHYSICS_TOOL, "seeds2d @"},
        {"mesh samples", ROVED_MESH_DUMP_TOOL, "--write-samples @"},
        {"sprite samples", ROVED_SPRITE_TOOL, "--write-samples @"},
        {"serialized fixtures", ROVED_SERIALIZED_FIXTURES_TOOL, "@"},
        {"GI bake", ROVED_GI_BAKE_TOOL, inputs + "/scene.txt @"},
        {"procedural cache", ROVED_PROCEDURAL_TOOL, inputs + "/package --graph Marble --size 16 --cache @"},
        {"cloud folder", ROVED_CLOUD_TOOL, "demo --folder @"},
        {"asset cache", ROVED_ADV_TOOL, "assets --server file://" + inputs + " " + inputs + "/paths.txt --cache @"},
    };
}
} // namespace

class ToolOutputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string output;
        // A fatal failure here keeps the test body from running, so no writer is tried without its
        // inputs.
        ASSERT_EQ(0, RunToolCommand(ROVED_AUDIO_SEEDS_TOOL, m_Inputs.Path() + " 0.1", output)) << output;
        ASSERT_EQ(0, RunToolCommand(ROVED_PROCEDURAL_TOOL, "--write-sample " + m_Inputs.Path() + "/package", output))
            << output;
        // Each temporary stream closes at the end of its statement, so the text is on disk before
        // a tool reads it.
        std::ofstream(m_Inputs / "scene.txt") << "density 2\nrays 16\nsky off\n"
                                                 "quad origin -1 0 1 u 2 0 0 v 0 0 -2 albedo 1 1 1\n";
        std::ofstream(m_Inputs / "paths.txt") << "tone16.wav\n";
        std::ofstream(m_Folder / "file") << "a file, not a folder";
    }

    TemporaryFolder m_Inputs;
    TemporaryFolder m_Folder;
};

TEST_F(ToolOutputTest, AToolThatCannotWriteEndsWithStatusOneAndNamesThePlace)
{
    // A path below a regular file cannot be created even by root, whom a folder without write
    // permission would not stop.
    const std::string unwritable = m_Folder / "file/out";
    for (const Writer& writer : Writers(m_Inputs.Path()))
    {
        SCOPED_TRACE(writer.name);
        std::string output;
        EXPECT_EQ(1, RunToolCommand(writer.tool, WithDestination(writer.arguments, unwritable), output)) << output;
        EXPECT_NE(output.find(unwritable), std::string::npos) << output;
    }
}

TEST_F(ToolOutputTest, TheSeedWritersMakeAMissingFolder)
{
    for (const Writer& writer : Writers(m_Inputs.Path()))
    {
        const std::string name = writer.name;
        // Leaves seven of the twelve writers: four named seeds, two named samples, and the
        // serialized fixtures.
        if (name.find("seeds") == std::string::npos && name.find("samples") == std::string::npos &&
            name != "serialized fixtures")
            continue;
        SCOPED_TRACE(writer.name);
        // The parent "made" does not exist at first either, so the first tool has two levels to
        // create. Names such as "audio seeds" contain a space, hence the shell quotes around the
        // folder below.
        const std::string folder = m_Folder / ("made/" + name);
        std::string output;
        EXPECT_EQ(0, RunToolCommand(writer.tool, WithDestination(writer.arguments, "'" + folder + "'"), output))
            << output;
        // is_empty throws when the folder does not exist, which fails the test as well.
        EXPECT_FALSE(std::filesystem::is_empty(folder));
    }
}
