/*
 * Gives each tag text an integer ID, counted up from 0 in order of registration, and turns IDs
 * back into texts. A map finds the ID of a text in any case, while a vector indexed by ID keeps
 * the spelling that was registered first. The look-ups reach both through one table that is built
 * on first use, with the fixed tags entered before anything else so that their IDs equal the
 * header's enum values.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct ShaderTagTable
{
    std::map<std::string, int32_t, CaseInsensitiveLess> ids;
    std::vector<std::string> names;
};
std::unique_ptr<ShaderTagTable> g_ShaderTags;

const char* const kFixedShaderTags[] = {
    "LIGHTMODE", "SHADOWCASTER",   "SHADOWCOLLECTOR",      "Vertex",          "VertexLM",      "VertexLMRGBM", "true",
    "QUEUE",     "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT", "PASSFLAGS",
};

ShaderTagTable& Tags()
{
    if (!g_ShaderTags)
    {
        // The pointer is set before the loop because ShaderTagID calls Tags() again; with a null
        // pointer that would recurse without end.
        g_ShaderTags = std::make_unique<ShaderTagTable>();
        for (const char* tag : kFixedShaderTags)
            ShaderTagID(tag);
    }
    return *g_ShaderTags;
}
} // namespace

int32_t ShaderTagID(const char* text)
{
    ShaderTagTable& table = Tags();
    const auto found = table.ids.find(text);
    if (found != table.ids.end())
        return found->second;
    const int32_t id = int32_t(table.names.size());
    table.ids.emplace(text, id);
    table.names.emplace_back(text);
    return id;
}

int32_t FindShaderTagID(const char* text)
{
    ShaderTagTable& table = Tags();
    const auto found = table.ids.find(text);
    return found != table.ids.end() ? found->second : -1;
}

const char* ShaderTagName(int32_t id)
{
    ShaderTagTable& table = Tags();
    return id >= 0 && size_t(id) < table.names.size() ? table.names[size_t(id)].c_str() : "<unknown tag>";
}

void InitializeShaderTags()
{
    Tags();
}

void CleanupShaderTags()
{
    g_ShaderTags.reset();
}
