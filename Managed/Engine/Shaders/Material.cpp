#include "Managed/Engine/Shaders/Material.h"

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Textures/Texture.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
// The property IDs, each converted from its name once for the process: a graphic
// asks for its material's main texture at every rebuild. The registry keeps an ID
// for the life of the process; -1 (no registry yet) is asked again next time.
int32_t PropertyID(int32_t& cached, const char* name)
{
    if (cached < 0)
        cached = Shader::PropertyToID(StringNew(name));
    return cached;
}

int32_t ColorID()
{
    static int32_t id = -1;
    return PropertyID(id, "_Color");
}

int32_t MainTextureID()
{
    static int32_t id = -1;
    return PropertyID(id, "_MainTex");
}
} // namespace

Color Material::get_color()
{
    return GetColor(ColorID());
}

void Material::set_color(Color value)
{
    SetColor(ColorID(), value);
}

Texture* Material::get_mainTexture()
{
    return GetTexture(MainTextureID());
}

void Material::Describe(ClassBuilder<Material>& c)
{
    using Self = Material;
    using System::String;
    c.Name("RovedEngine", "Material")
        .Parent<Object>()
        .Constructor<Overload<Self, void(Shader*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(Material*)>(&Self::Ctor)>()
        .RI2VAR_OVERLOAD(SetColor, void(int32_t, Color))
        .RI2VAR_OVERLOAD(SetColor, void(String*, Color))
        .RI2VAR_OVERLOAD(GetColor, Color(int32_t))
        .RI2VAR_OVERLOAD(GetColor, Color(String*))
        .RI2VAR_METHOD(get_color)
        .RI2VAR_METHOD(set_color)
        .RI2VAR_METHOD(SetVector)
        .RI2VAR_OVERLOAD(SetTexture, void(int32_t, Texture*))
        .RI2VAR_OVERLOAD(SetTexture, void(String*, Texture*))
        .RI2VAR_OVERLOAD(GetTexture, Texture*(int32_t))
        .RI2VAR_OVERLOAD(GetTexture, Texture*(String*))
        .RI2VAR_METHOD(get_mainTexture)
        .RI2VAR_OVERLOAD(SetMatrix, void(int32_t, Matrix4x4))
        .RI2VAR_OVERLOAD(SetMatrix, void(String*, Matrix4x4))
        .RI2VAR_OVERLOAD(SetFloat, void(int32_t, float))
        .RI2VAR_OVERLOAD(SetFloat, void(String*, float))
        .RI2VAR_METHOD(SetInt)
        .RI2VAR_OVERLOAD(HasProperty, bool(int32_t))
        .RI2VAR_OVERLOAD(HasProperty, bool(String*))
        .RI2VAR_METHOD(SetPass)
        .RI2VAR_METHOD(EnableKeyword)
        .RI2VAR_METHOD(DisableKeyword);
}

void MaterialPropertyBlock::Finalize()
{
    FinalizeAfterRelease(this, [this] { MaterialPropertyBlockCalls::DestroyBlock(this); });
}

void MaterialPropertyBlock::Describe(ClassBuilder<MaterialPropertyBlock>& c)
{
    using Self = MaterialPropertyBlock;
    using System::String;
    c.Name("RovedEngine", "MaterialPropertyBlock")
        .Sealed()
        .RI2VAR_FIELD(m_Ptr, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERLOAD(SetFloat, void(int32_t, float))
        .RI2VAR_OVERLOAD(SetFloat, void(String*, float))
        .RI2VAR_OVERLOAD(SetColor, void(int32_t, Color))
        .RI2VAR_OVERLOAD(SetColor, void(String*, Color))
        .RI2VAR_OVERLOAD(SetMatrix, void(int32_t, Matrix4x4))
        .RI2VAR_OVERLOAD(SetMatrix, void(String*, Matrix4x4))
        .RI2VAR_OVERLOAD(SetTexture, void(int32_t, Texture*))
        .RI2VAR_OVERLOAD(SetTexture, void(String*, Texture*))
        .RI2VAR_OVERRIDE(Finalize, kMethodFamily);
}
} // namespace RovedEngine
