#pragma once

#include "External/GIKit/EnlightenData.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystemiPhone.h"
#include "Runtime/Utilities/Hash/Hash128.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/GIBake/GIBaker.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

// The file system as the player has it; created once for the test process.
void EnsureGIFileSystem();

void WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytesFile(const std::string& path);

// A kit container or other kit stream output as bytes.
template <class Write> std::vector<uint8_t> StreamBytes(Write&& write)
{
    Geo::MemoryStream stream;
    write(stream);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetLength());
}

// The local files below one folder, recording every ReadAt (offset, size).
class SpyFileHandler : public LocalFileSystemiPhone
{
public:
    explicit SpyFileHandler(std::string folder);
    ~SpyFileHandler() override;

    bool IsHandlerForPath(const char* path) override;
    const char* GetName() override { return "GISpy"; }
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;

    struct Read
    {
        uint64_t position;
        uint64_t size;
    };
    std::vector<Read> Reads();

private:
    std::string m_Folder;
    std::mutex m_Mutex;
    std::vector<Read> m_Reads;
};

// A scene baked into a fresh folder.
struct BakedScene
{
    TemporaryFolder folder;
    GIBake::BakeResult result;
    std::string Path() const { return folder.Path(); }
};
bool BakeSceneText(const std::string& text, BakedScene& baked);
