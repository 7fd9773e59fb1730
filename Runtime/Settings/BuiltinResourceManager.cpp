/*
 * Keeps the built-in resources findable by name and class, and turns a find into a loaded object.
 * RegisterResources copies the constant table into a vector, adds the instance ID the persistent
 * manager gives for each local ID, and sorts it; lookups then run a binary search on that vector.
 * AddMadeResource can put an entry into the same vector without registration, so it has to keep
 * the same order. One manager serves the whole program: static initialisation creates it, or a
 * call to GetBuiltinResourceManager that finds none, and UnloadAll takes it back to the
 * unregistered state.
 */
#include "Runtime/Settings/BuiltinResourceManager.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
struct TableRow
{
    int64_t localID;
    const char* name;
    int32_t classID;
};

// Name and class together are the key, and no two rows may share both: Arial.ttf stands here three
// times, as Material 10100, Font 10102 and Texture2D 10103. Rows may come in any order, as 10213
// before 10200 shows, because RegisterResources sorts its copy. The names are string literals,
// which lets the entries keep bare pointers to them.
constexpr TableRow kBuiltinResources[] = {
    {17, "Internal-ErrorShader.shader", ClassID::Shader},
    {68, "Internal-Clear.shader", ClassID::Shader},
    {69, "Internal-Colored.shader", ClassID::Shader},
    {10001, "Soft.psd", ClassID::Texture2D},
    {10100, "Arial.ttf", ClassID::Material},
    {10101, "Font.shader", ClassID::Shader},
    {10102, "Arial.ttf", ClassID::Font},
    {10103, "Arial.ttf", ClassID::Texture2D},
    {10104, "Font.mat", ClassID::Material},
    {10202, "Cube.fbx", ClassID::Mesh},
    {10206, "New-Cylinder.fbx", ClassID::Mesh},
    {10207, "New-Sphere.fbx", ClassID::Mesh},
    {10208, "New-Capsule.fbx", ClassID::Mesh},
    {10209, "New-Plane.fbx", ClassID::Mesh},
    {10210, "Quad.fbx", ClassID::Mesh},
    {10211, "icosphere.fbx", ClassID::Mesh},
    {10212, "icosahedron.fbx", ClassID::Mesh},
    {10213, "pyramid.fbx", ClassID::Mesh},
    {10200, "Sphere.fbx", ClassID::Mesh},
    {10203, "Cylinder.fbx", ClassID::Mesh},
    {10204, "Plane.fbx", ClassID::Mesh},
    {10205, "Capsule.fbx", ClassID::Mesh},
    {10401, "EscToExit_back.png", ClassID::Texture2D},
    {10402, "EscToExit_text.png", ClassID::Texture2D},
    {10411, "WarningSign.psd", ClassID::Texture2D},
    {11000, "GameSkin/GameSkin.guiskin", ClassID::MonoBehaviour},
    {11001, "GameSkin/box.png", ClassID::Texture2D},
    {11002, "GameSkin/button active.png", ClassID::Texture2D},
    {11003, "GameSkin/button hover.png", ClassID::Texture2D},
    {11004, "GameSkin/button on hover.png", ClassID::Texture2D},
    {11005, "GameSkin/button on.png", ClassID::Texture2D},
    {11006, "GameSkin/button.png", ClassID::Texture2D},
    {11007, "GameSkin/horizontal scrollbar thumb.png", ClassID::Texture2D},
    {11008, "GameSkin/horizontal scrollbar.png", ClassID::Texture2D},
    {11009, "GameSkin/horizontalslider.png", ClassID::Texture2D},
    {11010, "GameSkin/slider thumb active.png", ClassID::Texture2D},
    {11011, "GameSkin/slider thumb.png", ClassID::Texture2D},
    {11012, "GameSkin/slidert humb hover.png", ClassID::Texture2D},
    {11013, "GameSkin/toggle active.png", ClassID::Texture2D},
    {11014, "GameSkin/toggle hover.png", ClassID::Texture2D},
    {11015, "GameSkin/toggle on hover.png", ClassID::Texture2D},
    {11016, "GameSkin/toggle on.png", ClassID::Texture2D},
    {11017, "GameSkin/toggle on active.png", ClassID::Texture2D},
    {11018, "GameSkin/toggle.png", ClassID::Texture2D},
    {11019, "GameSkin/vertical scrollbar thumb.png", ClassID::Texture2D},
    {11020, "GameSkin/vertical scrollbar.png", ClassID::Texture2D},
    {11021, "GameSkin/verticalslider.png", ClassID::Texture2D},
    {11022, "GameSkin/window on.png", ClassID::Texture2D},
    {11023, "GameSkin/window.png", ClassID::Texture2D},
    {11024, "GameSkin/textfield.png", ClassID::Texture2D},
    {11025, "GameSkin/textfield on.png", ClassID::Texture2D},
    {11026, "GameSkin/textfield hover.png", ClassID::Texture2D},
    {11998, "DeveloperConsole", ClassID::MonoScript},
    {11999, "UserAuthorizationDialog", ClassID::MonoScript},
    {12001, "GUISkin", ClassID::MonoScript},
};

