#pragma once

// Declaring managed classes.
//
// Managed code is C++ written with managed semantics. A managed class is a C++
// struct derived from System::Object (a value type: any other struct, or an
// enum) that describes itself once to the runtime with a static Describe (an enum
// or a primitive with a free Describe found by argument-dependent lookup). The
// description names the class and lists what the engine and the runtime find by
// name: fields (with their attributes), methods (with invokers generated from the
// C++ signatures), virtual methods and overrides, implemented interfaces and
// nested classes. An assembly lists its classes; registering the assembly makes
// them findable by name. Internal calls (InternalCall.h) are how managed code
// reaches the engine.
//
// Example, a class of a later assembly with a field, methods (one of them an
// overload), a virtual override and an internal call. Describe entries are named
// after their member (the RI2VAR_ macros below; `Self` is the class described);
// overloads are picked by signature:
//
//     namespace RovedEngine
//     {
//     struct Light;
//     namespace LightCalls
//     {
//     inline constexpr ri2var::InternalCall<"RovedEngine.Light::set_intensity(System.Single)", void(Light*, float)>
//         set_intensity;
//     }
//
//     struct Light : Behaviour
//     {
//         float m_Range; // a serialized field
//
//         float GetRange() { return m_Range; }
//         void Flash(float seconds);
//         void Flash() { Flash(0.1f); }
//         void set_intensity(float value) { LightCalls::set_intensity(this, value); }
//         System::String* ToString(); // overrides System.Object.ToString
//
//         static void Describe(ri2var::ClassBuilder<Light>& c)
//         {
//             using Self = Light;
//             c.Name("RovedEngine", "Light")
//                 .Parent<Behaviour>()
//                 .RI2VAR_FIELD(m_Range, ri2var::kFieldPrivate)
//                 .Attribute<SerializeField>()
//                 .RI2VAR_METHOD(GetRange)
//                 .RI2VAR_OVERLOAD(Flash, void(float))
//                 .RI2VAR_OVERLOAD(Flash, void())
//                 .RI2VAR_METHOD(set_intensity)
//                 .RI2VAR_OVERRIDE(ToString);
//         }
//     };
//     } // namespace RovedEngine
//
//     // The assembly's list (one per assembly):
//     void DescribeRovedEngineAssembly(ri2var::AssemblyBuilder& assembly)
//     {
//         assembly.Add<RovedEngine::Light>();
//     }
//     const ri2var::AssemblyDefinition kRovedEngineAssembly{"RovedEngine.dll", &DescribeRovedEngineAssembly};
//
// and, on the engine side, the implementation registered against the declaration
// (a type that does not match fails to compile; Runtime/Mono/ScriptingInternalCalls.h):
//
//     static void Light_set_intensity(ScriptingObjectPtr self, float value) { ... }
//     RegisterInternalCall(RovedEngine::LightCalls::set_intensity, &Light_set_intensity);
//
// The explicit forms (Method<&Self::member>("Name")) remain for the few members
// whose managed name cannot be their C++ name.
//
// Rules that keep managed code sound:
// - Instances are made by ri2var::New<T>(args...), which runs T::Ctor(args...)
//   when T has one; C++ constructors and default member initialisers never run.
// - Managed references are kept only in managed objects, on the stack, in static
//   variables or behind GC handles: memory from the engine's allocators is not
//   scanned by the collector.
// - Virtual calls go through ri2var::CallVirtual<&Base::Method>(object, args...);
//   a plain C++ call is the non-virtual (base) call.
// - Interfaces are structs derived from System::Object whose member functions
//   dispatch with CallVirtual; an object is viewed as one with ri2var::As or Cast.
// - Managed exceptions are raised with ri2var::Throw<ExceptionClass>(message) and
//   caught as ri2var::Ri2VarExceptionWrapper.

