/*
 * Turns a script class into a table of the methods the engine may call on it, and shares that
 * table by reference count. A build first classifies the class, then looks up each wanted name in
 * a map of its instance methods and passes the match through a signature check that returns the
 * method or null. Fixed entries take names and checkers from a process-wide slot table, message
 * entries from the message dispatch table. Both tables and the RPC callback are read during the
 * build, so they must be set up before it; later changes do not reach existing caches.
 */
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationCommands.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingLookup.h"

#include <cstring>
#include <map>
#include <vector>

namespace
{
// ---- Method slots ----

struct MethodSlot
{
    // Null marks a slot that nobody has filled, which the build skips. Only the pointer is stored,
    // so the text must outlive every later build.
    const char* name = nullptr;
    // Null selects the default rule in FixedEntryMethod: no parameters, and no coroutine except
    // for Start and Main. A checker replaces that rule entirely, including the coroutine test.
    ScriptMethodChecker checker = nullptr;
};

// Compares characters, because a slot's name and the scripting runtime's name are different
// pointers to equal text. Ordering by pointer would make the lookups miss.
struct MethodNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using MethodNameMap = std::map<const char*, ScriptingMethodPtr, MethodNameLess>;

// Null until a module sets it; ReportRPCMethods then does nothing.
constinit RPCMethodCallback gRPCMethodCallback = nullptr;

// Entries looked up by name; the checkers of the fixed table are set below.
ScriptingMethodPtr CheckOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* behaviour);
ScriptingMethodPtr CheckOnSerializeNetworkView(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* behaviour);
ScriptingMethodPtr CheckOnNetworkInstantiate(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* behaviour);
ScriptingMethodPtr CheckOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* behaviour);

// The position is the ScriptMethodIndex value, so the order must follow that enum. The 22 rows
// fill slots 0 to 21; the rest start with a null name. Start and Main appear twice on purpose:
// slots 5 and 6 take the plain form only, slots 11 and 12 also take the coroutine form.
MethodSlot gMethodSlots[kScriptMethodSlotCount] = {
    {"Update"},
    {"LateUpdate"},
    {"FixedUpdate"},
    {"Awake"},
    {"__internalAwake"},
    {"Start"},
    {"Main"},
    {"OnRenderObject"},
    {"OnEnable"},
    {"OnDisable"},
    {"OnDisableINTERNAL"},
    {"Start"},
    {"Main"},
    {"OnRenderImage", &CheckOnRenderImage},
    {"OnDrawGizmos"},
    {"OnGUI"},
    {"OnValidate"},
    {"OnSerializeNetworkView", &CheckOnSerializeNetworkView},
    {"OnNetworkInstantiate", &CheckOnNetworkInstantiate},
    {"OnDestroy"},
    {"OnAudioFilterRead", &CheckOnAudioFilterRead},
    {"OnDidApplyAnimationProperties"},
};

// ---- Helpers ----

int32_t MonoManagerInstanceID()
{
    // The manager may not exist yet when an error is logged; the identifier is then 0.
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetInstanceID() : 0;
}

int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// A signature error: a script error naming the script manager as its identifier.
void LogScriptError(const std::string& message, Object* behaviour)
{
    LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeScripting, InstanceIDOf(behaviour),
               MonoManagerInstanceID());
}

ScriptingClassPtr SystemObjectClass()
{
    return GetCommonScriptingClasses().object;
}

ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int32_t index)
{
    return ScriptingClassFromType(ScriptingMethodGetParameterType(method, index));
}

// ---- Checks of special methods ----

ScriptingMethodPtr CheckOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* behaviour)
{
    ScriptingClassPtr renderTexture = GetCoreScriptingClasses().renderTexture;
    return CheckMethodParameters(method, klass, renderTexture, renderTexture, behaviour) ? method : nullptr;
}

// Two signatures are legal: the stream alone, or the stream followed by the message info. Any
// count other than 1 goes to the two-parameter check, so a method with 0 or 3 parameters is
// reported as needing exactly 2.
ScriptingMethodPtr CheckOnSerializeNetworkView(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* behaviour)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const bool accepted =
        ScriptingMethodGetParameterCount(method) == 1
            ? CheckMethodParameters(method, klass, core.bitStream, behaviour)
            : CheckMethodParameters(method, klass, core.bitStream, core.networkMessageInfo, behaviour);
    return accepted ? method : nullptr;
}

