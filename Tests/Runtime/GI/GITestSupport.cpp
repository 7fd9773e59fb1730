/*
 * Shared helpers that put scenes and byte files on disk and let a test watch how the engine reads
 * them. The spy handler mounts itself for its lifetime, notes each request and passes it on to the
 * normal local read. A scene goes from text through the parser to the baker, and a failure in
 * either comes back as false.
 */
#include "Tests/Runtime/GI/GITestSupport.h"

#include <iterator>

void EnsureGIFileSystem()
{
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
}

void WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadBytesFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SpyFileHandler::SpyFileHandler(std::string folder) : m_Folder(std::move(folder))
{
    EnsureGIFileSystem();
    GetFileSystem()->Mount(this);
}

SpyFileHandler::~SpyFileHandler()
{
    GetFileSystem()->Unmount(this);
}

bool SpyFileHandler::IsHandlerForPath(const char* path)
{
    // This is a plain prefix comparison, so paths must be spelled exactly like the mounted folder.
    return std::string_view(path).starts_with(m_Folder);
}

bool SpyFileHandler::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    {
        // The requested size is noted before the read, so a short read still shows what was asked
        // for. The lock covers only the list, not the file access.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Reads.push_back(Read{position, size});
    }
    return LocalFileSystemiPhone::ReadAt(entry, position, size, buffer, count);
}

std::vector<SpyFileHandler::Read> SpyFileHandler::Reads()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Reads;
}

bool BakeSceneText(const std::string& text, BakedScene& baked)
{
    GIBake::Scene scene;
    std::string error;
    if (!GIBake::ParseScene(text, scene, error))
        return false;
    return GIBake::Bake(scene, baked.Path(), baked.result, error);
}
