/*
 * Finds components, delivers messages by method name and lists live objects for scripts. A
 * component query turns the requested type into a TypeMatcher, walks one object, its ancestors or
 * its descendants with a ComponentCollector, and only then makes wrappers, which go into an array
 * or the caller's list. Messages run script code that may destroy objects, so the senders hold
 * instance IDs across those calls and look them up again before going on. Object queries first map
 * the managed class to an engine class ID, then filter the collected objects by the class of their
 * wrappers.
 */
#include "Runtime/Mono/ComponentQueries.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>
#include <cstring>

namespace
{
// ---- Matching and collecting ----

// The managed class of an engine component: its wrapper's, once it has one (the
// class table is not searched under its lock for every component of every query).
ScriptingClassPtr EngineComponentClass(const GameObject::ComponentPair& pair)
{
    if (ScriptingObjectPtr wrapper = pair.component->GetCachedScriptingObject())
        return ScriptingObjectGetClass(wrapper);
    return GetScriptingClassForClassID(pair.classID);
}

// What a requested type is, as the engine tests it.
struct TypeMatcher
{
    enum Kind
    {
        kEngineClass,
        kScriptClass,
        kInterface,
    };
    Kind kind = kScriptClass;
    int32_t classID = -1;
    ScriptingClassPtr klass = nullptr;

    explicit TypeMatcher(ScriptingClassPtr requested) : klass(requested)
    {
        MonoManager* manager = GetMonoManagerPtr();
        const int32_t code = manager != nullptr ? manager->GetClassIDForClass(requested) : -1;
        // Codes from 0 up to, but not including, kScriptingParameterInt are taken as engine class
        // IDs. All others, such as -1 without a manager, leave classID at -1 and are matched
        // through klass.
        if (code >= 0 && code < kScriptingParameterInt)
        {
            kind = kEngineClass;
            classID = code;
        }
        else
            kind = ScriptingClassIsInterface(requested) ? kInterface : kScriptClass;
    }

    bool Matches(const GameObject::ComponentPair& pair) const
    {
        switch (kind)
        {
        case kEngineClass:
            return Object::IsDerivedFromClassID(pair.classID, classID);
        case kScriptClass:
        {
            // The class ID is checked before the static_cast, which would otherwise treat an
            // engine component as a MonoBehaviour. A behaviour whose script class is null matches
            // nothing.
            if (!Object::IsDerivedFromClassID(pair.classID, ClassID::MonoBehaviour))
                return false;
            ScriptingClassPtr scriptClass = static_cast<MonoBehaviour*>(pair.component)->GetScriptClass();
            return scriptClass != nullptr && ScriptingClassInheritsFrom(scriptClass, klass);
        }
        case kInterface:
        {
            // Either sort of component can answer an interface: a behaviour is judged by its
            // script class, which needs no wrapper, and the others by the managed class of their
            // engine type.
            ScriptingClassPtr managed = Object::IsDerivedFromClassID(pair.classID, ClassID::MonoBehaviour)
                                            ? static_cast<MonoBehaviour*>(pair.component)->GetScriptClass()
                                            : EngineComponentClass(pair);
            return managed != nullptr && ScriptingClassIsSubclassOf(managed, klass);
        }
        }
        return false;
    }
};

// Gathers matches in the order objects are visited and, within an object, in component index
// order. It keeps a reference to the matcher, which therefore has to outlive it.
class ComponentCollector
{
public:
    ComponentCollector(const TypeMatcher& matcher, bool single) : m_Matcher(matcher), m_Single(single) {}

    // False once a single search has its result.
    bool Visit(GameObject& gameObject)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            const GameObject::ComponentPair& pair = gameObject.GetComponentPairAtIndex(i);
            if (!m_Matcher.Matches(pair))
                continue;
            if (m_Found.empty())
                m_Found.reserve(10);
            m_Found.push_back(pair.component);
            if (m_Single)
                return false;
        }
        return true;
    }

    const dynamic_array<Roved::Component*>& Found() const { return m_Found; }

