#pragma once

// RovedEngine.PersistentEvent and its family: events with persistent listeners,
// stored with the scene (a target object, a method name, an argument kind and a
// stored argument) and turned into calls by reflection at the first invocation
// after loading, and runtime listeners added by code. Invoking calls every
// persistent listener in stored order, then every runtime listener in the order
// added; a listener whose target object was destroyed is skipped.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/Diagnostics.h"
#include "Managed/Engine/BaseClasses/Object.h"

#include <cstring>
#include <tuple>
#include <utility>

namespace RovedEngine
{
struct PersistentEventBase;
struct EventCallList;

enum class ListenerArgumentKind : int32_t
{
    UseEventArguments = 0,
    NoArguments = 1,
    ObjectValue = 2,
    IntValue = 3,
    FloatValue = 4,
    StringValue = 5,
    BoolValue = 6,
};
void Describe(ri2var::ClassBuilder<ListenerArgumentKind>& c);

enum class ListenerCallState : int32_t
{
    Disabled = 0,
    Enabled = 1,
    EnabledByDefault = 2,
};
void Describe(ri2var::ClassBuilder<ListenerCallState>& c);

// ---- Delegates ------------------------------------------------------------------------

struct EventCallback : System::MulticastDelegate
{
    void Invoke() { ri2var::InvokeDelegate<void>(this); }
    static void Describe(ri2var::ClassBuilder<EventCallback>& c);
};

inline constexpr const char* kEventCallbackNames[] = {"EventCallback", "EventCallback`1", "EventCallback`2",
                                                      "EventCallback`3", "EventCallback`4"};
inline constexpr const char* kEventCallNames[] = {"EventCall", "EventCall`1", "EventCall`2", "EventCall`3",
                                                  "EventCall`4"};
inline constexpr const char* kPersistentEventNames[] = {"PersistentEvent", "PersistentEvent`1", "PersistentEvent`2",
                                                        "PersistentEvent`3", "PersistentEvent`4"};

// The callback delegates of one to four arguments.
template <typename... T> struct EventCallbackN : System::MulticastDelegate
{
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);
    void Invoke(T... arguments) { ri2var::InvokeDelegate<void, T...>(this, arguments...); }
    static void Describe(ri2var::ClassBuilder<EventCallbackN>& c)
    {
        c.Name("RovedEngine", kEventCallbackNames[sizeof...(T)]).template Parent<System::MulticastDelegate>().Sealed();
        c.template GenericInstance<T...>();
        c.template Method<&EventCallbackN::Invoke>("Invoke");
    }
};
template <typename T> using EventCallback1 = EventCallbackN<T>;

// ---- Stored listeners ------------------------------------------------------------------

// The stored argument of one persistent listener.
struct ListenerArguments : System::Object
{
    RovedEngine::Object* m_ObjectValue;
    System::String* m_ObjectValueTypeName;
    int32_t m_IntValue;
    float m_FloatValue;
    System::String* m_StringValue;
    bool m_BoolValue;

    RovedEngine::Object* get_objectArgument() { return m_ObjectValue; }
    System::String* get_objectValueTypeName() { return m_ObjectValueTypeName; }
    int32_t get_intArgument() { return m_IntValue; }
    float get_floatArgument() { return m_FloatValue; }
    System::String* get_stringArgument() { return m_StringValue; }
    bool get_boolArgument() { return m_BoolValue; }
    // Cuts an assembly-qualified type name before its version, culture and key parts.
    void TrimTypeName();
    void OnBeforeSerialize() { TrimTypeName(); }
    void OnAfterDeserialize() { TrimTypeName(); }
    static void Describe(ri2var::ClassBuilder<ListenerArguments>& c);
};

struct EventCallBase;

struct SerializedListener : System::Object
{
    RovedEngine::Object* m_TargetObject;
    System::String* m_Method;
    ListenerArgumentKind m_ArgumentKind;
    ListenerArguments* m_ListenerArguments;
    ListenerCallState m_State;
    bool m_MissingMethodReported; // not serialized

    void Ctor();
    RovedEngine::Object* get_target() { return m_TargetObject; }
    System::String* get_methodName() { return m_Method; }
    ListenerArgumentKind get_mode() { return m_ArgumentKind; }
    ListenerArguments* get_arguments() { return m_ListenerArguments; }
    bool IsUsable();
    EventCallBase* CreateRuntimeCall(PersistentEventBase* event);
    void ReportMissingMethod();
    static EventCallBase* CreateObjectArgumentCall(RovedEngine::Object* target, System::Reflection::MethodInfo* method,
                                                   ListenerArguments* arguments);
    static void Describe(ri2var::ClassBuilder<SerializedListener>& c);
};

struct SerializedListenerGroup : System::Object
{
    System::Collections::Generic::List<SerializedListener*>* m_Entries;

