#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Allocator/LabelledStlAllocator.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstring>
#include <map>

using ClassRegistrationFunction = void (*)();

// The class registry: ClassIDs to class records and names to ClassIDs, the
// per-class start-up and shutdown functions, and a depth-first numbering of the
// class tree that makes "does C derive from B" one subtraction and one comparison.
// The engine uses one global registry (GetClassRegistry, and the Object:: class
// queries that read it); separate registries serve tools and tests.
class ClassRegistry
{
public:
    struct TypeIndexEntry
    {
        int32_t typeIndex;
        int32_t descendantCount;
    };
    static constexpr int32_t kUnregisteredTypeIndex = INT32_MIN;

    ClassRegistry();
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // Stores the four functions of a class; a ClassID given twice is logged and the
    // later functions replace the earlier ones.
    void RegisterClassCallback(int32_t classID, ClassRegistrationFunction registerClass,
                               ClassRegistrationFunction initialize, ClassRegistrationFunction postInitialize,
                               ClassRegistrationFunction cleanup);
    // Enters a class record; a ClassID already present keeps its first record.
    void RegisterClass(int32_t classID, RTTI* record, RTTI* baseRecord, const char* name, int32_t size,
                       ObjectFactory factory, bool isAbstract);

    // Which of its four functions a ClassID was given (none for a ClassID never given,
    // and none once the cleanup pass has run).
    struct StoredFunctions
    {
        bool registerClass = false;
        bool initialize = false;
        bool postInitialize = false;
        bool cleanup = false;
    };
    StoredFunctions GetStoredFunctions(int32_t classID) const;

    // Start-up and shutdown passes, each in ascending ClassID order.
    void RunClassRegistrations();
    void RunClassInitializers();
    void RunClassPostInitializers();
    void RunClassCleanups();
    // Numbers the class tree and fills the type index table (done by RunClassRegistrations).
    void BuildTypeIndexTable();

    RTTI* GetRTTI(int32_t classID) const;
    const char* GetClassName(int32_t classID) const;
    int32_t GetClassIDByName(const char* name) const;
    int32_t GetBaseClassID(int32_t classID) const;
    // ClassIDs outside 0..326 are never registered and never derive from anything.
    bool IsDerivedFrom(int32_t classID, int32_t baseClassID) const
    {
        if (uint32_t(classID) >= uint32_t(ClassID::kClassIDCount) ||
            uint32_t(baseClassID) >= uint32_t(ClassID::kClassIDCount))
            return false;
        const TypeIndexEntry& derived = m_TypeIndexTable[classID];
        const TypeIndexEntry& base = m_TypeIndexTable[baseClassID];
        return uint32_t(derived.typeIndex) - uint32_t(base.typeIndex) < uint32_t(base.descendantCount);
    }
    void CollectDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& classIDs, bool onlyNonAbstract) const;
    const TypeIndexEntry& GetTypeIndexEntry(int32_t classID) const { return m_TypeIndexTable[classID]; }
    // The largest registered ClassID, -1 when none is registered.
    int32_t GetLargestClassID() const;

    // Visits every registered class record in ascending ClassID order.
    template <typename Visitor> void ForEachClass(Visitor&& visit) const
    {
        for (const auto& entry : m_Classes)
            visit(*entry.second);
    }

private:
    struct Registration
    {
        ClassRegistrationFunction registerClass = nullptr;
        ClassRegistrationFunction initialize = nullptr;
        ClassRegistrationFunction postInitialize = nullptr;
        ClassRegistrationFunction cleanup = nullptr;
    };
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    using ClassMap =
        std::map<int32_t, RTTI*, std::less<int32_t>, LabelledStlAllocator<std::pair<const int32_t, RTTI*>>>;
    using NameMap =
        std::map<const char*, int32_t, NameLess, LabelledStlAllocator<std::pair<const char* const, int32_t>>>;

    void RunPass(ClassRegistrationFunction Registration::*function);

    ClassMap m_Classes;
    // The records of ClassIDs 0..326 by position: objects are produced by ClassID
    // in bulk while loading, and the map's walk per object shows.
    RTTI* m_RecordsByClassID[ClassID::kClassIDCount] = {};
    NameMap m_ClassIDsByName;
    TypeIndexEntry* m_TypeIndexTable;
    dynamic_array<Registration>* m_Registrations = nullptr;
};

// The engine's class registry, created on first use; destroyed by the object
// registry's static cleanup.
ClassRegistry& GetClassRegistry();
void DestroyClassRegistry();

// Free forms of the global registry's operations, called by the engine's
// initialisation and cleanup and by the generated class registration lists.
void RegisterClassCallback(int32_t classID, ClassRegistrationFunction registerClass,
                           ClassRegistrationFunction initialize, ClassRegistrationFunction postInitialize,
                           ClassRegistrationFunction cleanup);
void RunClassRegistrations();
void RunClassInitializers();
void RunClassPostInitializers();
void RunClassCleanups();
