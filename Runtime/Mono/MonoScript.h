#pragma once

// The asset that names a script class by assembly, namespace and class name, and
// carries the class's execution order (which orders the behaviour managers'
// update lists). When loaded or created it binds the named class and holds the
// shared method cache of that class; the script manager keeps the set of scripts.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Utilities/Hash/Hash128.h"

struct MonoScriptCache;

class MonoScript : public TextAsset
{
    ROVED_DECLARE_OBJECT_CLASS(MonoScript, TextAsset, ClassID::MonoScript)
    ROVED_DECLARE_TRANSFER()
public:
    static constexpr int16_t kSerializedVersion = 4;
    // Awake-mode bit that leaves the class binding as it is.
    static constexpr int32_t kAwakeKeepsClass = 2;

    MonoScript(MemoryLabel label, ObjectCreationMode mode);
    ~MonoScript() override;

    // Drops the cache reference.
    void CleanupBeforeDelete() override;
    // Rebinds the class unless the mode has the bit kAwakeKeepsClass.
    void AwakeAfterLoad(int32_t awakeMode) override;
    void PrepareAfterRead() override;
    bool IsReferenceScanExempt() const override { return true; }
    // The class name.
    const EngineString& GetDefinedName() const override { return m_ClassName; }

    // Sets the text, the names and the flag, clears the properties hash and
    // registers the script with the script manager.
    void Init(const EngineString& scriptText, const char* className, const char* nameSpace, const char* assemblyName,
              bool isEditorScript);
    // Init with an empty text, the class's name, namespace and assembly.
    void InitFromClass(ScriptingClassPtr klass);
    // Looks the named class up and holds its cache (a missing class gets the cache
    // of type "missing").
    void RebindClass();

    ScriptingClassPtr GetScriptClass() const;
    // The cache's script type, -1 without cache.
    int32_t GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return scriptCache; }
    // "Namespace.Class", or the class name alone when the namespace is empty.
    std::string GetScriptFullClassName() const;

    const EngineString& GetScriptClassName() const { return m_ClassName; }
    const EngineString& GetNameSpace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(const Hash128& hash) { m_PropertiesHash = hash; }

private:
    void DropScriptCache();
    // Data older than version 2 stored the assembly as an identifier.
    void ConvertAssemblyIdentifier(const EngineString& identifier);

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    MonoScriptCache* scriptCache = nullptr;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript = false;
};

// A new script asset for a class that has none (used when a component is added by
// a script class): created, given an instance ID, reset, bound and awoken.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
