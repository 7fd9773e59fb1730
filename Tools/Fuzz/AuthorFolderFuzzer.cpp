// libFuzzer target over the reader of an author's novel folder (roved-novel's and
// the sample writer's): the input stands in for one file of the tutorial's
// folder, or one it may add (its first byte chooses which: the manifest, a sheet,
// a CSV sheet, a picture, a sound of each format, a Marot2D file), the others are
// the tutorial's own. Whatever the file holds, the reader ends with the novel or
// with faults, each naming a file and what was wrong; a read that fails without
// a fault, or that gives a fault without its file or text, stops the run. Built
// and run by Tools/run-fuzz.sh; Tools/run-damaged-data.sh replays damaged folders
// through roved-novel.

#include "Tools/SampleData/AuthorFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const char* const kFiles[] = {"novel.txt",       "Main.tsv",           "Param.tsv",          "Character.tsv",
                              "Layer.tsv",       "Sound.tsv",          "Texture.tsv",        "Extra.csv",
                              "Texture/BG/park.png", "Sound/BGM/theme.wav", "Sound/BGM/extra.ogg", "Sound/BGM/extra.mp3",
                              "Marot2D/m/m.model.json"};
constexpr size_t kFileCount = std::size(kFiles);

fs::path gFolder;

std::string ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const fs::path& path, const void* bytes, size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(bytes), std::streamsize(size));
}

void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "author-folder: %s: %s\n", what, detail.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/roved-author-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        Fail("cannot make a folder", pattern);
    gFolder = fs::path(pattern) / "novel";
    fs::copy(ROVED_TUTORIAL_DIR, gFolder, fs::copy_options::recursive);
    fs::remove_all(gFolder / ".roved-novel");
    std::atexit([] { std::error_code ignored; fs::remove_all(gFolder.parent_path(), ignored); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const fs::path file = gFolder / kFiles[data[0] % kFileCount];
    const bool existed = fs::exists(file);
    const std::string kept = existed ? ReadWholeFile(file) : std::string();
    WriteWholeFile(file, data + 1, size - 1);

    NovelSource novel;
    std::vector<AuthorError> errors;
    const bool read = ReadAuthorFolder(gFolder.string(), novel, errors);
    if (read != (AuthorFaultCount(errors) == 0))
        Fail("the read's result and its faults disagree", read ? "read with faults" : "failed without a fault");
    for (const AuthorError& error : errors)
        if (error.file.empty() || error.message.empty() || error.row < 0 || error.column < 0)
            Fail("a fault without its file or text", AuthorErrorText(error));

    if (existed)
        WriteWholeFile(file, kept.data(), kept.size());
    else
        fs::remove(file);
    return 0;
}
