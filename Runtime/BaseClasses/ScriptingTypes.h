#pragma once

// The opaque handles through which engine code refers to the managed runtime's
// classes, methods, fields, types, images, threads and objects. Engine code never
// looks inside them; it goes through the Scripting operations of the scripting
// layer (Runtime/Mono/ScriptingApi.h). They sit in the object model because objects
// and the services it defines hold them without depending on that layer.

#include <cstdint>

namespace ri2var
{
struct Class;
struct Method;
struct Field;
struct Type;
struct Image;
struct Domain;
struct RuntimeThread;
} // namespace ri2var

namespace System
{
struct Object;
struct String;
struct Array;
} // namespace System

// Managed objects as engine code holds them: opaque; only the scripting layer
// looks inside (Runtime/Mono/ScriptingManagedCast.h).
struct ScriptingObject
{
};
struct ScriptingString : ScriptingObject
{
};
struct ScriptingArray : ScriptingObject
{
};

using ScriptingClassPtr = ri2var::Class*;
using ScriptingMethodPtr = const ri2var::Method*;
using ScriptingFieldPtr = ri2var::Field*;
using ScriptingTypePtr = const ri2var::Type*;
using ScriptingImagePtr = ri2var::Image*;
using ScriptingDomainPtr = ri2var::Domain*;
using ScriptingThreadPtr = ri2var::RuntimeThread*;
using ScriptingObjectPtr = ScriptingObject*;
using ScriptingStringPtr = ScriptingString*;
using ScriptingArrayPtr = ScriptingArray*;
using ScriptingExceptionPtr = ScriptingObject*;
using ScriptingSystemTypeObjectPtr = ScriptingObject*;
// A GC handle: the runtime's 32-bit handle number in the engine's 64-bit slot; 0 for none.
using ScriptingGCHandle = uint64_t;

// Method search flags of ScriptingClassFindMethod and the lookups built on it.
enum ScriptingMethodFlags : int32_t
{
    kScriptingMethodAny = 0,
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodThisClassOnly = 8,
};

// Attribute bits the engine tests.
enum : uint32_t
{
    kScriptingTypeSerializable = 0x2000,
    kScriptingTypeAbstract = 0x80,
    kScriptingFieldStatic = 0x10,
    kScriptingFieldInitOnly = 0x20,
    kScriptingFieldNotSerialized = 0x80,
    kScriptingMethodStaticBit = 0x10,
};

// Type-kind codes the runtime reports for a type (ScriptingTypeGetKind).
enum ScriptingTypeKind : int32_t
{
    kScriptingTypeKindBoolean = 2,
    kScriptingTypeKindChar = 3,
    kScriptingTypeKindInt32 = 8,
    kScriptingTypeKindSingle = 12,
    kScriptingTypeKindDouble = 13,
    kScriptingTypeKindString = 14,
    kScriptingTypeKindValueType = 17,
    kScriptingTypeKindClass = 18,
    kScriptingTypeKindObject = 28,
};
