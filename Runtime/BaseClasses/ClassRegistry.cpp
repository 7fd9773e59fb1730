/*
 * Functions are first stored by ClassID; RunClassRegistrations then calls the stored registration
 * functions and numbers the tree of the records entered through RegisterClass. The initialize and
 * post-initialize passes walk the same stored list, and the cleanup pass discards it at its end.
 * Lookups read the class records, the name map and the type index table, and derivation tests give
 * false until the tree has been numbered. The free functions and the Object:: queries forward to
 * one global registry.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/EngineString.h"

#include <vector>

namespace
{
// Logged as an error of the fatal class.
constexpr uint32_t kDuplicateClassIDLogMode = 0x8011;
} // namespace

ClassRegistry::ClassRegistry()
    : m_Classes(ClassMap::allocator_type(kMemPermanent)), m_ClassIDsByName(NameMap::allocator_type(kMemPermanent))
{
    // The table is raw memory, so every entry has to be written before IsDerivedFrom may read it.
    // An unregistered entry has a descendant count of 0, so as a base it matches nothing.
    m_TypeIndexTable =
        static_cast<TypeIndexEntry*>(ROVED_MALLOC(kMemBaseObject, sizeof(TypeIndexEntry) * ClassID::kClassIDCount));
    for (int32_t i = 0; i < ClassID::kClassIDCount; ++i)
        m_TypeIndexTable[i] = TypeIndexEntry{kUnregisteredTypeIndex, 0};
}

// Only the table and the stored functions are released. The class records belong to their classes,
// as Object::s_RTTI does, and are left alone.
ClassRegistry::~ClassRegistry()
{
    ROVED_FREE(kMemBaseObject, m_TypeIndexTable);
    DeleteWithLabel(m_Registrations, kMemBaseObject);
}

void ClassRegistry::RegisterClassCallback(int32_t classID, ClassRegistrationFunction registerClass,
                                          ClassRegistrationFunction initialize,
                                          ClassRegistrationFunction postInitialize, ClassRegistrationFunction cleanup)
{
    ROVED_CHECK_VOID(classID >= 0 && classID < ClassID::kClassIDCount, "ClassID: %d is outside the range of ClassIDs",
                     classID);
    if (m_Registrations == nullptr)
        m_Registrations = NewWithLabel<dynamic_array<Registration>>(kMemBaseObject, kMemPermanent);
    // The array is indexed by ClassID, so it grows to the highest ID given: ClassID 5 as the first
    // one makes six entries, 0 to 5.
    if (m_Registrations->size() < size_t(classID) + 1)
        m_Registrations->resize(size_t(classID) + 1);

    Registration& entry = (*m_Registrations)[classID];
    // One non-null function is enough to count as registered. An entry stored with four null
    // functions can be filled later without a message.
    if (entry.registerClass != nullptr || entry.initialize != nullptr || entry.postInitialize != nullptr ||
        entry.cleanup != nullptr)
    {
        const std::string message = Format("ClassID: %d is already registered. ClassID's have to be unique", classID);
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, kDuplicateClassIDLogMode);
    }
    entry = Registration{registerClass, initialize, postInitialize, cleanup};
}

ClassRegistry::StoredFunctions ClassRegistry::GetStoredFunctions(int32_t classID) const
{
    if (m_Registrations == nullptr || classID < 0 || size_t(classID) >= m_Registrations->size())
        return {};
    const Registration& entry = (*m_Registrations)[classID];
    return {entry.registerClass != nullptr, entry.initialize != nullptr, entry.postInitialize != nullptr,
            entry.cleanup != nullptr};
}

void ClassRegistry::RegisterClass(int32_t classID, RTTI* record, RTTI* baseRecord, const char* name, int32_t size,
                                  ObjectFactory factory, bool isAbstract)
{
    // The test comes before any write, so on a repeated ClassID the record passed in stays
    // unfilled.
    if (m_Classes.find(classID) != m_Classes.end())
        return;
    record->base = baseRecord;
    record->factory = factory;
    record->name = name;
    record->classID = classID;
    record->size = size;
    // The numbering stays 0 until BuildTypeIndexTable runs; a class entered after that needs
    // another build before it takes part in derivation tests.
    record->typeIndex = 0;
    record->descendantCount = 0;
    record->isAbstract = isAbstract;
    m_Classes[classID] = record;
    // The unsigned comparison also turns away negative IDs, which become very large values. Such
    // records are still kept in the map.
    if (uint32_t(classID) < uint32_t(ClassID::kClassIDCount))
        m_RecordsByClassID[classID] = record;
    // The map keeps the name pointer as its key, so the text must live as long as the registry. If
    // two classes share a name, the later ClassID is the one found.
    m_ClassIDsByName[name] = classID;
}

void ClassRegistry::RunPass(ClassRegistrationFunction Registration::*function)
{
    if (m_Registrations == nullptr)
        return;
    // Indexing (not iterators): a pass may register further entries.
    for (size_t classID = 0; classID < m_Registrations->size(); ++classID)
    {
        // The pointer is copied out before the call because the called function may grow the array
        // and move its entries. The size is read again on each turn, so an entry added at a higher
        // ClassID still runs in this pass, while one added at a lower ClassID does not.
        const ClassRegistrationFunction call = (*m_Registrations)[classID].*function;
        if (call != nullptr)
            call();
    }
}

void ClassRegistry::RunClassRegistrations()
{
    RunPass(&Registration::registerClass);
    // The numbering has to follow the whole pass, because it needs the base links of all the
    // records just entered.
    BuildTypeIndexTable();
}

void ClassRegistry::RunClassInitializers()
{
    RunPass(&Registration::initialize);
}

void ClassRegistry::RunClassPostInitializers()
{
    RunPass(&Registration::postInitialize);
}

void ClassRegistry::RunClassCleanups()
{
    RunPass(&Registration::cleanup);
    // With the list gone, later passes do nothing. The class records and the type index table
    // stay, so class queries still work after cleanup.
    DeleteWithLabel(m_Registrations, kMemBaseObject);
    m_Registrations = nullptr;
}

void ClassRegistry::BuildTypeIndexTable()
{
    // The class tree from the base links; each class goes to the front of its
    // base's child list (the order of siblings does not affect the test).
    std::map<int32_t, std::vector<int32_t>> children;
    std::map<int32_t, bool> inTree;
    std::vector<int32_t> roots;
    auto addToTree = [&](auto& self, const RTTI& record) -> void
    {
        // A class can be reached from the map and again through its subclasses' base links; this
        // mark puts it in the tree once.
        if (inTree[record.classID])
            return;
        inTree[record.classID] = true;
        if (record.base == nullptr)
        {
            roots.push_back(record.classID);
            return;
        }
        // The base is added first, so each chain ends at a root even when a subclass has a lower
        // ClassID than its base.
        self(self, *record.base);
        std::vector<int32_t>& siblings = children[record.base->classID];
        siblings.insert(siblings.begin(), record.classID);
    };
    for (const auto& entry : m_Classes)
        addToTree(addToTree, *entry.second);

    // A rebuild starts from a clean table, so that no index of an earlier numbering remains.
    for (int32_t i = 0; i < ClassID::kClassIDCount; ++i)
        m_TypeIndexTable[i] = TypeIndexEntry{kUnregisteredTypeIndex, 0};

    int32_t nextIndex = 0;
    // Gives a class its index before its children and its count after them, so a subtree fills the
    // range from index to index + count - 1. For root 0 with children 1 and 2, child 2 is at the
    // front: 0 gets {0, 3}, 2 gets {1, 1} and 1 gets {2, 1}. Class 1 derives from 0 since 2 - 0 <
    // 3; the reverse, 0 - 2, wraps to a huge unsigned value and fails.
    auto number = [&](auto& self, int32_t classID) -> int32_t
    {
        const int32_t index = nextIndex++;
        int32_t count = 1;
        // Looking up a leaf adds an empty list to the map during the recursion. Inserting into a
        // std::map does not move other elements, so the list being walked stays valid.
        for (int32_t child : children[classID])
            count += self(self, child);
        if (classID >= 0 && classID < ClassID::kClassIDCount)
            m_TypeIndexTable[classID] = TypeIndexEntry{index, count};
        auto record = m_Classes.find(classID);
        if (record != m_Classes.end())
        {
            record->second->typeIndex = index;
            record->second->descendantCount = count;
        }
        return count;
    };
    for (int32_t root : roots)
        number(number, root);
}

RTTI* ClassRegistry::GetRTTI(int32_t classID) const
{
    // IDs in range are answered from the array, whose slots start as null, so an unregistered
    // class gives null here without a map search.
    if (uint32_t(classID) < uint32_t(ClassID::kClassIDCount))
        return m_RecordsByClassID[classID];
    auto found = m_Classes.find(classID);
    return found != m_Classes.end() ? found->second : nullptr;
}

const char* ClassRegistry::GetClassName(int32_t classID) const
{
    const RTTI* record = GetRTTI(classID);
    return record != nullptr ? record->name : "";
}

int32_t ClassRegistry::GetClassIDByName(const char* name) const
{
    // The name map compares with strcmp, which must not be given null.
    if (name == nullptr)
        return -1;
    auto found = m_ClassIDsByName.find(name);
    return found != m_ClassIDsByName.end() ? found->second : -1;
}

// Gives 0 both for a class without a base and for an unregistered ClassID, so the result alone
// does not tell them apart.
int32_t ClassRegistry::GetBaseClassID(int32_t classID) const
{
    const RTTI* record = GetRTTI(classID);
    return record != nullptr && record->base != nullptr ? record->base->classID : 0;
}

void ClassRegistry::CollectDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& classIDs,
                                           bool onlyNonAbstract) const
{
    for (const auto& entry : m_Classes)
    {
        // A registered class counts as derived from itself (difference 0, count at least 1), so
        // the class asked for is in the result too, unless it is abstract and only non-abstract
        // ones are wanted. IDs are appended in ascending order and the array is not cleared first.
        if (!IsDerivedFrom(entry.first, classID))
            continue;
        if (onlyNonAbstract && entry.second->isAbstract)
            continue;
        classIDs.push_back(entry.first);
    }
}

int32_t ClassRegistry::GetLargestClassID() const
{
    return m_Classes.empty() ? -1 : m_Classes.rbegin()->first;
}

// ---- The engine's registry and the Object:: class queries over it ----

namespace
{
ClassRegistry* gClassRegistry;
}

ClassRegistry& GetClassRegistry()
{
    // The pointer is null before any dynamic initialisation, so static initialisers can register
    // classes in whatever order they run. A call after DestroyClassRegistry creates a new, empty
    // registry.
    if (gClassRegistry == nullptr)
        gClassRegistry = NewWithLabel<ClassRegistry>(kMemBaseObject);
    return *gClassRegistry;
}

void DestroyClassRegistry()
{
    DeleteWithLabel(gClassRegistry, kMemBaseObject);
    gClassRegistry = nullptr;
}

void RegisterClassCallback(int32_t classID, ClassRegistrationFunction registerClass,
                           ClassRegistrationFunction initialize, ClassRegistrationFunction postInitialize,
                           ClassRegistrationFunction cleanup)
{
    GetClassRegistry().RegisterClassCallback(classID, registerClass, initialize, postInitialize, cleanup);
}

void RunClassRegistrations()
{
    GetClassRegistry().RunClassRegistrations();
}

void RunClassInitializers()
{
    GetClassRegistry().RunClassInitializers();
}

void RunClassPostInitializers()
{
    GetClassRegistry().RunClassPostInitializers();
}

void RunClassCleanups()
{
    GetClassRegistry().RunClassCleanups();
}

RTTI Object::s_RTTI;

void Object::RegisterClass()
{
    // Object is the root of the tree: it has no base record, and being abstract it has no factory.
    RegisterClass(kClassID, &s_RTTI, nullptr, "Object", int32_t(sizeof(Object)), nullptr, true);
}

void Object::RegisterClass(int32_t classID, RTTI* record, RTTI* baseRecord, const char* name, int32_t size,
                           ObjectFactory factory, bool isAbstract)
{
    GetClassRegistry().RegisterClass(classID, record, baseRecord, name, size, factory, isAbstract);
}

RTTI* Object::GetRTTIByClassID(int32_t classID)
{
    return GetClassRegistry().GetRTTI(classID);
}

const char* Object::GetClassNameByClassID(int32_t classID)
{
    return GetClassRegistry().GetClassName(classID);
}

int32_t Object::GetClassIDByName(const char* name)
{
    return GetClassRegistry().GetClassIDByName(name);
}

int32_t Object::GetClassIDByName(const EngineString& name)
{
    return GetClassRegistry().GetClassIDByName(name.c_str());
}

const char* Object::GetClassNameOfObject(const Object* object)
{
    return object != nullptr ? GetClassNameByClassID(object->GetClassIDFromFlags()) : "";
}

int32_t Object::GetBaseClassID(int32_t classID)
{
    return GetClassRegistry().GetBaseClassID(classID);
}

bool Object::IsDerivedFromClassID(int32_t classID, int32_t baseClassID)
{
    return GetClassRegistry().IsDerivedFrom(classID, baseClassID);
}

void Object::CollectDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& classIDs, bool onlyNonAbstract)
{
    GetClassRegistry().CollectDerivedClassIDs(classID, classIDs, onlyNonAbstract);
}
