/*
 * Routes file system calls over a list of handlers, newest first, so that a later handler hides
 * what an earlier one has under the same path. Most operations are offered to one handler after
 * another until one says yes. Questions about an existing entry, such as its kind, length or time
 * stamp, go to the newest handler that has it, and that answer is final. Listing differs: it asks
 * all handlers and joins what they append.
 */
#include "Runtime/Files/HandlerChain.h"

// The question is usually the operation itself, so a false can mean "not mine" as well as
// "failed", and in both cases the next older handler is tried. Handlers after the first yes are
// not called, and an empty chain says no.
template <typename Ask> bool HandlerChain::AnySays(Ask ask)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        if (ask(**it))
            return true;
    }
    return false;
}

// Settling on one handler keeps the answers about an entry consistent: its length, kind and time
// stamp all come from the same place.
FileSystemHandler* HandlerChain::HandlerThatHas(FileSystemEntry& entry)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        if ((*it)->Exists(entry))
            return *it;
    }
    return nullptr;
}

// With A added before B, B tries first and A gets its turn when B cannot open the file.
bool HandlerChain::Open(FileSystemEntry& entry, int32_t mode, int32_t flags)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.Open(entry, mode, flags); });
}

// 0 stands for an empty file as well as for an entry that no handler has.
uint64_t HandlerChain::GetLength(FileSystemEntry& entry)
{
    FileSystemHandler* handler = HandlerThatHas(entry);
    return handler != nullptr ? handler->GetLength(entry) : 0;
}

bool HandlerChain::IsHandlerForPath(const char* path)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.IsHandlerForPath(path); });
}

// A handler shows that it knows a path by changing its text. An unchanged result counts as no
// answer, so a path that all handlers leave alone comes back as it was given.
std::string HandlerChain::ToAbsolutePath(const char* path)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        std::string absolute = (*it)->ToAbsolutePath(path);
        if (absolute != path)
            return absolute;
    }
    return path;
}

bool HandlerChain::IsAbsolutePath(const char* path)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.IsAbsolutePath(path); });
}

// The same parent string is handed to each handler in turn, so its content counts just when the
// answer is true.
bool HandlerChain::GetParent(const char* path, std::string& parent)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.GetParent(path, parent); });
}

const char* HandlerChain::LastPathComponent(const char* path)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        if (const char* name = (*it)->LastPathComponent(path))
            return name;
    }
    return nullptr;
}

// Asks one handler instead of using AnySays: a file in a newer handler must not be reported as a
// directory because an older one has a folder of that name.
bool HandlerChain::IsDirectory(FileSystemEntry& entry)
{
    FileSystemHandler* handler = HandlerThatHas(entry);
    return handler != nullptr && handler->IsDirectory(entry);
}

bool HandlerChain::CheckFileAttribute(FileSystemEntry& entry)
{
    FileSystemHandler* handler = HandlerThatHas(entry);
    return handler != nullptr && handler->CheckFileAttribute(entry);
}

bool HandlerChain::IsSymLink(FileSystemEntry& entry)
{
    FileSystemHandler* handler = HandlerThatHas(entry);
    return handler != nullptr && handler->IsSymLink(entry);
}

FileTimeStamp HandlerChain::GetTimeStamp(FileSystemEntry& entry)
{
    FileSystemHandler* handler = HandlerThatHas(entry);
    return handler != nullptr ? handler->GetTimeStamp(entry) : FileTimeStamp();
}

// Here a lock seen by any handler counts, whether or not that handler is the one that would serve
// the file.
bool HandlerChain::IsLocked(FileSystemEntry& entry)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.IsLocked(entry); });
}

bool HandlerChain::QueryPaths(FileSystemEntry& first, FileSystemEntry& second)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.QueryPaths(first, second); });
}

bool HandlerChain::SetAttributes(FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.SetAttributes(entry, mask, values); });
}

bool HandlerChain::CreateAsFile(FileSystemEntry& entry)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.CreateAsFile(entry); });
}

bool HandlerChain::CreateAsDirectory(FileSystemEntry& entry)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.CreateAsDirectory(entry); });
}

// Stops at the first handler that deletes the entry; the same path in an older handler is not
// touched.
bool HandlerChain::Delete(FileSystemEntry& entry, bool recursive)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.Delete(entry, recursive); });
}

bool HandlerChain::ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.ResolveSymLink(entry, target); });
}

bool HandlerChain::Lock(FileSystemEntry& entry, int32_t operation)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.Lock(entry, operation); });
}

bool HandlerChain::CopyViaAccessors(FileSystemEntry& source, FileSystemEntry& destination)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.CopyViaAccessors(source, destination); });
}

// Both entries go to the same handler, so a rename happens inside one handler and not between two.
bool HandlerChain::Move(FileSystemEntry& from, FileSystemEntry& to)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.Move(from, to); });
}

FileSystemDiskSpace HandlerChain::GetDiskSpace(FileSystemEntry& entry)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        FileSystemDiskSpace space = (*it)->GetDiskSpace(entry);
        // All zero means that the handler cannot tell, so the search goes on to an older one.
        if (!space.IsZero())
            return space;
    }
    return FileSystemDiskSpace();
}

bool HandlerChain::ExistsWithFlags(FileSystemEntry& entry, uint32_t flags)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.ExistsWithFlags(entry, flags); });
}

// The list is appended to, not merged: a child that two handlers have gets two records, the newer
// handler's first. True means that at least one handler could list the folder.
bool HandlerChain::EnumerateDirectory(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                                      void* cookie, uint32_t flags)
{
    bool listed = false;
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        listed |= (*it)->EnumerateDirectory(entry, list, recursive, cookie, flags);
    return listed;
}

bool HandlerChain::Exists(FileSystemEntry& entry)
{
    return AnySays([&](FileSystemHandler& handler) { return handler.Exists(entry); });
}