    void Ctor();
    void BuildCalls(EventCallList* list, PersistentEventBase* event);
    static void Describe(ri2var::ClassBuilder<SerializedListenerGroup>& c);
};

// ---- Calls --------------------------------------------------------------------------------

struct EventCallBase : System::Object
{
    void Ctor() {}
    // Raises ArgumentNullException for a null target (first) or method.
    void Ctor(System::Object* target, System::Reflection::MethodInfo* method);
    void Invoke(ri2var::Array<System::Object*>* arguments);
    bool Matches(System::Object* target, System::Reflection::MethodInfo* method);
    // False only for a delegate whose target is a destroyed engine object.
    static bool TargetAlive(System::Delegate* callback);
    // An argument of a call: null and a T pass; anything else raises
    // ArgumentException naming the argument's type and the expected one.
    template <typename T> static void CheckArgument(System::Object* argument)
    {
        ri2var::Class* expected = ri2var::ElementClassOf<T>();
        if (argument != nullptr && !ri2var::ObjectIsInstanceOf(argument, expected))
            RaiseWrongArgumentType(argument, expected);
    }
    static void Describe(ri2var::ClassBuilder<EventCallBase>& c);

private:
    [[noreturn]] static void RaiseWrongArgumentType(System::Object* argument, ri2var::Class* expected);
};

struct EventCall : EventCallBase
{
    EventCallback* m_Callback;

    void Ctor(System::Object* target, System::Reflection::MethodInfo* method);
    void Ctor(EventCallback* callback);
    void Invoke(ri2var::Array<System::Object*>* arguments);
    bool Matches(System::Object* target, System::Reflection::MethodInfo* method);
    static void Describe(ri2var::ClassBuilder<EventCall>& c);
};

// Shared by the calls of every arity: the delegate made over (target, method).
System::Delegate*
MakeEventDelegate(ri2var::Class* delegateClass, System::Object* target, System::Reflection::MethodInfo* method,
                  ri2var::DelegateReferenceParameters rule = ri2var::DelegateReferenceParameters::kExact);
// The class of the method's first parameter (null when it has none).
ri2var::Class* FirstParameterClass(System::Reflection::MethodInfo* method);
bool EventDelegateMatches(System::Delegate* callback, System::Object* target, System::Reflection::MethodInfo* method);
[[noreturn]] void RaiseEventArgumentCount();

// The argument as the parameter type takes it: a value type only from a box of
// exactly that type, a reference by cast.
template <typename T> T ConvertEventArgument(System::Object* argument)
{
    ri2var::Class* klass = ri2var::ElementClassOf<T>();
    if constexpr (ri2var::kIsManagedPointer<T>)
    {
        if (argument != nullptr && !ri2var::ObjectIsInstanceOf(argument, klass))
            ri2var::Throw<System::InvalidCastException>("Specified cast is not valid.");
        return reinterpret_cast<T>(argument);
    }
    else
    {
        if (argument == nullptr)
            ri2var::RaiseNullReference();
        if (ri2var::ObjectGetClass(argument) != klass)
            ri2var::Throw<System::InvalidCastException>("Specified cast is not valid.");
        return *static_cast<T*>(ri2var::ValueUnbox(argument));
    }
}

// The calls of one to four arguments.
template <typename... T> struct EventCallN : EventCallBase
{
    EventCallbackN<T...>* m_Callback;

    void Ctor(System::Object* target, System::Reflection::MethodInfo* method)
    {
        EventCallBase::Ctor(target, method);
        m_Callback = reinterpret_cast<EventCallbackN<T...>*>(
            MakeEventDelegate(ri2var::ClassOf<EventCallbackN<T...>>(), target, method));
    }
    void Ctor(EventCallbackN<T...>* callback) { m_Callback = callback; }
    void Invoke(ri2var::Array<System::Object*>* arguments)
    {
        if (arguments == nullptr || arguments->get_Length() != int32_t(sizeof...(T)))
            RaiseEventArgumentCount();
        InvokeWith(arguments->Data(), std::index_sequence_for<T...>());
    }
    bool Matches(System::Object* target, System::Reflection::MethodInfo* method)
    {
        return EventDelegateMatches(m_Callback, target, method);
    }
    static void Describe(ri2var::ClassBuilder<EventCallN>& c)
    {
        using Self = EventCallN;
        c.Name("RovedEngine", kEventCallNames[sizeof...(T)]).template Parent<EventCallBase>();
        c.template GenericInstance<T...>();
        c.template Field<&Self::m_Callback>("m_Callback", ri2var::kFieldPrivate);
        c.template Method<ri2var::Overload<Self, void(System::Object*, System::Reflection::MethodInfo*)>(&Self::Ctor)>(
            "Ctor");
        c.template Method<ri2var::Overload<Self, void(EventCallbackN<T...>*)>(&Self::Ctor)>("Ctor");
        c.template Override<&Self::Invoke>("Invoke");
        c.template Override<&Self::Matches>("Matches");
    }

private:
    // Every argument's type is checked before the target and before any conversion.
    template <size_t... I> void InvokeWith(System::Object** arguments, std::index_sequence<I...>)
    {
        (CheckArgument<T>(arguments[I]), ...);
        if (!TargetAlive(m_Callback))
            return;
        InvokeConverted<I...>(arguments);
    }
    template <size_t... I> void InvokeConverted(System::Object** arguments)
    {
        // Converted in order, as the arguments stand.
        std::tuple<T...> values{ConvertEventArgument<T>(arguments[I])...};
        m_Callback->Invoke(std::get<I>(values)...);
    }
};
template <typename T> using EventCall1 = EventCallN<T>;

