#include "Tests/Runtime/Loading/LoadingTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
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
    SerializeFixture::TransferRead(transfer);
    linked = ResolveReadReference(m_Reference.GetInstanceID(), transfer.HasOption(kTransferOnLoadingThread));
    if (dereferenceDuringRead)
        dereferencedDuringRead = DereferenceInstanceID(m_Reference.GetInstanceID());
}

void EnsureLoadingTestSetup()
{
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
    m_Manager->IntegrateAllQueuedObjects();
    std::vector<Object*> fileObjects;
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
    SetPersistentManager(m_Previous);
    DeleteWithLabel(m_Manager, kMemManager);
    RegisterBasicTypeConversions();
}

SerializedFileWriteSettings PlayerFileSettings()
{
    SerializedFileWriteSettings settings;
    settings.typeTrees = false;
    return settings;
}

FixtureFileBuilder::FixtureFileBuilder(SerializedFileWriteSettings settings) : m_Settings(std::move(settings)) {}

FixtureFileBuilder::~FixtureFileBuilder()
{
    for (auto& [localID, object] : m_Objects)
        DeleteObject(object);
}

Object* FixtureFileBuilder::AddObject(int64_t localID, int32_t classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->ResetToDefaults();
    m_Objects.emplace_back(localID, object);
    return object;
}

void FixtureFileBuilder::AddExisting(int64_t localID, Object& object)
{
    m_Objects.emplace_back(localID, &object);
}

int32_t FixtureFileBuilder::AddExternal(const std::string& path)
{
    m_Externals.push_back(path);
    return int32_t(m_Externals.size());
}

int32_t FixtureFileBuilder::ExternalReference(int32_t externalIndex, int64_t localID)
{
    // Odd numbers far above the IDs a test hands out: never a live object's ID.
    const int32_t instanceID = 0x40000001 + 2 * int32_t(m_ExternalReferences.size());
    m_ExternalReferences.push_back({instanceID, SerializedObjectIdentifier{externalIndex, localID}});
    return instanceID;
}

bool FixtureFileBuilder::Write(const std::string& path)
{
    bool written = false;
    {
        FixtureReferenceTable references;
        for (const auto& [localID, object] : m_Objects)
            references.Add(object->GetInstanceID(), 0, localID);
        for (const auto& [instanceID, identifier] : m_ExternalReferences)
            references.Add(instanceID, identifier.serializedFileIndex, identifier.localIdentifierInFile);

        SerializedFileWriter writer(m_Settings);
        const uint32_t guid[4] = {0, 0, 0, 0};
        for (const std::string& external : m_Externals)
            writer.AddExternal(external, guid, 0);
        for (const auto& [localID, object] : m_Objects)
            writer.AddObject(localID, *object);
        written = writer.WriteFile(path);
    }
    for (auto& [localID, object] : m_Objects)
        DeleteObject(object);
    m_Objects.clear();
    return written;
}

int32_t StoreSingleObject(const std::string& path, int32_t classID, const char* name)
{
    FixtureFileBuilder builder;
    builder.AddObject(1, classID)->SetName(name);
    if (!builder.Write(path))
        return 0;
    return GetPersistentManager().GetInstanceIDForPath(path.c_str(), 1);
}
