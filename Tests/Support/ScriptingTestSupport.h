#pragma once

// Engine objects for the scripting tests: a few test-only engine classes (class
// IDs the engine leaves unused), the scripting runtime started once, and a
// persistent manager that reports objects "being loaded".

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <map>

// Test-only engine classes: a component-like class, a transform-like class below
// it, and a class below that with no managed class of its own.
namespace ScriptingTestClassID
{
constexpr int32_t kComponent = 7;
constexpr int32_t kTransform = 10;
constexpr int32_t kNativeOnly = 12;
} // namespace ScriptingTestClassID

class ScriptingTestComponent : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(ScriptingTestComponent, NamedObject, ScriptingTestClassID::kComponent)
public:
    ScriptingTestComponent(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

class ScriptingTestTransform : public ScriptingTestComponent
{
    ROVED_DECLARE_OBJECT_CLASS(ScriptingTestTransform, ScriptingTestComponent, ScriptingTestClassID::kTransform)
public:
    ScriptingTestTransform(MemoryLabel label, ObjectCreationMode mode) : ScriptingTestComponent(label, mode) {}
};

class ScriptingTestNativeOnly : public ScriptingTestTransform
{
    ROVED_DECLARE_OBJECT_CLASS(ScriptingTestNativeOnly, ScriptingTestTransform, ScriptingTestClassID::kNativeOnly)
public:
    ScriptingTestNativeOnly(MemoryLabel label, ObjectCreationMode mode) : ScriptingTestTransform(label, mode) {}
};

// Starts the scripting runtime once for the test binary and registers the test classes.
void StartScriptingRuntimeForTests();
// A new registered object of the class, named.
Object* CreateTestObject(int32_t classID, const char* name);

// Installed while it lives: objects listed as being loaded are found by
// FindLoadingObject; every read is counted and answers null.
class LoadingObjectsPersistentManager : public PersistentManager
{
public:
    LoadingObjectsPersistentManager();
    ~LoadingObjectsPersistentManager() override;

    void AddLoadingObject(Object* object) { m_Loading[object->GetInstanceID()] = object; }
    int GetReadCount() const { return m_Reads; }

    Object* ReadObject(int32_t) override
    {
        ++m_Reads;
        return nullptr;
    }
    Object* FindObjectForLoadingThread(int32_t instanceID) override { return FindLoadingObject(instanceID); }
    Object* FindLoadingObject(int32_t instanceID) override
    {
        auto found = m_Loading.find(instanceID);
        return found != m_Loading.end() ? found->second : nullptr;
    }
    bool IsObjectAvailable(int32_t instanceID) override { return m_Loading.count(instanceID) != 0; }
    void ForgetObject(int32_t, bool) override {}
    void InstanceIDToIdentifier(int32_t, SerializedObjectIdentifier&) override {}
    void IdentifierToInstanceID(const SerializedObjectIdentifier&, int32_t& instanceID) override { instanceID = 0; }
    int32_t GetInstanceIDFromPathAndFileID(const char*, int64_t) override { return 0; }
    void LoadPreloadDataObjects(Object&) override {}
    int32_t LoadFileCompletely(const char*) override { return -1; }

private:
    PersistentManager* m_Previous;
    std::map<int32_t, Object*> m_Loading;
    int m_Reads = 0;
};
