/*
 * Implements the managed side of engine objects, where a wrapper holds a native pointer and counts
 * as equal to null once that pointer is null. Most members forward to the engine through ICALL,
 * which pairs a managed signature text with a C++ function type. Equality, instance IDs, the null
 * check and the choice of clone call are worked out here instead. The Instantiate overloads test
 * the parent and the original, then pick one of four Internal_ calls. The Describe functions at
 * the end register the types and their members with the runtime under their managed names.
 */
#include "Managed/Engine/Object.h"

#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/Component.h"

#include <atomic>

using namespace ri2var;

namespace RovedEngine
{
// Byte offset of the instance ID inside the native object, shared by all wrappers. -1 marks it as
// not fetched yet, a value no real offset can have; GetInstanceID fills it on first use.
int32_t Object::s_InstanceIDOffset = -1;

namespace
{
// Shared by the Instantiate overloads, so they all report a null original with the same text.
const char kNullInstantiateMessage[] = "The Object you want to instantiate is null.";
}

// Equality as scripts see it. A non-null wrapper whose m_NativePtr is null equals null, so
// CompareBaseObjects(dead, nullptr) is true. Two different dead wrappers are still unequal to each
// other, because with both references set only identity counts. The relation is therefore not
// transitive: dead1 equals null and null equals dead2, yet dead1 does not equal dead2.
bool Object::CompareBaseObjects(Object* lhs, Object* rhs)
{
    const bool lhsNull = lhs == nullptr;
    const bool rhsNull = rhs == nullptr;
    if (lhsNull && rhsNull)
        return true;
    // The both-null case has already returned, so lhs is non-null here and IsNativeObjectAlive
    // cannot raise. The same holds for rhs in the mirrored test below.
    if (rhsNull)
        return !IsNativeObjectAlive(lhs);
    if (lhsNull)
        return !IsNativeObjectAlive(rhs);
    // Both references are set, so the native pointers are not consulted.
    return lhs == rhs;
}

// Judges life by the wrapper's native pointer alone and does not call the engine. The argument
// must be a real reference: null raises instead of counting as dead, so callers rule it out first.
bool Object::IsNativeObjectAlive(Object* object)
{
    if (object == nullptr)
        RaiseNullReference();
    return object->m_NativePtr != nullptr;
}

// Follows the rules of CompareBaseObjects, including its null case: when the cast yields null, the
// answer is true exactly if this wrapper is dead.
bool Object::Equals(System::Object* other)
{
    return CompareBaseObjects(this, As<Object>(other));
}

// Reads the ID straight out of native memory, so after the first call no engine call is needed. A
// wrapper without a native object yields 0. With an offset of 8, for example, the result is the
// four bytes starting at m_NativePtr + 8.
int32_t Object::GetInstanceID()
{
    if (m_NativePtr == nullptr)
        return 0;
    // Fetched once per run; concurrent first calls store the same value.
    std::atomic_ref<int32_t> offset(s_InstanceIDOffset);
    // Relaxed order is enough because the offset is a lone number that publishes no other data.
    // The atomic access itself is still needed, since plain reads and writes from several threads
    // would be a data race.
    int32_t value = offset.load(std::memory_order_relaxed);
    if (value == -1)
    {
        value = GetOffsetOfInstanceIDInCPlusPlusObject();
        offset.store(value, std::memory_order_relaxed);
    }
    // The cast to char pointer makes the offset count bytes; the result is then read as a 32-bit
    // integer.
    return *reinterpret_cast<const int32_t*>(static_cast<const char*>(m_NativePtr) + value);
}

System::String* Object::ToString()
{
    // The text states the managed signature and the second macro argument the C++ function type,
    // with the receiver as an explicit first parameter. The two must be changed together, here and
    // in the other ICALL lines.
    return ICALL("RovedEngine.Object::ToString(RovedEngine.Object)", System::String * (Object*))(this);
}

System::String* Object::get_name()
{
    return ICALL("RovedEngine.Object::get_name()", System::String * (Object*))(this);
}

void Object::set_name(System::String* value)
{
    ICALL("RovedEngine.Object::set_name(System.String)", void(Object*, System::String*))(this, value);
}

HideFlags Object::get_hideFlags()
{
    return ICALL("RovedEngine.Object::get_hideFlags()", HideFlags(Object*))(this);
}

void Object::set_hideFlags(HideFlags value)
{
    ICALL("RovedEngine.Object::set_hideFlags(RovedEngine.HideFlags)", void(Object*, HideFlags))(this, value);
}

// Takes no object, since one offset serves them all. GetInstanceID calls it while its cached value
// is still -1.
int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return ICALL("RovedEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", int32_t())();
}

// Hands both arguments on unchanged, a null object included; no liveness test happens on this
// side.
void Object::Destroy(Object* object, float delay)
{
    ICALL("RovedEngine.Object::Destroy(RovedEngine.Object,System.Single)", void(Object*, float))(object, delay);
}

void Object::DestroyImmediate(Object* object, bool allowDestroyingAssets)
{
    ICALL("RovedEngine.Object::DestroyImmediate(RovedEngine.Object,System.Boolean)", void(Object*, bool))
    (object, allowDestroyingAssets);
}

