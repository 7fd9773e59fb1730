#include "Runtime/BaseClasses/AwakeOrderQueue.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <algorithm>

namespace
{
// ClassIDs this system does not register, but whose category is fixed.
constexpr int32_t kClassID156 = 156;
constexpr int32_t kClassID50 = 50;

ScriptExecutionOrderProvider gExecutionOrderProvider;

bool DerivesFrom(int32_t classID, int32_t baseClassID)
{
    return Object::IsDerivedFromClassID(classID, baseClassID);
}

} // namespace

AwakeOrderQueue::AwakeOrderQueue(MemoryLabel label)
{
    for (dynamic_array<Entry>& category : m_Categories)
        category.set_label(label);
}

int32_t AwakeOrderQueue::BucketForClassID(int32_t classID)
{
    if (classID == ClassID::GameObject)
        return 1;
    if (classID == ClassID::Transform || classID == ClassID::RectTransform)
        return 2;
    if (classID == ClassID::Animator)
        return 12;
    if (classID == ClassID::MonoBehaviour)
        return 13;
    if (classID == kClassID156)
        return 6;
    if (classID == kClassID50 || classID == ClassID::Rigidbody)
        return 9;
    if (DerivesFrom(classID, ClassID::Collider2D))
        return 10;
    if (classID == ClassID::Canvas)
        return 8;
    if (DerivesFrom(classID, ClassID::Component))
        return 11;
    if (DerivesFrom(classID, ClassID::GameManager))
        return 0;
    if (classID == ClassID::Material)
        return 5;
    if (classID == ClassID::Shader)
        return 4;
    if (classID == ClassID::Texture)
        return 3;
    return 7;
}

void AwakeOrderQueue::Add(Object& object)
{
    Add(Entry{&object, object.GetInstanceID(), object.GetClassIDFromFlags()});
}

void AwakeOrderQueue::Add(const Entry& entry)
{
    m_Categories[BucketForClassID(entry.classID)].push_back(entry);
    m_PointersVerified = false;
}

void AwakeOrderQueue::Clear()
{
    m_PointersVerified = false;
    for (dynamic_array<Entry>& category : m_Categories)
    {
        const MemoryLabel label = category.get_label();
        category = dynamic_array<Entry>(label);
    }
}

int32_t AwakeOrderQueue::Size() const
{
    size_t size = 0;
    for (const dynamic_array<Entry>& category : m_Categories)
        size += category.size();
    return int32_t(size);
}

void AwakeOrderQueue::RegisterAll()
{
    ObjectRegistryLock lock;
    InstanceIDMap& map = GetInstanceIDMap();
    bool allEntered = true;
    for (const dynamic_array<Entry>& category : m_Categories)
    {
        for (const Entry& entry : category)
        {
            // ID 0 names no object for a lookup, whatever the map holds.
            const bool entered =
                map.Insert(entry.instanceID, entry.object) || map.Find(entry.instanceID) == entry.object;
            allEntered = allEntered && entered && entry.instanceID != 0;
        }
    }
    m_PointersVerified = allEntered;
    m_VerifiedEraseCount = map.GetEraseCount();
}

// A bulk load's objects are visited long after they were made: the object some
// entries ahead is fetched while the current one is worked on (a destroyed one's
// address is only fetched, never read). Until anything is unregistered the
// entries' pointers are used as they are; from then on each object is looked up.
template <typename Visitor>
void AwakeOrderQueue::ForEachLiveObject(const dynamic_array<Entry>& entries, Visitor&& visit)
{
    constexpr size_t kObjectDistance = 16;
    constexpr size_t kLinkedDistance = 8;
    constexpr size_t kSecondLinkedDistance = 4;
    const InstanceIDMap& map = GetInstanceIDMap();
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kObjectDistance < count)
            __builtin_prefetch(entries[i + kObjectDistance].object);
        m_PointersVerified = m_PointersVerified && map.GetEraseCount() == m_VerifiedEraseCount;
        // Verified pointers are live objects: what their walks read beside them is
        // fetched too, in two steps.
        if (m_PointersVerified)
        {
            if (i + kLinkedDistance < count)
                entries[i + kLinkedDistance].object->PrefetchLinkedMemory(0);
            if (i + kSecondLinkedDistance < count)
                entries[i + kSecondLinkedDistance].object->PrefetchLinkedMemory(1);
        }
        Object* object = m_PointersVerified ? entries[i].object : DereferenceInstanceID(entries[i].instanceID);
        if (object != nullptr)
            visit(*object);
    }
}