ScriptingMethodPtr CheckOnNetworkInstantiate(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* behaviour)
{
    return CheckMethodParameters(method, klass, GetCoreScriptingClasses().networkMessageInfo, behaviour) ? method
                                                                                                         : nullptr;
}

ScriptingMethodPtr CheckOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* behaviour)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    return CheckMethodParameters(method, klass, common.floatSingleArray, common.int32, behaviour) ? method : nullptr;
}

// ---- Method lookup ----

// Own methods of the class and then of each base up to and including
// RovedEngine.Object, each class's in declaration order.
std::vector<ScriptingMethodPtr> CollectMethods(ScriptingClassPtr klass)
{
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    std::vector<ScriptingMethodPtr> methods;
    std::vector<ScriptingMethodPtr> own;
    // The most derived class comes first in the result; BuildMethodNameMap depends on that order.
    for (ScriptingClassPtr current = klass; current != nullptr; current = ScriptingClassGetParent(current))
    {
        own.clear();
        ScriptingClassGetMethods(current, own);
        methods.insert(methods.end(), own.begin(), own.end());
        // Tested after the insert, so the engine base class still contributes its own methods
        // while its parents do not. If that class is null nothing matches, and the walk runs to
        // the root of the hierarchy.
        if (current == engineObject)
            break;
    }
    return methods;
}

// Walked from the most basic class: a derived class's method hides a base
// method of the same name, and the first declared of a class's overloads wins.
MethodNameMap BuildMethodNameMap(ScriptingClassPtr klass)
{
    const std::vector<ScriptingMethodPtr> methods = CollectMethods(klass);
    MethodNameMap map;
    // Each assignment overwrites the previous one, so the last visited wins. With the list
    // Derived.Foo(int), Derived.Foo(), Base.Foo(), the reverse walk stores Base.Foo(), then
    // Derived.Foo(), and ends with Derived.Foo(int). That one then faces the signature check, even
    // if another overload would have passed it.
    for (auto it = methods.rbegin(); it != methods.rend(); ++it)
    {
        // Static methods are left out before the name is stored, so a static method in a derived
        // class does not hide an instance method of its base.
        if (ScriptingMethodIsInstance(*it))
            map[ScriptingMethodGetName(*it)] = *it;
    }
    return map;
}

// Decides whether the method found for a fixed entry is kept. Null leaves the table entry empty,
// which callers see as the class not having the method.
ScriptingMethodPtr FixedEntryMethod(int32_t entry, ScriptingMethodPtr method, ScriptingClassPtr klass,
                                    Object* behaviour)
{
    const MethodSlot& slot = gMethodSlots[entry];
    if (slot.checker != nullptr)
        return slot.checker(method, klass, behaviour);
    if (ScriptingMethodGetParameterCount(method) != 0)
    {
        LogScriptError(std::string("Script error (") + ScriptingClassGetName(klass) + "): " + slot.name +
                           "() can not take parameters.",
                       behaviour);
        return nullptr;
    }
    if (ScriptingMethodReturnsEnumerator(method))
    {
        // Left empty without an error, because the same method is looked at again for kMethodStart
        // or kMethodMain, which accept it. A Start that returns an enumerator thus fills only
        // entry 11, while an ordinary Start fills both 5 and 11.
        if (entry == kMethodStartPlain || entry == kMethodMainPlain)
            return nullptr;
        if (entry == kMethodStart || entry == kMethodMain)
            return method;
        LogScriptError(std::string("Script error (") + ScriptingClassGetName(klass) + "): " + slot.name +
                           "() can not be a coroutine.",
                       behaviour);
        return nullptr;
    }
    return method;
}

// ---- Message methods ----

// The type name a message parameter must have: the managed class the message
// names, else the engine class of its class-ID code.
std::string MessageParameterTypeName(const MessageIdentifier& message)
{
    if (message.scriptParameterName != nullptr)
        return message.scriptParameterName;
    if (message.parameterClassID > 0 && message.parameterClassID < kScriptingParameterInt)
    {
        const char* name = Object::GetClassNameByClassID(message.parameterClassID);
        return name != nullptr ? name : "";
    }
    return "";
}

