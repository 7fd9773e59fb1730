/*
 * Describes one managed script class by assembly, namespace and class name, and binds those names
 * to a live class through a shared, reference-counted cache. Reading or creating a script only
 * sets the names; RebindClass then looks the class up, from PrepareAfterRead or AwakeAfterLoad.
 * The class and script type are read through the cache, so both depend on that binding. The script
 * holds one cache reference, given back on rebinding, cleanup or destruction.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"

ROVED_IMPLEMENT_OBJECT_CLASS(MonoScript, "MonoScript", false)

namespace
{
constexpr uint32_t kScriptFieldFlags = 16;
} // namespace

MonoScript::MonoScript(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode) {}

MonoScript::~MonoScript()
{
    DropScriptCache();
}

template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text fields of TextAsset are not part of a script's data.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kScriptFieldFlags);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kScriptFieldFlags);
    transfer.Transfer(m_ClassName, "m_ClassName", kScriptFieldFlags);
    transfer.Transfer(m_Namespace, "m_Namespace", kScriptFieldFlags);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kScriptFieldFlags);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kFieldHiddenFlag);
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Data of version 1 or older names its assembly by an identifier. The conversion runs
        // after the regular fields because it overwrites m_AssemblyName and, for the two special
        // identifiers, m_Namespace.
        if (transfer.StoredVersionAtMost(1))
        {
            EngineString identifier;
            if (transfer.Transfer(identifier, "m_AssemblyIdentifier"))
                ConvertAssemblyIdentifier(identifier);
        }
    }
}

ROVED_IMPLEMENT_TRANSFER(MonoScript)

void MonoScript::ConvertAssemblyIdentifier(const EngineString& identifier)
{
    if (identifier == "Roved Engine Special")
    {
        m_AssemblyName = "RovedEngine.dll";
        m_Namespace = "RovedEngine";
    }
    else if (identifier == "Roved Editor Special")
    {
        m_AssemblyName = "RovedEditor.dll";
        m_Namespace = "RovedEditor";
    }
    else
    {
        // An identifier "CSharp" becomes "Assembly - CSharp.dll"; the namespace keeps the value
        // already read.
        m_AssemblyName = "Assembly - ";
        m_AssemblyName += identifier;
        m_AssemblyName += ".dll";
    }
}

void MonoScript::DropScriptCache()
{
    if (scriptCache != nullptr)
        scriptCache->Release();
    // Clearing the pointer makes a repeated call harmless, as when the destructor follows
    // CleanupBeforeDelete.
    scriptCache = nullptr;
}

void MonoScript::CleanupBeforeDelete()
{
    DropScriptCache();
    Super::CleanupBeforeDelete();
}

void MonoScript::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // With the flag set, the current binding is kept and no lookup takes place.
    if ((awakeMode & kAwakeKeepsClass) == 0)
        RebindClass();
}

void MonoScript::PrepareAfterRead()
{
    Super::PrepareAfterRead();
    RebindClass();
}

void MonoScript::RebindClass()
{
    ScriptingClassPtr klass = nullptr;
    if (ScriptingImagePtr image = ScriptingGetImageByFileName(m_AssemblyName.c_str()))
        klass = ScriptingClassFromName(image, m_Namespace.c_str(), m_ClassName.c_str());
    // The old reference is given back first, since the assignment below would overwrite the only
    // pointer to it. This happens even when the lookup failed, so a script does not keep a class
    // its names no longer lead to.
    DropScriptCache();
    scriptCache = AcquireScriptCache(klass, nullptr);
}

void MonoScript::Init(const EngineString& scriptText, const char* className, const char* nameSpace,
                      const char* assemblyName, bool isEditorScript)
{
    SetScriptTextDefault(scriptText);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    // Registration does not bind the class: FindScriptForClass cannot match a new script until
    // RebindClass has run, though FindScriptForClassName already can.
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->RegisterScript(this);
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    const char* assembly = ScriptingClassGetImageName(klass);
    // Only the names are taken from the class. RebindClass later finds it again through them, so
    // the image name must be one that ScriptingGetImageByFileName accepts.
    Init(EngineString(), ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass), assembly, false);
}

ScriptingClassPtr MonoScript::GetScriptClass() const
{
    return scriptCache != nullptr ? scriptCache->scriptClass : nullptr;
}

int32_t MonoScript::GetScriptType() const
{
    return scriptCache != nullptr ? scriptCache->scriptType : kScriptTypeNoClassInformation;
}

std::string MonoScript::GetScriptFullClassName() const
{
    // Avoids a leading dot: "Game" and "Enemy" give "Game.Enemy", an empty namespace just "Enemy".
    if (m_Namespace.empty())
        return m_ClassName.c_str();
    return std::string(m_Namespace.c_str()) + "." + m_ClassName.c_str();
}

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    auto* script =
        static_cast<MonoScript*>(Object::CreateByClassID(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    // The order matters: defaults first, so they cannot wipe the names, and the wake-up last,
    // because binding reads the names InitFromClass has set.
    script->ResetToDefaults();
    script->InitFromClass(klass);
    script->AwakeAfterLoad(kAwakeFromCode);
    return script;
}
