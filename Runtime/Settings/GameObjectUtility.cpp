/*
 * Decides which components may join or leave a game object, and creates and destroys game objects
 * and components under those rules. An addition has two phases: CollectComponentsToAdd checks the
 * request and, recursively, whatever it requires, and only when all of that passes are the
 * components made and attached, requirements first. Destruction goes through a checking layer that
 * refuses unsuitable moments, then either removes one component or deactivates, marks and
 * batch-deletes a whole hierarchy. The class rules live in one shared set of tables, filled on
 * first use and also offered to the object model through a callback and a service object. Lookups
 * by tag, path and parent complete it.
 */
#include "Runtime/Settings/GameObjectUtility.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/BatchDelete.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
constexpr int32_t kMainCameraTag = 5;
constexpr int32_t kDeactivateForDestroy = 2;
// Tested as a bit of the hide flags, and only on persistent game objects; both conditions together
// make CollectComponentsToAdd refuse the addition.
constexpr uint32_t kGeneratedPrefabHideFlag = 8;
const char kDestroyedTwice[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kDestroyWhileActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";

// (A, B) pairs: a component of class A needs one of class B on its game object.
constexpr std::pair<int32_t, int32_t> kRequiredPairs[] = {
    {25, 4},    {33, 4},    {12, 4},    {15, 4},    {76, 4},    {198, 4},   {199, 4},   {20, 4},   {108, 4}, {212, 4},
    {54, 4},    {50, 4},    {53, 4},    {230, 4},   {230, 50},  {247, 50},  {133, 4},   {82, 4},   {81, 4},  {167, 4},
    {169, 180}, {168, 180}, {170, 180}, {164, 180}, {165, 180}, {166, 180}, {102, 4},   {102, 23}, {56, 4},  {57, 54},
    {75, 54},   {124, 20},  {92, 20},   {122, 4},   {223, 224}, {183, 4},   {183, 137},
};

// (A, B) pairs: a component of class A cannot join a game object with one of class B.
constexpr std::pair<int32_t, int32_t> kConflictingPairs[] = {
    {33, 102}, {102, 33}, {33, 212}, {23, 212}, {212, 33}, {212, 23}, {54, 50},  {54, 53},  {54, 230},
    {56, 50},  {56, 53},  {56, 230}, {57, 50},  {57, 53},  {57, 230}, {75, 50},  {75, 53},  {75, 230},
    {50, 54},  {50, 56},  {50, 57},  {50, 75},  {53, 54},  {53, 56},  {53, 57},  {53, 75},  {230, 54},
    {230, 56}, {230, 57}, {230, 75}, {246, 54}, {246, 56}, {246, 57}, {248, 54}, {248, 56}, {248, 248},
};

// Classes of which one game object may hold several. Unlike the pairs above, an entry is matched
// exactly and is not extended to derived classes, so a subclass needs its own number here.
constexpr int32_t kMultipleAllowed[] = {231, 232, 255, 256, 233, 254, 257, 234, 235, 247, 59, 138, 144, 153,
                                        145, 82,  191, 45,  114, 148, 65,  135, 136, 64,  58, 61,  68,  60};

// The rule tables in the form used for queries. The two maps go from a class to the B side of its
// pairs; a class without pairs has no key at all, and Lookup covers that case.
struct ComponentRequirementTables
{
    std::map<int32_t, dynamic_array<int32_t>> required;
    std::map<int32_t, dynamic_array<int32_t>> conflicts;
    std::vector<int32_t> multipleAllowed;
    // Tells tables that merely exist from tables that are filled. CreateRules leaves it false, and
    // the first query through GetRules does the filling.
    bool built = false;
};
ComponentRequirementTables* gRules;
// Lookup returns a reference, so it needs an empty list that lives as long as the program for
// classes without rules.
const dynamic_array<int32_t> kNoClasses;

// Declared ahead because the registration takes the addresses of both functions and GetRules calls
// the first one.
void CreateRules(void*);
void DestroyRules(void*);
[[maybe_unused]] const int gRulesRegistration = (RegisterStaticInitAndCleanup(&CreateRules, &DestroyRules, 0), 0);

// Filling waits for the first query because EnterPair asks for the classes registered below A. A
// class registered after that is not in the tables until BuildComponentRequirementMaps runs again.
ComponentRequirementTables& GetRules()
{
    if (gRules == nullptr)
        CreateRules(nullptr);
    if (!gRules->built)
        BuildComponentRequirementMaps();
    return *gRules;
}

// Adapts the lookup to the callback that CreateRules installs. The pointer is never null: a class
// without conflicts yields the address of the shared empty list.
const dynamic_array<int32_t>* ConflictsForGameObject(int32_t classID)
{
    return &GetConflictingComponents(classID);
}

// What scene objects reach through the object model's utility interface.
class GameObjectUtilityService : public IGameObjectUtility
{
public:
    Roved::Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                   std::string* error) override
    {
        // The leading :: picks the free function. Without it the name would resolve to this member
        // and the call would recurse without end; the two methods below need it for the same
        // reason.
        return ::AddComponent(gameObject, classID, scriptClass, error);
    }
    GameObject* CreateGameObject(const char* name, const char* const* componentNames) override
    {
        return ::CreateGameObject(name, componentNames);
    }
    void DestroyObjectWithChecks(Object* object, bool force) override { ::DestroyObjectWithChecks(object, force); }
};
GameObjectUtilityService gService;