#include "External/ManagedRuntime/ManagedObject.h"
#include "External/ManagedRuntime/Runtime.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ri2var
{
template <typename T> class ClassBuilder;
class AssemblyBuilder;

// ---- Type traits ------------------------------------------------------------------

// A managed class that a source knows by a forward declaration only (a class of a
// higher layer that its signatures name) is declared there by its managed name, at
// global scope:
//
//     RI2VAR_DECLARE_BY_NAME(Zurad::AdvEngine, "Zurad", "AdvEngine");
//
// Its pointers are managed references then. The fields, parameters and results of
// that type are described with a class of that name which the class's own
// description completes in place (an assembly's class list describes every class);
// code that needs the class itself asks ClassByName<T>(). The declaration belongs
// in a header that the class's own header includes, so that every source knowing
// the class whole knows it by name too.
template <typename T> struct DeclaredName;

template <typename T>
concept DeclaredByName = requires
{
    DeclaredName<T>::kNameSpace;
    DeclaredName<T>::kName;
};

#define RI2VAR_DECLARE_BY_NAME(Type, NameSpace, Name)                                                                \
    template <> struct ri2var::DeclaredName<Type>                                                                    \
    {                                                                                                                \
        static constexpr const char* kNameSpace = NameSpace;                                                         \
        static constexpr const char* kName = Name;                                                                   \
    }

template <typename T>
concept ManagedReferenceType =
    DeclaredByName<std::remove_cv_t<T>> || std::is_base_of_v<System::Object, std::remove_cv_t<T>>;

template <typename T>
inline constexpr bool kIsManagedPointer = std::is_pointer_v<T>&& ManagedReferenceType<std::remove_pointer_t<T>>;

// A C++ value standing for a managed reference (for example Coroutine for
// IEnumerator) declares `using ManagedType = ...;` and `System::Object* ToManaged() const`.
template <typename T>
concept ManagedAlias = requires(const T& value)
{
    typename T::ManagedType;
    {
        value.ToManaged()
        } -> std::convertible_to<System::Object*>;
};

template <typename T> struct IsArrayView : std::false_type
{
};
template <typename E> struct IsArrayView<Array<E>> : std::true_type
{
    using Element = E;
};

// System.Void, as a C++ type.
struct VoidType
{
};

// ---- Checked references -------------------------------------------------------------

// A managed reference to T whose members are reached through a null check: a
// member access through a null one raises NullReferenceException, as a call on a
// missing object does in managed code, instead of calling through null. Lookups
// whose answer may be missing (GetComponent, finds, the game object of a
// component) return one, and fields that data fills (serialized references) are
// declared as one; the check is then made wherever they are used. It is one
// pointer, laid out as the plain T* field it stands for (the engine writes
// serialized references into it as into one), and converts to and from T*.
template <typename T> class Ref
{
public:
    using ManagedType = T;

    Ref() = default;
    Ref(T* object) : m_Object(object) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U> other) : m_Object(other.Get())
    {
    }

    operator T*() const { return m_Object; }
    T* Get() const { return m_Object; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    System::Object* ToManaged() const { return reinterpret_cast<System::Object*>(m_Object); }

private:
    T* Checked() const
    {
        if (m_Object == nullptr) [[unlikely]]
            RaiseNullReference();
        return m_Object;
    }

    T* m_Object = nullptr;
};

template <typename T> struct IsRef : std::false_type
{
};
template <typename T> struct IsRef<Ref<T>> : std::true_type
{
};

// ---- Class handles ----------------------------------------------------------------

// The metadata lock: held while a class is described; recursive.
class MetadataLock
{
public:
    MetadataLock();
    ~MetadataLock();
    MetadataLock(const MetadataLock&) = delete;
    MetadataLock& operator=(const MetadataLock&) = delete;
};

Class* NewClass();
void BeginClassDescription(Class* klass);
void EndClassDescription(Class* klass);
[[noreturn]] void FailDeclaration(const char* message, const char* detail);
Class* FindGenericDefinition(const char* nameSpace, const char* name);
System::Object* BoxIntPtr(void* value);

template <typename T> struct ClassHandle
{
    static inline std::atomic<Class*> klass{nullptr};
};

template <typename T> Class* DescribeClass();

// The class of a C++ managed type (described on first use).
template <typename T> inline Class* ClassOf()
{
    Class* klass = ClassHandle<T>::klass.load(std::memory_order_acquire);
    if (klass != nullptr && klass->state.load(std::memory_order_acquire) >= kClassDescribed) [[likely]]
        return klass;
    return DescribeClass<T>();
}

Class* DeclaredClassShell(std::atomic<Class*>& handle, const char* nameSpace, const char* name);
Class* FindDeclaredClass(std::atomic<Class*>& handle, const char* nameSpace, const char* name);

// The class of a type declared by name as far as it is known: described, being
// described, or still a shell of that name that its description will complete.
template <typename T> inline Class* DeclaredClassOf()
{
    Class* klass = ClassHandle<T>::klass.load(std::memory_order_acquire);
    if (klass != nullptr) [[likely]]
        return klass;
    return DeclaredClassShell(ClassHandle<T>::klass, DeclaredName<T>::kNameSpace, DeclaredName<T>::kName);
}

// The described class of a type declared by name, found among the loaded
// assemblies; a name no loaded assembly describes fails the program, naming it.
template <typename T> inline Class* ClassByName()
{
    Class* klass = ClassHandle<T>::klass.load(std::memory_order_acquire);
    if (klass != nullptr && klass->state.load(std::memory_order_acquire) >= kClassDescribed) [[likely]]
        return klass;
    return FindDeclaredClass(ClassHandle<T>::klass, DeclaredName<T>::kNameSpace, DeclaredName<T>::kName);
}

// The class of an element or argument type: T* of a managed class is that class,
// any other pointer is System.IntPtr, an alias is its managed type.
template <typename E> inline Class* ElementClassOf()
{
    using U = std::remove_cv_t<E>;
    if constexpr (std::is_pointer_v<U>)
    {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (DeclaredByName<P>)
            return DeclaredClassOf<P>();
        else if constexpr (ManagedReferenceType<P>)
            return ClassOf<P>();
        else
            return ClassOf<void*>();
    }
    else if constexpr (ManagedAlias<U>)
    {
        if constexpr (DeclaredByName<typename U::ManagedType>)
            return DeclaredClassOf<typename U::ManagedType>();
        else
            return ClassOf<typename U::ManagedType>();
    }
    else if constexpr (std::is_void_v<U>)
        return ClassOf<VoidType>();
    else
        return ClassOf<U>();
}

// The type of a field, parameter or result: T& is by reference, const T& by value.
template <typename T> inline Type* TypeOf()
{
    if constexpr (std::is_lvalue_reference_v<T>)
    {
        using U = std::remove_reference_t<T>;
        if constexpr (std::is_const_v<U>)
            return &ElementClassOf<std::remove_cv_t<U>>()->byvalType;
        else
            return &ElementClassOf<U>()->byrefType;
    }
    else
        return &ElementClassOf<T>()->byvalType;
}

// ---- Function traits and method glue ----------------------------------------------

template <typename F> struct FunctionTraits;

template <typename R, typename... A> struct FunctionTraits<R (*)(A...)>
{
    static constexpr bool kIsMember = false;
    using Owner = void;
    using Result = R;
    using Arguments = std::tuple<A...>;
    using Thunk = R (*)(System::Object*, A...);
};
template <typename R, typename... A> struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)>
{
};
template <typename R, typename C, typename... A> struct FunctionTraits<R (C::*)(A...)>
{
    static constexpr bool kIsMember = true;
    using Owner = C;
    using Result = R;
    using Arguments = std::tuple<A...>;
    using Thunk = R (*)(System::Object*, A...);
};
template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)>
{
};
template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)>
{
};
template <typename R, typename C, typename... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...)>
{
};