void Object::DestroyObject(Object* object, float delay)
{
    ICALL("RovedEngine.Object::DestroyObject(RovedEngine.Object,System.Single)", void(Object*, float))(object, delay);
}

void Object::DontDestroyOnLoad(Object* target)
{
    ICALL("RovedEngine.Object::DontDestroyOnLoad(RovedEngine.Object)", void(Object*))(target);
}

void Object::EnsureRunningOnMainThread()
{
    ICALL("RovedEngine.Object::EnsureRunningOnMainThread()", void())();
}

Array<Object*>* Object::FindObjectsOfType(System::Type* type)
{
    return ICALL("RovedEngine.Object::FindObjectsOfType(System.Type)", Array<Object*> * (System::Type*))(type);
}

Array<Object*>* Object::FindSceneObjectsOfType(System::Type* type)
{
    return ICALL("RovedEngine.Object::FindSceneObjectsOfType(System.Type)", Array<Object*> * (System::Type*))(type);
}

Array<Object*>* Object::FindObjectsOfTypeIncludingAssets(System::Type* type)
{
    return ICALL("RovedEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)",
                 Array<Object*> * (System::Type*))(type);
}

// Runs the full FindObjectsOfType search and takes element 0, so it costs as much as fetching the
// whole array. An empty array gives null, while a null array raises a null reference error.
Object* Object::FindObjectOfType(System::Type* type)
{
    Array<Object*>* objects = FindObjectsOfType(type);
    if (objects == nullptr)
        RaiseNullReference();
    return objects->Length() > 0 ? (*objects)[0] : nullptr;
}

bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    return ICALL("RovedEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)", bool(int32_t))(instanceID);
}

// Tests the bare reference, not engine equality, so a wrapper whose native object is gone passes.
// The message is converted to UTF-8 only on failure, but callers have already created the managed
// string by then.
void Object::CheckNullArgument(System::Object* argument, System::String* message)
{
    if (argument == nullptr)
        Throw<System::ArgumentException>(StringToUTF8(message).c_str());
}

Object* Object::Internal_CloneSingle(Object* data)
{
    return ICALL("RovedEngine.Object::Internal_CloneSingle(RovedEngine.Object)", Object * (Object*))(data);
}

Object* Object::Internal_CloneSingleWithParent(Object* data, Transform* parent, bool worldPositionStays)
{
    return ICALL("RovedEngine.Object::Internal_CloneSingleWithParent(RovedEngine.Object,RovedEngine.Transform,"
                 "System.Boolean)",
                 Object * (Object*, Transform*, bool))(data, parent, worldPositionStays);
}

// The engine call takes both values by reference. The addresses are those of this function's own
// parameter copies, which live until the call returns, so the caller's values stay untouched.
Object* Object::Internal_InstantiateSingle(Object* data, Vector3 position, Quaternion rotation)
{
    return ICALL("RovedEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(RovedEngine.Object,"
                 "RovedEngine.Vector3&,RovedEngine.Quaternion&)",
                 Object * (Object*, Vector3*, Quaternion*))(data, &position, &rotation);
}

Object* Object::Internal_InstantiateSingleWithParent(Object* data, Transform* parent, Vector3 position,
                                                     Quaternion rotation)
{
    return ICALL("RovedEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(RovedEngine.Object,"
                 "RovedEngine.Transform,RovedEngine.Vector3&,RovedEngine.Quaternion&)",
                 Object * (Object*, Transform*, Vector3*, Quaternion*))(data, parent, &position, &rotation);
}

// The check runs before the clone call, so a null original ends in an ArgumentException and does
// not reach the engine.
Object* Object::Instantiate(Object* original)
{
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
    // Reached only with a parent that is not engine-null, so the call below does not receive a
    // destroyed one.
    CheckNullArgument(original, StringNew(kNullInstantiateMessage));
    return Internal_InstantiateSingleWithParent(original, parent, position, rotation);
}

// Defaults to true, which ends up as worldPositionStays in Internal_CloneSingleWithParent.
Object* Object::Instantiate(Object* original, Transform* parent)
{
    return Instantiate(original, parent, true);
}

