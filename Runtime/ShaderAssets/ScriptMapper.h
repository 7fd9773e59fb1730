#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Shader;

// Shaders by name: the table the build wrote, with an index by name rebuilt after
// every read. Equal names are told apart by their hide flags (see FindObject).
struct NameToObjectMap
{
    struct ReferenceOrder
    {
        bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
        {
            return a.GetInstanceID() < b.GetInstanceID();
        }
    };
    using ObjectToName = std::map<PPtr<Shader>, std::string, ReferenceOrder>;
    using NameIndex = std::multimap<std::string, PPtr<Shader>>;

    // The last shader of the name (in instance-ID order) that does not carry all
    // the hide-flag bits 0x3D, else the first; null when none resolves.
    Shader* FindObject(const char* name) const;
    void RebuildNameIndex();
    void Add(Shader* shader, const std::string& name);

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    ObjectToName m_ObjectToName;
    NameIndex m_NameIndex;
};

// The project-wide shader table (manager-context slot 4).
class ScriptMapper : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager, ClassID::ScriptMapper)
    ROVED_DECLARE_TRANSFER()
public:
    // The transfer option under which the table is written only when shaders are
    // preloaded.
    static constexpr uint32_t kSkipShaderTableOption = 0x02000000u;

    ScriptMapper(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptMapper() override;

    // By exact name, then by the current name of a renamed built-in shader.
    Shader* FindShader(const char* name) const;

    NameToObjectMap& GetShaders() { return m_Shaders; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

private:
    NameToObjectMap m_Shaders;
    bool m_PreloadShaders = false;
};

ScriptMapper* GetScriptMapper();

// The current name of a renamed built-in shader; null for other names.
const char* GetRenamedShaderName(const char* name);
// Parses the shader when it still needs it, keeping the parser's current name.
void EnsureShaderParsed(Shader* shader);
// The lookup of shader names inside shader text (fallbacks, use passes,
// dependencies). With dependenciesOnly the list is all there is; otherwise the
// shader table answers and a found shader joins the list once.
Shader* FindShaderReference(const char* name, std::vector<PPtr<Shader>>& dependencies, bool dependenciesOnly);