// A call whose argument is the listener's stored value. Over a reference type
// one body serves every parameter class of the method (a stored object argument
// may name any engine class, a script's among them): the delegate takes the
// method's parameter as it is declared, and only a value of that class is stored,
// so nothing else ever reaches the method.
template <typename T> struct FixedArgumentCall : EventCall1<T>
{
    ri2var::Array<System::Object*>* m_FixedArguments;

    void Ctor(RovedEngine::Object* target, System::Reflection::MethodInfo* method, T value)
    {
        m_FixedArguments = ri2var::NewArray<System::Object*>(1);
        if constexpr (ri2var::kIsManagedPointer<T>)
        {
            EventCallBase::Ctor(target, method);
            this->m_Callback = reinterpret_cast<EventCallbackN<T>*>(MakeEventDelegate(
                ri2var::ClassOf<EventCallbackN<T>>(), target, method, ri2var::DelegateReferenceParameters::kAny));
            auto* stored = reinterpret_cast<System::Object*>(value);
            if (stored != nullptr && !ri2var::ObjectIsInstanceOf(stored, FirstParameterClass(method)))
                ri2var::Throw<System::InvalidCastException>("Specified cast is not valid.");
            m_FixedArguments->Data()[0] = stored;
        }
        else
        {
            EventCall1<T>::Ctor(target, method);
            m_FixedArguments->Data()[0] = ri2var::ValueBox(ri2var::ClassOf<T>(), &value);
        }
    }
    void Invoke(ri2var::Array<System::Object*>*) { EventCall1<T>::Invoke(m_FixedArguments); }
    static void Describe(ri2var::ClassBuilder<FixedArgumentCall>& c)
    {
        using Self = FixedArgumentCall;
        c.Name("RovedEngine", "FixedArgumentCall`1").template Parent<EventCall1<T>>();
        c.template GenericInstance<T>();
        c.template Field<&Self::m_FixedArguments>("m_FixedArguments", ri2var::kFieldPrivate);
        c.template Method<&Self::Ctor>("Ctor");
        c.template Override<&Self::Invoke>("Invoke");
    }
};

struct EventCallList : System::Object
{
    System::Collections::Generic::List<EventCallBase*>* m_SerializedCalls;
    System::Collections::Generic::List<EventCallBase*>* m_RuntimeCalls;
    System::Collections::Generic::List<EventCallBase*>* m_ExecuteList;
    bool m_ExecuteListDirty;

    void Ctor();
    void AddSerializedCall(EventCallBase* call);
    void AddRuntimeCall(EventCallBase* call);
    void RemoveRuntimeCalls(System::Object* target, System::Reflection::MethodInfo* method);
    void ClearRuntimeCalls();
    void ClearSerializedCalls();
    void Invoke(ri2var::Array<System::Object*>* arguments);
    static void Describe(ri2var::ClassBuilder<EventCallList>& c);
};

// ---- Events --------------------------------------------------------------------------------

struct PersistentEventBase : System::Object
{
    EventCallList* m_CallList;
    SerializedListenerGroup* m_SerializedListeners;
    System::String* m_EventTypeName;
    bool m_ListenersDirty;

    void Ctor();
    System::Reflection::MethodInfo* FindEventMethod(System::String* name, System::Object* target);
    EventCallBase* CreateEventCall(System::Object* target, System::Reflection::MethodInfo* method);

    void Invoke(ri2var::Array<System::Object*>* arguments);
    void EnsureListenerCalls();
    void MarkListenersDirty();
    void AddRuntimeCall(EventCallBase* call);
    void RemoveListener(System::Object* target, System::Reflection::MethodInfo* method);
    void ClearRuntimeListeners();
    int32_t GetSerializedListenerCount();
    System::Reflection::MethodInfo* FindMethod(SerializedListener* listener);
    System::Reflection::MethodInfo* FindMethod(System::String* name, RovedEngine::Object* target,
                                               ListenerArgumentKind kind, System::Type* argumentType);
    static System::Reflection::MethodInfo* FindListenerMethod(System::Object* target, System::String* name,
                                                              ri2var::Array<System::Type*>* types);
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();
    static void Describe(ri2var::ClassBuilder<PersistentEventBase>& c);
};

