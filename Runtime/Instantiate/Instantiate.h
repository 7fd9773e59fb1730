#pragma once

#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Object;
class Transform;
struct Quaternionf;
struct Vector3f;

// A copied object and its copy, by instance ID.
struct CloneRemapPair
{
    int32_t sourceID;
    int32_t cloneID;
};
// Sorted by source ID once collected.
using CloneRemapPairs = dynamic_array<CloneRemapPair>;

// Copies an object: an asset or detached component alone; a game object, or a
// component on one, as the whole game object with all its components and
// descendants. The copies are made empty under the registry lock (IDs consecutive
// and descending in depth-first order, each game object before its components),
// given their sources' data through a write and read of the serialized fields,
// and every reference inside the copied set redirected to the copy; references
// outside it are kept. With a new parent the copied tree is built inside the
// parent's hierarchy. Returns the copy of the source, not yet awake; the pairs
// list every copy.
Object* CloneObject(Object& source, Transform* newParent, CloneRemapPairs& pairs);

// The last step of every instantiation: hide flags cleared, then every copy awoken
// (awake mode 4) once all of them have their data and references.
void AwakeClonedObjects(const CloneRemapPairs& pairs);

// The copy named after the source with "(Clone)" appended, awake.
Object* InstantiateObject(Object& source);
// Under the parent, keeping the source's world pose when asked; the parent's game
// object then hears "OnTransformChildrenChanged".
Object* InstantiateObjectWithParent(Object& source, Transform& parent, bool worldPositionStays);
// The copy named as a clone and placed at a world position and rotation, not yet
// awake: the caller finishes it with AwakeClonedObjects(pairs).
Object* CloneObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation, CloneRemapPairs& pairs);
// At a world position and rotation, with or without a parent.
Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation);
Object* InstantiateObjectAtWithParent(Object& source, Transform& parent, const Vector3f& position,
                                      const Quaternionf& rotation);

// Gives the copy's transform the source's world position, rotation and scale (for
// components, their game objects' transforms); nothing when either has none.
void CopyWorldPose(Object& source, Object& copy);
