/*
 * Makes four objects once and writes the same four into a file for each combination of format
 * version, byte order and type trees. Only the writer's settings change between files, so
 * differences in the output come from the format and not from the content. The reference table is
 * filled before the first write, and the objects are deleted after the last.
 */
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Tools/SerializedFile/SerializeFixtures.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

// roved-serialized-fixtures <folder>: writes a small serialized file of every
// format version the reader accepts, in both byte orders, with and without type
// trees (with an object of an older layout of the fixture class in each), as
// seeds for fuzzing and as samples for the dump command.

namespace
{
template <class T> T* Create(int32_t classID)
{
    // The cast is unchecked, so classID has to be the ID of T.
    auto* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->ResetToDefaults();
    return object;
}

int WriteFixtures(const std::filesystem::path& folder)
{
    std::error_code failure;
    // A folder that already exists is no failure. The error code overload reports problems through
    // failure instead of throwing.
    std::filesystem::create_directories(folder, failure);
    if (failure)
    {
        fprintf(stderr, "roved-serialized-fixtures: cannot make %s: %s\n", folder.c_str(), failure.message().c_str());
        return 1;
    }

    auto* fixture = Create<SerializeFixture>(SerializeFixture::kClassID);
    fixture->SetName("fixture");
    fixture->m_Flag = true;
    fixture->m_Words = {"one", "two"};
    fixture->m_Entries = {{EngineString("key"), 5}};
    fixture->m_Samples = {0.5f, 1.5f};
    // The fixture refers to itself, which puts a reference inside the file into the samples.
    fixture->m_Reference = PPtr<Object>(fixture);
    auto* old = Create<SerializeFixtureOldLayout>(SerializeFixtureOldLayout::kClassID);
    old->m_Words = {"old"};
    old->m_Label = "label";
    auto* time = Create<TimeManager>(ClassID::TimeManager);
    auto* tags = Create<TagManager>(ClassID::TagManager);
    FixtureReferenceTable references;
    // File index 0 and local ID 1 have to match the ID the fixture is added under below, or its
    // reference to itself would name another object.
    references.Add(fixture->GetInstanceID(), 0, 1);

    int written = 0;
    for (uint32_t version = 2; version <= 17; ++version)
    {
        for (bool bigEndian : {false, true})
        {
            for (bool trees : {true, false})
            {
                SerializedFileWriteSettings settings;
                settings.formatVersion = version;
                settings.bigEndian = bigEndian;
                settings.typeTrees = trees;
                SerializedFileWriter writer(settings);
                writer.AddObject(1, *fixture);
                // Stored under the current fixture's class ID, so a reader meets the older layout
                // as that class.
                writer.AddObject(2, *old, SerializeFixture::kClassID);
                writer.AddObject(3, *time);
                writer.AddObject(4, *tags);
                // Version 9 in big-endian order gives format9-big-trees.serialized with trees and
                // format9-big.serialized without.
                const std::string name = "format" + std::to_string(version) + (bigEndian ? "-big" : "-little") +
                                         (trees ? "-trees" : "") + ".serialized";
                if (writer.WriteFile((folder / name).string()))
                    ++written;
                else
                    fprintf(stderr, "could not write %s\n", name.c_str());
            }
        }
    }
    printf("%d files written to %s\n", written, folder.c_str());

    for (Object* object : {static_cast<Object*>(fixture), static_cast<Object*>(old), static_cast<Object*>(time),
                           static_cast<Object*>(tags)})
        DeleteObject(object);
    // 16 versions, 2 byte orders and 2 tree settings make 64 files. A file that fails is reported
    // and skipped, and shows up here as status 1; changing the loops means changing this number.
    return written == 64 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    // An option it does not know is no folder's name.
    if (argc != 2 || help || argv[1][0] == '-')
    {
        // Requested help goes to standard output with status 0, wrong usage to standard error with
        // status 2.
        fprintf(help ? stdout : stderr,
                "usage: %s <output folder>\n"
                "Writes a small serialized file of every format version the reader accepts (2 to 17), in\n"
                "both byte orders, with and without type trees, into the folder (made when missing).\n",
                argv[0]);
        return help ? 0 : 2;
    }
    StartSerializedFileTool("roved-serialized-fixtures", false);
    const int status = WriteFixtures(argv[1]);
    StopSerializedFileTool(false);
    return status;
}