void CreateRules(void*)
{
    // Both the static initialisation callback and an early query can get here, so tables that
    // already exist are kept.
    if (gRules == nullptr)
        gRules = NewWithLabel<ComponentRequirementTables>(kMemBaseObject);
    SetConflictingClassesFunction(&ConflictsForGameObject);
    // A service installed by someone else stays in place, and DestroyRules likewise takes back
    // only this one.
    if (GetGameObjectUtility() == nullptr)
        SetGameObjectUtility(&gService);
}

void DestroyRules(void*)
{
    if (GetGameObjectUtility() == &gService)
        SetGameObjectUtility(nullptr);
    SetConflictingClassesFunction(nullptr);
    DeleteWithLabel(gRules, kMemBaseObject);
    // A query after the cleanup finds null here and creates the tables anew instead of reading
    // freed memory.
    gRules = nullptr;
}

// Enters the pair for A and for every registered class below A.
void EnterPair(std::map<int32_t, dynamic_array<int32_t>>& table, int32_t a, int32_t b)
{
    table[a].push_back(b);
    dynamic_array<int32_t> derived(kMemTempAlloc);
    Object::CollectDerivedClassIDs(a, derived, false);
    for (int32_t classID : derived)
    {
        // A itself was entered above the loop; the test keeps it from getting B twice should the
        // collected list contain it.
        if (classID != a)
            table[classID].push_back(b);
    }
}

// Uses find and not the index operator, so asking about an unknown class adds no empty entry. The
// reference points into the table and is valid until the tables are rebuilt or destroyed.
const dynamic_array<int32_t>& Lookup(const std::map<int32_t, dynamic_array<int32_t>>& table, int32_t classID)
{
    auto found = table.find(classID);
    return found != table.end() ? found->second : kNoClasses;
}

std::string ClassName(int32_t classID)
{
    return Object::GetClassNameByClassID(classID);
}

// One component to create: an engine class, or the script component with a class.
struct ComponentToAdd
{
    int32_t classID;
    ScriptingClassPtr scriptClass;
};

bool HasComponentDerivedFrom(GameObject& gameObject, int32_t classID)
{
    return gameObject.QueryComponentDerivedFrom(classID) != nullptr;
}

// The counterpart of HasComponentDerivedFrom for components that are accepted but not yet
// attached. Both must be asked to know what the game object will hold after the addition.
bool PendingDerivesFrom(const std::vector<ComponentToAdd>& pending, int32_t classID)
{
    return std::any_of(pending.begin(), pending.end(),
                       [&](const ComponentToAdd& entry)
                       { return Object::IsDerivedFromClassID(entry.classID, classID); });
}

// A required class can be created automatically only when it is registered and not abstract.
// Otherwise the message leaves the choice to the user by naming the candidates below it: with two
// of them, X and Y, the text reads 'X' or 'Y'.
bool CheckRequiredClassIsConcrete(GameObject& gameObject, int32_t classID, std::string* error)
{
    const RTTI* type = Object::GetRTTIByClassID(classID);
    if (type != nullptr && !type->isAbstract)
        return true;
    dynamic_array<int32_t> concrete(kMemTempAlloc);
    Object::CollectDerivedClassIDs(classID, concrete, true);
    std::string candidates;
    for (int32_t candidate : concrete)
    {
        if (!candidates.empty())
            candidates += " or ";
        candidates += '\'';
        candidates += ClassName(candidate);
        candidates += '\'';
    }
    if (error != nullptr)
        *error = Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                        candidates.c_str(), gameObject.GetName());
    return false;
}

// Declared ahead because it and CollectScriptRequirements call each other: a script may require
// components that have requirements of their own.
bool CollectComponentsToAdd(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                            std::vector<ComponentToAdd>& toAdd, std::vector<ComponentToAdd>& pending,
                            std::string* error);

// Null for engine components. IsOrDerives answers false for a null class, so callers can pass the
// result on without testing it.
ScriptingClassPtr ScriptClassOf(const Roved::Component& component)
{
    return component.IsMonoBehaviour() ? static_cast<const MonoBehaviour&>(component).GetScriptClass() : nullptr;
}

bool IsOrDerives(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
}

// The managed class of an entry: its script class, or the one registered for its ClassID.
ScriptingClassPtr ManagedClassOf(const ComponentToAdd& entry)
{
    if (entry.scriptClass != nullptr)
        return entry.scriptClass;
    // An entry for an engine component carries no script class. The class registered for its ID
    // lets a script's requirement, which names a managed type, be compared with it.
    MonoManager* mono = GetMonoManagerPtr();
    return mono != nullptr ? mono->GetClassForClassID(entry.classID) : nullptr;
}

// A static helper of the managed engine taking the script's System.Type; null
// when the helper is not there.
ScriptingObjectPtr AskAttributeHelper(ScriptingMethodPtr method, ScriptingClassPtr scriptClass)
{
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(ScriptingClassGetSystemType(scriptClass)));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // An exception thrown by the helper counts as no answer, so it does not make the addition
    // fail.
    return exception == nullptr ? result : nullptr;
}

// The class of the script's hierarchy that a game object may carry only once, or null.
ScriptingClassPtr GetClassDisallowingMultipleInclusion(const CoreScriptingClasses& core, ScriptingClassPtr scriptClass)
{
    auto* type = reinterpret_cast<ScriptingSystemTypeObjectPtr>(
        AskAttributeHelper(core.attributeHelperEngineGetParentTypeDisallowingMultipleInclusion, scriptClass));
    // Null stands for no restriction, whether the helper is absent, threw or found no such class.
    // CollectScriptRequirements then skips its search for an existing component.
    return type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
}

