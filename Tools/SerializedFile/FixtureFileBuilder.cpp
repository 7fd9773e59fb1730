/*
 * Gathers objects, external paths and reference identifiers in lists, and turns them into a file
 * only in Write. There a table first maps instance IDs to a file index and local ID, then the
 * writer takes the externals and objects. The object list is emptied afterwards, while externals
 * and references stay.
 */
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SerializedReferences.h"

SerializedFileWriteSettings PlayerFileSettings()
{
    SerializedFileWriteSettings settings;
    settings.typeTrees = false;
    return settings;
}

FixtureFileBuilder::FixtureFileBuilder(SerializedFileWriteSettings settings) : m_Settings(std::move(settings)) {}

FixtureFileBuilder::~FixtureFileBuilder()
{
    DeleteObjects();
}

Object* FixtureFileBuilder::AddObject(int64_t localID, int32_t classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    // Nothing is recorded for a class that cannot be created, and Add passes the null on.
    if (object == nullptr)
        return nullptr;
    object->ResetToDefaults();
    m_Objects.emplace_back(localID, object);
    return object;
}

void FixtureFileBuilder::AddExisting(int64_t localID, Object& object)
{
    // The builder owns the object from here on, so the caller must not delete it.
    m_Objects.emplace_back(localID, &object);
}

int32_t FixtureFileBuilder::AddExternal(const std::string& path)
{
    m_Externals.push_back(path);
    // Taken after the push, so the first file gets 1. Index 0 means the file itself, as Write uses
    // it for the added objects.
    return int32_t(m_Externals.size());
}

int32_t FixtureFileBuilder::ExternalReference(int32_t externalIndex, int64_t localID)
{
    // Odd numbers far above the IDs a test hands out: never a live object's ID.
    const int32_t instanceID = 0x40000001 + 2 * int32_t(m_ExternalReferences.size());
    // The first entry gives 0x40000001, the second 0x40000003.
    m_ExternalReferences.push_back({instanceID, SerializedObjectIdentifier{externalIndex, localID}});
    return instanceID;
}

void FixtureFileBuilder::ReferenceAsExternal(const Object& object, int32_t externalIndex, int64_t localID)
{
    m_ExternalReferences.push_back({object.GetInstanceID(), SerializedObjectIdentifier{externalIndex, localID}});
}

// Latest first: a component added after its game object may name one that does
// not list it, and still reads it while it is deleted.
void FixtureFileBuilder::DeleteObjects()
{
    for (auto entry = m_Objects.rbegin(); entry != m_Objects.rend(); ++entry)
        DeleteObject(entry->second);
    m_Objects.clear();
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
    // Runs after a failed write too: pointers from Add are invalid once Write returns.
    DeleteObjects();
    return written;
}