// The flag matters only with a living parent. If the parent is null or destroyed, the plain clone
// is used and instantiateInWorldSpace is ignored.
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
    // The static_casts pick one C++ overload each, because several share a managed name such as
    // Destroy or Instantiate. Each Attribute entry stands directly after the method it concerns,
    // so keep such pairs together when reordering. m_NativePtr is marked as not serialized: an
    // address has no meaning outside the running process.
    c.Name("RovedEngine", "Object")
        .Serializable()
        .Field<&Self::m_NativePtr>("m_NativePtr", kFieldPrivate | kFieldNotSerialized)
        .StaticField<&Self::s_InstanceIDOffset>("s_InstanceIDOffset", kFieldPrivate)
        .Method<&Self::CompareBaseObjects>("CompareBaseObjects", kMethodPrivate)
        .Method<&Self::IsNativeObjectAlive>("IsNativeObjectAlive", kMethodPrivate)
        .Method<&Self::op_Equality>("op_Equality")
        .Method<&Self::op_Inequality>("op_Inequality")
        .Method<&Self::op_Implicit>("op_Implicit")
        .Override<&Self::Equals>("Equals")
        .Override<&Self::GetHashCode>("GetHashCode")
        .Override<&Self::ToString>("ToString")
        .Method<&Self::GetInstanceID>("GetInstanceID")
        .Method<&Self::GetNativePtr>("GetNativePtr")
        .Method<&Self::get_name>("get_name")
        .Method<&Self::set_name>("set_name")
        .Method<&Self::get_hideFlags>("get_hideFlags")
        .Method<&Self::set_hideFlags>("set_hideFlags")
        .Method<static_cast<void (*)(Self*, float)>(&Self::Destroy)>("Destroy")
        .Method<static_cast<void (*)(Self*)>(&Self::Destroy)>("Destroy")
        .Method<static_cast<void (*)(Self*, bool)>(&Self::DestroyImmediate)>("DestroyImmediate")
        .Method<static_cast<void (*)(Self*)>(&Self::DestroyImmediate)>("DestroyImmediate")
        .Method<static_cast<void (*)(Self*, float)>(&Self::DestroyObject)>("DestroyObject")
        .Method<static_cast<void (*)(Self*)>(&Self::DestroyObject)>("DestroyObject")
        .Method<&Self::DontDestroyOnLoad>("DontDestroyOnLoad")
        .Method<&Self::EnsureRunningOnMainThread>("EnsureRunningOnMainThread")
        .Method<&Self::FindObjectsOfType>("FindObjectsOfType")
        .Method<&Self::FindSceneObjectsOfType>("FindSceneObjectsOfType")
        .Attribute<System::ObsoleteAttribute>("use Object.FindObjectsOfType instead.")
        .Method<&Self::FindObjectsOfTypeIncludingAssets>("FindObjectsOfTypeIncludingAssets")
        .Attribute<System::ObsoleteAttribute>("use Resources.FindObjectsOfTypeAll instead.")
        .Method<&Self::FindObjectOfType>("FindObjectOfType")
        .Method<&Self::DoesObjectWithInstanceIDExist>("DoesObjectWithInstanceIDExist")
        .Method<static_cast<Self* (*)(Self*)>(&Self::Instantiate)>("Instantiate")
        .Method<static_cast<Self* (*)(Self*, Vector3, Quaternion)>(&Self::Instantiate)>("Instantiate")
        .Method<static_cast<Self* (*)(Self*, Vector3, Quaternion, Transform*)>(&Self::Instantiate)>("Instantiate")
        .Method<static_cast<Self* (*)(Self*, Transform*)>(&Self::Instantiate)>("Instantiate")
        .Method<static_cast<Self* (*)(Self*, Transform*, bool)>(&Self::Instantiate)>("Instantiate")
        .Method<&Self::GetOffsetOfInstanceIDInCPlusPlusObject>("GetOffsetOfInstanceIDInCPlusPlusObject", kMethodPrivate)
        .Method<&Self::CheckNullArgument>("CheckNullArgument", kMethodPrivate)
        .Method<&Self::Internal_CloneSingle>("Internal_CloneSingle", kMethodPrivate)
        .Method<&Self::Internal_CloneSingleWithParent>("Internal_CloneSingleWithParent", kMethodPrivate)
        .Method<&Self::Internal_InstantiateSingle>("Internal_InstantiateSingle", kMethodPrivate)
        .Method<&Self::Internal_InstantiateSingleWithParent>("Internal_InstantiateSingleWithParent", kMethodPrivate);
}

// A free function selected by its ClassBuilder<HideFlags> parameter, unlike the member Describe
// functions around it. It registers the name alone.
void Describe(ClassBuilder<HideFlags>& c)
{
    c.Name("RovedEngine", "HideFlags");
}

void Vector3::Describe(ClassBuilder<Vector3>& c)
{
    c.Name("RovedEngine", "Vector3")
        .Serializable()
        .Field<&Vector3::x>("x")
        .Field<&Vector3::y>("y")
        .Field<&Vector3::z>("z");
}

void Quaternion::Describe(ClassBuilder<Quaternion>& c)
{
    c.Name("RovedEngine", "Quaternion")
        .Serializable()
        .Field<&Quaternion::x>("x")
        .Field<&Quaternion::y>("y")
        .Field<&Quaternion::z>("z")
        .Field<&Quaternion::w>("w");
}

// Derives from System::Exception on the managed side. The three constructors share the name Ctor,
// so each cast names the parameter list it wants: none, a message, or a message with an inner
// exception.
void RovedException::Describe(ClassBuilder<RovedException>& c)
{
    using Self = RovedException;
    c.Name("RovedEngine", "RovedException")
        .Parent<System::Exception>()
        .Serializable()
        .Constructor<static_cast<void (Self::*)()>(&Self::Ctor)>()
        .Constructor<static_cast<void (Self::*)(System::String*)>(&Self::Ctor)>()
        .Constructor<static_cast<void (Self::*)(System::String*, System::Exception*)>(&Self::Ctor)>();
}

} // namespace RovedEngine
