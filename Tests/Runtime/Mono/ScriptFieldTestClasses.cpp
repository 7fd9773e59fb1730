#include "Tests/Runtime/Mono/ScriptFieldTestClasses.h"

#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Serialize/SerializationCallbackReceiver.h"
#include "Runtime/Mono/GUIStyleValue.h"

#include <memory>
#include <vector>

using namespace ri2var;

namespace ScriptFieldTests
{
std::vector<std::string>& CallbackLog()
{
    static std::vector<std::string> log;
    return log;
}

void Inner::Describe(ClassBuilder<Inner>& c)
{
    using Self = Inner;
    c.Name("ScriptFieldTests", "Inner").Serializable().RI2VAR_FIELD(f);
}

void FirstCase::Describe(ClassBuilder<FirstCase>& c)
{
    using Self = FirstCase;
    c.Name("ScriptFieldTests", "FirstCase")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(a)
        .RI2VAR_FIELD(b)
        .RI2VAR_FIELD(s)
        .RI2VAR_FIELD(inner)
        .RI2VAR_FIELD(floats);
}

void Item::Describe(ClassBuilder<Item>& c)
{
    using Self = Item;
    c.Name("ScriptFieldTests", "Item").Serializable().RI2VAR_FIELD(value).RI2VAR_FIELD(name);
}

void Describe(ClassBuilder<Mood>& c)
{
    c.Name("ScriptFieldTests", "Mood");
}
void Describe(ClassBuilder<Small>& c)
{
    c.Name("ScriptFieldTests", "Small");
}
void Describe(ClassBuilder<Narrow>& c)
{
    c.Name("ScriptFieldTests", "Narrow");
}

void EveryKindBase::Describe(ClassBuilder<EveryKindBase>& c)
{
    using Self = EveryKindBase;
    c.Name("ScriptFieldTests", "EveryKindBase")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(flag)
        .RI2VAR_FIELD(letter)
        .RI2VAR_FIELD(tiny)
        .RI2VAR_FIELD(octet)
        .RI2VAR_FIELD(shortValue)
        .RI2VAR_FIELD(ushortValue)
        .RI2VAR_FIELD(number)
        .RI2VAR_FIELD(unsignedNumber)
        .RI2VAR_FIELD(longValue)
        .RI2VAR_FIELD(ulongValue)
        .RI2VAR_FIELD(single)
        .RI2VAR_FIELD(precise)
        .RI2VAR_FIELD(text)
        .RI2VAR_FIELD(mood)
        .RI2VAR_FIELD(small)
        .RI2VAR_FIELD(v2)
        .RI2VAR_FIELD(v3)
        .RI2VAR_FIELD(v4)
        .RI2VAR_FIELD(rect)
        .RI2VAR_FIELD(rotation)
        .RI2VAR_FIELD(matrix)
        .RI2VAR_FIELD(bounds)
        .RI2VAR_FIELD(color)
        .RI2VAR_FIELD(color32)
        .RI2VAR_FIELD(mask)
        .RI2VAR_FIELD(bytes)
        .RI2VAR_FIELD(flags)
        .RI2VAR_FIELD(numbers)
        .RI2VAR_FIELD(words)
        .RI2VAR_FIELD(points)
        .RI2VAR_FIELD(target)
        .RI2VAR_FIELD(transforms)
        .RI2VAR_FIELD(inner)
        .RI2VAR_FIELD(item)
        .RI2VAR_FIELD(items)
        .RI2VAR_FIELD(inners)
        .RI2VAR_FIELD(curve)
        .RI2VAR_FIELD(gradient)
        .RI2VAR_FIELD(offset)
        .RI2VAR_FIELD(offsets);
}

void EveryKindStored::Describe(ClassBuilder<EveryKindStored>& c)
{
    using Self = EveryKindStored;
    c.Name("ScriptFieldTests", "EveryKindStored").Parent<EveryKindBase>().RI2VAR_FIELD(formerName);
}

void EveryKind::Describe(ClassBuilder<EveryKind>& c)
{
    using Self = EveryKind;
    c.Name("ScriptFieldTests", "EveryKind")
        .Parent<EveryKindBase>()
        .RI2VAR_FIELD(renamed)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("formerName")
        .RI2VAR_FIELD(kept);
}

void Eligibility::Describe(ClassBuilder<Eligibility>& c)
{
    using Self = Eligibility;
    c.Name("ScriptFieldTests", "Eligibility")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(open)
        .RI2VAR_FIELD(hidden, kFieldPrivate)
        .RI2VAR_FIELD(marked, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(readOnly, kFieldPublic | kFieldInitOnly)
        .RI2VAR_FIELD(notSerialized, kFieldPublic | kFieldNotSerialized)
        .Field<&Self::dotted>("with.dot")
        .StaticField<&Self::s_Static>("s_Static")
        .RI2VAR_FIELD(callback);
}

void PrivateByClass::Describe(ClassBuilder<PrivateByClass>& c)
{
    using Self = PrivateByClass;
    c.Name("ScriptFieldTests", "PrivateByClass")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::SerializePrivateVariables>()
        .RI2VAR_FIELD(hidden, kFieldPrivate);
}

void CallbackBase::OnBeforeSerialize()
{
    CallbackLog().push_back("before " + std::to_string(baseValue));
}

void CallbackBase::OnAfterDeserialize()
{
    CallbackLog().push_back("after " + std::to_string(baseValue));
}

void CallbackBase::Describe(ClassBuilder<CallbackBase>& c)
{
    using Self = CallbackBase;
    c.Name("ScriptFieldTests", "CallbackBase")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<RovedEngine::ISerializationCallbackReceiver>()
        .RI2VAR_FIELD(baseValue)
        .RI2VAR_METHOD(OnBeforeSerialize)
        .RI2VAR_METHOD(OnAfterDeserialize);
}

void CallbackScript::Describe(ClassBuilder<CallbackScript>& c)
{
    using Self = CallbackScript;
    c.Name("ScriptFieldTests", "CallbackScript").Parent<CallbackBase>().RI2VAR_FIELD(ownValue);
}

void CycleA::Describe(ClassBuilder<CycleA>& c)
{
    using Self = CycleA;
    c.Name("ScriptFieldTests", "CycleA").Serializable().RI2VAR_FIELD(next).RI2VAR_FIELD(depthMark);
}

void CycleB::Describe(ClassBuilder<CycleB>& c)
{
    using Self = CycleB;
    c.Name("ScriptFieldTests", "CycleB").Serializable().RI2VAR_FIELD(next);
}

void Node::Describe(ClassBuilder<Node>& c)
{
    using Self = Node;
    c.Name("ScriptFieldTests", "Node").Serializable().RI2VAR_FIELD(self).RI2VAR_FIELD(value);
}

void CycleScript::Describe(ClassBuilder<CycleScript>& c)
{
    using Self = CycleScript;
    c.Name("ScriptFieldTests", "CycleScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(root)
        .RI2VAR_FIELD(node);
}

void NarrowEnumScript::Describe(ClassBuilder<NarrowEnumScript>& c)
{
    using Self = NarrowEnumScript;
    c.Name("ScriptFieldTests", "NarrowEnumScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(narrow)
        .RI2VAR_FIELD(after);
}

void ReferenceScript::Describe(ClassBuilder<ReferenceScript>& c)
{
    using Self = ReferenceScript;
    c.Name("ScriptFieldTests", "ReferenceScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(target)
        .RI2VAR_FIELD(transform)
        .RI2VAR_FIELD(targets)
        .RI2VAR_FIELD(plain);
}

void PartnerHolder::Describe(ClassBuilder<PartnerHolder>& c)
{
    using Self = PartnerHolder;
    c.Name("ScriptFieldTests", "PartnerHolder").Serializable().RI2VAR_FIELD(partner);
}

void PartnerScript::Describe(ClassBuilder<PartnerScript>& c)
{
    using Self = PartnerScript;
    c.Name("ScriptFieldTests", "PartnerScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(partner)
        .RI2VAR_FIELD(partners)
        .RI2VAR_FIELD(holder);
}

void LongNamedBehaviour::Describe(ClassBuilder<LongNamedBehaviour>& c)
{
    c.Name("ScriptFieldTests", kLongClassName.c_str()).Parent<RovedEngine::MonoBehaviour>();
}

void LongReferenceScript::Describe(ClassBuilder<LongReferenceScript>& c)
{
    using Self = LongReferenceScript;
    c.Name("ScriptFieldTests", "LongReferenceScript").Parent<RovedEngine::MonoBehaviour>().RI2VAR_FIELD(other);
}

void TestGUIStyle::Ctor()
{
    // The test process owns every native style: the managed side has no finalizer.
    static std::vector<std::unique_ptr<::GUIStyle>> styles;
    styles.push_back(std::make_unique<::GUIStyle>());
    m_Ptr = styles.back().get();
}

void TestGUIStyle::Describe(ClassBuilder<TestGUIStyle>& c)
{
    using Self = TestGUIStyle;
    c.Name("ScriptFieldTests", "TestGUIStyle")
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate)
        .RI2VAR_FIELD(afterDeserializeCount, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(InternalOnAfterDeserialize, kMethodPrivate);
}

void StyleScript::Describe(ClassBuilder<StyleScript>& c)
{
    using Self = StyleScript;
    c.Name("ScriptFieldTests", "StyleScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(style)
        .RI2VAR_FIELD(styles)
        .RI2VAR_FIELD(curve);
}

void WideScript::Describe(ClassBuilder<WideScript>& c)
{
    using Self = WideScript;
    c.Name("ScriptFieldTests", "WideScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(i0)
        .RI2VAR_FIELD(i1)
        .RI2VAR_FIELD(i2)
        .RI2VAR_FIELD(i3)
        .RI2VAR_FIELD(f0)
        .RI2VAR_FIELD(f1)
        .RI2VAR_FIELD(f2)
        .RI2VAR_FIELD(position)
        .RI2VAR_FIELD(scale)
        .RI2VAR_FIELD(rotation)
        .RI2VAR_FIELD(label)
        .RI2VAR_FIELD(values);
}

namespace
{
std::string TagOf(ListenerScript* script)
{
    return script->tag != nullptr ? StringToUTF8(script->tag) : "?";
}
} // namespace

void ListenerScript::OnPing()
{
    CallbackLog().push_back("ping " + TagOf(this));
}
void ListenerScript::OnFloat(float value)
{
    CallbackLog().push_back("float " + std::to_string(value) + " " + TagOf(this));
}
void ListenerScript::OnNumber(int32_t value)
{
    CallbackLog().push_back("number " + std::to_string(value) + " " + TagOf(this));
}
void ListenerScript::OnObject(RovedEngine::GameObject* value)
{
    CallbackLog().push_back(std::string("object ") + (value != nullptr ? "set" : "null") + " " + TagOf(this));
}
void ListenerScript::OnSprite(RovedEngine::Sprite* value)
{
    CallbackLog().push_back(std::string("sprite ") + (value != nullptr ? "set" : "null") + " " + TagOf(this));
}
void ListenerScript::OnScript(ListenerScript* value)
{
    CallbackLog().push_back("script " + (value != nullptr ? TagOf(value) : std::string("null")) + " " + TagOf(this));
}
void ListenerScript::OnRuntime()
{
    CallbackLog().push_back("runtime " + TagOf(this));
}

void ListenerScript::OnPair(int32_t number, float value)
{
    CallbackLog().push_back("pair " + std::to_string(number) + " " + std::to_string(value) + " " + TagOf(this));
}

void ListenerScript::Describe(ClassBuilder<ListenerScript>& c)
{
    using Self = ListenerScript;
    c.Name("ScriptFieldTests", "ListenerScript")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(tag)
        .RI2VAR_METHOD(OnPing, kMethodPrivate)
        .RI2VAR_METHOD(OnFloat)
        .RI2VAR_METHOD(OnNumber)
        .RI2VAR_METHOD(OnObject)
        .RI2VAR_METHOD(OnSprite)
        .RI2VAR_METHOD(OnScript)
        .RI2VAR_METHOD(OnRuntime)
        .RI2VAR_METHOD(OnPair);
}

RovedEngine::EventCallBase* FailingEvent::CreateEventCall(System::Object* target,
                                                          System::Reflection::MethodInfo* method)
{
    if (s_Fail)
        Throw<System::InvalidOperationException>("no call this time");
    return RovedEngine::PersistentEvent::CreateEventCall(target, method);
}

void FailingEvent::Describe(ClassBuilder<FailingEvent>& c)
{
    using Self = FailingEvent;
    c.Name("ScriptFieldTests", "FailingEvent")
        .Parent<RovedEngine::PersistentEvent>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERRIDE(CreateEventCall);
}

void EventHolder::Describe(ClassBuilder<EventHolder>& c)
{
    using Self = EventHolder;
    c.Name("ScriptFieldTests", "EventHolder").Parent<RovedEngine::MonoBehaviour>().RI2VAR_FIELD(onPing);
}

namespace
{
void DescribeAssembly(AssemblyBuilder& assembly)
{
    assembly.Add<Inner>()
        .Add<FirstCase>()
        .Add<Item>()
        .Add<Mood>()
        .Add<Small>()
        .Add<Narrow>()
        .Add<EveryKindBase>()
        .Add<EveryKindStored>()
        .Add<EveryKind>()
        .Add<Eligibility>()
        .Add<PrivateByClass>()
        .Add<CallbackBase>()
        .Add<CallbackScript>()
        .Add<CycleA>()
        .Add<CycleB>()
        .Add<Node>()
        .Add<CycleScript>()
        .Add<NarrowEnumScript>()
        .Add<ReferenceScript>()
        .Add<PartnerHolder>()
        .Add<PartnerScript>()
        .Add<WideScript>()
        .Add<LongNamedBehaviour>()
        .Add<LongReferenceScript>()
        .Add<TestGUIStyle>()
        .Add<StyleScript>()
        .Add<ListenerScript>()
        .Add<FailingEvent>()
        .Add<EventHolder>();
}
const AssemblyDefinition kScriptFieldTestsAssembly{"ScriptFieldTests.dll", &DescribeAssembly};
} // namespace

void EnsureAssembly()
{
    static const bool registered = (RegisterAssembly(kScriptFieldTestsAssembly), true);
    (void)registered;
}
} // namespace ScriptFieldTests
