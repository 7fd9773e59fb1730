#include "Managed/Engine/Mono/PersistentEvent.h"

#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/FloatLimits.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Mono/DelegateCompat.h"
#include "Managed/Engine/Serialize/SerializationCallbackReceiver.h"

#include <cstring>
#include <string>

using namespace ri2var;
using System::Reflection::MethodInfo;
template <typename T> using ManagedList = System::Collections::Generic::List<T>;

namespace RovedEngine
{
namespace
{
// The engine's managed assembly, added to type names that name no assembly.
constexpr const char kEngineAssemblyQualifier[] =
    ", RovedEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

const Method* MethodOfInfo(MethodInfo* method)
{
    return method != nullptr ? static_cast<const Method*>(method->_method) : nullptr;
}

// The argument type of an object-argument listener: the stored type name
// resolved without raising, first with the engine's assembly added when the name
// names none, then as it stands; RovedEngine.Object when that fails.
Class* ResolveObjectArgumentClass(ListenerArguments* arguments)
{
    System::String* name = arguments != nullptr ? arguments->m_ObjectValueTypeName : nullptr;
    if (name == nullptr || name->get_Length() == 0)
        return ClassOf<RovedEngine::Object>();
    const std::string text = StringToUTF8(name);
    Class* klass = nullptr;
    if (text.find(',') == std::string::npos)
        klass = ClassFromQualifiedName((text + kEngineAssemblyQualifier).c_str());
    if (klass == nullptr)
        klass = ClassFromQualifiedName(text.c_str());
    return klass != nullptr ? klass : ClassOf<RovedEngine::Object>();
}

System::Type* TypeOfClass(Class* klass)
{
    return reinterpret_cast<System::Type*>(ClassGetSystemType(klass));
}
} // namespace

void Describe(ClassBuilder<ListenerArgumentKind>& c)
{
    c.Name("RovedEngine", "ListenerArgumentKind");
}

void Describe(ClassBuilder<ListenerCallState>& c)
{
    c.Name("RovedEngine", "ListenerCallState");
}

void EventCallback::Describe(ClassBuilder<EventCallback>& c)
{
    c.Name("RovedEngine", "EventCallback").Parent<System::MulticastDelegate>().Sealed();
    c.Method<&EventCallback::Invoke>("Invoke");
}

// ---- Stored listeners --------------------------------------------------------------------

void ListenerArguments::TrimTypeName()
{
    if (m_ObjectValueTypeName == nullptr || m_ObjectValueTypeName->get_Length() == 0)
        return;
    std::string name = StringToUTF8(m_ObjectValueTypeName);
    size_t cut = std::string::npos;
    for (const char* marker : {", Version=", ", Culture=", ", PublicKeyToken="})
        cut = std::min(cut, name.find(marker));
    if (cut == std::string::npos)
        return;
    name.resize(cut);
    m_ObjectValueTypeName = StringNew(name.c_str());
}

void ListenerArguments::Describe(ClassBuilder<ListenerArguments>& c)
{
    using Self = ListenerArguments;
    using Former = Serialization::FormerlySerializedAsAttribute;
    c.Name("RovedEngine", "ListenerArguments")
        .Serializable()
        .Implements<ISerializationCallbackReceiver>()
        .RI2VAR_FIELD(m_ObjectValue, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("objectArgument")
        .RI2VAR_FIELD(m_ObjectValueTypeName, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("objectArgumentAssemblyTypeName")
        .RI2VAR_FIELD(m_IntValue, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("intArgument")
        .RI2VAR_FIELD(m_FloatValue, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("floatArgument")
        .RI2VAR_FIELD(m_StringValue, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("stringArgument")
        .RI2VAR_FIELD(m_BoolValue, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_METHOD(get_objectArgument)
        .RI2VAR_METHOD(get_objectValueTypeName)
        .RI2VAR_METHOD(get_intArgument)
        .RI2VAR_METHOD(get_floatArgument)
        .RI2VAR_METHOD(get_stringArgument)
        .RI2VAR_METHOD(get_boolArgument)
        .RI2VAR_METHOD(TrimTypeName, kMethodPrivate)
        .RI2VAR_METHOD(OnBeforeSerialize)
        .RI2VAR_METHOD(OnAfterDeserialize);
}

void SerializedListener::Ctor()
{
    m_ListenerArguments = New<ListenerArguments>();
    m_State = ListenerCallState::EnabledByDefault;
}

bool SerializedListener::IsUsable()
{
    return RovedEngine::Object::op_Implicit(m_TargetObject) && m_Method != nullptr && m_Method->get_Length() > 0;
}

EventCallBase* SerializedListener::CreateRuntimeCall(PersistentEventBase* event)
{
    if (event == nullptr || m_State == ListenerCallState::Disabled)
        return nullptr;
    MethodInfo* method = event->FindMethod(this);
    if (method == nullptr)
    {
        ReportMissingMethod();
        return nullptr;
    }
    switch (m_ArgumentKind)
    {
    case ListenerArgumentKind::UseEventArguments:
        return CallVirtual<&PersistentEventBase::CreateEventCall>(event, m_TargetObject, method);
    case ListenerArgumentKind::NoArguments:
        return New<EventCall>(m_TargetObject, method);
    case ListenerArgumentKind::ObjectValue:
        return CreateObjectArgumentCall(m_TargetObject, method, m_ListenerArguments);
    case ListenerArgumentKind::IntValue:
        return New<FixedArgumentCall<int32_t>>(m_TargetObject, method, m_ListenerArguments->m_IntValue);
    case ListenerArgumentKind::FloatValue:
        return New<FixedArgumentCall<float>>(m_TargetObject, method, m_ListenerArguments->m_FloatValue);
    case ListenerArgumentKind::StringValue:
        return New<FixedArgumentCall<System::String*>>(m_TargetObject, method, m_ListenerArguments->m_StringValue);
    case ListenerArgumentKind::BoolValue:
        return New<FixedArgumentCall<bool>>(m_TargetObject, method, m_ListenerArguments->m_BoolValue);
    default:
        return nullptr;
    }
}

// A stored method name that matches no method (renamed since, or damaged data)
// leaves the listener doing nothing: said once per listener, not at every build
// of the event's calls.
void SerializedListener::ReportMissingMethod()
{
    if (m_MissingMethodReported)
        return;
    m_MissingMethodReported = true;
    const std::string text = "The persistent listener's method " + ClassGetFullName(ObjectGetClass(m_TargetObject)) +
                             "." + StringToUTF8(m_Method) + " does not exist for its arguments; the listener is skipped.";
    Debug::LogErrorWithContext(reinterpret_cast<System::Object*>(StringNew(text.c_str())), m_TargetObject);
}

EventCallBase* SerializedListener::CreateObjectArgumentCall(RovedEngine::Object* target, MethodInfo* method,
                                                            ListenerArguments* arguments)
{
    // The call is closed over the argument class: any reference class shares the
    // body of FixedArgumentCall<System.Object>; a value type (an argument of no
    // engine object) yields no call.
    Class* argumentClass = ResolveObjectArgumentClass(arguments);
    if (argumentClass->isValueType)
        return nullptr;
    System::Object* value =
        arguments != nullptr ? reinterpret_cast<System::Object*>(arguments->m_ObjectValue) : nullptr;
    if (value != nullptr && !ObjectIsInstanceOf(value, argumentClass))
        value = nullptr;
    return New<FixedArgumentCall<System::Object*>>(target, method, value);
}

void SerializedListener::Describe(ClassBuilder<SerializedListener>& c)
{
    using Self = SerializedListener;
    using Former = Serialization::FormerlySerializedAsAttribute;
    c.Name("RovedEngine", "SerializedListener")
        .Serializable()
        .RI2VAR_FIELD(m_TargetObject, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("instance")
        .RI2VAR_FIELD(m_Method, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("methodName")
        .RI2VAR_FIELD(m_ArgumentKind, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("mode")
        .RI2VAR_FIELD(m_ListenerArguments, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("arguments")
        .RI2VAR_FIELD(m_State, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Former>("enabled")
        .Attribute<Former>("m_Enabled")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_target)
        .RI2VAR_METHOD(get_methodName)
        .RI2VAR_METHOD(get_mode)
        .RI2VAR_METHOD(get_arguments)
        .RI2VAR_METHOD(IsUsable)
        .RI2VAR_METHOD(CreateRuntimeCall)
        .RI2VAR_METHOD(CreateObjectArgumentCall, kMethodPrivate | kMethodStatic);
}

void SerializedListenerGroup::Ctor()
{
    m_Entries = New<ManagedList<SerializedListener*>>();
}

void SerializedListenerGroup::BuildCalls(EventCallList* list, PersistentEventBase* event)
{
    for (int32_t i = 0; m_Entries != nullptr && i < m_Entries->get_Count(); ++i)
    {
        SerializedListener* listener = m_Entries->get_Item(i);
        if (listener == nullptr || !listener->IsUsable())
            continue;
        if (EventCallBase* call = listener->CreateRuntimeCall(event))
            list->AddSerializedCall(call);
    }
}

void SerializedListenerGroup::Describe(ClassBuilder<SerializedListenerGroup>& c)
{
    using Self = SerializedListenerGroup;
    c.Name("RovedEngine", "SerializedListenerGroup")
        .Serializable()
        .RI2VAR_FIELD(m_Entries, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Listeners")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(BuildCalls);
}

// ---- Calls -----------------------------------------------------------------------------------

void EventCallBase::Ctor(System::Object* target, MethodInfo* method)
{
    if (target == nullptr)
        Throw<System::ArgumentNullException>("target");
    if (method == nullptr)
        Throw<System::ArgumentNullException>("function");
}

void EventCallBase::Invoke(Array<System::Object*>* arguments)
{
    CallVirtual<&EventCallBase::Invoke>(this, arguments);
}

bool EventCallBase::Matches(System::Object* target, MethodInfo* method)
{
    return CallVirtual<&EventCallBase::Matches>(this, target, method);
}

bool EventCallBase::TargetAlive(System::Delegate* callback)
{
    if (callback == nullptr)
        RaiseNullReference();
    System::Object* target = callback->get_Target();
    if (target == nullptr || !ObjectIsInstanceOf(target, ClassOf<RovedEngine::Object>()))
        return true;
    return RovedEngine::Object::op_Implicit(reinterpret_cast<RovedEngine::Object*>(target));
}

void EventCallBase::Describe(ClassBuilder<EventCallBase>& c)
{
    using Self = EventCallBase;
    c.Name("RovedEngine", "EventCallBase")
        .Abstract()
        .RI2VAR_OVERLOAD(Ctor, void())
        .RI2VAR_OVERLOAD(Ctor, void(System::Object*, MethodInfo*))
        .RI2VAR_VIRTUAL(Invoke, kMethodPublic | kMethodAbstract)
        .RI2VAR_VIRTUAL(Matches, kMethodPublic | kMethodAbstract)
        .RI2VAR_METHOD(TargetAlive, kMethodPublic | kMethodStatic);
}

System::Delegate* MakeEventDelegate(Class* delegateClass, System::Object* target, MethodInfo* method,
                                    DelegateReferenceParameters rule)
{
    System::Delegate* made = rule == DelegateReferenceParameters::kExact
                                 ? DelegateCompat::MakeDelegate(method, TypeOfClass(delegateClass), target)
                                 : DelegateCreate(delegateClass, target, MethodOfInfo(method), rule);
    if (made == nullptr || !ObjectIsInstanceOf(made, delegateClass))
        Throw<System::InvalidCastException>("Specified cast is not valid.");
    return System::Delegate::Combine(nullptr, made);
}

Class* FirstParameterClass(MethodInfo* method)
{
    const Method* described = MethodOfInfo(method);
    return described != nullptr && !described->parameters.empty() ? described->parameters[0]->klass : nullptr;
}

bool EventDelegateMatches(System::Delegate* callback, System::Object* target, MethodInfo* method)
{
    return callback != nullptr && callback->get_Target() == target && method != nullptr &&
           callback->GetMethod() == MethodOfInfo(method);
}

void EventCallBase::RaiseWrongArgumentType(System::Object* argument, Class* expected)
{
    auto* items = NewArray<System::Object*>(2);
    items->Data()[0] = reinterpret_cast<System::Object*>(TypeOfClass(ObjectGetClass(argument)));
    items->Data()[1] = reinterpret_cast<System::Object*>(TypeOfClass(expected));
    System::String* message = StringFormatting::Format(
        StringNew("Passed argument of type {0} does not fit this event, which expects {1}."), items);
    Throw<System::ArgumentException>(StringToUTF8(message).c_str());
}

void RaiseEventArgumentCount()
{
    Throw<System::ArgumentException>("Passed argument count does not match this event.");
}

void EventCall::Ctor(System::Object* target, MethodInfo* method)
{
    EventCallBase::Ctor(target, method);
    m_Callback = reinterpret_cast<EventCallback*>(MakeEventDelegate(ClassOf<EventCallback>(), target, method));
}

void EventCall::Ctor(EventCallback* callback)
{
    m_Callback = callback;
}

void EventCall::Invoke(Array<System::Object*>*)
{
    if (TargetAlive(m_Callback))
        m_Callback->Invoke();
}

bool EventCall::Matches(System::Object* target, MethodInfo* method)
{
    return EventDelegateMatches(m_Callback, target, method);
}

void EventCall::Describe(ClassBuilder<EventCall>& c)
{
    using Self = EventCall;
    c.Name("RovedEngine", "EventCall")
        .Parent<EventCallBase>()
        .RI2VAR_FIELD(m_Callback, kFieldPrivate)
        .RI2VAR_OVERLOAD(Ctor, void(System::Object*, MethodInfo*))
        .RI2VAR_OVERLOAD(Ctor, void(EventCallback*))
        .RI2VAR_OVERRIDE(Invoke)
        .RI2VAR_OVERRIDE(Matches);
}

void EventCallList::Ctor()
{
    m_SerializedCalls = New<ManagedList<EventCallBase*>>();
    m_RuntimeCalls = New<ManagedList<EventCallBase*>>();
    m_ExecuteList = New<ManagedList<EventCallBase*>>();
    m_ExecuteListDirty = true;
}

void EventCallList::AddSerializedCall(EventCallBase* call)
{
    m_SerializedCalls->Add(call);
    m_ExecuteListDirty = true;
}

void EventCallList::AddRuntimeCall(EventCallBase* call)
{
    m_RuntimeCalls->Add(call);
    m_ExecuteListDirty = true;
}

void EventCallList::RemoveRuntimeCalls(System::Object* target, MethodInfo* method)
{
    auto* matching = New<ManagedList<EventCallBase*>>();
    for (int32_t i = 0; i < m_RuntimeCalls->get_Count(); ++i)
    {
        EventCallBase* call = m_RuntimeCalls->get_Item(i);
        if (call->Matches(target, method))
            matching->Add(call);
    }
    for (int32_t i = 0; i < matching->get_Count(); ++i)
        m_RuntimeCalls->Remove(matching->get_Item(i));
    m_ExecuteListDirty = true;
}

void EventCallList::ClearRuntimeCalls()
{
    m_RuntimeCalls->Clear();
    m_ExecuteListDirty = true;
}

void EventCallList::ClearSerializedCalls()
{
    m_SerializedCalls->Clear();
    m_ExecuteListDirty = true;
}

void EventCallList::Invoke(Array<System::Object*>* arguments)
{
    if (m_ExecuteListDirty)
    {
        m_ExecuteList->Clear();
        for (int32_t i = 0; i < m_SerializedCalls->get_Count(); ++i)
            m_ExecuteList->Add(m_SerializedCalls->get_Item(i));
        for (int32_t i = 0; i < m_RuntimeCalls->get_Count(); ++i)
            m_ExecuteList->Add(m_RuntimeCalls->get_Item(i));
        m_ExecuteListDirty = false;
    }
    for (int32_t i = 0; i < m_ExecuteList->get_Count(); ++i)
        m_ExecuteList->get_Item(i)->Invoke(arguments);
}

void EventCallList::Describe(ClassBuilder<EventCallList>& c)
{
    using Self = EventCallList;
    c.Name("RovedEngine", "EventCallList")
        .RI2VAR_FIELD(m_SerializedCalls, kFieldPrivate)
        .RI2VAR_FIELD(m_RuntimeCalls, kFieldPrivate)
        .RI2VAR_FIELD(m_ExecuteList, kFieldPrivate)
        .RI2VAR_FIELD(m_ExecuteListDirty, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AddSerializedCall)
        .RI2VAR_METHOD(AddRuntimeCall)
        .RI2VAR_METHOD(RemoveRuntimeCalls)
        .RI2VAR_METHOD(ClearRuntimeCalls)
        .RI2VAR_METHOD(ClearSerializedCalls)
        .RI2VAR_METHOD(Invoke);
}

// ---- Events --------------------------------------------------------------------------------

void PersistentEventBase::Ctor()
{
    m_ListenersDirty = true;
    m_CallList = New<EventCallList>();
    m_SerializedListeners = New<SerializedListenerGroup>();
    m_EventTypeName = StringNew(ClassGetFullName(ObjectGetClass(this)).c_str());
}

MethodInfo* PersistentEventBase::FindEventMethod(System::String* name, System::Object* target)
{
    return CallVirtual<&PersistentEventBase::FindEventMethod>(this, name, target);
}

EventCallBase* PersistentEventBase::CreateEventCall(System::Object* target, MethodInfo* method)
{
    return CallVirtual<&PersistentEventBase::CreateEventCall>(this, target, method);
}

void PersistentEventBase::Invoke(Array<System::Object*>* arguments)
{
    EnsureListenerCalls();
    m_CallList->Invoke(arguments);
}

void PersistentEventBase::EnsureListenerCalls()
{
    if (!m_ListenersDirty)
        return;
    // A build that an exception cut short left its calls behind: every build
    // starts from an empty list so that no listener is called twice.
    m_CallList->ClearSerializedCalls();
    m_SerializedListeners->BuildCalls(m_CallList, this);
    m_ListenersDirty = false;
}

void PersistentEventBase::MarkListenersDirty()
{
    m_CallList->ClearSerializedCalls();
    m_ListenersDirty = true;
}

void PersistentEventBase::AddRuntimeCall(EventCallBase* call)
{
    m_CallList->AddRuntimeCall(call);
}

void PersistentEventBase::RemoveListener(System::Object* target, MethodInfo* method)
{
    m_CallList->RemoveRuntimeCalls(target, method);
}

void PersistentEventBase::ClearRuntimeListeners()
{
    m_CallList->ClearRuntimeCalls();
}

int32_t PersistentEventBase::GetSerializedListenerCount()
{
    return m_SerializedListeners != nullptr && m_SerializedListeners->m_Entries != nullptr
               ? m_SerializedListeners->m_Entries->get_Count()
               : 0;
}

MethodInfo* PersistentEventBase::FindMethod(SerializedListener* listener)
{
    System::Type* argumentType = TypeOfClass(ResolveObjectArgumentClass(listener->m_ListenerArguments));
    return FindMethod(listener->m_Method, listener->m_TargetObject, listener->m_ArgumentKind, argumentType);
}

MethodInfo* PersistentEventBase::FindMethod(System::String* name, RovedEngine::Object* target,
                                            ListenerArgumentKind kind, System::Type* argumentType)
{
    switch (kind)
    {
    case ListenerArgumentKind::UseEventArguments:
        return CallVirtual<&PersistentEventBase::FindEventMethod>(this, name, target);
    case ListenerArgumentKind::NoArguments:
        return FindListenerMethod(target, name, EventParameterTypes({}));
    case ListenerArgumentKind::ObjectValue:
        return FindListenerMethod(
            target, name,
            EventParameterTypes({argumentType != nullptr
                                     ? ClassFromSystemType(reinterpret_cast<System::Object*>(argumentType))
                                     : ClassOf<RovedEngine::Object>()}));
    case ListenerArgumentKind::IntValue:
        return FindListenerMethod(target, name, EventParameterTypes({ClassOf<int32_t>()}));
    case ListenerArgumentKind::FloatValue:
        return FindListenerMethod(target, name, EventParameterTypes({ClassOf<float>()}));
    case ListenerArgumentKind::StringValue:
        return FindListenerMethod(target, name, EventParameterTypes({ClassOf<System::String>()}));
    case ListenerArgumentKind::BoolValue:
        return FindListenerMethod(target, name, EventParameterTypes({ClassOf<bool>()}));
    default:
        return nullptr;
    }
}

MethodInfo* PersistentEventBase::FindListenerMethod(System::Object* target, System::String* name,
                                                    Array<System::Type*>* types)
{
    if (target == nullptr || name == nullptr)
        return nullptr;
    const std::string methodName = StringToUTF8(name);
    const int32_t count = types != nullptr ? types->get_Length() : 0;
    std::vector<const Class*> parameters;
    for (int32_t i = 0; i < count; ++i)
        parameters.push_back(ClassFromSystemType(reinterpret_cast<System::Object*>(types->Data()[i])));
    // Instance methods, public or not, declared on each class from the target's
    // own up to (not including) the root object class.
    constexpr int32_t kFlags = kBindingInstance | kBindingPublic | kBindingNonPublic | kBindingDeclaredOnly;
    for (Class* klass = ObjectGetClass(target); klass != nullptr && klass != ClassOf<System::Object>();
         klass = klass->parent)
    {
        const Method* method = ClassGetMethodByParameters(klass, methodName.c_str(), kFlags, parameters.data(), count);
        if (method == nullptr)
            continue;
        bool agrees = true;
        for (int32_t i = 0; agrees && i < count; ++i)
            agrees = parameters[size_t(i)]->isPrimitive == method->parameters[size_t(i)]->klass->isPrimitive;
        if (agrees)
            return MethodInfo::ForMethod(method);
    }
    return nullptr;
}

void PersistentEventBase::OnAfterDeserialize()
{
    MarkListenersDirty();
    m_EventTypeName = StringNew(ClassGetFullName(ObjectGetClass(this)).c_str());
}

void PersistentEventBase::Describe(ClassBuilder<PersistentEventBase>& c)
{
    using Self = PersistentEventBase;
    c.Name("RovedEngine", "PersistentEventBase")
        .Abstract()
        .Serializable()
        .Implements<ISerializationCallbackReceiver>()
        .RI2VAR_FIELD(m_CallList, kFieldPrivate)
        .RI2VAR_FIELD(m_SerializedListeners, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_PersistentListeners")
        .RI2VAR_FIELD(m_EventTypeName, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(m_ListenersDirty, kFieldPrivate)
        .RI2VAR_METHOD(Ctor, kMethodFamily)
        .RI2VAR_VIRTUAL(FindEventMethod, kMethodFamily | kMethodAbstract)
        .RI2VAR_VIRTUAL(CreateEventCall, kMethodFamily | kMethodAbstract)
        .RI2VAR_METHOD(Invoke, kMethodFamily)
        .RI2VAR_METHOD(EnsureListenerCalls, kMethodPrivate)
        .RI2VAR_METHOD(MarkListenersDirty, kMethodPrivate)
        .RI2VAR_METHOD(AddRuntimeCall, kMethodFamily)
        .RI2VAR_METHOD(RemoveListener, kMethodFamily)
        .RI2VAR_METHOD(ClearRuntimeListeners)
        .RI2VAR_METHOD(GetSerializedListenerCount)
        .RI2VAR_OVERLOAD(FindMethod, MethodInfo * (SerializedListener*))
        .RI2VAR_OVERLOAD(FindMethod,
                         MethodInfo * (System::String*, RovedEngine::Object*, ListenerArgumentKind, System::Type*))
        .RI2VAR_METHOD(FindListenerMethod, kMethodFamily | kMethodStatic)
        .RI2VAR_METHOD(OnBeforeSerialize)
        .RI2VAR_METHOD(OnAfterDeserialize);
}

Array<System::Type*>* EventParameterTypes(std::initializer_list<Class*> classes)
{
    auto* types = NewArray<System::Type*>(uintptr_t(classes.size()));
    uintptr_t i = 0;
    for (Class* klass : classes)
        types->Data()[i++] = TypeOfClass(klass);
    return types;
}

void PersistentEvent::Ctor()
{
    m_InvokeArguments = NewArray<System::Object*>(0);
    PersistentEventBase::Ctor();
}

void PersistentEvent::AddListener(EventCallback* callback)
{
    AddRuntimeCall(CreateCallbackCall(callback));
}

EventCallBase* PersistentEvent::CreateCallbackCall(EventCallback* callback)
{
    return New<EventCall>(callback);
}

void PersistentEvent::Invoke()
{
    PersistentEventBase::Invoke(m_InvokeArguments);
}

MethodInfo* PersistentEvent::FindEventMethod(System::String* name, System::Object* target)
{
    return FindListenerMethod(target, name, EventParameterTypes({}));
}

EventCallBase* PersistentEvent::CreateEventCall(System::Object* target, MethodInfo* method)
{
    return New<EventCall>(target, method);
}

void PersistentEvent::Describe(ClassBuilder<PersistentEvent>& c)
{
    using Self = PersistentEvent;
    c.Name("RovedEngine", "PersistentEvent")
        .Parent<PersistentEventBase>()
        .Serializable()
        .RI2VAR_FIELD(m_InvokeArguments, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AddListener)
        .RI2VAR_METHOD(CreateCallbackCall, kMethodPrivate)
        .RI2VAR_METHOD(Invoke)
        .RI2VAR_OVERRIDE(FindEventMethod)
        .RI2VAR_OVERRIDE(CreateEventCall);
}
} // namespace RovedEngine