// Whether the component is, or derives from, the managed class: a script by its
// class, an engine component by the managed class registered for its ClassID.
bool ComponentMatchesScriptingClass(Roved::Component& component, ScriptingClassPtr klass, MonoManager& mono)
{
    ScriptingClassPtr componentClass = ScriptClassOf(component);
    if (componentClass == nullptr)
        componentClass = mono.GetClassForClassID(component.GetClassIDFromFlags());
    return IsOrDerives(componentClass, klass);
}

// Words the refusal for a script whose type is not kScriptTypeMonoBehaviour. The order sets the
// priority: a file name mismatch (-3) is reported even for an editor script, while an editor
// script that is also abstract is reported as an editor script.
std::string ScriptStateMessage(const MonoScript& script)
{
    const char* name = script.GetName();
    switch (script.GetScriptType())
    {
    case -3:
        return Format("Can't add script behaviour %s. The scripts file name does not match the name of the class "
                      "defined in the script!",
                      name);
    default:
        break;
    }
    if (script.IsEditorScript())
        return Format("Can't add script behaviour %s because it is an editor script. To attach a script it needs to "
                      "be outside the 'Editor' folder.",
                      name);
    switch (script.GetScriptType())
    {
    case -5:
        return Format("Can't add script behaviour %s. The script can't be an interface!", name);
    case kScriptTypeAbstract:
        return Format("Can't add script behaviour %s. The script class can't be abstract!", name);
    case kScriptTypeNoClassInformation:
        return Format("Script %s has not finished compilation yet. Please wait until compilation of the script has "
                      "finished and try again.",
                      name);
    case kScriptTypeGeneric:
        return Format("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
    default:
        return Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
}

// The steps only script components have: the script's own state, the class that
// may appear once per game object, and the components the script requires.
bool CollectScriptRequirements(GameObject& gameObject, ScriptingClassPtr scriptClass,
                               std::vector<ComponentToAdd>& toAdd, std::vector<ComponentToAdd>& pending,
                               std::string* error)
{
    auto fail = [&](const std::string& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };
    MonoManager* mono = GetMonoManagerPtr();
    // An entry without a script class, or a run without a script manager, has nothing to check
    // here and passes.
    if (scriptClass == nullptr || mono == nullptr)
        return true;
    // A class for which no MonoScript is found is not refused; ProduceAndAttachComponent then
    // binds it directly by its class.
    MonoScript* script = mono->FindScriptForClass(scriptClass);
    if (script != nullptr && script->GetScriptType() != kScriptTypeMonoBehaviour)
        return fail(ScriptStateMessage(*script));

    const CoreScriptingClasses* core = GetCoreScriptingClassesIfBuilt();
    // Until the core scripting classes are built, both the once-only check and the script's
    // required types are skipped.
    if (core == nullptr)
        return true;
    const char* scriptName = ScriptingClassGetName(scriptClass);
    if (ScriptingClassPtr onceClass = GetClassDisallowingMultipleInclusion(*core, scriptClass))
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            ScriptingClassPtr existing = ScriptClassOf(gameObject.GetComponentAtIndex(i));
            // The test is against the restricting class, not the class being added. If B may
            // appear once and D and E both derive from B, an existing E blocks D.
            if (!IsOrDerives(existing, onceClass))
                continue;
            const char* existingName = ScriptingClassGetName(existing);
            // When the existing component is the restricting class itself, its name says enough.
            // For a derived one the longer message adds which base class sets the limit.
            if (existing == onceClass)
                return fail(Format("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                   scriptName, gameObject.GetName(), existingName));
            return fail(Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA "
                               "GameObject can only contain one '%s' component.",
                               scriptName, gameObject.GetName(), existingName, ScriptingClassGetName(onceClass)));
        }
    }

    ScriptingArrayPtr requiredTypes = MonoBehaviour::GetRequiredComponentTypes(scriptClass);
    // A null array is a script without requirements and becomes a count of zero.
    const uintptr_t count = requiredTypes != nullptr ? ScriptingArrayLength(requiredTypes) : 0;
    for (uintptr_t i = 0; i < count; ++i)
    {
        auto* type = reinterpret_cast<ScriptingSystemTypeObjectPtr>(ScriptingArrayGetRef(requiredTypes, i));
        ScriptingClassPtr required = type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
        if (required == nullptr)
            continue;
        // Components accepted earlier in this addition count as present. This also ends cycles: if
        // A requires B and B requires A, A is already pending when B is examined, and the result
        // is B, then A.
        bool present =
            std::any_of(pending.begin(), pending.end(),
                        [&](const ComponentToAdd& entry) { return IsOrDerives(ManagedClassOf(entry), required); });
        for (size_t c = 0; c < gameObject.GetComponentCount() && !present; ++c)
            present = ComponentMatchesScriptingClass(gameObject.GetComponentAtIndex(c), required, *mono);
        if (present)
            continue;
        // Engine components are named in the engine's namespace; anything else is a script.
        const int32_t engineClassID = Object::GetClassIDByName(ScriptingClassGetName(required));
        // All three conditions are needed. A user's class named Camera in a namespace of its own
        // shares the name with an engine class but must be handled as a script, and an engine
        // class that is not a component cannot be attached.
        const bool engineClass = StrICmp(ScriptingClassGetNamespace(required), "RovedEngine") == 0 &&
                                 engineClassID != -1 && Object::IsDerivedFromClassID(engineClassID, ClassID::Component);
        int32_t classID = engineClassID;
        ScriptingClassPtr requiredScript = nullptr;
        if (!engineClass)
        {
            // A required type that is neither an engine component nor a known script is passed
            // over without an error.
            if (mono->FindScriptForClass(required) == nullptr)
                continue;
            classID = ClassID::MonoBehaviour;
            requiredScript = required;
        }
        // The recursion puts the required component, after its own requirements, into toAdd before
        // the script that asked for it. A failure stops the whole addition, and error already
        // holds the message.
        if (!CheckRequiredClassIsConcrete(gameObject, classID, error) ||
            !CollectComponentsToAdd(gameObject, classID, requiredScript, toAdd, pending, error))
            return false;
    }
    return true;
}

// Checks one component and everything it requires without attaching anything, so a refusal leaves
// the game object's components as they were. pending lists what has been accepted, in order of
// discovery; toAdd lists the same entries in order of creation. Adding 57 to an object with none
// of the classes involved, where 57 needs 54 and 54 needs 4, gives toAdd as 4, 54, 57. After a
// failure both lists may be partly filled and must be discarded.
bool CollectComponentsToAdd(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                            std::vector<ComponentToAdd>& toAdd, std::vector<ComponentToAdd>& pending,
                            std::string* error)
{
    auto fail = [&](const std::string& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };
    const std::string className = ClassName(classID);
    const char* gameObjectName = gameObject.GetName();

    if (gameObject.IsDestroying())
        return fail("Can't add component to object that is being destroyed.");
    if (!Object::IsDerivedFromClassID(classID, ClassID::Component))
        return fail(Format("Can't add component because '%s' is not derived from Component.", className.c_str()));
    if (Roved::Component* existing = gameObject.FindConflictingComponent(classID))
        return fail(Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived "
                           "component!",
                           className.c_str(), gameObjectName, Object::GetClassNameOfObject(existing)));
    // The check above sees just the components already attached. This loop compares with those
    // accepted in the same addition, so that two requirements cannot bring in classes that exclude
    // each other.
    for (int32_t conflicting : GetConflictingComponents(classID))
    {
        if (PendingDerivesFrom(pending, conflicting))
            return fail(Format("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                               className.c_str(), gameObjectName, ClassName(conflicting).c_str()));
    }
    if (!CanAddAnotherComponent(gameObject, classID))
        return fail(Format("Can't add component '%s' to %s because such a component is already added to the game "
                           "object!",
                           className.c_str(), gameObjectName));
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kGeneratedPrefabHideFlag) != 0)
        return fail(Format("Can't add component '%s' to %s because the game object is a generated prefab and can "
                           "only be modified through an AssetPostprocessor.",
                           className.c_str(), gameObjectName));
    // Applies to the class asked for directly. Classes that come in as requirements passed
    // CheckRequiredClassIsConcrete before the recursive call.
    const RTTI* type = Object::GetRTTIByClassID(classID);
    if (type == nullptr || type->isAbstract)
        return fail(Format("Cannot add component of type '%s' because it is abstract. Add component of type that is "
                           "derived from '%s' instead.",
                           className.c_str(), className.c_str()));

    // Must come before the requirements are followed: it lets them see this component, both for
    // conflicts and as already present, which stops circular requirements from recursing forever.
    pending.push_back(ComponentToAdd{classID, scriptClass});
    for (int32_t required : GetRequiredComponents(classID))
    {
        // Either an attached or a pending component meets the requirement, and a derived class is
        // enough. Without the pending half, two components needing the same class would each queue
        // one.
        if (HasComponentDerivedFrom(gameObject, required) || PendingDerivesFrom(pending, required))
            continue;
        if (!CheckRequiredClassIsConcrete(gameObject, required, error) ||
            !CollectComponentsToAdd(gameObject, required, nullptr, toAdd, pending, error))
            return false;
    }
    // Script requirements follow those of the class table, so components queued there already
    // count as present.
    if (classID == ClassID::MonoBehaviour && !CollectScriptRequirements(gameObject, scriptClass, toAdd, pending, error))
        return false;
    // Entered after the requirements, which puts the requested component last. AddComponent relies
    // on that position for its return value.
    toAdd.push_back(ComponentToAdd{classID, scriptClass});
    return true;
}

