#pragma once

// Managed classes whose fields the field-serialization tests store, in the
// assembly "ScriptFieldTests.dll" (namespace "ScriptFieldTests").

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/BaseClasses/LayerMask.h"
#include "Managed/Engine/Geometry/Bounds.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/RectOffset.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Math/Vector4.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Managed/Engine/Utilities/AnimationCurve.h"
#include "Managed/Engine/Utilities/Gradient.h"

#include <string>
#include <vector>

namespace ScriptFieldTests
{
template <typename T> using List = System::Collections::Generic::List<T>;
template <typename T> using Array = ri2var::Array<T>;

void EnsureAssembly();

// What the serialization callbacks did, in order.
std::vector<std::string>& CallbackLog();

struct Inner
{
    float f;
    static void Describe(ri2var::ClassBuilder<Inner>& c);
};

// int, bool, string, a struct holding one float, a float array.
struct FirstCase : RovedEngine::MonoBehaviour
{
    int32_t a;
    bool b;
    System::String* s;
    Inner inner;
    Array<float>* floats;
    static void Describe(ri2var::ClassBuilder<FirstCase>& c);
};

struct Item : System::Object
{
    int32_t value;
    System::String* name;
    static void Describe(ri2var::ClassBuilder<Item>& c);
};

enum class Mood : int32_t
{
    Calm = 0,
    Bright = 3,
};
enum class Small : uint8_t
{
    None = 0,
    Some = 200,
};
enum class Narrow : int16_t
{
    Zero = 0,
};
void Describe(ri2var::ClassBuilder<Mood>& c);
void Describe(ri2var::ClassBuilder<Small>& c);
void Describe(ri2var::ClassBuilder<Narrow>& c);

// Every kind of field; the stored and the current layout share it as their base.
struct EveryKindBase : RovedEngine::MonoBehaviour
{
    bool flag;
    char16_t letter;
    int8_t tiny;
    uint8_t octet;
    int16_t shortValue;
    uint16_t ushortValue;
    int32_t number;
    uint32_t unsignedNumber;
    int64_t longValue;
    uint64_t ulongValue;
    float single;
    double precise;
    System::String* text;
    Mood mood;
    Small small;
    RovedEngine::Vector2 v2;
    RovedEngine::Vector3 v3;
    RovedEngine::Vector4 v4;
    RovedEngine::Rect rect;
    RovedEngine::Quaternion rotation;
    RovedEngine::Matrix4x4 matrix;
    RovedEngine::Bounds bounds;
    RovedEngine::Color color;
    RovedEngine::Color32 color32;
    RovedEngine::LayerMask mask;
    Array<uint8_t>* bytes;
    Array<bool>* flags;
    List<int32_t>* numbers;
    Array<System::String*>* words;
    Array<RovedEngine::Vector3>* points;
    RovedEngine::GameObject* target;
    Array<RovedEngine::Transform*>* transforms;
    Inner inner;
    Item* item;
    List<Item*>* items;
    Array<Inner>* inners;
    RovedEngine::AnimationCurve* curve;
    RovedEngine::Gradient* gradient;
    RovedEngine::RectOffset* offset;
    Array<RovedEngine::RectOffset*>* offsets;
    static void Describe(ri2var::ClassBuilder<EveryKindBase>& c);
};

// The older layout: a field under its former name.
struct EveryKindStored : EveryKindBase
{
    int32_t formerName;
    static void Describe(ri2var::ClassBuilder<EveryKindStored>& c);
};

// The current layout: the field renamed, and a field the older layout lacks.
struct EveryKind : EveryKindBase
{
    int32_t renamed;
    int32_t kept;
    static void Describe(ri2var::ClassBuilder<EveryKind>& c);
};

// Eligibility: which fields take part.
struct Eligibility : RovedEngine::MonoBehaviour
{
    int32_t open;
    int32_t hidden;
    int32_t marked;
    int32_t readOnly;
    int32_t notSerialized;
    int32_t dotted;
    static inline int32_t s_Static;
    System::Action<>* callback;
    static void Describe(ri2var::ClassBuilder<Eligibility>& c);
};
struct PrivateByClass : RovedEngine::MonoBehaviour
{
    int32_t hidden;
    static void Describe(ri2var::ClassBuilder<PrivateByClass>& c);
};

// Serialization callbacks on a base and a derived class.
struct CallbackBase : RovedEngine::MonoBehaviour
{
    int32_t baseValue;
    void OnBeforeSerialize();
    void OnAfterDeserialize();
    static void Describe(ri2var::ClassBuilder<CallbackBase>& c);
};
struct CallbackScript : CallbackBase
{
    int32_t ownValue;
    static void Describe(ri2var::ClassBuilder<CallbackScript>& c);
};

// A composition cycle A -> B -> A, and a class holding itself.
struct CycleB;
struct CycleA : System::Object
{
    CycleB* next;
    int32_t depthMark;
    static void Describe(ri2var::ClassBuilder<CycleA>& c);
};
struct CycleB : System::Object
{
    CycleA* next;
    static void Describe(ri2var::ClassBuilder<CycleB>& c);
};
struct Node : System::Object
{
    Node* self;
    int32_t value;
    static void Describe(ri2var::ClassBuilder<Node>& c);
};
struct CycleScript : RovedEngine::MonoBehaviour
{
    CycleA* root;
    Node* node;
    static void Describe(ri2var::ClassBuilder<CycleScript>& c);
};

// An Int16-backed enum is not stored.
struct NarrowEnumScript : RovedEngine::MonoBehaviour
{
    Narrow narrow;
    int32_t after;
    static void Describe(ri2var::ClassBuilder<NarrowEnumScript>& c);
};

// References, single and in arrays, for remapping and class checks.
struct ReferenceScript : RovedEngine::MonoBehaviour
{
    RovedEngine::GameObject* target;
    RovedEngine::Transform* transform;
    Array<RovedEngine::GameObject*>* targets;
    int32_t plain;
    static void Describe(ri2var::ClassBuilder<ReferenceScript>& c);
};

// A behaviour referring to others of its class: alone, in an array and from a
// nested class.
struct PartnerScript;
struct PartnerHolder : System::Object
{
    PartnerScript* partner;
    static void Describe(ri2var::ClassBuilder<PartnerHolder>& c);
};
struct PartnerScript : RovedEngine::MonoBehaviour
{
    PartnerScript* partner;
    Array<PartnerScript*>* partners;
    PartnerHolder* holder;
    static void Describe(ri2var::ClassBuilder<PartnerScript>& c);
};

// A script class whose name is longer than any fixed name buffer, and a script
// referring to it.
inline const std::string kLongClassName = "Behaviour" + std::string(200, 'L');
struct LongNamedBehaviour : RovedEngine::MonoBehaviour
{
    static void Describe(ri2var::ClassBuilder<LongNamedBehaviour>& c);
};
struct LongReferenceScript : RovedEngine::MonoBehaviour
{
    LongNamedBehaviour* other;
    static void Describe(ri2var::ClassBuilder<LongReferenceScript>& c);
};

// The test's own immediate-mode GUI style class: a managed object pointing at a
// native style, counting its after-deserialize calls.
struct TestGUIStyle : System::Object
{
    void* m_Ptr;
    int32_t afterDeserializeCount;
    void Ctor();
    void InternalOnAfterDeserialize() { ++afterDeserializeCount; }
    static void Describe(ri2var::ClassBuilder<TestGUIStyle>& c);
};
struct StyleScript : RovedEngine::MonoBehaviour
{
    TestGUIStyle* style;
    Array<TestGUIStyle*>* styles;
    RovedEngine::AnimationCurve* curve;
    static void Describe(ri2var::ClassBuilder<StyleScript>& c);
};

// The shape of a read benchmark's script: ten scalar and vector fields, a string
// and an int array.
struct WideScript : RovedEngine::MonoBehaviour
{
    int32_t i0, i1, i2, i3;
    float f0, f1, f2;
    RovedEngine::Vector3 position;
    RovedEngine::Vector3 scale;
    RovedEngine::Quaternion rotation;
    System::String* label;
    Array<int32_t>* values;
    static void Describe(ri2var::ClassBuilder<WideScript>& c);
};
// Listener methods of persistent and runtime listeners; each records its call.
struct ListenerScript : RovedEngine::MonoBehaviour
{
    System::String* tag;
    void OnPing();
    void OnFloat(float value);
    void OnNumber(int32_t value);
    void OnObject(RovedEngine::GameObject* value);
    void OnSprite(RovedEngine::Sprite* value);
    void OnScript(ListenerScript* value);
    void OnRuntime();
    void OnPair(int32_t number, float value);
    static void Describe(ri2var::ClassBuilder<ListenerScript>& c);
};

// An event whose calls of the event's own kind fail while a flag is set.
struct FailingEvent : RovedEngine::PersistentEvent
{
    static inline bool s_Fail = false;
    void Ctor() { PersistentEvent::Ctor(); }
    RovedEngine::EventCallBase* CreateEventCall(System::Object* target, System::Reflection::MethodInfo* method);
    static void Describe(ri2var::ClassBuilder<FailingEvent>& c);
};

// A script holding an event with stored listeners.
struct EventHolder : RovedEngine::MonoBehaviour
{
    RovedEngine::PersistentEvent* onPing;
    static void Describe(ri2var::ClassBuilder<EventHolder>& c);
};
} // namespace ScriptFieldTests
