/*
 * Implements the engine-null comparison, instance ID lookup, object search and cloning behind the
 * managed Object, and registers it with HideFlags and RovedException. The equality operators,
 * op_Implicit and Equals all end in CompareBaseObjects, which reads m_NativePtr instead of calling
 * the engine. The Instantiate overloads choose an internal clone call by whether a placement and a
 * live parent were given. s_InstanceIDOffset is the state shared between calls, filled by the
 * first GetInstanceID on a bound object.
 */
#include "Managed/Engine/BaseClasses/Object.h"

#include "Managed/Engine/Transform/Transform.h"

#include <atomic>

using namespace ri2var;

namespace RovedEngine
{
// -1 marks "not fetched" because 0 would be a valid byte offset.
int32_t Object::s_InstanceIDOffset = -1;

namespace
{
const char kNullInstantiateMessage[] = "The Object you want to instantiate is null.";
}

// With one null side the answer depends on whether the other wrapper is still bound; with two
// non-null sides only the references count. So a wrapper with a zero m_NativePtr equals null, yet
// two different dead wrappers are unequal to each other.
bool Object::CompareBaseObjects(Object* lhs, Object* rhs)
{
    const bool lhsNull = lhs == nullptr;
    const bool rhsNull = rhs == nullptr;
    if (lhsNull && rhsNull)
        return true;
    // Must follow the both-null test: past it the other side is known to be non-null, which
    // IsNativeObjectAlive requires.
    if (rhsNull)
        return !IsNativeObjectAlive(lhs);
    if (lhsNull)
        return !IsNativeObjectAlive(rhs);
    return lhs == rhs;
}

bool Object::IsNativeObjectAlive(Object* object)
{
    if (object == nullptr)
        RaiseNullReference();
    return object->m_NativePtr != nullptr;
}

bool Object::Equals(System::Object* other)
{
    // The cast turns an object of a foreign type into null, so a live wrapper compared with a
    // string gives false, but a destroyed one gives true.
    return CompareBaseObjects(this, As<Object>(other));
}

int32_t Object::GetInstanceID()
{
    // Must come before the read below, which would otherwise dereference a small address made of
    // zero plus the offset.
    if (m_NativePtr == nullptr)
        return 0;
    // Fetched once per run; concurrent first calls store the same value.
    std::atomic_ref<int32_t> offset(s_InstanceIDOffset);
    // Relaxed order is enough because the integer is the whole message: no other data is published
    // along with it.
    int32_t value = offset.load(std::memory_order_relaxed);
    if (value == -1)
    {
        value = GetOffsetOfInstanceIDInCPlusPlusObject();
        offset.store(value, std::memory_order_relaxed);
    }
    // The char cast makes the offset count bytes: with an offset of 8, the ID is the four bytes
    // starting at m_NativePtr + 8.
    return *reinterpret_cast<const int32_t*>(static_cast<const char*>(m_NativePtr) + value);
}

// Builds the full result array and keeps its first element, so it costs as much as finding every
// match. An empty array gives null.
Object* Object::FindObjectOfType(System::Type* type)
{
    Array<Object*>* objects = FindObjectsOfType(type);
    if (objects == nullptr)
        RaiseNullReference();
    return objects->Length() > 0 ? (*objects)[0] : nullptr;
}

// Tests only the reference, not the engine-null rule: a wrapper whose native object is gone passes
// and reaches the internal call.
void Object::CheckNullArgument(System::Object* argument, System::String* message)
{
    if (argument == nullptr)
        Throw<System::ArgumentException>(StringToUTF8(message).c_str());
}

Object* Object::Instantiate(Object* original)
{
    // The message is an argument, so its managed string is created before the test, on successful
    // calls too.
    CheckNullArgument(original, StringNew(kNullInstantiateMessage));
    return Internal_CloneSingle(original);
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    CheckNullArgument(original, StringNew(kNullInstantiateMessage));
    return Internal_InstantiateSingle(original, position, rotation);
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation, Transform* parent)
{
    // A dead parent counts as absent (engine-null test); that path skips the check.
    if (op_Equality(parent, nullptr))
        return Internal_InstantiateSingle(original, position, rotation);
    // Reached only with a live parent, since the engine-null test above has already diverted the
    // null and destroyed ones.
    CheckNullArgument(original, StringNew(kNullInstantiateMessage));
    return Internal_InstantiateSingleWithParent(original, parent, position, rotation);
}

Object* Object::Instantiate(Object* original, Transform* parent)
{
    return Instantiate(original, parent, true);
}

// Without a live parent instantiateInWorldSpace has no effect, and the source goes to
// Internal_CloneSingle without the null check. With one, the flag is passed on as
// worldPositionStays.
Object* Object::Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace)
{
    if (op_Equality(parent, nullptr))
        return Internal_CloneSingle(original);
    CheckNullArgument(original, StringNew(kNullInstantiateMessage));
    return Internal_CloneSingleWithParent(original, parent, instantiateInWorldSpace);
}