template <typename C> inline C* SelfFromObject(System::Object* self)
{
    if constexpr (ManagedReferenceType<C>)
        return reinterpret_cast<C*>(self);
    else // value-type methods receive the boxed value
        return reinterpret_cast<C*>(reinterpret_cast<char*>(self) + kObjectHeaderSize);
}

// One argument pointer of the invoker's block, as the C++ parameter type A.
template <typename A> inline decltype(auto) ArgumentFrom(void* pointer)
{
    if constexpr (kIsManagedPointer<A>)
        return static_cast<A>(pointer);
    else if constexpr (IsRef<std::remove_cvref_t<A>>::value)
        return std::remove_cvref_t<A>(static_cast<typename std::remove_cvref_t<A>::ManagedType*>(pointer));
    else if constexpr (std::is_lvalue_reference_v<A>)
        return *static_cast<std::remove_reference_t<A>*>(pointer);
    else
        return *static_cast<A*>(pointer);
}

template <typename R> inline System::Object* ToObject(R&& value)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (kIsManagedPointer<U>)
        return reinterpret_cast<System::Object*>(value);
    else if constexpr (ManagedAlias<U>)
        return value.ToManaged();
    else if constexpr (std::is_pointer_v<U>)
        return BoxIntPtr(const_cast<void*>(static_cast<const void*>(value)));
    else
        return ValueBox(ClassOf<U>(), &value);
}

