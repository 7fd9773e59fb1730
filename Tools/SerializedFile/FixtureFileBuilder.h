#pragma once

#include "Runtime/BaseClasses/SerializedReferences.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

// Builds a serialized file out of objects made in memory. Each object is stored
// under the local ID it was added with; references between the added objects are
// written as references inside the file, and references made with
// ExternalReference point into the listed external files. Write stores the file
// and deletes the objects. By default the file has no type trees, as player data
// has none: objects read with their own walk.
SerializedFileWriteSettings PlayerFileSettings();

class FixtureFileBuilder
{
public:
    explicit FixtureFileBuilder(SerializedFileWriteSettings settings = PlayerFileSettings());
    ~FixtureFileBuilder();
    FixtureFileBuilder(const FixtureFileBuilder&) = delete;
    FixtureFileBuilder& operator=(const FixtureFileBuilder&) = delete;

    // A new object of the class (reset to its defaults) stored under the local ID.
    template <class T> T* Add(int64_t localID, int32_t classID = T::kClassID)
    {
        return static_cast<T*>(AddObject(localID, classID));
    }
    Object* AddObject(int64_t localID, int32_t classID);
    // Stores an existing object under the local ID (it is deleted by Write too).
    void AddExisting(int64_t localID, Object& object);
    // The local file index (1, 2, ...) of a referenced file.
    int32_t AddExternal(const std::string& path);
    // An instance ID that stands for the object of an external file in the added
    // objects' references.
    int32_t ExternalReference(int32_t externalIndex, int64_t localID);
    // References to the live object (stored by another builder) are written as
    // references to that object of an external file.
    void ReferenceAsExternal(const Object& object, int32_t externalIndex, int64_t localID);

    bool Write(const std::string& path);

private:
    void DeleteObjects();

    SerializedFileWriteSettings m_Settings;
    std::vector<std::pair<int64_t, Object*>> m_Objects;
    std::vector<std::string> m_Externals;
    std::vector<std::pair<int32_t, SerializedObjectIdentifier>> m_ExternalReferences;
};
