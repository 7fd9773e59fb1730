/*
 * Gathers the events of one session in memory and turns them into an archive folder or a request
 * body. AddEvent numbers the session, Save names its folder once and fills it, Load rebuilds
 * events and numbers from such a folder, and the Build methods join header and events into text.
 * The session number links saving and loading: it is packed from time and sequence and unpacked
 * again from the folder name. MarkSent and DeleteFolder close a folder's life, and the probes
 * DeleteFolder leaves behind feed BuildDeleteFailed. The container takes no lock of its own.
 */
#include "Runtime/CloudServices/SessionContainer.h"

#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace RovedEngine::CloudWebService
{
namespace
{
constexpr uint64_t kFolderHashSeed = 0x12345678;
// Shared by the containers of the process and back at 0 in the next run. It wraps after 65535,
// which keeps it within the five decimal digits the session number leaves for it.
std::atomic<uint16_t> gSessionSequence{0};

bool WriteArchiveFile(const std::string& path, const std::string& content)
{
    if (!WritePathBytes(content.data(), content.size(), path.c_str()))
        return false;
    // The result is ignored: once the content is written, the call counts as a success.
    SetPathAttributes(path.c_str(), kExcludeFromBackupFlags, kExcludeFromBackupFlags);
    return true;
}

// A JSON string literal: the texts of the archive root, folder and keys may hold
// quotes or backslashes.
void AppendJsonString(std::string& out, const std::string& text)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), rapidjson::SizeType(text.size()));
    out.append(buffer.GetString(), buffer.GetSize());
}

// The header is JSON already and goes in unquoted, while the key is escaped. A header that is not
// valid JSON would spoil the whole body.
void AppendHeaderMember(std::string& out, const std::string& headerKey, const std::string& header)
{
    AppendJsonString(out, headerKey);
    out += ':';
    out += header;
}

void AppendProbe(std::string& out, const char* name, const DeleteProbe& probe)
{
    out += "{\"name\":";
    AppendJsonString(out, name);
    out += ",\"result\":";
    out += probe.result ? '1' : '0';
    out += ",\"locked\":";
    out += probe.locked ? '1' : '0';
    out += '}';
}
} // namespace

// ---- Records ----

void SessionContainer::Reset()
{
    // archiveRoot, owner and slotIndex are not touched here, so they outlast the session.
    for (DataEvent* event : m_Events)
        event->Release();
    m_Events.clear();
    folderName.clear();
    group.clear();
    header.clear();
    inUse = dirty = heldByDispatcher = timerArmed = timerFired = false;
    sessionNumber = 0;
    creationTime = 0;
    sequence = 0;
    eventsProbe = headerProbe = DeleteProbe();
}

void SessionContainer::AssignSessionNumber()
{
    // Zero means no number yet. A number set by an earlier event or by Load stays.
    if (sessionNumber != 0)
        return;
    creationTime = uint32_t(GetCloudClock().WallSeconds());
    sequence = gSessionSequence.fetch_add(1, std::memory_order_relaxed);
    // With creationTime 1700000000 and sequence 42 the number is 170000000000042. The factor
    // leaves room for the largest sequence, 65535, so Load can split the two again.
    sessionNumber = uint64_t(creationTime) * 100000 + sequence;
}

void SessionContainer::AddEvent(DataEvent* event)
{
    // The list holds a reference of its own; the caller keeps the one it came with.
    event->Retain();
    m_Events.push_back(event);
    AssignSessionNumber();
    dirty = true;
}

void SessionContainer::RemoveFirst(size_t count)
{
    if (m_Events.empty())
        return;
    // A count beyond the list removes the whole list instead of running past its end.
    count = std::min(count, m_Events.size());
    for (size_t i = 0; i < count; ++i)
        m_Events[i]->Release();
    m_Events.erase(m_Events.begin(), m_Events.begin() + ptrdiff_t(count));
    dirty = true;
}

// The low 32 bits of the first hash half follow the number. The longest name has 20 digits, a dot
// and 8 hex digits, so 48 bytes are enough.
std::string SessionContainer::MakeFolderName(uint64_t number, const std::string& headerText)
{
    uint64_t hash1 = kFolderHashSeed, hash2 = kFolderHashSeed;
    SpookyHash128(headerText.data(), headerText.size(), &hash1, &hash2);
    char name[48];
    snprintf(name, sizeof(name), "%llu.%08x", static_cast<unsigned long long>(number), uint32_t(hash1));
    return name;
}