template <auto Fn, typename Traits = FunctionTraits<decltype(Fn)>, typename Arguments = typename Traits::Arguments>
struct MethodGlue;

template <auto Fn, typename Traits, typename... A> struct MethodGlue<Fn, Traits, std::tuple<A...>>
{
    using R = typename Traits::Result;

    static R Thunk(System::Object* self, A... arguments)
    {
        if constexpr (Traits::kIsMember)
            return (SelfFromObject<typename Traits::Owner>(self)->*Fn)(std::forward<A>(arguments)...);
        else
            return Fn(std::forward<A>(arguments)...);
    }

    static System::Object* Invoke(const Method*, void* target, void** arguments)
    {
        if constexpr (Traits::kIsMember)
        {
            if (target == nullptr)
                RaiseNullReference();
        }
        return Call(static_cast<System::Object*>(target), arguments, std::index_sequence_for<A...>{});
    }

    template <size_t... I>
    static System::Object* Call(System::Object* self, [[maybe_unused]] void** arguments, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            Thunk(self, ArgumentFrom<A>(arguments[I])...);
            return nullptr;
        }
        else
            return ToObject(Thunk(self, ArgumentFrom<A>(arguments[I])...));
    }
};

template <auto Fn> struct MethodHandle
{
    static inline std::atomic<Method*> method{nullptr};
};

// The metadata of a declared method. A member function's class is described first;
// a static function's handle exists once its class has been described.
template <auto Fn> inline Method* MethodOf()
{
    Method* method = MethodHandle<Fn>::method.load(std::memory_order_acquire);
    if (method != nullptr) [[likely]]
        return method;
    using Traits = FunctionTraits<decltype(Fn)>;
    if constexpr (Traits::kIsMember)
        ClassOf<typename Traits::Owner>();
    return MethodHandle<Fn>::method.load(std::memory_order_acquire);
}

[[noreturn]] void RaiseMissingImplementation(const System::Object* object, const Method* method);

// Calls the implementation of a virtual or interface method that the object's
// class has: CallVirtual<&Base::Method>(object, arguments...).
template <auto Fn, typename Self, typename... Args>
inline typename FunctionTraits<decltype(Fn)>::Result CallVirtual(Self* self, Args&&... arguments)
{
    using Traits = FunctionTraits<decltype(Fn)>;
    auto* object = reinterpret_cast<System::Object*>(self);
    if (object == nullptr)
        RaiseNullReference();
    const Method* declared = MethodOf<Fn>();
    const Class* klass = ObjectGetClass(object);
    const Method* implementation;
    if (!declared->klass->isInterface && declared->slot >= 0) [[likely]]
        implementation = klass->vtable.data()[declared->slot];
    else
        implementation = ClassResolveVirtual(klass, declared);
    if (implementation == nullptr || implementation->thunk == nullptr) [[unlikely]]
        RaiseMissingImplementation(object, declared);
    return reinterpret_cast<typename Traits::Thunk>(implementation->thunk)(object, std::forward<Args>(arguments)...);
}
template <auto Fn, typename Self, typename... Args>
inline typename FunctionTraits<decltype(Fn)>::Result CallVirtual(Ref<Self> self, Args&&... arguments)
{
    return CallVirtual<Fn>(self.Get(), std::forward<Args>(arguments)...);
}

// ---- Objects ----------------------------------------------------------------------

// A new instance of T; T::Ctor(arguments...) runs when T declares one.
template <typename T, typename... Args> inline T* New(Args&&... arguments)
{
    static_assert(ManagedReferenceType<T>, "New makes instances of managed classes");
    T* object = reinterpret_cast<T*>(ObjectNew(ClassOf<T>()));
    if constexpr (requires { object->Ctor(std::forward<Args>(arguments)...); })
        object->Ctor(std::forward<Args>(arguments)...);
    else
        static_assert(sizeof...(Args) == 0, "the class has no Ctor taking these arguments");
    return object;
}

template <typename T> inline System::Object* Box(const T& value)
{
    return ToObject(value);
}

// The boxed value as T; raises InvalidCastException for another class or null.
template <typename T> T Unbox(System::Object* boxed);

template <typename T> inline bool IsInstance(const System::Object* object)
{
    return object != nullptr && ObjectIsInstanceOf(object, ClassOf<T>());
}