void AwakeOrderQueue::AwakeAllLoaded()
{
    const auto byInstanceID = [](const Entry& a, const Entry& b) { return a.instanceID < b.instanceID; };
    for (dynamic_array<Entry>& category : m_Categories)
    {
        // A loaded scene's objects arrive in ID order already: checking is linear.
        if (!std::is_sorted(category.begin(), category.end(), byInstanceID))
            std::sort(category.begin(), category.end(), byInstanceID);
    }
    // Loaded data may be damaged: the load-time checks repair what awake code
    // relies on (component lists, tree links, settings in range) before it runs.
    AwakeCategories(kAwakeFromLoad, true);
}

void AwakeOrderQueue::AwakeAll(int32_t awakeMode, bool checkConsistency)
{
    SortScriptsByExecutionOrder();
    AwakeCategories(awakeMode, checkConsistency);
}

void AwakeOrderQueue::SortScriptsByExecutionOrder()
{
    dynamic_array<Entry>& scripts = m_Categories[BucketForClassID(ClassID::MonoBehaviour)];
    // Equal orders put the higher instance ID first: cloned objects count down, so
    // this keeps the order in which they were created.
    dynamic_array<std::pair<int32_t, Entry>> ordered(kMemTempAlloc);
    ordered.reserve(scripts.size());
    for (const Entry& entry : scripts)
        ordered.push_back({GetScriptExecutionOrder(entry.instanceID), entry});
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const std::pair<int32_t, Entry>& a, const std::pair<int32_t, Entry>& b)
                     {
                         if (a.first != b.first)
                             return a.first < b.first;
                         return a.second.instanceID > b.second.instanceID;
                     });
    for (size_t k = 0; k < ordered.size(); ++k)
        scripts[k] = ordered[k].second;
}

void AwakeOrderQueue::AwakeCategories(int32_t awakeMode, bool checkConsistency)
{
    auto checkAll = [this](const dynamic_array<Entry>& category)
    { ForEachLiveObject(category, [](Object& object) { object.CheckConsistency(); }); };

    const int32_t kGameObjects = BucketForClassID(ClassID::GameObject);
    const int32_t kTransforms = BucketForClassID(ClassID::Transform);
    if (checkConsistency)
    {
        checkAll(m_Categories[kGameObjects]);
        checkAll(m_Categories[kTransforms]);
    }
    for (int32_t i = 0; i < kCategoryCount; ++i)
    {
        const dynamic_array<Entry>& category = m_Categories[i];
        if (checkConsistency && i != kGameObjects && i != kTransforms)
            checkAll(category);
        ForEachLiveObject(category, [awakeMode](Object& object) { object.AwakeAfterLoad(awakeMode); });
    }
}

int32_t GetScriptExecutionOrder(int32_t instanceID)
{
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr || gExecutionOrderProvider == nullptr)
        return 0;
    if (object->GetClassIDFromFlags() != ClassID::MonoBehaviour && !object->IsDerivedFrom(ClassID::MonoBehaviour))
        return 0;
    int32_t order = 0;
    return gExecutionOrderProvider(*object, order) ? order : 0;
}

void SetScriptExecutionOrderProvider(ScriptExecutionOrderProvider provider)
{
    gExecutionOrderProvider = provider;
}