// The parameter classes of an event's listeners, as a type array.
ri2var::Array<System::Type*>* EventParameterTypes(std::initializer_list<ri2var::Class*> classes);

struct PersistentEvent : PersistentEventBase
{
    ri2var::Array<System::Object*>* m_InvokeArguments;

    void Ctor();
    void AddListener(EventCallback* callback);
    // The call a runtime listener becomes.
    static EventCallBase* CreateCallbackCall(EventCallback* callback);
    void Invoke();
    System::Reflection::MethodInfo* FindEventMethod(System::String* name, System::Object* target);
    EventCallBase* CreateEventCall(System::Object* target, System::Reflection::MethodInfo* method);
    static void Describe(ri2var::ClassBuilder<PersistentEvent>& c);
};

// The events of one to four arguments. Listeners are added and the event invoked
// with up to two arguments; listeners are removed by callback with one.
template <typename... T> struct PersistentEventN : PersistentEventBase
{
    static constexpr size_t kArity = sizeof...(T);
    ri2var::Array<System::Object*>* m_InvokeArguments;

    void Ctor()
    {
        m_InvokeArguments = ri2var::NewArray<System::Object*>(uintptr_t(kArity));
        PersistentEventBase::Ctor();
    }
    void AddListener(EventCallbackN<T...>* callback) requires(kArity <= 2)
    {
        AddRuntimeCall(CreateCallbackCall(callback));
    }
    static EventCallBase* CreateCallbackCall(EventCallbackN<T...>* callback) requires(kArity <= 2)
    {
        return ri2var::New<EventCallN<T...>>(callback);
    }
    void RemoveListener(EventCallbackN<T...>* callback) requires(kArity == 1)
    {
        if (callback == nullptr)
            ri2var::RaiseNullReference();
        PersistentEventBase::RemoveListener(callback->get_Target(),
                                            System::Reflection::MethodInfo::ForMethod(callback->GetMethod()));
    }
    void Invoke(T... arguments) requires(kArity <= 2)
    {
        size_t index = 0;
        (Box(m_InvokeArguments->Data()[index++], arguments), ...);
        PersistentEventBase::Invoke(m_InvokeArguments);
    }
    System::Reflection::MethodInfo* FindEventMethod(System::String* name, System::Object* target)
    {
        return FindListenerMethod(target, name, EventParameterTypes({ri2var::ElementClassOf<T>()...}));
    }
    EventCallBase* CreateEventCall(System::Object* target, System::Reflection::MethodInfo* method)
    {
        return ri2var::New<EventCallN<T...>>(target, method);
    }
    static void Describe(ri2var::ClassBuilder<PersistentEventN>& c)
    {
        using Self = PersistentEventN;
        c.Name("RovedEngine", kPersistentEventNames[kArity]).template Parent<PersistentEventBase>().Serializable();
        c.template GenericInstance<T...>();
        c.template Field<&Self::m_InvokeArguments>("m_InvokeArguments", ri2var::kFieldPrivate);
        c.template Constructor<&Self::Ctor>();
        if constexpr (kArity <= 2)
        {
            c.template Method<&Self::AddListener>("AddListener");
            c.template Method<&Self::CreateCallbackCall>("CreateCallbackCall", ri2var::kMethodPrivate);
            c.template Method<&Self::Invoke>("Invoke");
        }
        if constexpr (kArity == 1)
            c.template Method<&Self::RemoveListener>("RemoveListener");
        c.template Override<&Self::FindEventMethod>("FindEventMethod");
        c.template Override<&Self::CreateEventCall>("CreateEventCall");
    }

private:
    // A value argument goes into the box the last invocation left in its slot when
    // that box is of its class: an event raised every frame (a scroll view's
    // position) then allocates nothing. Listeners see the arguments unboxed; the
    // array and its boxes are the event's own.
    template <typename V> static void Box(System::Object*& slot, V value)
    {
        if constexpr (ri2var::kIsManagedPointer<V>)
            slot = reinterpret_cast<System::Object*>(value);
        else if (slot != nullptr && ri2var::ObjectGetClass(slot) == ri2var::ClassOf<V>())
            std::memcpy(ri2var::ValueUnbox(slot), &value, sizeof(V));
        else
            slot = ri2var::ValueBox(ri2var::ClassOf<V>(), &value);
    }
};
template <typename T> using PersistentEvent1 = PersistentEventN<T>;
} // namespace RovedEngine
