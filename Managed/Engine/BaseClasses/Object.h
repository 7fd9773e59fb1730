#pragma once

// RovedEngine.Object: the managed base of every engine object managed code can
// hold. A managed instance only wraps a native engine object: it holds the native
// object's address and nothing else; the engine binds at most one wrapper per
// native object and writes zero into m_NativePtr when the native object dies.
//
// The engine-null rule: a wrapper whose native object is gone (or that was never
// bound) compares equal to null. Managed C++ code tests engine objects with
// Object::op_Implicit(x) ("exists") or Object::op_Equality(x, nullptr), never
// with a plain pointer comparison, which only sees the reference.

#include "External/ManagedRuntime/ClassLibrary.h"
#include "External/ManagedRuntime/InternalCall.h"
#include "Managed/Engine/Math/Quaternion.h"

namespace RovedEngine
{
struct Object;
struct Transform;

// Six bits kept in the native object's flag word.
enum class HideFlags : int32_t
{
};
void Describe(ri2var::ClassBuilder<HideFlags>& c);

namespace ObjectCalls
{
using ri2var::Array;
using ri2var::InternalCall;
using System::String;
using System::Type;
inline constexpr InternalCall<"RovedEngine.Object::ToString()", String*(Object*)> ToString;
inline constexpr InternalCall<"RovedEngine.Object::get_name()", String*(Object*)> get_name;
inline constexpr InternalCall<"RovedEngine.Object::set_name(System.String)", void(Object*, String*)> set_name;
inline constexpr InternalCall<"RovedEngine.Object::get_hideFlags()", HideFlags(Object*)> get_hideFlags;
inline constexpr InternalCall<"RovedEngine.Object::set_hideFlags(RovedEngine.HideFlags)", void(Object*, HideFlags)>
    set_hideFlags;
inline constexpr InternalCall<"RovedEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", int32_t()>
    GetOffsetOfInstanceIDInCPlusPlusObject;
inline constexpr InternalCall<"RovedEngine.Object::Destroy(RovedEngine.Object,System.Single)", void(Object*, float)>
    Destroy;
inline constexpr InternalCall<"RovedEngine.Object::DestroyImmediate(RovedEngine.Object,System.Boolean)",
                              void(Object*, bool)>
    DestroyImmediate;
inline constexpr InternalCall<"RovedEngine.Object::DestroyObject(RovedEngine.Object,System.Single)",
                              void(Object*, float)>
    DestroyObject;
inline constexpr InternalCall<"RovedEngine.Object::DontDestroyOnLoad(RovedEngine.Object)", void(Object*)>
    DontDestroyOnLoad;
inline constexpr InternalCall<"RovedEngine.Object::EnsureRunningOnMainThread()", void()> EnsureRunningOnMainThread;
inline constexpr InternalCall<"RovedEngine.Object::FindObjectsOfType(System.Type)", Array<Object*>*(Type*)>
    FindObjectsOfType;
inline constexpr InternalCall<"RovedEngine.Object::FindSceneObjectsOfType(System.Type)", Array<Object*>*(Type*)>
    FindSceneObjectsOfType;
inline constexpr InternalCall<"RovedEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)",
                              Array<Object*>*(Type*)>
    FindObjectsOfTypeIncludingAssets;
inline constexpr InternalCall<"RovedEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)", bool(int32_t)>
    DoesObjectWithInstanceIDExist;
inline constexpr InternalCall<"RovedEngine.Object::Internal_CloneSingle(RovedEngine.Object)", Object*(Object*)>
    Internal_CloneSingle;
inline constexpr InternalCall<"RovedEngine.Object::Internal_CloneSingleWithParent(RovedEngine.Object,"
                              "RovedEngine.Transform,System.Boolean)",
                              Object*(Object*, Transform*, bool)>
    Internal_CloneSingleWithParent;
// The position and rotation go by reference.
inline constexpr InternalCall<"RovedEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(RovedEngine.Object,"
                              "RovedEngine.Vector3&,RovedEngine.Quaternion&)",
                              Object*(Object*, Vector3*, Quaternion*)>
    Internal_InstantiateSingle;
inline constexpr InternalCall<"RovedEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent("
                              "RovedEngine.Object,RovedEngine.Transform,RovedEngine.Vector3&,"
                              "RovedEngine.Quaternion&)",
                              Object*(Object*, Transform*, Vector3*, Quaternion*)>
    Internal_InstantiateSingleWithParent;
} // namespace ObjectCalls

struct Object : System::Object
{
    // The native engine object; zero when never bound or destroyed.
    void* m_NativePtr;
    // Byte offset of the 32-bit instance ID inside a native object; -1 until fetched.
    static int32_t s_InstanceIDOffset;

    // Identity and the engine-null rule; none of these calls the engine.
    static bool op_Equality(Object* x, Object* y) { return CompareBaseObjects(x, y); }
    static bool op_Inequality(Object* x, Object* y) { return !CompareBaseObjects(x, y); }
    // True only for a non-null reference whose native object is alive.
    static bool op_Implicit(Object* exists) { return !CompareBaseObjects(exists, nullptr); }
    // Overrides: an argument that is not an engine object counts as null.
    bool Equals(System::Object* other);
    // The identity hash of the wrapper (stable when the native object dies).
    int32_t GetHashCode() { return System::Object::GetHashCode(); }
    // The native object's instance ID, read from its memory; 0 without one.
    int32_t GetInstanceID();
    void* GetNativePtr() { return m_NativePtr; }
    // "null" for a destroyed object, else "name (type)".
    System::String* ToString() { return ObjectCalls::ToString(this); }