private:
    const TypeMatcher& m_Matcher;
    bool m_Single;
    dynamic_array<Roved::Component*> m_Found{kMemTempAlloc};
};

// ---- Walking the hierarchy ----

bool VisitChildren(GameObject& gameObject, ComponentCollector& collector, bool includeInactive)
{
    ITransformTree* tree = GetTransformTree();
    if (tree == nullptr)
        return true;
    for (size_t i = 0; i < tree->GetChildCount(gameObject); ++i)
    {
        GameObject* child = tree->GetChild(gameObject, i);
        // An inactive child is skipped with its whole subtree. With includeInactive false, a child
        // B that is switched off hides its own active child C as well, so neither is visited.
        if (child == nullptr || (!child->IsSelfActive() && !includeInactive))
            continue;
        // False travels up through each level of the recursion, so a single search stops
        // everywhere at its first match. For a start S with children A and B, and A1 under A, the
        // order is S, A, A1, B.
        if (!collector.Visit(*child) || !VisitChildren(*child, collector, includeInactive))
            return false;
    }
    return true;
}

GameObject* ParentGameObject(GameObject& gameObject)
{
    ITransformTree* tree = GetTransformTree();
    return tree != nullptr ? tree->GetParent(gameObject) : nullptr;
}

// Visits the start object alone, or goes on to its ancestors or descendants. query.gameObject must
// not be null; FindComponentsByType returns before this if it is. Outside a recursive search the
// active state is not looked at.
void Walk(const ComponentSearchQuery& query, ComponentCollector& collector)
{
    GameObject& start = *query.gameObject;
    if (!query.recursive)
    {
        collector.Visit(start);
        return;
    }
    if (query.direction == ComponentSearchQuery::kParents)
    {
        for (GameObject* current = &start; current != nullptr; current = ParentGameObject(*current))
        {
            // Skipping an inactive object does not end the climb, unlike the walk down, where an
            // inactive child cuts off its subtree.
            if ((query.includeInactive || current->IsActiveInHierarchy()) && !collector.Visit(*current))
                return;
        }
        return;
    }
    // The start object is visited whatever its active state; includeInactive applies to the
    // objects below it.
    if (collector.Visit(start))
        VisitChildren(start, collector, query.includeInactive);
}

// ---- Results ----

// Stores the wrappers into the caller's generic list: a new item array when the
// old one is too short, the rest of the items cleared, the size and version set.
// A list keeps every slot past its count empty, so only the slots of the old
// count are cleared: a pooled list's storage may be far longer than its use.
void FillResultList(ScriptingObjectPtr list, ScriptingClassPtr elementClass,
                    const dynamic_array<ScriptingObjectPtr>& wrappers)
{
    ScriptingClassPtr listClass = ScriptingObjectGetClass(list);
    ScriptingFieldPtr itemsField = ScriptingGenericListItemsField(listClass);
    ScriptingFieldPtr sizeField = ScriptingGenericListSizeField(listClass);
    ScriptingFieldPtr versionField = ScriptingGenericListVersionField(listClass);
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
        RaiseArgumentException("The result list has to be a generic list.");
    char* base = reinterpret_cast<char*>(list);
    auto& items = *reinterpret_cast<ScriptingArrayPtr*>(base + ScriptingFieldGetOffset(itemsField));
    auto& size = *reinterpret_cast<int32_t*>(base + ScriptingFieldGetOffset(sizeField));
    // With 8 slots, size 5 and 2 wrappers, the array stays, slots 0 and 1 are written, 2 to 4 are
    // cleared and size becomes 2. With 10 wrappers a new array of 10 replaces it and there is
    // nothing to clear.
    if (ScriptingArrayLength(items) < wrappers.size())
        items = ScriptingArrayNew(elementClass, wrappers.size());
    // Uses the old size, so it has to be computed before size is overwritten below. A negative
    // size counts as 0, and the array length caps the range so that clearing stays inside the
    // array.
    const uintptr_t used = std::min<uintptr_t>(ScriptingArrayLength(items), uintptr_t(std::max(size, 0)));
    for (uintptr_t i = 0; i < wrappers.size(); ++i)
        ScriptingArraySetRef(items, i, wrappers[i]);
    for (uintptr_t i = wrappers.size(); i < used; ++i)
        ScriptingArraySetRef(items, i, nullptr);
    size = int32_t(wrappers.size());
    ++*reinterpret_cast<int32_t*>(base + ScriptingFieldGetOffset(versionField));
}