// Of two transform components the one just added is kept and takes the other's place.
void EnsureSingleTransform(GameObject& gameObject)
{
    GameObject::EnsureUniqueTransform(gameObject, true, true);
}

Roved::Component* ProduceAndAttachComponent(GameObject& gameObject, const ComponentToAdd& entry, std::string* error);

// One component of an addition whose checks all passed; its own message, if any,
// is appended to what earlier steps reported.
Roved::Component* AddComponentUnchecked(GameObject& gameObject, const ComponentToAdd& entry, std::string* error)
{
    // A separate string gathers this component's message, so it is joined to the caller's text in
    // one step after the component is finished.
    std::string message;
    Roved::Component* added = ProduceAndAttachComponent(gameObject, entry, error != nullptr ? &message : nullptr);
    if (error != nullptr)
        *error += message;
    return added;
}

// Makes one component and brings it to life in a fixed order: create, attach, bind the script,
// reset, announce, awake. Null means that it could not be made, or that its script's constructor
// destroyed it; in the latter case no message is added. The fail helper appends to the text,
// unlike those used while collecting, which replace it.
Roved::Component* ProduceAndAttachComponent(GameObject& gameObject, const ComponentToAdd& entry, std::string* error)
{
    auto fail = [&](const std::string& message) -> Roved::Component*
    {
        if (error != nullptr)
            *error += message;
        return nullptr;
    };
    // Only an exact Transform is refused. A RectTransform may join an object that has a Transform,
    // and EnsureSingleTransform then settles which one stays.
    if (entry.classID == ClassID::Transform && gameObject.QueryComponentExactClassID(ClassID::Transform) != nullptr)
        return fail(
            Format("Can't add a %s component because one is already added.", ClassName(ClassID::Transform).c_str()));
    Object* object = Object::CreateByClassID(entry.classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return fail(Format("Can't add component because the component '%s' can't be produced.",
                           ClassName(entry.classID).c_str()));
    auto* component = static_cast<Roved::Component*>(object);
    // Taken while the component is certain to exist. After the script is bound the pointer may be
    // stale, and the ID is then the means to find out.
    const int32_t instanceID = component->GetInstanceID();
    component->ResetToDefaults();
    gameObject.AttachComponentNoAwake(component);
    // Components take over the game object's hide flags at this point, so the flags have to be set
    // on the object before its components are added.
    component->SetHideFlags(gameObject.GetHideFlags());
    gameObject.UpdateSupportedMessages();
    if (entry.classID == ClassID::MonoBehaviour && entry.scriptClass != nullptr)
    {
        // Binding creates the script's instance, whose constructor may destroy it.
        auto* behaviour = static_cast<MonoBehaviour*>(component);
        MonoManager* mono = GetMonoManagerPtr();
        MonoScript* script = mono != nullptr ? mono->FindScriptForClass(entry.scriptClass) : nullptr;
        if (script != nullptr)
            behaviour->SetScript(PPtr<MonoScript>(script));
        else
            behaviour->SetScriptClass(entry.scriptClass);
        // Compares addresses without touching the component, which may already be gone. Going on
        // with a destroyed component would use freed memory in the calls below.
        if (GetInstanceIDMap().Find(instanceID) != component)
            return nullptr;
    }
    // The reset before attaching ran without a script. This one covers the component with its
    // script bound.
    component->ResetToDefaults();
    component->ResetFromContext();
    if (entry.classID == ClassID::Transform || entry.classID == ClassID::RectTransform)
        EnsureSingleTransform(gameObject);
    MessageData data = MessageData::ObjectOfClass(component, ClassID::Component);
    // The game object's message goes out before the component awakes, so receivers meet it
    // attached and reset but not yet awake.
    gameObject.SendMessage(kOnDidAddComponent, data);
    component->AwakeAfterLoad(kAwakeFromCode);
    return component;
}

void FinishNewGameObjectInactive(GameObject& gameObject, const char* name);

// Reset, named and awoken, then activated: a game object made from code.
void FinishNewGameObject(GameObject& gameObject, const char* name)
{
    FinishNewGameObjectInactive(gameObject, name);
    gameObject.Activate();
}

// The same without the activation.
void FinishNewGameObjectInactive(GameObject& gameObject, const char* name)
{
    gameObject.ResetToDefaults();
    gameObject.SetName(name);
    gameObject.AwakeAfterLoad(kAwakeFromCode);
}

// Hide flags are set ahead of naming, awakening and activation, so code reacting to those steps
// already sees them. Without setHideFlags the hideFlags argument is ignored and the flags from
// creation stay.
GameObject* NewGameObject(const char* name, bool active, uint32_t hideFlags, bool setHideFlags)
{
    auto* gameObject =
        static_cast<GameObject*>(Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    if (active)
        FinishNewGameObject(*gameObject, name);
    else
        FinishNewGameObjectInactive(*gameObject, name);
    return gameObject;
}

// Reads the object's own state and that of its direct parent; ancestors further up are not asked.
// An object without a transform, or at the root, depends on its own state alone.
bool IsBeingActivatedOrDeactivated(GameObject& gameObject)
{
    if (gameObject.IsActivating())
        return true;
    Transform* transform = gameObject.GetTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObjectPtr()->IsActivating();
}

// Tells every game object of the hierarchy that it will be destroyed; returns the
// objects to delete (game objects and components).
int32_t MarkHierarchyForDestruction(GameObject& gameObject)
{
    ROVED_CHECK_OBJECT(!gameObject.IsActivating(), gameObject.GetInstanceID(), 0, "%s", kDestroyWhileActivating);
    gameObject.WillDestroyGameObject();
    // Counted after the notification, so components it added or removed are reckoned as they now
    // stand; the extra one is the game object itself. An object with 3 components and one child
    // with 2 gives (3 + 1) + (2 + 1) = 7.
    int32_t count = int32_t(gameObject.GetComponentCount()) + 1;
    if (Transform* transform = gameObject.GetTransform())
    {
        for (Transform* child : transform->GetChildren())
        {
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                count += MarkHierarchyForDestruction(*child->GetGameObjectPtr());
        }
    }
    return count;
}

// Hands objects to the batch deletion for as long as it lives. The destructor commits what is
// still waiting, so the end of the owner's scope is what finishes the deletion.
class DeletionBatches
{
public:
    explicit DeletionBatches(int32_t count) : m_Batch(BatchDelete::Reserve(uint32_t(count))) {}
    ~DeletionBatches() { BatchDelete::Commit(m_Batch); }

    // A persistent object leaves its file first; a full batch is committed and a new
    // one reserved.
    void AddToDeletionBatch(Object& object)
    {
        DetachDeletedObjectFromFile(object);
        // The count passed to the constructor is an estimate, not a limit. If it was 7 and an
        // eighth object arrives, the full batch is committed first and the eighth opens a new one.
        if (m_Batch.filledCount == m_Batch.reservedCount)
        {
            BatchDelete::Commit(m_Batch);
            m_Batch = BatchDelete::Reserve(BatchDelete::kMaxBatchSize);
        }
        m_Batch.objects[m_Batch.filledCount++] = &object;
    }

private:
    BatchDelete::Batch m_Batch;
};

// Queues the hierarchy from the bottom up: children with their subtrees, then this object's
// components, then the object. A child therefore never waits behind its parent.
void CollectHierarchyForDeletion(GameObject& gameObject, DeletionBatches& batches)
{
    if (Transform* transform = gameObject.GetTransform())
    {
        for (Transform* child : transform->GetChildren())
        {
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                CollectHierarchyForDeletion(*child->GetGameObjectPtr(), batches);
        }
    }
    ROVED_CHECK_OBJECT_VOID(!gameObject.IsActivating(), gameObject.GetInstanceID(), "%s", kDestroyWhileActivating);
    // A full batch is committed inside AddToDeletionBatch, and a deleted component leaves the list:
    // walk a copy of it.
    dynamic_array<Roved::Component*> components(kMemTempAlloc);
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        components.push_back(&gameObject.GetComponentAtIndex(i));
    for (Roved::Component* component : components)
        batches.AddToDeletionBatch(*component);
    batches.AddToDeletionBatch(gameObject);
}

// Destroys one component after a series of refusals, all made before anything changes. With force
// the dependency check is skipped, but the other checks still hold, so a transform cannot be
// removed this way either.
void DestroyComponentWithChecks(Roved::Component& component, bool force)
{
    // Kept because the component may vanish during the notifications below, when it can no longer
    // be asked for its ID.
    const int32_t instanceID = component.GetInstanceID();
    ROVED_CHECK_VOID(!component.IsMonoBehaviour() || !static_cast<MonoBehaviour&>(component).IsDestroying(), "%s",
                     kDestroyedTwice);
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component without a game object has no list to leave and no activation state, so it is
    // notified and deleted straight away.
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        DeleteObject(&component);
        return;
    }
    ROVED_CHECK_OBJECT_VOID(
        !GetDisallowImmediateDestroy(), instanceID,
        "Destroying components immediately is not permitted during physics trigger/contact, animation "
        "event callbacks or OnValidate. You must use Destroy instead.");
    ROVED_CHECK_VOID(!gameObject->IsDestroying(), "%s", kDestroyedTwice);
    ROVED_CHECK_OBJECT_VOID(!gameObject->IsActivating(), gameObject->GetInstanceID(),
                            "Cannot destroy Component while GameObject is being activated or deactivated.");
    std::string error;
    ROVED_CHECK_OBJECT_VOID(force || CanRemoveComponent(component, &error), instanceID, "%s", error.c_str());
    const int32_t classID = component.GetClassIDFromFlags();
    // CanRemoveComponent refuses just the exact Transform and is not consulted under force. This
    // check covers both cases and RectTransform as well.
    ROVED_CHECK_OBJECT_VOID(classID != ClassID::Transform && classID != ClassID::RectTransform, instanceID,
                            "Can't destroy %s component of '%s'. If you want to destroy the game object, please call "
                            "'Destroy' on the game object instead. Destroying the %s component is not allowed.",
                            ClassName(classID).c_str(), gameObject->GetName(), ClassName(classID).c_str());
    // Each notification may run code that destroys the component itself.
    if (gameObject->IsActiveInHierarchy())
    {
        component.OnGameObjectDeactivated(1);
        if (GetInstanceIDMap().Find(instanceID) == nullptr)
            return;
    }
    component.WillDestroyComponent();
    if (GetInstanceIDMap().Find(instanceID) == nullptr)
        return;
    // Looked up only now because the notifications may have changed the component list. If the
    // component is no longer in it, that is logged and the deletion still goes ahead.
    const int32_t index = gameObject->GetComponentIndex(&component);
    if (index < 0)
        ErrorString("Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(size_t(index));
    DeleteObject(&component);
}

// Holds the conditions for immediate destruction. DestroyGameObjectHierarchy does not repeat them,
// so code calling that directly must make sure of them itself.
void DestroyGameObjectWithChecks(GameObject& gameObject)
{
    ROVED_CHECK_OBJECT_VOID(
        !GetDisallowImmediateDestroy(), gameObject.GetInstanceID(),
        "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
        "event callbacks or OnValidate. You must use Destroy instead.");
    ROVED_CHECK_VOID(!gameObject.IsDestroying(), "%s", kDestroyedTwice);
    ROVED_CHECK_OBJECT_VOID(!IsBeingActivatedOrDeactivated(gameObject), gameObject.GetInstanceID(), "%s",
                            kDestroyWhileActivating);
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

// ---- Component rules ----

void BuildComponentRequirementMaps()
{
    // May be called directly, ahead of both the static initialisation and the first query. Each
    // call empties the tables and fills them again, which picks up classes registered since the
    // last time and invalidates lists handed out before.
    if (gRules == nullptr)
        CreateRules(nullptr);
    ComponentRequirementTables& rules = *gRules;
    rules.built = true;
    rules.required.clear();
    rules.conflicts.clear();
    rules.multipleAllowed.assign(std::begin(kMultipleAllowed), std::end(kMultipleAllowed));
    for (const auto& [a, b] : kRequiredPairs)
        EnterPair(rules.required, a, b);
    // A pair is entered in one direction. A conflict that should hold whichever component comes
    // first needs both rows, as with {33, 102} and {102, 33}.
    for (const auto& [a, b] : kConflictingPairs)
        EnterPair(rules.conflicts, a, b);
}

const dynamic_array<int32_t>& GetRequiredComponents(int32_t classID)
{
    return Lookup(GetRules().required, classID);
}

const dynamic_array<int32_t>& GetConflictingComponents(int32_t classID)
{
    return Lookup(GetRules().conflicts, classID);
}

bool AllowsMultipleComponentInstances(int32_t classID)
{
    const std::vector<int32_t>& multiple = GetRules().multipleAllowed;
    return std::find(multiple.begin(), multiple.end(), classID) != multiple.end();
}

// Looks at attached components only, not at pending ones. A second 82 passes the first test
// because 82 is in kMultipleAllowed, while a second 20 fails it. An existing component of a
// derived class also blocks its base class, but not the other way round.
bool CanAddAnotherComponent(GameObject& gameObject, int32_t classID)
{
    if (HasComponentDerivedFrom(gameObject, classID) && !AllowsMultipleComponentInstances(classID))
        return false;
    return gameObject.FindConflictingComponent(classID) == nullptr;
}

// ---- Adding ----

Roved::Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                               std::string* error)
{
    // The two lists live for one request. The error text is written on failure but not cleared on
    // success, so callers should pass an empty string.
    std::vector<ComponentToAdd> toAdd;
    std::vector<ComponentToAdd> pending;
    if (!CollectComponentsToAdd(gameObject, classID, scriptClass, toAdd, pending, error) || toAdd.empty())
        return nullptr;
    Roved::Component* added = nullptr;
    // The requested component is the last entry, so its result, null if it could not be made, is
    // the one returned. Components created for its requirements are not reported.
    for (const ComponentToAdd& entry : toAdd)
        added = AddComponentUnchecked(gameObject, entry, error);
    return added;
}

// Engine classes take precedence over scripts of the same name. A null name is treated as an empty
// one.
Roved::Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error)
{
    std::string className = name != nullptr ? name : "";
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. RovedEngine.Camera becomes Camera, and the shortened name is used for the script
    // search too.
    if (className.rfind("RovedEngine.", 0) == 0)
        className.erase(0, std::string("RovedEngine.").size());
    const int32_t classID = Object::GetClassIDByName(className.c_str());
    if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID::Component))
        return AddComponent(gameObject, classID, nullptr, error);
    MonoManager* mono = GetMonoManagerPtr();
    if (MonoScript* script = mono != nullptr ? mono->FindScriptForClassName(className.c_str()) : nullptr)
        return AddComponent(gameObject, ClassID::MonoBehaviour, script->GetScriptClass(), error);
    // The ID is -1 when no engine class has that name. Otherwise the class exists but is not a
    // component, and no script took its place.
    if (error != nullptr)
        *error = classID == -1
                     ? Format("Can't add component because class '%s' doesn't exist!", className.c_str())
                     : Format("Can't add component because '%s' is not derived from Component.", className.c_str());
    return nullptr;
}