// The one ordering of m_Entries: by name first, and by class among equal names. The sort and both
// binary searches go through it; a search that used another order could miss entries that are
// present.
bool EntryLess(const BuiltinResourceManager::BuiltinResourceEntry& entry, int32_t classID, const char* name)
{
    const int order = StrCmp(entry.name, name);
    return order < 0 || (order == 0 && entry.classID < classID);
}

BuiltinResourceManager* gBuiltinResources;

void CreateBuiltinResourceManager(void*)
{
    gBuiltinResources = NewWithLabel<BuiltinResourceManager>(kMemResource);
}

void DestroyBuiltinResourceManager(void*)
{
    DeleteWithLabel(gBuiltinResources, kMemResource);
    gBuiltinResources = nullptr;
}

// The comma expression runs the registration while this file's globals are initialised and then
// yields 0; the constant exists only for that side effect.
[[maybe_unused]] const int gBuiltinResourcesRegistration =
    (RegisterStaticInitAndCleanup(&CreateBuiltinResourceManager, &DestroyBuiltinResourceManager, 0), 0);
} // namespace

void BuiltinResourceManager::RegisterResources()
{
    m_Registered = true;
    // Starting from empty makes a second call rebuild the table instead of doubling it.
    m_Entries.clear();
    PersistentManager& manager = GetPersistentManager();
    for (const TableRow& row : kBuiltinResources)
    {
        m_Entries.push_back(BuiltinResourceEntry{row.name, row.classID, row.localID,
                                                 manager.GetInstanceIDForPath(kResourcePath, row.localID)});
    }
    // The entries were appended in table order, so a binary search is valid only after this sort.
    std::sort(m_Entries.begin(), m_Entries.end(),
              [](const BuiltinResourceEntry& a, const BuiltinResourceEntry& b)
              { return EntryLess(a, b.classID, b.name); });
}

int32_t BuiltinResourceManager::GetResourceInstanceID(int32_t classID, const char* name) const
{
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), std::pair{classID, name},
                                  [](const BuiltinResourceEntry& entry, const std::pair<int32_t, const char*>& key)
                                  { return EntryLess(entry, key.first, key.second); });
    // lower_bound gives the first entry not ordered before the key, which need not be the key
    // itself. Asking for Arial.ttf with a class it does not have can land on another Arial.ttf
    // entry or on the next name, so class and name are both compared again.
    if (found == m_Entries.end() || found->classID != classID || StrCmp(found->name, name) != 0)
        return 0;
    return found->instanceID;
}

bool BuiltinResourceManager::AddMadeResource(int32_t classID, const char* name, int32_t instanceID)
{
    // Matching against the constant table instead of m_Entries lets this work before registration.
    // The row also supplies the local ID and a name pointer that outlives the caller's string.
    const auto row = std::find_if(std::begin(kBuiltinResources), std::end(kBuiltinResources),
                                  [&](const TableRow& r) { return r.classID == classID && StrCmp(r.name, name) == 0; });
    if (row == std::end(kBuiltinResources))
        return false;
    auto at = std::lower_bound(m_Entries.begin(), m_Entries.end(), std::pair{classID, name},
                               [](const BuiltinResourceEntry& entry, const std::pair<int32_t, const char*>& key)
                               { return EntryLess(entry, key.first, key.second); });
    // An entry already there only gets the new instance ID, which keeps the key unique. Otherwise
    // the position found is where an insertion preserves the order, so no new sort is needed.
    if (at != m_Entries.end() && at->classID == classID && StrCmp(at->name, name) == 0)
        at->instanceID = instanceID;
    else
        m_Entries.insert(at, BuiltinResourceEntry{row->name, classID, row->localID, instanceID});
    return true;
}

Object* BuiltinResourceManager::GetResource(int32_t classID, const char* name) const
{
    // Before registration a key without an entry gives null at once, with nothing logged, while
    // one entered by AddMadeResource is served as usual. Soft.psd is exempt from this early return
    // and goes on to the check below.
    if (!m_Registered && StrCmp(name, "Soft.psd") != 0 && GetResourceInstanceID(classID, name) == 0)
        return nullptr;
    Object* object = DereferenceInstanceID(GetResourceInstanceID(classID, name));
    ROVED_CHECK(object != nullptr && object->IsDerivedFrom(classID), nullptr,
                "The resource %s could not be loaded from the resource file!", name);
    return object;
}

void BuiltinResourceManager::UnloadAll()
{
    for (const BuiltinResourceEntry& entry : m_Entries)
    {
        // A lookup in the map, not a dereference, so a resource that was never loaded is skipped
        // instead of being loaded just to be deleted.
        if (Object* loaded = GetInstanceIDMap().Find(entry.instanceID))
            DeleteObject(loaded);
    }
    m_Entries.clear();
    m_Registered = false;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Serves callers that run before the static initialisation callback, or after the cleanup
    // callback has set the pointer back to null.
    if (gBuiltinResources == nullptr)
        CreateBuiltinResourceManager(nullptr);
    return *gBuiltinResources;
}

void InitializeBuiltinResources()
{
    GetBuiltinResourceManager().RegisterResources();
}

void CleanupBuiltinResources()
{
    GetBuiltinResourceManager().UnloadAll();
}