std::string SessionContainer::GetFolderPath(const std::string& name) const
{
    return JoinPath(archiveRoot, name);
}

// ---- Saving and loading ----

bool SessionContainer::Save()
{
    // Later saves reuse the name even if the header has changed since, so a session stays in one
    // folder.
    if (folderName.empty())
    {
        AssignSessionNumber();
        folderName = MakeFolderName(sessionNumber, header);
    }
    const std::string folder = GetFolderPath(folderName);
    if (!CreatePathDirectory(folder.c_str()))
        return false;
    bool eventsWritten = false;
    if (!m_Events.empty())
    {
        std::string lines;
        for (const DataEvent* event : m_Events)
        {
            // An event with flags 2 and text {"a":1} becomes the line (2){"a":1}. The line feed is
            // what separates events, so a text holding one would be loaded as two.
            if (event->flags != 0)
            {
                lines += '(';
                lines += std::to_string(event->flags);
                lines += ')';
            }
            lines += event->text;
            lines += '\n';
        }
        eventsWritten = WriteArchiveFile(JoinPath(folder, "e"), lines);
    }
    const bool headerWritten = WriteArchiveFile(JoinPath(folder, "s"), header);
    // A failed write of the group does not fail the save.
    if (!group.empty())
        WriteArchiveFile(JoinPath(folder, "g"), group);
    // One of the two files is enough for success; if neither was written, dirty keeps its value.
    if (!eventsWritten && !headerWritten)
        return false;
    dirty = false;
    return true;
}

bool SessionContainer::Load(const std::string& name, char* buffer, size_t bufferSize)
{
    // Parsing stops at the dot: a name starting "170000000000042." gives creation time 1700000000
    // and sequence 42. The hash after the dot is not compared with the header.
    sessionNumber = strtoull(name.c_str(), nullptr, 10);
    creationTime = uint32_t(sessionNumber / 100000);
    sequence = uint16_t(sessionNumber % 100000);
    folderName = name;
    const std::string folder = GetFolderPath(name);
    const bool eventsRead = LoadEvents(JoinPath(folder, "e"), buffer, bufferSize);
    const bool headerRead = ReadPathText(header, JoinPath(folder, "s").c_str());
    if (!ReadPathText(group, JoinPath(folder, "g").c_str()))
        group.clear();
    // On false the folder name and the numbers taken from it remain set; nothing is rolled back.
    if (!eventsRead && !headerRead)
        return false;
    dirty = false;
    return true;
}

// Reads "e" piece by piece; a line cut by a piece's end is carried into a buffer
// of its own that grows as long as the line does.
bool SessionContainer::LoadEvents(const std::string& path, char* buffer, size_t bufferSize)
{
    for (DataEvent* event : m_Events)
        event->Release();
    m_Events.clear();
    if (bufferSize == 0)
        return false;
    FileAccessor file;
    if (!file.OpenPath(path.c_str(), kFileReadMode))
        return false;
    uint64_t remaining = file.GetLength();
    if (remaining == 0)
        return false;
    // With a 10-byte buffer, the lines {"a":1} and {"b":2} arrive as two pieces. The first yields
    // one event and carries {" over; the second completes {"b":2} from it.
    std::string carried;
    while (remaining > 0)
    {
        uint64_t count = 0;
        // Giving up here keeps the events parsed so far. Load can still succeed with them if the
        // header is readable.
        if (!file.Read(std::min<uint64_t>(remaining, bufferSize), buffer, &count) || count == 0)
            return false;
        remaining -= count;
        const char* start = buffer;
        const char* end = buffer + count;
        while (const char* newline = static_cast<const char*>(memchr(start, '\n', size_t(end - start))))
        {
            if (carried.empty())
            {
                AddEventLine(start, size_t(newline - start));
            }
            else
            {
                carried.append(start, size_t(newline - start));
                AddEventLine(carried.data(), carried.size());
                carried.clear();
            }
            start = newline + 1;
        }
        carried.append(start, size_t(end - start));
    }
    // A last line without its line feed was cut short by the writer: not an event.
    return true;
}

void SessionContainer::AddEventLine(const char* line, size_t length)
{
    if (length == 0)
        return;
    const std::string text(line, length);
    uint32_t flags = 0;
    size_t textStart = 0;
    const size_t close = text.find(')');
    // (3){"a":1} gives flags 3 and the text {"a":1}. A line such as (x)y has no number to parse,
    // so it stays whole with flags 0.
    if (text[0] == '(' && close != std::string::npos)
    {
        unsigned parsed = 0;
        if (sscanf(text.c_str(), "(%u)", &parsed) == 1)
        {
            flags = parsed;
            textStart = close + 1;
        }
    }
    // The list takes over the reference the event is born with, so there is no Retain as in
    // AddEvent.
    m_Events.push_back(new DataEvent(text.substr(textStart), std::string(), flags));
}