// The list ends at a null pointer, and a null list means no components. A name that fails is
// logged against the game object and the remaining ones are still tried.
void AddComponentsByNames(GameObject& gameObject, const char* const* names)
{
    for (; names != nullptr && *names != nullptr; ++names)
    {
        // A new string for each name keeps the message of one failure from turning up in the next.
        std::string error;
        if (AddComponentByName(gameObject, *names, &error) == nullptr)
            ErrorString(error, gameObject.GetInstanceID());
    }
}

GameObject* CreateGameObject(const char* name, const char* const* componentNames)
{
    GameObject* gameObject = NewGameObject(name, true, 0, false);
    AddComponentsByNames(*gameObject, componentNames);
    return gameObject;
}

GameObject* CreateGameObjectWithHideFlags(const char* name, bool active, uint32_t hideFlags,
                                          const char* const* componentNames)
{
    // The flags must be in place here, since components copy them from the game object when they
    // are attached.
    GameObject* gameObject = NewGameObject(name, active, hideFlags, true);
    AddComponentsByNames(*gameObject, componentNames);
    return gameObject;
}

// For script components the class ID says too little, so the MonoScript decides: the first
// component whose script class is that class or derives from it is returned. An object that is not
// a MonoScript finds nothing.
Roved::Component* FindComponentByClassOrScript(GameObject& gameObject, int32_t classID, Object* script)
{
    if (classID != ClassID::MonoBehaviour)
        return gameObject.QueryComponentDerivedFrom(classID);
    if (script == nullptr || !script->IsDerivedFrom(ClassID::MonoScript))
        return nullptr;
    ScriptingClassPtr scriptClass = static_cast<MonoScript*>(script)->GetScriptClass();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Roved::Component& component = gameObject.GetComponentAtIndex(i);
        if (IsOrDerives(ScriptClassOf(component), scriptClass))
            return &component;
    }
    return nullptr;
}