bool AcceptsMessageParameter(const MessageIdentifier& message, ScriptingClassPtr parameter)
{
    // A mismatch here is not final: the parameter can still pass one of the tests below.
    if (message.scriptParameterName != nullptr)
    {
        ScriptingImagePtr engine = ScriptingGetImageByFileName(kEngineAssembly);
        if (engine != nullptr &&
            parameter == ScriptingClassFromName(engine, "RovedEngine", message.scriptParameterName))
            return true;
    }
    // System.Object can receive any argument, so it fits whatever the message carries.
    if (parameter == SystemObjectClass())
        return true;
    const int32_t code = message.parameterClassID;
    if (code == kScriptingParameterAnyObject)
        return true;
    if (code > 0 && code < kScriptingParameterInt)
    {
        // -1 means the parameter's class has no engine class ID, so it is ruled out before the
        // hierarchy is asked.
        const int32_t parameterClassID = GetClassIDOfScriptingClass(parameter);
        return parameterClassID != -1 && Object::IsDerivedFromClassID(code, parameterClassID);
    }
    if (code >= kScriptingParameterInt)
    {
        // Codes from kScriptingParameterInt upwards need an exact match with the ID the script
        // manager gives the parameter's class; inheritance plays no part. Without a manager the
        // parameter is refused.
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr && manager->GetClassIDForClass(parameter) == code;
    }
    return false;
}

ScriptingMethodPtr MessageEntryMethod(const MessageIdentifier& message, ScriptingMethodPtr method,
                                      ScriptingClassPtr klass, Object* behaviour)
{
    const char* name = message.messageName;
    // Only a warning: the method goes on through the checks below and can still be kept.
    if (std::strcmp(name, "OnLevelWasLoaded") == 0)
    {
        LogMessage(Format("%s was found on %s\n%s", name, ScriptingClassGetName(klass),
                          "This message has been deprecated and will be removed in a later version of Roved.\nAdd a "
                          "delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has "
                          "completed"),
                   kLogModeWarning, InstanceIDOf(behaviour));
    }
    const std::string prefix = std::string("Script error: ") + name + "\n";
    const char* suffix = "The message will be ignored.";
    const int32_t parameterCount = ScriptingMethodGetParameterCount(method);
    if (parameterCount >= 2)
    {
        LogScriptError(prefix + "The message must have 0 or 1 parameters.\n" + suffix, behaviour);
        return nullptr;
    }
    // A method without parameters passes for every message, even one that carries an argument;
    // only a declared parameter has to match.
    if (parameterCount == 1)
    {
        // 0 means the message carries no argument, so there is nothing to hand to the parameter.
        if (message.parameterClassID == 0)
        {
            LogScriptError(prefix + "The message may not have any parameters.\n" + suffix, behaviour);
            return nullptr;
        }
        if (!AcceptsMessageParameter(message, ParameterClass(method, 0)))
        {
            LogScriptError(prefix + "This message parameter has to be of type: " + MessageParameterTypeName(message) +
                               "\n" + suffix,
                           behaviour);
            return nullptr;
        }
    }
    return method;
}

// ---- RPC methods ----

void ReportRPCMethods(ScriptingClassPtr klass)
{
    ScriptingClassPtr rpc = GetCoreScriptingClasses().rpc;
    if (gRPCMethodCallback == nullptr || rpc == nullptr)
        return;
    // Uses the full method list and not the name map, so overloads and hidden base methods are
    // reported too, and one name can reach the callback several times.
    for (ScriptingMethodPtr method : CollectMethods(klass))
    {
        if (ScriptingMethodIsInstance(method) && ScriptingMethodHasAttribute(method, rpc))
            gRPCMethodCallback(ScriptingMethodGetName(method), method);
    }
}
} // namespace

// ---- Registration ----

void RegisterScriptMethodCacheEntry(int32_t entry, ScriptMethodChecker checker, const char* name)
{
    // Accepts 0 to 28, which includes the built-in slots: registering one of those replaces its
    // name and checker for later builds.
    ROVED_CHECK_VOID(entry >= 0 && entry < kScriptMethodCount, "Script method cache entry %d is out of range", entry);
    gMethodSlots[entry] = MethodSlot{name, checker};
}

void SetRPCMethodCallback(RPCMethodCallback callback)
{
    gRPCMethodCallback = callback;
}

