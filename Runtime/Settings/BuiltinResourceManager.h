#pragma once

#include <cstdint>
#include <vector>

class Object;

// The engine's fixed table of built-in resources (error and clear shaders, the
// default font, primitive meshes, the default GUI skin) that live in the engine's
// resource file under fixed local IDs; found by name and class. Objects load on
// first use. Main thread only.
class BuiltinResourceManager
{
public:
    struct BuiltinResourceEntry
    {
        const char* name;
        int32_t classID;
        int64_t localID;
        int32_t instanceID;
    };
    static constexpr const char* kResourcePath = "Library/roved default resources";

    // Fills the table with the instance IDs the persistent manager assigns.
    void RegisterResources();
    bool IsRegistered() const { return m_Registered; }
    // Exact name (case-sensitive) and exact class; 0 when there is no such entry.
    int32_t GetResourceInstanceID(int32_t classID, const char* name) const;
    // The object, loaded when needed; null (logged) when it cannot be had or has
    // another class.
    Object* GetResource(int32_t classID, const char* name) const;
    // A tool that builds its scene without the resource file enters what it made
    // in code under the table's name and class (an unknown name is refused);
    // found as if loaded, until the table is unloaded or registered.
    bool AddMadeResource(int32_t classID, const char* name, int32_t instanceID);
    // Deletes the loaded resources and empties the table; until registered again
    // nothing is looked up.
    void UnloadAll();

    const std::vector<BuiltinResourceEntry>& GetEntries() const { return m_Entries; }

private:
    std::vector<BuiltinResourceEntry> m_Entries;
    bool m_Registered = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();
// The engine's graphics initialisation registers the table once.
void InitializeBuiltinResources();
// The engine's cleanup: deletes the loaded built-in resources and empties the table.
void CleanupBuiltinResources();