// ---- Removing and destroying ----

bool CanRemoveComponent(Roved::Component& component, std::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const int32_t classID = component.GetClassIDFromFlags();
    if (classID == ClassID::Transform)
    {
        if (error != nullptr)
            *error = Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, "
                            "please call 'Destroy' on the game object instead. Destroying the transform component is "
                            "not allowed.",
                            gameObject->GetName());
        return false;
    }
    std::string dependants;
    int32_t sameKind = 0;
    const ScriptingClassPtr scriptClass = ScriptClassOf(component);
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int32_t otherClassID = gameObject->GetComponentClassIDAtIndex(i);
        const dynamic_array<int32_t>& required = GetRequiredComponents(otherClassID);
        // Compares the exact class ID with the other component's requirements; a derived class has
        // no special treatment here.
        if (std::find(required.begin(), required.end(), classID) != required.end())
        {
            if (!dependants.empty())
                dependants += ", ";
            dependants += ClassName(otherClassID);
        }
        // Script components are of one kind only with the same script class.
        if (otherClassID == classID &&
            (classID != ClassID::MonoBehaviour ||
             (scriptClass != nullptr && ScriptClassOf(gameObject->GetComponentAtIndex(i)) == scriptClass)))
            ++sameKind;
    }
    // The component counts itself, so 1 means it is the last of its kind. With two of them, the
    // one that stays still satisfies the dependants.
    if (!dependants.empty() && sameKind == 1)
    {
        const std::string name = component.IsMonoBehaviour()
                                     ? static_cast<MonoBehaviour&>(component).GetScriptClassName() + " (Script)"
                                     : ClassName(classID);
        if (error != nullptr)
            *error = Format("Can't remove %s because %s depends on it", name.c_str(), dependants.c_str());
        return false;
    }
    // Clears text left from earlier use, so after success the string is empty.
    if (error != nullptr)
        error->clear();
    return true;
}

