#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace RovedEngine::CloudWebService
{
class DataProducer;

// File flags (mask and value) that keep the services' files out of device backups.
inline constexpr uint32_t kExcludeFromBackupFlags = 10;

// One serialized event, shared by reference count between the queued job and the
// containers that list it.
class DataEvent
{
public:
    enum Flags : uint32_t
    {
        kFinishContainer = 1,
        kSaveContainer = 2,
    };

    DataEvent(std::string text, std::string group, uint32_t flags)
        : text(std::move(text)), group(std::move(group)), flags(flags)
    {
    }
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    std::string text;
    std::string group;
    uint32_t flags;
    DataProducer* owner = nullptr;

private:
    ~DataEvent() = default;
    std::atomic<uint32_t> m_References{1};
};

// The delete probes of one file, reported when a sent folder stays behind.
struct DeleteProbe
{
    bool result = false;
    bool locked = false;
};

// The events of one session in arrival order, saved as one folder of the archive:
// "<number>.<hash>" holding "e" (one event a line, "(flags)" first when non-zero),
// "s" (the session header), "g" (the group, when set) and "d" (marks it sent).
class SessionContainer
{
public:
    SessionContainer() = default;
    ~SessionContainer() { Reset(); }
    SessionContainer(const SessionContainer&) = delete;
    SessionContainer& operator=(const SessionContainer&) = delete;

    // Releases the events, empties the strings and clears every mark and number.
    void Reset();
    void AddEvent(DataEvent* event);
    void RemoveFirst(size_t count);
    // Writes the folder (named on the first save); true when "e" or "s" was written.
    bool Save();
    // Reads a saved folder through a caller's buffer of bufferSize bytes.
    bool Load(const std::string& name, char* buffer, size_t bufferSize);
    bool IsMarkedSent(const std::string& name) const;
    bool MarkSent(const std::string& name) const;
    // Deletes the folder; a file that will not go is probed and overwritten first.
    bool DeleteFolder(const std::string& name);

    // Request bodies from the first count events (events without text are skipped).
    // One line for the header (as {"<headerKey>":header}), then one per event.
    std::string BuildLines(size_t count, const std::string& headerKey) const;
    // {"<headerKey>":header,"<eventsKey>":[events]}.
    std::string BuildJsonObject(size_t count, const std::string& headerKey, const std::string& eventsKey) const;
    // The "delete_failed" error event for a folder that could not be deleted.
    std::string BuildDeleteFailed(const std::string& headerKey, const std::string& eventsKey) const;

    // The folder name of a session: "<number>.<8 hex digits of the header's hash>".
    static std::string MakeFolderName(uint64_t sessionNumber, const std::string& header);
    // The events in list order.
    const std::vector<DataEvent*>& GetEvents() const { return m_Events; }
    std::string GetFolderPath(const std::string& name) const;

    std::string archiveRoot;
    std::string folderName;
    DataProducer* owner = nullptr;
    std::string group;
    std::string header;
    bool inUse = false;
    bool dirty = false;
    bool heldByDispatcher = false;
    bool timerArmed = false;
    bool timerFired = false;
    uint64_t sessionNumber = 0;
    uint16_t slotIndex = 0;
    uint32_t creationTime = 0;
    uint16_t sequence = 0;
    DeleteProbe eventsProbe;
    DeleteProbe headerProbe;

private:
    void AssignSessionNumber();
    bool LoadEvents(const std::string& path, char* buffer, size_t bufferSize);
    void AddEventLine(const char* line, size_t length);
    DeleteProbe ProbeFile(const std::string& path) const;

    std::vector<DataEvent*> m_Events;
};
} // namespace RovedEngine::CloudWebService
