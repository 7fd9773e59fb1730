/*
 * Prepares the engine for tests that read serialized files, and supplies the classes and the
 * manager they load with. EnsureLoadingTestSetup can be called repeatedly because it registers
 * just what is missing. A ScopedPersistentManager then installs a new manager as the engine's for
 * its own lifetime, and StoreSingleObject asks whichever manager is installed at that moment for
 * the instance ID.
 */
#include "Tests/Runtime/Loading/LoadingTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/SerializedReferences.h"
#include "Runtime/Loading/RegisterLoadingClasses.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tools/SerializedFile/SerializeFixtures.h"

ROVED_IMPLEMENT_OBJECT_CLASS(LoadRecorder, "LoadRecorder", false)
ROVED_IMPLEMENT_OBJECT_CLASS(TestTextureBase, "Texture", true)
ROVED_IMPLEMENT_OBJECT_CLASS(TestTexture, "Texture2D", false)

std::atomic<bool> LoadRecorder::dereferenceDuringRead{false};

void LoadRecorder::TransferRead(BinaryReadTransfer& transfer)
{
    // The base read fills m_Reference, which both steps below use, so it has to come first.
    SerializeFixture::TransferRead(transfer);
    linked = ResolveReadReference(m_Reference.GetInstanceID(), transfer.HasOption(kTransferOnLoadingThread));
    if (dereferenceDuringRead)
        dereferencedDuringRead = DereferenceInstanceID(m_Reference.GetInstanceID());
}

void EnsureLoadingTestSetup()
{
    // The recording stand-ins take the texture ClassIDs before the engine's own
    // texture classes are registered (a ClassID keeps its first record), so that
    // the objects these tests read are the stand-ins they inspect.
    if (Object::GetRTTIByClassID(ClassID::GlobalGameManager) == nullptr &&
        Object::GetRTTIByClassID(TestTexture::kClassID) == nullptr)
        TestTexture::RegisterClass();
    EnsureEngineClassesRegistered();
    RegisterSerializeFixtureClasses();
    if (Object::GetRTTIByClassID(LoadRecorder::kClassID) == nullptr ||
        Object::GetRTTIByClassID(TestTexture::kClassID) == nullptr)
    {
        if (Object::GetRTTIByClassID(LoadRecorder::kClassID) == nullptr)
            LoadRecorder::RegisterClass();
        if (Object::GetRTTIByClassID(TestTexture::kClassID) == nullptr)
            TestTexture::RegisterClass();
        GetClassRegistry().BuildTypeIndexTable();
    }
    // The static initialiser runs the registration once per process, however often this setup is
    // called; the comma operator makes its value true.
    static const bool conversions = (RegisterBasicTypeConversions(), true);
    (void)conversions;
    EnsureFileLayer();
}

ScopedPersistentManager::ScopedPersistentManager()
    : m_Manager(NewWithLabel<PathNamePersistentManager>(kMemManager)), m_Previous(SetPersistentManager(m_Manager))
{
}

ScopedPersistentManager::~ScopedPersistentManager()
{
    // Objects still waiting in the queue are not in the instance ID map yet; integrating them
    // first lets the walk below find and delete them.
    m_Manager->IntegrateAllQueuedObjects();
    std::vector<Object*> fileObjects;
    // The pointers are gathered before any deletion, because DeleteObject takes entries out of the
    // map that ForEach is walking.
    GetInstanceIDMap().ForEach(
        [&](int32_t instanceID, Object* object)
        {
            if (instanceID > 0 && object != nullptr)
                fileObjects.push_back(object);
        });
    for (Object* object : fileObjects)
    {
        if (GetInstanceIDMap().Find(object->GetInstanceID()) == object)
            DeleteObject(object);
    }
    // The previous manager goes back in before this one is freed, so the engine is not left
    // pointing at a dead manager.
    SetPersistentManager(m_Previous);
    DeleteWithLabel(m_Manager, kMemManager);
    RegisterBasicTypeConversions();
}

int32_t StoreSingleObject(const std::string& path, int32_t classID, const char* name)
{
    FixtureFileBuilder builder;
    builder.AddObject(1, classID)->SetName(name);
    if (!builder.Write(path))
        return 0;
    return GetPersistentManager().GetInstanceIDForPath(path.c_str(), 1);
}