// Routes by kind, with components and game objects getting their own checks. The force argument
// matters for components alone, and objects that are neither are deleted directly, except for
// asset bundles.
void DestroyObjectWithChecks(Object* object, bool force)
{
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(ClassID::Component))
    {
        DestroyComponentWithChecks(*static_cast<Roved::Component*>(object), force);
        return;
    }
    if (object->IsDerivedFrom(ClassID::GameObject))
    {
        DestroyGameObjectWithChecks(*static_cast<GameObject*>(object));
        return;
    }
    ROVED_CHECK_OBJECT_VOID(
        object->GetClassIDFromFlags() != ClassID::AssetBundle, object->GetInstanceID(),
        "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
        "AssetBundle.");
    DeleteObject(object);
}

// The order matters: deactivation runs while the hierarchy is whole, marking notifies and counts
// it, and only then is it detached and queued. Taking the root away from its parent first keeps a
// surviving parent from listing a deleted child.
void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(kDeactivateForDestroy);
    const int32_t count = MarkHierarchyForDestruction(gameObject);
    if (Transform* transform = gameObject.GetTransform())
        transform->RemoveFromParent();
    // An accepted root counts itself and gives at least 1, so 0 means that it was refused because
    // it is being activated or deactivated.
    if (count == 0)
        return;
    // Leaving the function commits the last batch through the destructor.
    DeletionBatches batches(count);
    CollectHierarchyForDeletion(gameObject, batches);
}