ScriptingArrayPtr MakeWrapperArray(ScriptingClassPtr elementClass, const dynamic_array<ScriptingObjectPtr>& wrappers)
{
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, wrappers.size());
    for (size_t i = 0; i < wrappers.size(); ++i)
        ScriptingArraySetRef(array, i, wrappers[i]);
    return array;
}

ScriptingClassPtr ClassOfType(ScriptingSystemTypeObjectPtr type)
{
    return type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
}

// ---- Message helpers ----

bool IsAlive(int32_t instanceID)
{
    return GetInstanceIDMap().Find(instanceID) != nullptr;
}

void CollectChildIDs(GameObject& gameObject, dynamic_array<int32_t>& childIDs)
{
    if (ITransformTree* tree = GetTransformTree())
    {
        for (size_t i = 0; i < tree->GetChildCount(gameObject); ++i)
        {
            if (GameObject* child = tree->GetChild(gameObject, i))
                childIDs.push_back(child->GetInstanceID());
        }
    }
}
} // namespace

// ---- Component queries ----

ScriptingObjectPtr FindComponentsByType(const ComponentSearchQuery& query)
{
    ScriptingClassPtr klass = ClassOfType(query.type);
    // The type is checked before the object, so a null type raises even without a game object. A
    // null object gives null and leaves any result list as it was.
    if (klass == nullptr)
        RaiseArgumentException("Type cannot be null.");
    if (query.gameObject == nullptr)
        return nullptr;
    const TypeMatcher matcher(klass);
    ComponentCollector collector(matcher, query.singleResult);
    Walk(query, collector);
    const dynamic_array<Roved::Component*>& found = collector.Found();
    if (query.singleResult)
        return found.empty() ? nullptr : GetOrCreateScriptingWrapper(found[0]);

    dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    wrappers.reserve(found.size());
    for (Roved::Component* component : found)
        wrappers.push_back(GetOrCreateScriptingWrapper(component));
    ScriptingClassPtr elementClass = query.typedResultArray ? klass : GetCoreScriptingClasses().component;
    if (query.resultList != nullptr)
    {
        FillResultList(query.resultList, elementClass, wrappers);
        return nullptr;
    }
    return MakeWrapperArray(elementClass, wrappers);
}

// Engine types are answered from the class ID without setting up a search; script classes and
// interfaces go through FindComponentsByType. gameObject must not be null, as the first branch
// dereferences it.
ScriptingObjectPtr GetComponentFastPath(GameObject* gameObject, ScriptingSystemTypeObjectPtr type)
{
    const int32_t classID = ScriptingManager::GetClassIDForSystemType(type);
    if (classID >= 0 && classID < kScriptingParameterInt)
    {
        Roved::Component* found = gameObject->QueryComponentDerivedFrom(classID);
        if (found == nullptr)
            return nullptr;
        if (ScriptingObjectPtr cached = found->GetCachedScriptingObject())
            return cached;
        return GetOrCreateScriptingWrapper(found);
    }
    ComponentSearchQuery query;
    query.gameObject = gameObject;
    query.type = type;
    query.singleResult = true;
    query.includeInactive = true;
    query.typedResultArray = true;
    return FindComponentsByType(query);
}

