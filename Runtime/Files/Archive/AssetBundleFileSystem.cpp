/*
 * Routes paths under one prefix to an inner file system by binding each entry to another handler.
 * MountArchive and UnmountArchive add and remove readers and, through m_Mounted, keep this handler
 * registered only while it is needed. The inner file system is created by the first mount and
 * lives until the destructor.
 */
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"

#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/PathUtility.h"

namespace
{
StaticObjectHolder<AssetBundleFileSystem> gAssetBundleFileSystem(kMemFile, "AssetBundleFileSystem", "Files",
                                                                 StaticObjectCreation::OnFirstAccess);
} // namespace

AssetBundleFileSystem* AssetBundleFileSystem::Get()
{
    return gAssetBundleFileSystem.Get();
}

AssetBundleFileSystem::AssetBundleFileSystem() : PrefixedFileSystemHandler(kPrefix), m_Inner(nullptr), m_Mounted(false)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    // The file system must drop its reference before this object goes, unless the file system
    // itself is already gone.
    if (m_Mounted && GetFileSystem() != nullptr)
        GetFileSystem()->Unmount(this);
    if (m_Inner != nullptr)
        DeleteWithLabel(m_Inner, kMemFile);
}

bool AssetBundleFileSystem::MountArchive(ArchiveStorageReader* reader)
{
    if (!m_Mounted)
    {
        GetFileSystem()->Mount(this);
        m_Mounted = true;
    }
    if (m_Inner == nullptr)
        m_Inner = NewWithLabel<ArchiveFileSystem>(kMemFile, m_Prefix.c_str());
    bool added = m_Inner->AddArchive(reader);
    // Undoes a mount made just for this reader; while other archives are present, UnmountWhenIdle
    // leaves it in place.
    if (!added)
        UnmountWhenIdle();
    return added;
}

void AssetBundleFileSystem::UnmountArchive(ArchiveStorageReader* reader)
{
    if (m_Inner == nullptr)
        return;
    m_Inner->RemoveArchive(reader);
    UnmountWhenIdle();
}

void AssetBundleFileSystem::UnmountWhenIdle()
{
    // The inner file system is kept, empty, for the next MountArchive.
    if (!m_Mounted || !m_Redirects.empty() || m_Inner == nullptr || m_Inner->HasArchives())
        return;
    GetFileSystem()->Unmount(this);
    m_Mounted = false;
}

void AssetBundleFileSystem::BindEntry(FileSystemEntry& entry)
{
    std::string relative = SkipPathPrefix(entry.Path(), m_Prefix.c_str(), m_Prefix.size(), true);
    auto redirect = m_Redirects.find(relative);
    if (redirect != m_Redirects.end())
    {
        entry.SetPath(redirect->second.c_str());
        return; // SetPath bound it to the handler of the replacement path
    }
    // Before the first mount there is no inner file system, so the local handler takes the path.
    FileSystemHandler* target = m_Inner;
    if (target == nullptr)
        target = GetFileSystem()->GetLocalHandler();
    target->BindEntry(entry);
}

bool AssetBundleFileSystem::Lock(FileSystemEntry& entry, int32_t)
{
    entry.SetErrorCode(kFileErrorUnsupported);
    return false;
}