// The object viewed as T (a class or interface), or null when it is not one.
template <typename T> inline T* As(System::Object* object)
{
    return IsInstance<T>(object) ? reinterpret_cast<T*>(object) : nullptr;
}

[[noreturn]] void RaiseInvalidCast(const System::Object* object, const Class* target);

// The object viewed as T; null stays null; raises InvalidCastException otherwise.
template <typename T> inline T* Cast(System::Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (!ObjectIsInstanceOf(object, ClassOf<T>()))
        RaiseInvalidCast(object, ClassOf<T>());
    return reinterpret_cast<T*>(object);
}

template <typename T> T Unbox(System::Object* boxed)
{
    Class* klass = ClassOf<T>();
    if (boxed == nullptr || ObjectGetClass(boxed) != klass)
        RaiseInvalidCast(boxed, klass);
    T value;
    std::memcpy(static_cast<void*>(&value), ValueUnbox(boxed), sizeof(T));
    return value;
}

template <typename E> inline Array<E>* NewArray(uintptr_t length)
{
    return static_cast<Array<E>*>(ArrayNew(ElementClassOf<E>(), length));
}

// A new array holding a copy of plain elements (numbers, bytes).
template <typename E> inline Array<E>* NewArrayCopy(const E* elements, uintptr_t length)
{
    static_assert(std::is_trivially_copyable_v<E>, "plain elements only");
    Array<E>* array = NewArray<E>(length);
    if (length != 0)
        std::memcpy(static_cast<void*>(array->Data()), elements, length * sizeof(E));
    return array;
}

// Raises a new exception of class T with the message.
template <typename T> [[noreturn]] inline void Throw(const char* message = nullptr)
{
    Raise(ExceptionNew(ClassOf<T>(), message));
}

// ---- Naming members once ----------------------------------------------------------

// One function of an overload set of class C, picked by its signature:
// Overload<Component, Component*(System::Type*)>(&Component::GetComponent).
template <typename C, typename Signature> constexpr Signature C::*Overload(Signature C::*member)
{
    return member;
}
template <typename C, typename Signature> constexpr Signature* Overload(Signature* function)
{
    return function;
}

// Describe entries named after their member, inside a Describe that says
// `using Self = <the class>;`. Optional arguments are the entry's flags.
#define RI2VAR_FIELD(member, ...) Field<&Self::member>(#member __VA_OPT__(, ) __VA_ARGS__)
#define RI2VAR_STATIC_FIELD(member, ...) StaticField<&Self::member>(#member __VA_OPT__(, ) __VA_ARGS__)
#define RI2VAR_METHOD(member, ...) Method<&Self::member>(#member __VA_OPT__(, ) __VA_ARGS__)
#define RI2VAR_VIRTUAL(member, ...) Virtual<&Self::member>(#member __VA_OPT__(, ) __VA_ARGS__)
#define RI2VAR_OVERRIDE(member, ...) Override<&Self::member>(#member __VA_OPT__(, ) __VA_ARGS__)
// A public method of an overload set; the remaining arguments are its signature.
#define RI2VAR_OVERLOAD(member, ...) Method<::ri2var::Overload<Self, __VA_ARGS__>(&Self::member)>(#member)

// ---- Describing a class -----------------------------------------------------------

AttributeArgument MakeAttributeArgument(bool value);
AttributeArgument MakeAttributeArgument(int64_t value);
AttributeArgument MakeAttributeArgument(double value);
AttributeArgument MakeAttributeArgument(const char* value);
AttributeArgument MakeAttributeArgument(Class* type);

// An attribute argument naming a type (typeof(T) in the attribute's declaration);
// pass nullptr for a null type.
template <typename T> struct TypeArgument
{
    static Class* Resolve() { return ClassOf<T>(); }
};

template <typename V> inline AttributeArgument AttributeArgumentOf(const V& value)
{
    if constexpr (std::is_same_v<V, std::nullptr_t>)
        return MakeAttributeArgument(static_cast<Class*>(nullptr));
    else if constexpr (requires { V::Resolve(); })
        return MakeAttributeArgument(V::Resolve());
    else if constexpr (std::is_same_v<V, bool>)
        return MakeAttributeArgument(value);
    else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
        return MakeAttributeArgument(int64_t(value));
    else if constexpr (std::is_floating_point_v<V>)
        return MakeAttributeArgument(double(value));
    else
        return MakeAttributeArgument(static_cast<const char*>(value));
}