// Tries the name as an engine component class, then as a script known to the manager, then as the
// full class name of a behaviour on this object. The script path creates no wrappers: a behaviour
// without one is passed over.
ScriptingObjectPtr GetComponentByName(GameObject* gameObject, const char* name)
{
    if (gameObject == nullptr)
        return nullptr;
    const int32_t classID = Object::GetClassIDByName(name);
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID::Component))
        return GetOrCreateScriptingWrapper(gameObject->QueryComponentDerivedFrom(classID));

    ScriptingClassPtr klass = nullptr;
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        if (MonoScript* script = manager->FindScriptForClassName(name))
            klass = script->GetScriptClass();
    }
    if (klass == nullptr && name[0] != '\0')
    {
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            const GameObject::ComponentPair& pair = gameObject->GetComponentPairAtIndex(i);
            if (!Object::IsDerivedFromClassID(pair.classID, ClassID::MonoBehaviour))
                continue;
            auto* behaviour = static_cast<MonoBehaviour*>(pair.component);
            if (behaviour->GetScriptClass() != nullptr && behaviour->GetScriptFullClassName() == name)
                klass = behaviour->GetScriptClass();
        }
    }
    if (klass == nullptr)
        return nullptr;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const GameObject::ComponentPair& pair = gameObject->GetComponentPairAtIndex(i);
        if (!Object::IsDerivedFromClassID(pair.classID, ClassID::MonoBehaviour))
            continue;
        ScriptingObjectPtr wrapper = pair.component->GetCachedScriptingObject();
        // Inheritance counts, so asking for a base class returns the first attached script derived
        // from it.
        if (wrapper != nullptr && ScriptingClassInheritsFrom(ScriptingObjectGetClass(wrapper), klass))
            return wrapper;
    }
    return nullptr;
}

// ---- Sending messages ----

bool SendMessageToGameObject(GameObject* gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || gameObject->GetComponentCount() == 0)
        return false;
    const int32_t gameObjectID = gameObject->GetInstanceID();
    bool received = false;
    // The count and the pair are read again on each pass, since a receiver may add or remove
    // components.
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const GameObject::ComponentPair& pair = gameObject->GetComponentPairAtIndex(i);
        if (!Object::IsDerivedFromClassID(pair.classID, ClassID::MonoBehaviour))
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(pair.component);
        if (!behaviour->HasInstance())
            continue;
        ScriptingMethodPtr method = GetLazyScriptMethod(behaviour->GetScriptClass(), methodName);
        if (method == nullptr)
            continue;
        received = true;
        behaviour->InvokeMethodOrCoroutineChecked(method, value);
        // The called script may have destroyed the object, and its component list must not be read
        // then. The message did arrive, so the result is true.
        if (!IsAlive(gameObjectID))
            return true;
    }
    return received;
}

bool SendMessageUpwards(GameObject* gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (gameObject == nullptr)
        return false;
    dynamic_array<int32_t> chain(kMemTempAlloc);
    // The whole chain is recorded before the first message, so a receiver that changes a parent
    // does not alter who is visited. Inactive objects get no message, but the climb passes them.
    for (GameObject* current = gameObject; current != nullptr; current = ParentGameObject(*current))
        chain.push_back(current->GetInstanceID());
    bool received = false;
    for (int32_t instanceID : chain)
    {
        auto* current = static_cast<GameObject*>(GetInstanceIDMap().Find(instanceID));
        if (current != nullptr && SendMessageToGameObject(current, methodName, value))
            received = true;
    }
    return received;
}

bool BroadcastMessage(GameObject* gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (gameObject == nullptr)
        return false;
    // The children are known before the first call, so receivers that reshape the
    // hierarchy do not change who is visited; those destroyed meanwhile are skipped.
    dynamic_array<int32_t> childIDs(kMemTempAlloc);
    // Holds direct children only. Grandchildren are collected in the recursive call, after earlier
    // receivers have run, so changes made by then do count for them.
    CollectChildIDs(*gameObject, childIDs);
    bool received = SendMessageToGameObject(gameObject, methodName, value);
    for (int32_t childID : childIDs)
    {
        auto* child = static_cast<GameObject*>(GetInstanceIDMap().Find(childID));
        if (child != nullptr && BroadcastMessage(child, methodName, value))
            received = true;
    }
    return received;
}

