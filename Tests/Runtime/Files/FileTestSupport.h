#pragma once

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystemiPhone.h"
#include "Tests/Support/TemporaryFolder.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The file layer as the player has it after start-up: the file system and the
// asynchronous reader. Created once for the test process and kept.
inline void EnsureFileLayer()
{
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    if (!IsAsyncReadManagerCreated())
        CreateAsyncReadManager();
}

inline void WriteTestFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadTestFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

// Every file below a folder with its content, by path relative to the folder.
inline std::map<std::string, std::string> TreeContents(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    {
        std::string relative = std::filesystem::relative(it->path(), folder).string();
        tree[relative] = it->is_directory() ? std::string("<dir>") : ReadTestFile(it->path().string());
    }
    return tree;
}

// A second handler over the local files that claims only the paths starting with
// its prefix, so that tests can put paths on two different handlers and inject
// faults into one of them. It counts what it is asked.
class PrefixedLocalHandler : public LocalFileSystemiPhone
{
public:
    explicit PrefixedLocalHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}

    bool IsHandlerForPath(const char* path) override { return std::string_view(path).starts_with(m_Prefix); }
    const char* GetName() override { return "Prefixed"; }

    bool Open(FileSystemEntry& entry, int32_t mode, int32_t flags) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Opens[entry.Path()];
            m_OpenTimes.push_back(std::chrono::steady_clock::now());
        }
        if (failOpens)
        {
            entry.Bind(this, this);
            entry.SetErrorCode(kFileErrorAccessDenied);
            return false;
        }
        return LocalFileSystemiPhone::Open(entry, mode, flags);
    }

    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_ReadThreads.push_back(std::this_thread::get_id());
        }
        return LocalFileSystemiPhone::ReadAt(entry, position, size, buffer, count);
    }

    bool Move(FileSystemEntry& from, FileSystemEntry& to) override
    {
        if (renameErrorCode != kFileErrorNone)
        {
            from.SetErrorCode(renameErrorCode);
            return false;
        }
        return LocalFileSystemiPhone::Move(from, to);
    }

    bool Delete(FileSystemEntry& entry, bool recursive) override
    {
        // Only plain files count against the budget: a delete that stops halfway
        // through a folder.
        if (deletesBeforeFailure >= 0 && !IsDirectory(entry))
        {
            if (deletesBeforeFailure == 0)
            {
                if (failOpensOnceDeletesFail)
                    failOpens = true;
                return false;
            }
            --deletesBeforeFailure;
        }
        return LocalFileSystemiPhone::Delete(entry, recursive);
    }

    bool CreateAsDirectory(FileSystemEntry& entry) override
    {
        return !failCreates && LocalFileSystemiPhone::CreateAsDirectory(entry);
    }

    int OpenCount(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Opens[path];
    }
    std::vector<std::chrono::steady_clock::time_point> OpenTimes()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_OpenTimes;
    }
    std::vector<std::thread::id> ReadThreads()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_ReadThreads;
    }

    std::atomic<bool> failOpens{false};
    std::atomic<bool> failCreates{false};
    uint32_t renameErrorCode = kFileErrorNone;
    // Files this handler deletes before every further delete fails; -1 = no limit.
    int deletesBeforeFailure = -1;
    // Once the deletes fail, opening fails too (nothing can be written back).
    bool failOpensOnceDeletesFail = false;

private:
    std::string m_Prefix;
    std::mutex m_Mutex;
    std::map<std::string, int> m_Opens;
    std::vector<std::chrono::steady_clock::time_point> m_OpenTimes;
    std::vector<std::thread::id> m_ReadThreads;
};

// Keeps a handler mounted in the file system while it lives.
class MountScope
{
public:
    explicit MountScope(FileSystemHandler& handler) : m_Handler(handler) { GetFileSystem()->Mount(&handler); }
    ~MountScope() { GetFileSystem()->Unmount(&m_Handler); }
    MountScope(const MountScope&) = delete;
    MountScope& operator=(const MountScope&) = delete;

private:
    FileSystemHandler& m_Handler;
};