template <auto Member> struct MemberTraits;
template <typename C, typename M, M C::*Member> struct MemberTraits<Member>
{
    using Owner = C;
    using Value = M;
    static int32_t Offset()
    {
        alignas(C) unsigned char storage[sizeof(C)];
        C* object = reinterpret_cast<C*>(storage);
        return int32_t(reinterpret_cast<unsigned char*>(&(object->*Member)) - storage);
    }
};

template <typename T> class ClassBuilder
{
public:
    explicit ClassBuilder(Class* klass) : m_Class(klass) {}
    Class* GetClass() const { return m_Class; }

    // Top-level classes: namespace and name; nested classes: the name only.
    ClassBuilder& Name(const char* nameSpace, const char* name)
    {
        // Built, then moved: assigning a C string here trips a false GCC 12 warning.
        m_Class->nameSpace = std::string(nameSpace);
        m_Class->name = std::string(name);
        return *this;
    }

    template <typename P> ClassBuilder& Parent()
    {
        if constexpr (ManagedReferenceType<T>)
            static_assert(std::is_base_of_v<P, T>, "the C++ struct must derive from its managed parent");
        m_Class->parent = ClassOf<P>();
        return *this;
    }

    template <typename I> ClassBuilder& Implements()
    {
        m_Class->interfaces.push_back(ClassOf<I>());
        return *this;
    }

    template <typename N> ClassBuilder& Nested()
    {
        Class* nested = ClassOf<N>();
        nested->nestingClass = m_Class;
        if ((nested->typeAttributes & 0x7) == kTypePublic)
            nested->typeAttributes = (nested->typeAttributes & ~0x7u) | kTypeNestedPublic;
        m_Class->nestedTypes.push_back(nested);
        return *this;
    }

    ClassBuilder& TypeAttributes(uint32_t attributes)
    {
        m_Class->typeAttributes = attributes;
        return *this;
    }
    ClassBuilder& Serializable()
    {
        m_Class->typeAttributes |= kTypeSerializable;
        return *this;
    }
    ClassBuilder& Abstract()
    {
        m_Class->typeAttributes |= kTypeAbstract;
        return *this;
    }
    ClassBuilder& Sealed()
    {
        m_Class->typeAttributes |= kTypeSealed;
        return *this;
    }
    ClassBuilder& Interface()
    {
        m_Class->isInterface = true;
        m_Class->parent = nullptr;
        m_Class->typeAttributes |= kTypeInterface | kTypeAbstract;
        return *this;
    }
    // The type-kind code, for the class library's special classes.
    ClassBuilder& Kind(int32_t kind)
    {
        m_Class->byvalType.kind = kind;
        m_Class->byrefType.kind = kind;
        m_Class->isPrimitive = kind >= kTypeKindBoolean && kind <= kTypeKindDouble;
        return *this;
    }
    // A generic instance (named like its definition, for example "List`1") with
    // the C++ types of its arguments.
    template <typename... Arguments> ClassBuilder& GenericInstance()
    {
        m_Class->isGenericInstance = true;
        m_Class->genericArguments = {ElementClassOf<Arguments>()...};
        m_Class->genericDefinition = FindGenericDefinition(m_Class->nameSpace.c_str(), m_Class->name.c_str());
        return *this;
    }

    template <typename A, typename... Args> ClassBuilder& ClassAttribute(const Args&... arguments)
    {
        m_Class->attributes.push_back(CustomAttribute{ClassOf<A>(), {AttributeArgumentOf(arguments)...}});
        return *this;
    }

    // Applies to a parameter (by position) of the method declared last.
    template <typename A, typename... Args>
    ClassBuilder& ParameterAttribute(int32_t position, const Args&... arguments)
    {
        if (m_LastMethod == nullptr || position < 0 || size_t(position) >= m_LastMethod->parameters.size())
            FailDeclaration("ParameterAttribute must follow a method with that parameter in class",
                            m_Class->name.c_str());
        m_LastMethod->parameterAttributes.resize(m_LastMethod->parameters.size());
        m_LastMethod->parameterAttributes[size_t(position)].push_back(
            CustomAttribute{ClassOf<A>(), {AttributeArgumentOf(arguments)...}});
        return *this;
    }

    // Applies to the field or method declared last.
    template <typename A, typename... Args> ClassBuilder& Attribute(const Args&... arguments)
    {
        if (m_LastAttributes == nullptr)
            FailDeclaration("Attribute must follow a field or method of class", m_Class->name.c_str());
        m_LastAttributes->push_back(CustomAttribute{ClassOf<A>(), {AttributeArgumentOf(arguments)...}});
        return *this;
    }

    template <auto Member> ClassBuilder& Field(const char* name, uint32_t flags = kFieldPublic)
    {
        using Traits = MemberTraits<Member>;
        static_assert(std::is_same_v<typename Traits::Owner, T>, "declare a field in the class that holds it");
        auto* field = new ri2var::Field;
        field->name = std::string(name);
        field->type = TypeOf<typename Traits::Value>();
        field->parent = m_Class;
        field->offset = Traits::Offset() + (ManagedReferenceType<T> ? 0 : kObjectHeaderSize);
        field->size = int32_t(sizeof(typename Traits::Value));
        field->flags = flags & ~uint32_t(kFieldStatic);
        return AddField(field);
    }

    template <auto Address> ClassBuilder& StaticField(const char* name, uint32_t flags = kFieldPublic)
    {
        using V = std::remove_pointer_t<decltype(Address)>;
        auto* field = new ri2var::Field;
        field->name = std::string(name);
        field->type = TypeOf<std::remove_cv_t<V>>();
        field->parent = m_Class;
        field->size = int32_t(sizeof(V));
        field->flags = flags | kFieldStatic;
        field->staticAddress = const_cast<void*>(static_cast<const void*>(Address));
        return AddField(field);
    }

    // A method; a plain function pointer declares a static method.
    template <auto Fn> ClassBuilder& Method(const char* name, uint32_t flags = kMethodPublic)
    {
        return AddMethod<Fn>(name, flags, false);
    }
    // A virtual method with a new slot.
    template <auto Fn> ClassBuilder& Virtual(const char* name, uint32_t flags = kMethodPublic)
    {
        return AddMethod<Fn>(name, flags | kMethodVirtual | kMethodNewSlot, false);
    }
    // Replaces the implementation of a base class's virtual method of the same name and parameters.
    template <auto Fn> ClassBuilder& Override(const char* name, uint32_t flags = kMethodPublic)
    {
        return AddMethod<Fn>(name, flags | kMethodVirtual, true);
    }
    template <auto Fn> ClassBuilder& Constructor(uint32_t flags = kMethodPublic)
    {
        return AddMethod<Fn>(".ctor", flags | kMethodSpecialName, false);
    }
    // An open generic method: visible to reflection, never invoked.
    ClassBuilder& GenericMethodDefinition(const char* name, int32_t parameterCount, uint32_t flags = kMethodPublic)
    {
        auto* method = new ri2var::Method;
        method->name = std::string(name);
        method->klass = m_Class;
        method->returnType = TypeOf<VoidType>();
        method->parameters.assign(size_t(parameterCount), TypeOf<System::Object*>());
        method->flags = flags;
        method->isGenericDefinition = true;
        m_Class->methods.push_back(method);
        m_LastAttributes = &method->attributes;
        m_LastMethod = method;
        return *this;
    }

    // Used by the runtime around the description.
    void Begin()
    {
        BeginClassDescription(m_Class);
        if constexpr (ManagedReferenceType<T>)
        {
            m_Class->instanceSize = int32_t(sizeof(T));
            if constexpr (!std::is_same_v<T, System::Object>)
                m_Class->parent = ClassOf<System::Object>();
        }
        else
        {
            m_Class->isValueType = true;
            m_Class->valueSize = std::is_same_v<T, VoidType> ? 0 : int32_t(sizeof(T));
            m_Class->instanceSize = kObjectHeaderSize + m_Class->valueSize;
            m_Class->alignment = int32_t(alignof(T));
            m_Class->typeAttributes |= kTypeSealed;
            if constexpr (std::is_enum_v<T>)
            {
                m_Class->isEnum = true;
                m_Class->parent = ClassOf<System::Enum>();
                m_Class->enumUnderlyingClass = ClassOf<std::underlying_type_t<T>>();
            }
            else
                m_Class->parent = ClassOf<System::ValueType>();
        }
    }
    void End() { EndClassDescription(m_Class); }

private:
    ClassBuilder& AddField(ri2var::Field* field)
    {
        m_Class->fields.push_back(field);
        m_LastAttributes = &field->attributes;
        m_LastMethod = nullptr;
        return *this;
    }

    template <auto Fn> ClassBuilder& AddMethod(const char* name, uint32_t flags, bool isOverride)
    {
        using Traits = FunctionTraits<decltype(Fn)>;
        if constexpr (Traits::kIsMember)
            static_assert(std::is_same_v<typename Traits::Owner, T>, "declare a method in its own class");
        else
            flags |= kMethodStatic;
        auto* method = new ri2var::Method;
        method->name = std::string(name);
        method->klass = m_Class;
        method->flags = flags;
        method->isOverride = isOverride;
        method->returnType = TypeOf<typename Traits::Result>();
        FillParameters(method, static_cast<typename Traits::Arguments*>(nullptr));
        if (m_Class->isInterface)
            method->flags |= kMethodVirtual | kMethodAbstract;
        else
        {
            method->invoker = &MethodGlue<Fn>::Invoke;
            method->thunk = reinterpret_cast<void*>(&MethodGlue<Fn>::Thunk);
        }
        MethodHandle<Fn>::method.store(method, std::memory_order_release);
        m_Class->methods.push_back(method);
        m_LastAttributes = &method->attributes;
        m_LastMethod = method;
        return *this;
    }

    template <typename... A> static void FillParameters(ri2var::Method* method, std::tuple<A...>*)
    {
        method->parameters = {TypeOf<A>()...};
    }

    Class* m_Class;
    std::vector<CustomAttribute>* m_LastAttributes = nullptr;
    ri2var::Method* m_LastMethod = nullptr;
};

