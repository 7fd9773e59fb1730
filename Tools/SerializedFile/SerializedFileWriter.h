#pragma once

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SerializedReferences.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/EngineVersion.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Object;

// Test tooling: writes serialized files of every format the reader accepts (format
// versions 2 to 17, either byte order, with or without type trees) from the
// engine's own write walk. The player itself never writes these files.

struct SerializedFileWriteSettings
{
    uint32_t formatVersion = 17;
    bool bigEndian = false;
    bool typeTrees = true;
    std::string engineVersion = kEngineVersionString;
    uint32_t targetPlatform = 9;
    // Options of the write walks; references are written as file identifiers.
    uint32_t transferOptions = kTransferFileReferences;
    std::string userInformation;
};

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(SerializedFileWriteSettings settings = SerializedFileWriteSettings());
    ~SerializedFileWriter();

    // Writes the object with its own walk (its references mapped by the installed
    // persistent manager, see FixtureReferenceTable) and describes it with its own
    // type tree; storedClassID -1 stores it under its class, another value under
    // that class (an older layout of a class).
    void AddObject(int64_t localID, Object& object, int32_t storedClassID = -1, int16_t scriptTypeIndex = -1);
    // Native-order bytes with the tree that describes them (needed to write them
    // big-endian and to store a tree; may be null otherwise).
    void AddRawObject(int64_t localID, int32_t classID, std::vector<uint8_t> bytes, const TypeTree* tree,
                      int16_t scriptTypeIndex = -1);
    void AddScriptType(int32_t localFileIndex, int64_t localID);
    void AddExternal(const std::string& path, const uint32_t guid[4], int32_t type);

    std::vector<uint8_t> Build() const;
    bool WriteFile(const std::string& path) const;

private:
    struct StoredType
    {
        int32_t classID;
        int16_t scriptTypeIndex;
        std::unique_ptr<TypeTree> tree;
    };
    struct StoredObject
    {
        int64_t localID;
        int32_t classID;
        int16_t scriptTypeIndex;
        size_t typeOrdinal;
        std::vector<uint8_t> bytes; // in the file's byte order
    };
    struct External
    {
        std::string path;
        uint32_t guid[4];
        int32_t type;
    };

    size_t FindOrAddType(int32_t classID, int16_t scriptTypeIndex, const TypeTree* tree);
    size_t FindOrAddBehaviourType(const TypeTree& tree);
    int32_t TypeKey(const StoredObject& object) const;
    std::vector<uint8_t> BuildMetadata(const std::vector<const StoredObject*>& objects,
                                       const std::vector<uint32_t>& objectStarts) const;

    SerializedFileWriteSettings m_Settings;
    std::vector<StoredType> m_Types;
    std::vector<StoredObject> m_Objects;
    std::vector<std::pair<int32_t, int64_t>> m_ScriptTypes;
    std::vector<External> m_Externals;
};

// Encodes a tree the way the format version stores it (the blob encoding or the
// recursive one), in the given byte order.
void AppendTypeTree(const TypeTree& tree, uint32_t formatVersion, bool bigEndian, std::vector<uint8_t>& out);

// Turns an object's native-order bytes into the other byte order, field by field
// as its tree describes them. False when the tree does not cover the bytes.
bool SwapObjectBytes(const TypeTree& tree, std::vector<uint8_t>& bytes);

// Writes the object with BinaryWriteTransfer into memory.
std::vector<uint8_t> WriteObjectBytes(Object& object, uint32_t options);

// Answers the references of write and read walks with exactly the pairs it is
// told: instance ID <-> (local file index, local ID). Installed while it lives, in
// place of the persistent manager, so that objects made in memory can be written
// with references between them and read back outside the persistent manager.
class FixtureReferenceTable : public SerializedReferenceResolver
{
public:
    FixtureReferenceTable();
    ~FixtureReferenceTable() override;

    void Add(int32_t instanceID, int32_t fileIndex, int64_t localID);

    void InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) override;
    void IdentifierToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID) override;

private:
    SerializedReferenceResolver* m_Previous;
    std::map<int32_t, SerializedObjectIdentifier> m_Identifiers;
};
