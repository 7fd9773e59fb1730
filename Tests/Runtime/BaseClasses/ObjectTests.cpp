/*
 * Checks the life of an engine object from creation over lookup to deletion, along with event
 * callbacks, script wrappers, sorted scans and the default cursor. Most tests create an
 * EditorExtension through the class registry, find it by instance ID and delete it again. Runtime
 * objects get negative IDs from a counter; file objects are read through a persistent manager on
 * their first dereference. The class registry, the ID map, the callback log and the cursor record
 * are shared by the whole process, so tests clean up after themselves and expect objects of other
 * tests to be around.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/SerializedReferences.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tools/SerializedFile/SerializeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// With ID 0 the object gets the next negative runtime ID; another value, such as 7301, is used as
// it is. The caller owns the object and has to delete it.
Object* CreateEditorExtension(int32_t instanceID = 0, ObjectCreationMode mode = kCreateObjectDefault)
{
    EnsureEngineClassesRegistered();
    return Object::CreateByClassID(ClassID::EditorExtension, instanceID, kMemBaseObject, mode);
}

// Fake managed runtime: records the wrapper calls the object makes.
class RecordingWrapperServices : public IScriptingWrapperServices
{
public:
    // The current services are remembered before this object installs itself, and the destructor
    // puts them back. Tests declare the recorder before the object, so that it is still installed
    // when the object is deleted.
    RecordingWrapperServices() : m_Previous(GetScriptingWrapperServices()) { SetScriptingWrapperServices(this); }
    ~RecordingWrapperServices() override { SetScriptingWrapperServices(m_Previous); }

    ScriptingGCHandle GCHandleNew(ScriptingObjectPtr object) override
    {
        handlesCreatedFor.push_back(object);
        // The entry is added first, so the first handle is 1001, the second 1002. Zero is never
        // handed out.
        return 1000 + handlesCreatedFor.size();
    }
    void GCHandleFree(ScriptingGCHandle handle) override { handlesFreed.push_back(handle); }
    // Only records the write. The wrapper pointer is never followed, so tests can pass a made-up
    // address.
    void WrapperSetNativePtr(ScriptingObjectPtr wrapper, void* nativeObject) override
    {
        nativePtrWrites.emplace_back(wrapper, nativeObject);
    }

    std::vector<ScriptingObjectPtr> handlesCreatedFor;
    std::vector<ScriptingGCHandle> handlesFreed;
    std::vector<std::pair<ScriptingObjectPtr, void*>> nativePtrWrites;

private:
    IScriptingWrapperServices* m_Previous;
};

struct CallbackRecord
{
    int tag;
    Object* sender;
    int32_t code;
};
// Shared by the tests of this process; a test that reads it clears it first.
std::vector<CallbackRecord> gCallbackCalls;

// userData must point to an int that lives as long as the callback is attached. The deletion of
// the object fires the callback too, so that includes the DeleteObject call.
void RecordCallback(void* userData, Object* sender, int32_t code)
{
    gCallbackCalls.push_back({*static_cast<int*>(userData), sender, code});
}

void DetachSelfCallback(void* userData, Object* sender, int32_t code)
{
    RecordCallback(userData, sender, code);
    // A callback is identified by function and userData together, so both must be the ones used
    // when attaching.
    Object::DetachEventCallback(sender, &DetachSelfCallback, userData);
}
} // namespace

// Runs in a fresh process (threadsafe death-test style re-executes the binary), so
// these are the first runtime objects the process creates.
TEST(ObjectRegistry, FirstRuntimeObjectsGetMinus12ThenMinus14AndIDsAreNeverReused)
{
    // The exact values hold only in a process that has created no runtime object before. The third
    // object gets -16 although -14 was freed by then, which shows that the counter only moves on.
    // The child reports the result through its exit code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Object* first = CreateEditorExtension();
            Object* second = CreateEditorExtension();
            const bool expected = first->GetInstanceID() == -12 && second->GetInstanceID() == -14;
            DeleteObject(second);
            Object* third = CreateEditorExtension();
            std::exit(expected && third->GetInstanceID() == -16 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ObjectRegistry, RuntimeIDsAreNegativeEvenAndDescending)
{
    const int32_t a = AllocateRuntimeInstanceID();
    const int32_t b = AllocateRuntimeInstanceID();
    EXPECT_LT(a, -10);
    EXPECT_EQ(0, a % 2);
    // IDs go down in steps of 2, for example from -12 to -14. The check needs both calls to follow
    // each other directly, without another allocation in between.
    EXPECT_EQ(a - 2, b);
}

TEST(ObjectRegistry, DereferenceFollowsTheReferenceRule)
{
    EnsureLoadingTestSetup();
    ScopedPersistentManager files;
    TemporaryFolder folder;
    const std::string path = folder / "assets";
    // Writes a file with one object and gives back the instance ID for it. The object itself is
    // not in memory yet.
    const int32_t storedID = StoreSingleObject(path, SerializeFixtureClassID::Current, "stored");
    ASSERT_NE(0, storedID);

    // ID 0 is the null reference.
    EXPECT_EQ(nullptr, DereferenceInstanceID(0));

    Object* live = CreateEditorExtension();
    const int32_t liveID = live->GetInstanceID();
    EXPECT_EQ(live, PPtr<Object>::Dereference(liveID));
    EXPECT_EQ(live, PPtr<EditorExtension>(static_cast<EditorExtension*>(live)).Get());
    // The typed pointer checks the class of the object it finds: an EditorExtension is only a base
    // of NamedObject, so the result is null although the ID is live.
    EXPECT_EQ(nullptr, PPtr<NamedObject>(liveID).Get()) << "an object of a base class is no named object";
    EXPECT_EQ(ClassID::EditorExtension, live->GetClassIDFromFlags());

    // A destroyed runtime object resolves to null without asking the files.
    DeleteObject(live);
    EXPECT_EQ(nullptr, DereferenceInstanceID(liveID));

    // A file object is loaded by its first dereference and found in the map after.
    Object* loaded = DereferenceInstanceID(storedID);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(storedID, loaded->GetInstanceID());
    EXPECT_STREQ("stored", loaded->GetName());
    EXPECT_TRUE(loaded->IsPersistent());
    // The load has entered the object in the map, so the second dereference below returns the same
    // pointer instead of reading the file again.
    EXPECT_EQ(loaded, GetInstanceIDMap().Find(storedID));
    EXPECT_EQ(loaded, DereferenceInstanceID(storedID));
    EXPECT_EQ(nullptr, DereferenceInstanceID(storedID + 2)) << "an ID no file has";

    // Deleting a file object drops it from its file: it cannot be read again.
    DeleteObject(loaded);
    EXPECT_EQ(nullptr, DereferenceInstanceID(storedID));
    // Going back through the path and the object's number 1 in the file does not bring it back
    // either.
    EXPECT_EQ(nullptr, DereferenceInstanceID(files->GetInstanceIDForPath(path.c_str(), 1)));
}

TEST(ObjectRegistry, AvailabilityAndLoadingThreadLookups)
{
    EnsureLoadingTestSetup();
    ScopedPersistentManager files;
    TemporaryFolder folder;
    const std::string path = folder / "assets";
    const int32_t storedID = StoreSingleObject(path, SerializeFixtureClassID::Current);
    ASSERT_NE(0, storedID);

    Object* live = CreateEditorExtension();
    EXPECT_TRUE(IsObjectAvailable(live->GetInstanceID()));
    // Available means that the object is in memory or could be read: the stored one counts
    // although nothing has loaded it, as the lookup without loading below shows.
    EXPECT_TRUE(IsObjectAvailable(storedID));
    EXPECT_FALSE(IsObjectAvailable(files->GetInstanceIDForPath(path.c_str(), 9))) << "not in the file";
    EXPECT_FALSE(IsObjectAvailable(storedID + 1000));

    // Without loading: the map, then the pending objects whose read completed.
    EXPECT_EQ(live, FindObjectForLoad(live->GetInstanceID(), kFindObjectWithoutLoading));
    EXPECT_EQ(nullptr, FindObjectForLoad(storedID, kFindObjectWithoutLoading));

    // A reference on the loading thread produces a placeholder and reads nothing;
    // the dereference then reads and integrates that same object.
    Object* placeholder = ResolveReadReference(storedID, true);
    ASSERT_NE(nullptr, placeholder);
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(storedID));
    EXPECT_EQ(nullptr, FindObjectForLoad(storedID, kFindObjectWithoutLoading)) << "not read yet";
    EXPECT_EQ(placeholder, ResolveReadReference(storedID, false));
    EXPECT_EQ(placeholder, GetInstanceIDMap().Find(storedID));

    // One entry for a live runtime object, one for a loaded file object, one for an ID without an
    // object, and the null ID. The first two become 0, and the unknown one is left as it is.
    int32_t ids[] = {live->GetInstanceID(), storedID, storedID + 1000, 0};
    {
        // The call is made with the registry lock held. The inner scope gives the lock back before
        // the unloading below.
        ObjectRegistryLock lock;
        ClearLoadedInstanceIDs(ids, 4);
    }
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(0, ids[1]);
    EXPECT_EQ(storedID + 1000, ids[2]);

    // Unloading forgets the ID but leaves the file's object readable under a new one.
    UnloadPersistentObject(storedID);
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(storedID));
    EXPECT_FALSE(IsObjectAvailable(storedID));
    // The same object of the file is given a new ID, so an ID saved before the unload no longer
    // leads to it.
    const int32_t again = files->GetInstanceIDForPath(path.c_str(), 1);
    EXPECT_NE(storedID, again);
    Object* reloaded = DereferenceInstanceID(again);
    ASSERT_NE(nullptr, reloaded);
    DeleteObject(reloaded);
    DeleteObject(live);
}

TEST(ObjectRegistry, CreationModesAndRefusals)
{
    EnsureEngineClassesRegistered();
    EXPECT_EQ(nullptr, Object::CreateByClassID(17, 0, kMemBaseObject, kCreateObjectDefault)); // unregistered
    EXPECT_EQ(nullptr, Object::CreateByClassID(ClassID::Object, 0, kMemBaseObject, kCreateObjectDefault)); // abstract

    // Loading thread with a given ID: the object keeps it but stays out of the map
    // until the loading code enters it.
    Object* loading =
        Object::CreateByClassID(ClassID::EditorExtension, 7201, kMemResource, kCreateObjectFromLoadingThread);
    ASSERT_NE(nullptr, loading);
    EXPECT_EQ(7201, loading->GetInstanceID());
    EXPECT_EQ(kMemResource, loading->GetMemoryLabel());
    EXPECT_EQ(ClassID::EditorExtension, loading->GetClassIDFromFlags());
    EXPECT_EQ(nullptr, GetInstanceIDMap().Find(7201));
    // Called without holding the lock, unlike Object::InsertIntoInstanceIDMap below, which is
    // called inside a lock scope.
    InsertIntoInstanceIDMapLocked(loading);
    EXPECT_EQ(loading, GetInstanceIDMap().Find(7201));

    // Inserting an ID that is present keeps the first object.
    Object* other =
        Object::CreateByClassID(ClassID::EditorExtension, 7201, kMemBaseObject, kCreateObjectFromLoadingThread);
    {
        ObjectRegistryLock lock;
        Object::InsertIntoInstanceIDMap(other);
    }
    EXPECT_EQ(loading, GetInstanceIDMap().Find(7201));
    other->SetInstanceID(0); // never registered under its own ID: do not erase the first one's
    DeleteObject(other);

    // Mode 2: the caller holds the lock.
    Object* underLock = nullptr;
    {
        ObjectRegistryLock lock;
        // An ID of 0 is replaced by a negative runtime ID, and the object is entered in the map at
        // once, unlike in the loading-thread mode.
        underLock = Object::CreateByClassID(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    }
    ASSERT_NE(nullptr, underLock);
    EXPECT_LT(underLock->GetInstanceID(), 0);
    EXPECT_EQ(underLock, DereferenceInstanceID(underLock->GetInstanceID()));

    // Removes the object that owns the map entry for 7201. The null calls that follow must simply
    // return.
    DeleteObject(loading);
    DeleteObjectLocked(underLock);
    DeleteObject(nullptr);
    DeleteObjectLocked(nullptr);
}

TEST(ObjectRegistry, ConstructorAndFlagsWord)
{
    Object* object = CreateEditorExtension(0, kCreateObjectDefault);
    EXPECT_EQ(kMemBaseObject, object->GetMemoryLabel());
    EXPECT_EQ(0u, object->GetHideFlags());
    EXPECT_FALSE(object->IsPersistent());
    // 0xFF is cut down to 0x3F, so the excess bits cannot spill into the neighbouring fields of
    // the flags word.
    object->SetHideFlags(0xFF); // only the low 6 bits are stored
    EXPECT_EQ(0x3Fu, object->GetHideFlags());
    object->SetPersistentFlag(true);
    EXPECT_TRUE(object->IsPersistent());
    object->SetPersistentFlag(false);
    // The class and the memory label must be unchanged after the hide flags and the persistent bit
    // were written, since they are kept next to each other.
    EXPECT_EQ(ClassID::EditorExtension, object->GetClassIDFromFlags());
    EXPECT_EQ(kMemBaseObject, object->GetMemoryLabel());
    EXPECT_STREQ("", object->GetName());
    EXPECT_STREQ("EditorExtension", Object::GetClassNameOfObject(object));
    // Eight bytes is the size of a vtable pointer on a 64-bit platform, so the instance ID
    // directly follows it. A new field in front of the ID would break this offset.
    EXPECT_EQ(8, Object::GetOffsetOfInstanceIDInCPlusPlusObject());
    DeleteObject(object);
}

TEST(ObjectRegistry, DeletionFiresCallbacksOnceLaterAttachedFirstAndDetachesTheWrapper)
{
    RecordingWrapperServices scripting;
    gCallbackCalls.clear();
    // The callbacks get the addresses of these ints as userData, so they must stay in scope until
    // the object is deleted.
    int first = 1, second = 2, never = 3;

    Object* object = CreateEditorExtension();
    const int32_t id = object->GetInstanceID();
    Object::AttachEventCallback(object, &RecordCallback, &first);
    Object::AttachEventCallback(object, &RecordCallback, &second);
    EXPECT_TRUE(Object::HasEventCallback(object, &RecordCallback, &first));
    // The function is the attached one but the userData is not, so nothing matches and both
    // attached callbacks remain.
    Object::DetachEventCallback(object, &RecordCallback, &never); // never attached: no change
    EXPECT_TRUE(Object::HasEventCallback(object, &RecordCallback, &second));
    EXPECT_FALSE(Object::HasEventCallback(object, &RecordCallback, &never));

    // A made-up address is enough: the fake services store it and never follow it.
    auto* wrapper = reinterpret_cast<ScriptingObjectPtr>(uintptr_t(0x1000));
    object->SetScriptWrapper(wrapper);
    EXPECT_EQ(wrapper, object->GetCachedScriptingObject());
    // Binding the wrapper creates one handle, the recorder's first: 1000 + 1.
    EXPECT_EQ(1001u, object->GetScriptingGCHandle());

    DeleteObject(object);
    // One call for each attached callback. Tag 2 was attached last and comes first.
    ASSERT_EQ(2u, gCallbackCalls.size());
    EXPECT_EQ(2, gCallbackCalls[0].tag);
    EXPECT_EQ(1, gCallbackCalls[1].tag);
    EXPECT_EQ(kObjectEventWillBeDestroyed, gCallbackCalls[0].code);
    EXPECT_EQ(kObjectEventWillBeDestroyed, gCallbackCalls[1].code);
    EXPECT_EQ(nullptr, DereferenceInstanceID(id));
    // The wrapper's native pointer was cleared (managed code sees null) and its handle freed.
    ASSERT_EQ(1u, scripting.nativePtrWrites.size());
    EXPECT_EQ(std::make_pair(wrapper, static_cast<void*>(nullptr)), scripting.nativePtrWrites[0]);
    EXPECT_EQ(std::vector<ScriptingGCHandle>{1001}, scripting.handlesFreed);
}

TEST(ObjectRegistry, CallbackMayDetachItselfWhileFiring)
{
    gCallbackCalls.clear();
    int a = 1, b = 2;
    Object* object = CreateEditorExtension();
    Object::AttachEventCallback(object, &RecordCallback, &a);
    Object::AttachEventCallback(object, &DetachSelfCallback, &b);
    // Tag 2 was attached last, so it runs first, records 7 and detaches itself. The walk must
    // still go on to tag 1, which gives (2, 7), (1, 7). The second event finds only tag 1 and adds
    // (1, 8).
    Object::FireEventCallbacks(object, 7);
    Object::FireEventCallbacks(object, 8);
    std::vector<std::pair<int, int32_t>> calls;
    // Copied before the object is deleted, because the deletion fires the remaining callback once
    // more and adds to the log.
    for (const CallbackRecord& call : gCallbackCalls)
        calls.emplace_back(call.tag, call.code);
    const std::vector<std::pair<int, int32_t>> expected{{2, 7}, {1, 7}, {1, 8}};
    EXPECT_EQ(expected, calls);
    DeleteObject(object);
}

TEST(ObjectRegistry, UnbindingAWrapperThatWasNeverBoundDoesNothing)
{
    RecordingWrapperServices scripting;
    Object* object = CreateEditorExtension();
    // No wrapper was bound, so there is no native pointer to clear and no handle to free, neither
    // here nor on deletion.
    object->SetScriptWrapper(nullptr);
    DeleteObject(object);
    EXPECT_TRUE(scripting.nativePtrWrites.empty());
    EXPECT_TRUE(scripting.handlesFreed.empty());
}

TEST(ObjectRegistry, SortedScanListsRuntimeObjectsBeforeFileObjectsInAscendingOrder)
{
    Object* fileObject = CreateEditorExtension(7301);
    Object* runtimeA = CreateEditorExtension();
    Object* runtimeB = CreateEditorExtension();
    // Runtime IDs descend, so the object created last has the smallest ID: B is A - 2, and both
    // are negative and thus before 7301.
    const std::vector<int32_t> ours{runtimeB->GetInstanceID(), runtimeA->GetInstanceID(), 7301};

    dynamic_array<int32_t> ids;
    Object::CollectInstanceIDsOfClass(ClassID::EditorExtension, ids, true);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    std::vector<int32_t> found;
    for (int32_t id : ids)
    {
        // Other tests may have left objects of this class behind, so the result is reduced to the
        // three from here, in the order of the scan.
        if (std::find(ours.begin(), ours.end(), id) != ours.end())
            found.push_back(id);
    }
    EXPECT_EQ(ours, found);

    dynamic_array<Object*> objects;
    // Asking for the root class returns objects of derived classes as well, which is why the
    // EditorExtension must be in the result.
    Object::CollectObjectsOfClass(ClassID::Object, objects, true);
    EXPECT_TRUE(std::is_sorted(objects.begin(), objects.end(),
                               [](const Object* a, const Object* b)
                               { return a->GetInstanceID() < b->GetInstanceID(); }));
    EXPECT_NE(objects.end(), std::find(objects.begin(), objects.end(), fileObject));

    // A class the objects do not derive from finds none of them.
    dynamic_array<Object*> managers;
    // The last argument asks for sorting; with false no order may be relied on, so the test only
    // looks for the object.
    Object::CollectObjectsOfClass(ClassID::GameManager, managers, false);
    EXPECT_EQ(managers.end(), std::find(managers.begin(), managers.end(), fileObject));

    DeleteObject(fileObject);
    DeleteObject(runtimeA);
    DeleteObject(runtimeB);
}

TEST(ObjectRegistry, DisallowImmediateDestroyFlag)
{
    EXPECT_FALSE(GetDisallowImmediateDestroy());
    SetDisallowImmediateDestroy(true);
    EXPECT_TRUE(GetDisallowImmediateDestroy());
    // The flag is global and outlives the test, so it is set back for the ones that follow.
    SetDisallowImmediateDestroy(false);
    EXPECT_FALSE(GetDisallowImmediateDestroy());
}

TEST(ObjectRegistry, DefaultCursorRecord)
{
    // Without a texture the record is created with texture ID 0 and the changed flag stays clear,
    // although a hotspot is passed.
    SetDefaultCursor(nullptr, 1, 2); // creates the record only
    ASSERT_NE(nullptr, GetDefaultCursorRecord());
    EXPECT_EQ(0, GetDefaultCursorRecord()->textureInstanceID);
    EXPECT_FALSE(GetCursorChanged());

    Object* texture = CreateEditorExtension();
    SetDefaultCursor(texture, 3.5f, 4.5f);
    // The record refers to the texture by instance ID, not by pointer. The new values show up in
    // the current and in the default record, and the changed flag is set.
    EXPECT_EQ(texture->GetInstanceID(), GetCurrentCursorRecord()->textureInstanceID);
    EXPECT_EQ(3.5f, GetCurrentCursorRecord()->hotspotX);
    EXPECT_EQ(4.5f, GetDefaultCursorRecord()->hotspotY);
    EXPECT_TRUE(GetCursorChanged());
    // Drops the record before the texture is deleted, so no record is left with the ID of a
    // destroyed object and later tests start without one.
    ReleaseDefaultCursor();
    EXPECT_EQ(nullptr, GetDefaultCursorRecord());
    DeleteObject(texture);
}