// ---- Sent marks and deletion ----

bool SessionContainer::IsMarkedSent(const std::string& name) const
{
    return IsPathFile(JoinPath(GetFolderPath(name), "d").c_str());
}

// The mark is the existence of the file; IsMarkedSent does not look at its content.
bool SessionContainer::MarkSent(const std::string& name) const
{
    return WriteArchiveFile(JoinPath(GetFolderPath(name), "d"), std::string());
}

DeleteProbe SessionContainer::ProbeFile(const std::string& path) const
{
    DeleteProbe probe;
    // A file that is not there counts as deleted, with locked left false.
    if (!PathExists(path.c_str()) || DeletePath(path.c_str()))
    {
        probe.result = true;
        return probe;
    }
    // Asked before the last delete, while the file still exists.
    probe.locked = IsPathLocked(path.c_str());
    FileAccessor file;
    if (file.OpenPath(path.c_str(), kFileReadWriteMode))
    {
        uint64_t written = 0;
        file.WriteAt(0, 1, "\n", &written);
        file.Close();
    }
    probe.result = DeletePath(path.c_str());
    return probe;
}

bool SessionContainer::DeleteFolder(const std::string& name)
{
    eventsProbe = headerProbe = DeleteProbe();
    const std::string folder = GetFolderPath(name);
    auto deleted = [&]
    {
        // The result of the delete is ignored: what counts is whether the folder is still there,
        // so a folder that never existed is a success.
        DeletePath(folder.c_str());
        return !IsPathDirectory(folder.c_str());
    };
    // Two plain attempts come first; the files are probed one by one only when both fail.
    if (deleted() || deleted())
        return true;
    if (IsPathDirectory(folder.c_str()))
    {
        eventsProbe = ProbeFile(JoinPath(folder, "e"));
        headerProbe = ProbeFile(JoinPath(folder, "s"));
    }
    return deleted();
}

// ---- Request bodies ----

std::string SessionContainer::BuildLines(size_t count, const std::string& headerKey) const
{
    std::string out;
    // No events means no body at all, not even the header line.
    if (count == 0)
        return out;
    if (!header.empty())
    {
        out += '{';
        AppendHeaderMember(out, headerKey, header);
        out += "}\n";
    }
    count = std::min(count, m_Events.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (m_Events[i]->text.empty())
            continue;
        out += m_Events[i]->text;
        out += '\n';
    }
    return out;
}

std::string SessionContainer::BuildJsonObject(size_t count, const std::string& headerKey,
                                              const std::string& eventsKey) const
{
    if (count == 0)
        return std::string();
    std::string out = "{";
    if (!header.empty())
    {
        AppendHeaderMember(out, headerKey, header);
        out += ',';
    }
    AppendJsonString(out, eventsKey);
    out += ":[";
    count = std::min(count, m_Events.size());
    // Tracks what was written rather than the index: if the first event has no text, testing i > 0
    // would put a comma right after the bracket.
    bool first = true;
    for (size_t i = 0; i < count; ++i)
    {
        if (m_Events[i]->text.empty())
            continue;
        if (!first)
            out += ',';
        out += m_Events[i]->text;
        first = false;
    }
    out += "]}";
    return out;
}

// Reports the probes of the last DeleteFolder call, but takes the folder from folderName, not from
// the name given to that call.
std::string SessionContainer::BuildDeleteFailed(const std::string& headerKey, const std::string& eventsKey) const
{
    std::string out = "{";
    if (!header.empty())
    {
        AppendHeaderMember(out, headerKey, header);
        out += ',';
    }
    AppendJsonString(out, eventsKey);
    out += ":[{\"type\":\"error\",\"name\":\"delete_failed\",\"custom_params\":{\"path\":";
    AppendJsonString(out, archiveRoot);
    out += ",\"folder\":";
    AppendJsonString(out, folderName);
    out += ",\"files\":[";
    AppendProbe(out, "e", eventsProbe);
    out += ',';
    AppendProbe(out, "s", headerProbe);
    out += "]}}]}";
    return out;
}
} // namespace RovedEngine::CloudWebService