// ---- Building and sharing caches ----

std::string ScriptTypeErrorMessage(int32_t scriptType, const char* className)
{
    // A null or empty class name is shown as "Unknown".
    const char* name = className != nullptr && className[0] != '\0' ? className : "Unknown";
    switch (scriptType)
    {
    case kScriptTypeNotDerived:
        return Format("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
    case kScriptTypeAbstract:
        return Format("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptTypeGeneric:
        return Format("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
    case kScriptTypeMissing:
        return "The referenced script on this Behaviour is missing!";
    // Also covers kScriptTypeNoClassInformation, which therefore gives an empty text.
    default:
        return "";
    }
}

// Returns a cache even for an unusable class, with the reason in scriptType. Those early returns
// leave the method table empty, so GetMethod gives null for every index and callers need no
// separate test.
MonoScriptCache* BuildScriptCache(ScriptingClassPtr klass, Object* behaviour)
{
    auto* cache = NewWithLabel<MonoScriptCache>(kMemScriptManager);
    cache->scriptClass = klass;
    if (klass == nullptr)
    {
        cache->scriptType = kScriptTypeMissing;
        return cache;
    }
    // Interfaces share the abstract type. This test comes before the generic one, so a class that
    // is both abstract and generic is reported as abstract.
    if (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass))
    {
        cache->scriptType = kScriptTypeAbstract;
        return cache;
    }
    if (ScriptingClassIsGenericDefinition(klass) || ScriptingClassIsGenericInstance(klass))
    {
        cache->scriptType = kScriptTypeGeneric;
        return cache;
    }
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, core.monoBehaviour))
        cache->scriptType = kScriptTypeMonoBehaviour;
    else if (core.scriptableObject != nullptr && ScriptingClassIsSubclassOf(klass, core.scriptableObject))
        cache->scriptType = kScriptTypeScriptableObject;
    else
    {
        cache->scriptType = kScriptTypeNotDerived;
        return cache;
    }

    const MessageDispatchTable& messages = GetMessageDispatchTable();
    const int32_t messageCount = messages.GetMessageCount();
    // Sized once for the messages known now. Message 3 lands at 29 + 3 = 32; the index of a
    // message added later falls outside the table and reads as null.
    cache->methodTable.resize(size_t(kScriptMethodCount + messageCount), nullptr);
    const MethodNameMap names = BuildMethodNameMap(klass);

    // Stops at 29, so the spare slot 29 of the name table is not read; in the method table that
    // index belongs to message 0.
    for (int32_t entry = 0; entry < kScriptMethodCount; ++entry)
    {
        const char* name = gMethodSlots[entry].name;
        if (name == nullptr)
            continue;
        auto found = names.find(name);
        if (found != names.end())
            cache->methodTable[size_t(entry)] = FixedEntryMethod(entry, found->second, klass, behaviour);
    }
    for (int32_t index = 0; index < messageCount; ++index)
    {
        const MessageIdentifier& message = messages.GetMessage(index);
        // The entry of a message not meant for scripts stays null, even if the class has a method
        // of that name.
        if ((message.options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        auto found = names.find(message.messageName);
        if (found != names.end())
            cache->methodTable[size_t(kScriptMethodCount + index)] =
                MessageEntryMethod(message, found->second, klass, behaviour);
    }
    // Reached only by classes of the two usable script types, once per cache built.
    ReportRPCMethods(klass);

    if (core.stateMachineBehaviour != nullptr)
        cache->isStateMachineBehaviour = ScriptingClassIsSubclassOf(klass, core.stateMachineBehaviour);
    if (core.sharedBetweenAnimatorsAttribute != nullptr)
        cache->sharedBetweenAnimators = ScriptingClassHasAttribute(klass, core.sharedBetweenAnimatorsAttribute);
    return cache;
}

// Does not retain what it finds, so the result may be borrowed from the manager or be a new cache
// holding its first reference. AcquireScriptCache settles that difference.
MonoScriptCache* GetScriptCache(ScriptingClassPtr klass, Object* behaviour)
{
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        if (MonoScriptCache* cache = manager->FindScriptCache(klass))
            return cache;
    }
    return BuildScriptCache(klass, behaviour);
}

MonoScriptCache* AcquireScriptCache(ScriptingClassPtr klass, Object* behaviour)
{
    MonoScriptCache* cache = GetScriptCache(klass, behaviour);
    // A new cache goes from 1 to 2: one reference for the manager, one for the caller. A cache
    // found in the manager gains just the caller's. Without a manager the count stays at 1, and
    // the caller's Release frees it.
    if (GetMonoManagerPtr() != nullptr)
        cache->RetainAndRegister();
    return cache;
}

// The cache owns its serialization programs, so they go with it.
MonoScriptCache::~MonoScriptCache()
{
    FreeSerializationCommandTable(serializationCommands.load(std::memory_order_acquire));
}

void MonoScriptCache::RetainAndRegister()
{
    refCount.fetch_add(1, std::memory_order_relaxed);
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->RegisterScriptCache(this);
}

void MonoScriptCache::Release()
{
    // Release ordering publishes this thread's writes, and acquire ordering lets the thread that
    // drops the last reference see those of the others before it deletes.
    const int32_t previous = refCount.fetch_sub(1, std::memory_order_acq_rel);
    if (previous > 1)
    {
        // When only the manager's reference is left, the manager drops its
        // registration, which releases that last reference.
        MonoManager* manager = GetMonoManagerPtr();
        // Compares the pointer, because another cache may be registered for the same class; that
        // registration must stay untouched.
        if (manager != nullptr && manager->FindScriptCache(scriptClass) == this)
            manager->ReleaseScriptCache(scriptClass);
        // The manager may have freed this cache in the call above, so no member may be used from
        // here on.
        return;
    }
    // The label must be the one BuildScriptCache allocated with.
    DeleteWithLabel(this, kMemScriptManager);
}

// ---- Parameter checks ----

bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected,
                           int32_t count, Object* behaviour)
{
    const char* className = ScriptingClassGetName(klass);
    const char* methodName = ScriptingMethodGetName(method);
    if (ScriptingMethodGetParameterCount(method) != count)
    {
        LogScriptError(Format("Script error (%s): %s.\n", className, methodName) +
                           Format("The function must have exactly %i parameters.\n", count) +
                           "The function will be ignored.",
                       behaviour);
        return false;
    }
    ScriptingClassPtr systemObject = SystemObjectClass();
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingClassPtr parameter = ParameterClass(method, i);
        // The test runs from the expected class to the declared one: a parameter may be a base of
        // what the engine passes, but not something more derived. With a null expected class only
        // System.Object is accepted.
        if (parameter == systemObject ||
            (expected[i] != nullptr && parameter != nullptr && ScriptingClassIsSubclassOf(expected[i], parameter)))
            continue;
        // The message lists every expected type, joined as "A and B", not just the one that
        // failed. The first mismatch ends the check, so a method logs one error at most.
        std::string types;
        for (int32_t j = 0; j < count; ++j)
        {
            if (j != 0)
                types += " and ";
            types += expected[j] != nullptr ? ScriptingClassGetName(expected[j]) : "";
        }
        LogScriptError(Format("Script error(%s): %s.\n", className, methodName) +
                           "The function parameters have to be of type: " + types + ".\n" +
                           "The function will be ignored.",
                       behaviour);
        return false;
    }
    return true;
}

// This and the following overloads pack their classes into a local array. The count passed on must
// equal the array's length, since the shared check reads that many elements.
bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr expected0,
                           Object* behaviour)
{
    const ScriptingClassPtr expected[] = {expected0};
    return CheckMethodParameters(method, klass, expected, 1, behaviour);
}

bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr expected0,
                           ScriptingClassPtr expected1, Object* behaviour)
{
    const ScriptingClassPtr expected[] = {expected0, expected1};
    return CheckMethodParameters(method, klass, expected, 2, behaviour);
}

bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr expected0,
                           ScriptingClassPtr expected1, ScriptingClassPtr expected2, Object* behaviour)
{
    const ScriptingClassPtr expected[] = {expected0, expected1, expected2};
    return CheckMethodParameters(method, klass, expected, 3, behaviour);
}

bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr expected0,
                           ScriptingClassPtr expected1, ScriptingClassPtr expected2, ScriptingClassPtr expected3,
                           Object* behaviour)
{
    const ScriptingClassPtr expected[] = {expected0, expected1, expected2, expected3};
    return CheckMethodParameters(method, klass, expected, 4, behaviour);
}