    System::String* get_name() { return ObjectCalls::get_name(this); }
    void set_name(System::String* value) { ObjectCalls::set_name(this, value); }
    HideFlags get_hideFlags() { return ObjectCalls::get_hideFlags(this); }
    void set_hideFlags(HideFlags value) { ObjectCalls::set_hideFlags(this, value); }

    static void Destroy(Object* object, float delay) { ObjectCalls::Destroy(object, delay); }
    static void Destroy(Object* object) { Destroy(object, 0.0f); }
    static void DestroyImmediate(Object* object, bool allowDestroyingAssets)
    {
        ObjectCalls::DestroyImmediate(object, allowDestroyingAssets);
    }
    static void DestroyImmediate(Object* object) { DestroyImmediate(object, false); }
    static void DestroyObject(Object* object, float delay) { ObjectCalls::DestroyObject(object, delay); }
    static void DestroyObject(Object* object) { DestroyObject(object, 0.0f); }
    static void DontDestroyOnLoad(Object* target) { ObjectCalls::DontDestroyOnLoad(target); }
    static void EnsureRunningOnMainThread() { ObjectCalls::EnsureRunningOnMainThread(); }
    static ri2var::Array<Object*>* FindObjectsOfType(System::Type* type)
    {
        return ObjectCalls::FindObjectsOfType(type);
    }
    static ri2var::Array<Object*>* FindSceneObjectsOfType(System::Type* type)
    {
        return ObjectCalls::FindSceneObjectsOfType(type);
    }
    static ri2var::Array<Object*>* FindObjectsOfTypeIncludingAssets(System::Type* type)
    {
        return ObjectCalls::FindObjectsOfTypeIncludingAssets(type);
    }
    // The first object of FindObjectsOfType, or null; raises NullReferenceException
    // when the engine returns no array (an invalid type).
    static Object* FindObjectOfType(System::Type* type);
    static bool DoesObjectWithInstanceIDExist(int32_t instanceID)
    {
        return ObjectCalls::DoesObjectWithInstanceIDExist(instanceID);
    }

    static Object* Instantiate(Object* original);
    // The clone as T; a null source raises ArgumentException before anything is cloned.
    template <typename T> static T* Instantiate(T* original)
    {
        return ri2var::Cast<T>(reinterpret_cast<System::Object*>(Instantiate(static_cast<Object*>(original))));
    }
    // The first loaded T, or null (checked on use).
    template <typename T> static ri2var::Ref<T> FindObjectOfType()
    {
        return ri2var::Cast<T>(reinterpret_cast<System::Object*>(FindObjectOfType(SystemTypeOf<T>())));
    }
    // The loaded Ts as a new T[], copied element by element with the cast; null when
    // the engine gives no array.
    template <typename T> static ri2var::Array<T*>* FindObjectsOfType()
    {
        ri2var::Array<Object*>* found = FindObjectsOfType(SystemTypeOf<T>());
        if (found == nullptr)
            return nullptr;
        auto* result = ri2var::NewArray<T*>(found->Length());
        for (uintptr_t i = 0; i < found->Length(); ++i)
            result->Data()[i] = ri2var::Cast<T>(reinterpret_cast<System::Object*>(found->Data()[i]));
        return result;
    }
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation, Transform* parent);
    // Keeps the world placement.
    static Object* Instantiate(Object* original, Transform* parent);
    static Object* Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace);

    static bool CompareBaseObjects(Object* lhs, Object* rhs);
    static bool IsNativeObjectAlive(Object* object);
    static int32_t GetOffsetOfInstanceIDInCPlusPlusObject()
    {
        return ObjectCalls::GetOffsetOfInstanceIDInCPlusPlusObject();
    }
    // ArgumentException with the message when the argument is a null reference.
    static void CheckNullArgument(System::Object* argument, System::String* message);
    static Object* Internal_CloneSingle(Object* data) { return ObjectCalls::Internal_CloneSingle(data); }
    static Object* Internal_CloneSingleWithParent(Object* data, Transform* parent, bool worldPositionStays)
    {
        return ObjectCalls::Internal_CloneSingleWithParent(data, parent, worldPositionStays);
    }
    static Object* Internal_InstantiateSingle(Object* data, Vector3 position, Quaternion rotation)
    {
        return ObjectCalls::Internal_InstantiateSingle(data, &position, &rotation);
    }
    static Object* Internal_InstantiateSingleWithParent(Object* data, Transform* parent, Vector3 position,
                                                        Quaternion rotation)
    {
        return ObjectCalls::Internal_InstantiateSingleWithParent(data, parent, &position, &rotation);
    }

    static void Describe(ri2var::ClassBuilder<Object>& c);

private:
    template <typename T> static System::Type* SystemTypeOf()
    {
        return reinterpret_cast<System::Type*>(ri2var::ClassGetSystemType(ri2var::ClassOf<T>()));
    }
};

// The engine's own exception: HResult -2147467261 (0x80004003).
struct RovedException : System::Exception
{
    static constexpr int32_t kHResult = -2147467261;

    void Ctor() { _HResult = kHResult; }
    void Ctor(System::String* message)
    {
        _message = message;
        _HResult = kHResult;
    }
    void Ctor(System::String* message, System::Exception* innerException)
    {
        _message = message;
        _innerException = innerException;
        _HResult = kHResult;
    }
    static void Describe(ri2var::ClassBuilder<RovedException>& c);
};

// The engine assembly, "RovedEngine.dll".
extern const ri2var::AssemblyDefinition kRovedEngineAssembly;
} // namespace RovedEngine
