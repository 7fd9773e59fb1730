/*
 * Implements event records that own their command text and the queue that stores them by value.
 * Queuing copies a record and its text, while popping moves the text pointer out to the caller. A
 * front index separates popped slots from pending ones, so counting, lookup and removal work
 * relative to it, and both ways of taking a record out reset storage and index together once
 * nothing is pending.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Core/Allocator/StaticObjectHolder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
char* DuplicateText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

StaticObjectHolder<GUIEventManager> gGUIEventManager(kMemInput, "GUIEventManager", "Input",
                                                     StaticObjectCreation::InStaticInitialization);
} // namespace

GUIEventRecord::GUIEventRecord(int32_t display) : displayIndex(display) {}

GUIEventRecord::GUIEventRecord(const GUIEventRecord& other) : commandName(DuplicateText(other.commandName))
{
    CopyNumbersFrom(other);
}

// Being noexcept, this lets the vector move records when it grows, handing over text pointers
// instead of duplicating each text.
GUIEventRecord::GUIEventRecord(GUIEventRecord&& other) noexcept : commandName(other.commandName)
{
    CopyNumbersFrom(other);
    other.commandName = nullptr;
}

GUIEventRecord& GUIEventRecord::operator=(const GUIEventRecord& other)
{
    if (this != &other)
    {
        SetCommandName(other.commandName);
        CopyNumbersFrom(other);
    }
    return *this;
}

GUIEventRecord& GUIEventRecord::operator=(GUIEventRecord&& other) noexcept
{
    if (this != &other)
    {
        delete[] commandName;
        commandName = other.commandName;
        other.commandName = nullptr;
        CopyNumbersFrom(other);
    }
    return *this;
}

GUIEventRecord::~GUIEventRecord()
{
    delete[] commandName;
}

void GUIEventRecord::SetCommandName(const char* name)
{
    // The copy comes before the delete, so name may point into this record's own command text.
    char* copy = DuplicateText(name);
    delete[] commandName;
    commandName = copy;
}

void GUIEventRecord::CopyNumbersFrom(const GUIEventRecord& other)
{
    type = other.type;
    position = other.position;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
}

void GUIEventManager::QueueEvent(const GUIEventRecord& event)
{
    if (event.type == kGUIEventIgnore || event.type == kGUIEventNeverQueued)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(GUIEventRecord& out)
{
    if (GetEventCount() == 0)
        return false;
    // With three records, pops raise m_Front to 1, 2 and 3; the third equals the size and clears
    // the storage.
    out = std::move(m_Events[m_Front]);
    // The record left behind is destroyed when the storage empties.
    if (++m_Front == m_Events.size())
        Clear();
    return true;
}

GUIEventRecord* GUIEventManager::GetEventAt(int32_t index)
{
    if (index < 0 || index >= GetEventCount())
        return nullptr;
    return &m_Events[m_Front + size_t(index)];
}

void GUIEventManager::RemoveEventAt(int32_t index)
{
    if (index < 0 || index >= GetEventCount())
        return;
    // With m_Front 2 and index 1 this erases m_Events[3]. Later records shift down, so pointers
    // from GetEventAt to them no longer match their events.
    m_Events.erase(m_Events.begin() + ptrdiff_t(m_Front) + index);
    if (m_Front == m_Events.size())
        Clear();
}

GUIEventRecord* GUIEventManager::FindLatestEventForDisplay(int32_t display)
{
    // i stays one above the slot it reads, so the unsigned counter cannot wrap when m_Front is 0.
    for (size_t i = m_Events.size(); i > m_Front; --i)
        if (m_Events[i - 1].displayIndex == display)
            return &m_Events[i - 1];
    return nullptr;
}

void GUIEventManager::Clear()
{
    m_Events.clear();
    m_Front = 0;
}

GUIEventManager& GetGUIEventManager()
{
    return *gGUIEventManager.Get();
}