// ---- Other services ----

int32_t TagFromManagedString(ScriptingStringPtr name)
{
    return TagNameToID(&name);
}

// Accepts a component or a game object and returns null for anything else, as well as for a
// component without a game object. The path functions use it to take either kind.
Transform* GetTransformOfObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    GameObject* gameObject = nullptr;
    if (object->IsDerivedFrom(ClassID::Component))
        gameObject = static_cast<Roved::Component*>(object)->GetGameObjectPtr();
    else if (object->IsDerivedFrom(ClassID::GameObject))
        gameObject = static_cast<GameObject*>(object);
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

std::string GetHierarchyPath(Object* object)
{
    std::string path;
    for (Transform* transform = GetTransformOfObject(object); transform != nullptr; transform = transform->GetParent())
    {
        const char* name = transform->GetName();
        // The walk goes upwards, so names are put in front: Leaf, then Child/Leaf, then
        // Root/Child/Leaf. The slash is left out while the path is still empty.
        path = path.empty() ? std::string(name) : std::string(name) + "/" + path;
    }
    return path;
}

// An object without a path gives an empty string instead of an empty pair of quotes, so callers
// can append the result as it is.
std::string FormatSceneHierarchyPath(Object* object)
{
    const std::string path = GetHierarchyPath(object);
    return path.empty() ? std::string() : "Scene hierarchy path \"" + path + "\"";
}

// Gives the name followed by the class in brackets, for example Main (RovedEngine.Camera). Scripts
// show their own full class name, since the engine class would be the same for all of them.
std::string DescribeObjectForLog(Object* object)
{
    if (object == nullptr)
        return "null";
    if (object->IsMonoBehaviour())
        return Format("%s (%s)", object->GetName(),
                      static_cast<MonoBehaviour*>(object)->GetScriptFullClassName().c_str());
    return Format("%s (RovedEngine.%s)", object->GetName(), Object::GetClassNameOfObject(object));
}

// The search starts on the object itself, and the nearest match wins. The class must match
// exactly, so a component of a derived class is passed over; inactive objects are searched like
// active ones.
Roved::Component* GetComponentInParents(GameObject& gameObject, int32_t classID)
{
    for (Transform* transform = gameObject.GetTransform(); transform != nullptr; transform = transform->GetParent())
    {
        if (GameObject* owner = transform->GetGameObjectPtr())
        {
            if (Roved::Component* found = owner->QueryComponentExactClassID(classID))
                return found;
        }
    }
    return nullptr;
}

// Appends to the list without clearing it, and sees active game objects only.
void CollectGameObjectsWithTag(int32_t tag, dynamic_array<GameObject*>& found)
{
    ForEachActiveGameObject(GetActiveGameObjectLists().tagged,
                            [&](GameObject& gameObject)
                            {
                                if (gameObject.GetTag() == tag)
                                    found.push_back(&gameObject);
                                return true;
                            });
}

// Takes the first tagged object, in list order, whose camera is enabled. Tagged objects without a
// camera, or with a disabled one, are skipped, and null means that none qualified.
Roved::Component* FindMainCamera()
{
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    CollectGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
    {
        Roved::Component* found = gameObject->QueryComponentExactClassID(ClassID::Camera);
        if (found != nullptr && static_cast<Behaviour*>(found)->GetEnabled())
            return found;
    }
    return nullptr;
}
