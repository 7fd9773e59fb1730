#pragma once

// What the serialized-data layer asks of the object registry: references read
// from and written to serialized files, and lookups made while loading. Only the
// transfer walks, the persistent manager and the fixture tooling need these.

#include <cstdint>

class Object;

// The identifier of an object inside a serialized file: the file's index and the
// object's local identifier in it. All zero for "no file object".
struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

// A reference read from serialized data. Off the loading thread it is
// dereferenced; on it (every read of the persistent manager) the live object,
// else the pending one, else a placeholder read later: nothing is read now.
Object* ResolveReadReference(int32_t instanceID, bool fromLoadingThread);

// Lookup flag of FindObjectForLoad: look in the map under the lock, then among the
// pending objects whose read completed, without loading anything.
enum FindObjectForLoadFlags : uint32_t
{
    kFindObjectWithoutLoading = 1,
};
Object* FindObjectForLoad(int32_t instanceID, uint32_t flags);

// The references of the transfer walks with file references: relative to the
// file being written, and to the file being read.
void InstanceIDToFileAndLocalID(int32_t instanceID, SerializedObjectIdentifier& identifier);
void FileAndLocalIDToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID);

// Tooling that writes or reads serialized files outside the persistent manager
// (the fixture writer) answers the references of those walks itself while it is
// installed; the persistent manager is not asked then.
class SerializedReferenceResolver
{
public:
    virtual ~SerializedReferenceResolver() = default;
    virtual void InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) = 0;
    virtual void IdentifierToInstanceID(const SerializedObjectIdentifier& identifier, int32_t& instanceID) = 0;
};
// Returns the previously installed resolver.
SerializedReferenceResolver* SetSerializedReferenceResolver(SerializedReferenceResolver* resolver);