// The built-in classes of C++ types without a Describe of their own.
void Describe(ClassBuilder<VoidType>& c);
void Describe(ClassBuilder<bool>& c);
void Describe(ClassBuilder<char16_t>& c);
void Describe(ClassBuilder<int8_t>& c);
void Describe(ClassBuilder<uint8_t>& c);
void Describe(ClassBuilder<int16_t>& c);
void Describe(ClassBuilder<uint16_t>& c);
void Describe(ClassBuilder<int32_t>& c);
void Describe(ClassBuilder<uint32_t>& c);
void Describe(ClassBuilder<int64_t>& c);
void Describe(ClassBuilder<uint64_t>& c);
void Describe(ClassBuilder<float>& c);
void Describe(ClassBuilder<double>& c);
void Describe(ClassBuilder<void*>& c);

template <typename T> inline void RunDescription(ClassBuilder<T>& builder)
{
    if constexpr (requires { T::Describe(builder); })
        T::Describe(builder);
    else
        Describe(builder); // an enum's or primitive's free Describe
}

void CheckDeclaredName(const Class* klass, const char* nameSpace, const char* name);

template <typename T> Class* DescribeClass()
{
    if constexpr (IsArrayView<T>::value)
    {
        Class* klass = ArrayClassGet(ElementClassOf<typename IsArrayView<T>::Element>(), 1);
        ClassHandle<T>::klass.store(klass, std::memory_order_release);
        return klass;
    }
    else
    {
        MetadataLock lock;
        Class* klass = ClassHandle<T>::klass.load(std::memory_order_relaxed);
        if (klass == nullptr)
        {
            klass = NewClass();
            ClassHandle<T>::klass.store(klass, std::memory_order_release);
        }
        if (klass->state.load(std::memory_order_relaxed) == kClassShell)
        {
            ClassBuilder<T> builder(klass);
            builder.Begin();
            RunDescription(builder);
            builder.End();
            if constexpr (DeclaredByName<T>)
                CheckDeclaredName(klass, DeclaredName<T>::kNameSpace, DeclaredName<T>::kName);
        }
        return klass;
    }
}

// ---- Assemblies -------------------------------------------------------------------

class AssemblyBuilder
{
public:
    explicit AssemblyBuilder(Image* image) : m_Image(image) {}
    Image* GetImage() const { return m_Image; }

    template <typename T> AssemblyBuilder& Add()
    {
        AddClass(ClassOf<T>());
        return *this;
    }
    AssemblyBuilder& AddClass(Class* klass);
    // A generic type definition ("List`1"): found by name, never instantiated; its
    // instances are the C++ template's instantiations.
    Class* AddGenericDefinition(const char* nameSpace, const char* name, int32_t arity);

private:
    Image* m_Image;
};

struct AssemblyDefinition
{
    const char* fileName;
    void (*describe)(AssemblyBuilder& assembly);
};

} // namespace ri2var