// ---- Object queries ----

int32_t GetClassIDOfScriptingClass(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.object == nullptr)
        return -1;
    // Climbs from klass towards the engine's base object class and takes the first class whose
    // name is a registered engine class of the same sort. A class outside that hierarchy ends the
    // loop at once with -1.
    for (ScriptingClassPtr current = klass; current != nullptr && ScriptingClassInheritsFrom(current, core.object);
         current = ScriptingClassGetParent(current))
    {
        const char* name = ScriptingClassGetName(current);
        // Scriptable objects are held natively as MonoBehaviour, so the lookup goes by that name.
        if (current == core.scriptableObject)
            name = "MonoBehaviour";
        const int32_t classID = Object::GetClassIDByName(name);
        if (classID < 0 || Object::GetRTTIByClassID(classID) == nullptr)
            continue;
        // A matching name is not enough. If a script deriving from MonoBehaviour is called Camera
        // and the engine has a class Camera, managedScript is true while the ID is not a
        // MonoBehaviour one, so the loop moves on to the parent and ends at MonoBehaviour.
        const bool managedScript =
            (core.monoBehaviour != nullptr && ScriptingClassInheritsFrom(current, core.monoBehaviour)) ||
            (core.scriptableObject != nullptr && ScriptingClassInheritsFrom(current, core.scriptableObject));
        if (managedScript == Object::IsDerivedFromClassID(classID, ClassID::MonoBehaviour))
            return classID;
    }
    return -1;
}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingSystemTypeObjectPtr type, int32_t mode)
{
    ScriptingClassPtr klass = ClassOfType(type);
    ROVED_CHECK(klass != nullptr, nullptr, "FindAllObjectsOfType: Invalid Type");
    const int32_t classID = GetClassIDOfScriptingClass(klass);
    ROVED_CHECK(classID != -1, nullptr,
                "FindAllObjectsOfType: The type has to be derived from RovedEngine.Object. Type is %s.",
                ScriptingClassGetName(klass));
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::CollectObjectsOfClass(classID, objects, false);
    dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    for (Object* object : objects)
    {
        if (object->GetHideFlags() & 4)
            continue;
        if (mode == kFindSceneObjects)
        {
            // Scriptable objects belong to no game object, so the persistence and activity tests
            // for scene objects are not applied to them.
            const bool scriptableObject =
                object->IsDerivedFrom(ClassID::MonoBehaviour) &&
                static_cast<MonoBehaviour*>(object)->GetScriptType() == kScriptTypeScriptableObject;
            if (!scriptableObject)
            {
                if (object->IsPersistent())
                    continue;
                if (object->GetClassIDFromFlags() == ClassID::GameObject &&
                    !static_cast<GameObject*>(object)->IsActiveInHierarchy())
                    continue;
                if (object->IsDerivedFrom(ClassID::Component) &&
                    !static_cast<Roved::Component*>(object)->IsActiveInHierarchy())
                    continue;
            }
        }
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        // The class ID is coarser than the managed class: script classes map to the MonoBehaviour
        // ID, so a search for one of them also collects the others, and this test removes them.
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            wrappers.push_back(wrapper);
    }
    return MakeWrapperArray(klass, wrappers);
}

// ---- Tags ----

int32_t TagNameToID(const ScriptingStringPtr* name)
{
    if (ICallStringIsNull(name))
        RaiseNullReferenceException("Tag: tag name is null.");
    const std::string text = ICallStringToUTF8(name);
    TagManager* tags = GetTagManager();
    const int32_t tag = tags != nullptr ? tags->StringToTag(text) : -1;
    // An undefined name and a missing tag manager both end here, so callers never receive a
    // negative tag.
    if (tag < 0)
        RaiseRovedException("Tag: %s is not defined.", text.c_str());
    return tag;
}