void Object::Describe(ClassBuilder<Object>& c)
{
    using Self = Object;
    // Overloaded names are registered with an explicit signature, since the name alone would not
    // select one function. The generic forms are listed by name and parameter count, 0 for the
    // finders and 1 for Instantiate. Each Attribute call belongs to the method just before it, so
    // move such pairs together.
    c.Name("RovedEngine", "Object")
        .Serializable()
        .RI2VAR_FIELD(m_NativePtr, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_STATIC_FIELD(s_InstanceIDOffset, kFieldPrivate)
        .RI2VAR_METHOD(CompareBaseObjects, kMethodPrivate)
        .RI2VAR_METHOD(IsNativeObjectAlive, kMethodPrivate)
        .RI2VAR_METHOD(op_Equality)
        .RI2VAR_METHOD(op_Inequality)
        .RI2VAR_METHOD(op_Implicit)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(ToString)
        .RI2VAR_METHOD(GetInstanceID)
        .RI2VAR_METHOD(GetNativePtr)
        .RI2VAR_METHOD(get_name)
        .RI2VAR_METHOD(set_name)
        .RI2VAR_METHOD(get_hideFlags)
        .RI2VAR_METHOD(set_hideFlags)
        .RI2VAR_OVERLOAD(Destroy, void(Self*, float))
        .RI2VAR_OVERLOAD(Destroy, void(Self*))
        .RI2VAR_OVERLOAD(DestroyImmediate, void(Self*, bool))
        .RI2VAR_OVERLOAD(DestroyImmediate, void(Self*))
        .RI2VAR_OVERLOAD(DestroyObject, void(Self*, float))
        .RI2VAR_OVERLOAD(DestroyObject, void(Self*))
        .RI2VAR_METHOD(DontDestroyOnLoad)
        .RI2VAR_METHOD(EnsureRunningOnMainThread)
        .RI2VAR_OVERLOAD(FindObjectsOfType, Array<Self*> * (System::Type*))
        .RI2VAR_METHOD(FindSceneObjectsOfType)
        .Attribute<System::ObsoleteAttribute>("use Object.FindObjectsOfType instead.")
        .RI2VAR_METHOD(FindObjectsOfTypeIncludingAssets)
        .Attribute<System::ObsoleteAttribute>("use Resources.FindObjectsOfTypeAll instead.")
        .RI2VAR_OVERLOAD(FindObjectOfType, Self * (System::Type*))
        .GenericMethodDefinition("FindObjectOfType", 0, kMethodPublic | kMethodStatic)
        .GenericMethodDefinition("FindObjectsOfType", 0, kMethodPublic | kMethodStatic)
        .RI2VAR_METHOD(DoesObjectWithInstanceIDExist)
        .RI2VAR_OVERLOAD(Instantiate, Self * (Self*))
        .GenericMethodDefinition("Instantiate", 1, kMethodPublic | kMethodStatic)
        .RI2VAR_OVERLOAD(Instantiate, Self * (Self*, Vector3, Quaternion))
        .RI2VAR_OVERLOAD(Instantiate, Self * (Self*, Vector3, Quaternion, Transform*))
        .RI2VAR_OVERLOAD(Instantiate, Self * (Self*, Transform*))
        .RI2VAR_OVERLOAD(Instantiate, Self * (Self*, Transform*, bool))
        .RI2VAR_METHOD(GetOffsetOfInstanceIDInCPlusPlusObject, kMethodPrivate)
        .RI2VAR_METHOD(CheckNullArgument, kMethodPrivate)
        .RI2VAR_METHOD(Internal_CloneSingle, kMethodPrivate)
        .RI2VAR_METHOD(Internal_CloneSingleWithParent, kMethodPrivate)
        .RI2VAR_METHOD(Internal_InstantiateSingle, kMethodPrivate)
        .RI2VAR_METHOD(Internal_InstantiateSingleWithParent, kMethodPrivate);
}

void Describe(ClassBuilder<HideFlags>& c)
{
    c.Name("RovedEngine", "HideFlags");
}

void RovedException::Describe(ClassBuilder<RovedException>& c)
{
    using Self = RovedException;
    // Deriving from System::Exception lets a managed handler for that type catch this one too.
    // Ctor has three overloads, so each registration spells out its signature.
    c.Name("RovedEngine", "RovedException")
        .Parent<System::Exception>()
        .Serializable()
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(System::String*, System::Exception*)>(&Self::Ctor)>();
}

} // namespace RovedEngine
