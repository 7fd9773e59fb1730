/*
 * Lets animation curves drive a renderer's material slots and shader properties. GenerateBinding
 * parses the curve's text path into a 32-bit attribute in the key, GetBindingType stores that
 * number in the target's address field, and the get and set methods decode it again on each call.
 * The binding objects hold no state of their own: values live in the renderer's material list and
 * its property sheet. Reads try the sheet before the materials, while writes go to the sheet
 * alone.
 */
#include "Runtime/Rendering/RendererAnimationBindings.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace renderer_bindings
{
constexpr char kMaterialsPrefix[] = "m_Materials.Array.data[";
constexpr char kMaterialPrefix[] = "material.";

// The address field carries the attribute as a plain number, put there by GetBindingType, so it
// must never be dereferenced.
uint32_t AttributeOf(const CurveTarget& target)
{
    return uint32_t(reinterpret_cast<uintptr_t>(target.targetAddress));
}

// Gives null when the target is null or some other kind of object, so callers test the result
// before using it.
Renderer* RendererOf(const CurveTarget& target)
{
    return dynamic_cast<Renderer*>(target.targetObject);
}

// For 0x60000005, bits 28 and 29 hold 2, the third component; bit 30 marks it as a colour letter,
// so the curve drives blue of property 5.
int32_t ComponentOf(uint32_t attribute)
{
    return int32_t((attribute >> kMaterialAttributeComponentShift) & 3u);
}

FastPropertyName PropertyOf(uint32_t attribute)
{
    const uint32_t bits = attribute & kMaterialAttributePropertyMask;
    // Bound attributes hold the ID's low 28 bits; -1 (none) reads all ones.
    return FastPropertyName(bits == kMaterialAttributePropertyMask ? -1 : int32_t(bits));
}

bool IsFloat(uint32_t attribute)
{
    return (attribute & kMaterialAttributeFloat) != 0;
}

// GenerateBinding sets at most one of the two flags. Neither flag is valid and means a vector
// component named by x, y, z or w.
bool IsInvalid(uint32_t attribute)
{
    return (attribute & kMaterialAttributeFloat) != 0 && (attribute & kMaterialAttributeColor) != 0;
}

// Returns -1 for a letter outside the set and then leaves colour as it was.
int32_t ComponentOfLetter(char letter, bool& colour)
{
    const char* const kLetters = "rgbaxyzw";
    // strchr also matches the string's terminator, so without the test a null letter would give
    // index 8 and pass as component 0.
    const char* found = letter != '\0' ? std::strchr(kLetters, letter) : nullptr;
    if (found == nullptr)
        return -1;
    // Colour letters come first: 'b' has index 2, a colour, component 2; 'z' has index 6, not a
    // colour, and 6 & 3 is component 2 as well.
    const int32_t index = int32_t(found - kLetters);
    colour = index < 4;
    return index & 3;
}

// The renderer's own value of the property, when its sheet has one.
// Dynamic lightmap indices above this mean "not in a realtime GI system".
constexpr uint16_t kLastRealtimeLightmapIndex = 0xFFFD;

// On false, value is untouched and the caller goes on to the materials. A float and a vector of
// the same name are looked up as different types.
bool SheetValue(const ShaderPropertySheet& sheet, FastPropertyName name, uint32_t attribute, float& value)
{
    if (IsFloat(attribute))
    {
        const int32_t index = sheet.FindPropertyIndex(name, kShaderPropertyFloat);
        if (index < 0)
            return false;
        value = sheet.GetFloat(index);
        return true;
    }
    const int32_t index = sheet.FindPropertyIndex(name, kShaderPropertyVector);
    if (index < 0)
        return false;
    const Vector4f vector = sheet.GetVector(index);
    value = (&vector.x)[ComponentOf(attribute)];
    return true;
}
} // namespace renderer_bindings

// ---- Material references ---------------------------------------------------------------------

bool RendererAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference,
                                               CurveBindingKey& key) const
{
    using namespace renderer_bindings;
    // The key is written only after every check has passed, so a refused path leaves it unchanged.
    if (attribute == nullptr || !isObjectReference || std::strchr(attribute, '[') == nullptr ||
        std::strchr(attribute, ']') == nullptr || std::strncmp(attribute, kMaterialsPrefix, sizeof(kMaterialsPrefix) - 1) != 0)
        return false;
    const char* digits = attribute + sizeof(kMaterialsPrefix) - 1;
    char* end = nullptr;
    // For "m_Materials.Array.data[3]" parsing stops at the closing bracket and gives 3. With no
    // digits, end stays at the start and the path is refused.
    const long index = std::strtol(digits, &end, 10);
    // Negative indices are refused here: a bound index is compared with the
    // material count only from below.
    if (end == digits || *end != ']' || index < 0 || index > 0x7FFFFFFF)
        return false;
    key.attributeID = uint32_t(index);
    return true;
}

// The slot index needs no translation, so the key's number goes into the target as it is.
int32_t RendererAnimationBinding::GetBindingType(Object&, const CurveBindingKey& key, CurveTarget& target) const
{
    target.targetAddress = reinterpret_cast<void*>(uintptr_t(key.attributeID));
    return kAnimationBindingMaterial;
}

void RendererAnimationBinding::SetObjectReference(const CurveTarget& target, int32_t instanceID) const
{
    using namespace renderer_bindings;
    // The slot count is read on each call, not at binding: a curve bound to slot 4 does nothing
    // while the renderer has three materials.
    Renderer* renderer = RendererOf(target);
    const uint32_t index = AttributeOf(target);
    if (renderer != nullptr && index < uint32_t(renderer->GetMaterialCount()))
        renderer->SetMaterial(int32_t(index), instanceID);
}

// Returns 0 as the instance ID when the target is no renderer or the slot doesn't exist.
int32_t RendererAnimationBinding::GetObjectReference(const CurveTarget& target) const
{
    using namespace renderer_bindings;
    const Renderer* renderer = RendererOf(target);
    const uint32_t index = AttributeOf(target);
    return renderer != nullptr && index < uint32_t(renderer->GetMaterialCount()) ? renderer->GetMaterial(int32_t(index))
                                                                                  : 0;
}

// ---- Material properties ------------------------------------------------------------------------

bool RendererMaterialAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference,
                                                       CurveBindingKey& key) const
{
    using namespace renderer_bindings;
    if (attribute == nullptr || isObjectReference ||
        std::strncmp(attribute, kMaterialPrefix, sizeof(kMaterialPrefix) - 1) != 0)
        return false;
    std::string name = attribute + sizeof(kMaterialPrefix) - 1;
    uint32_t extra = kMaterialAttributeFloat;
    // "material._Color.g" leaves "_Color.g": the dot is at 6 and the size is 8, so one letter
    // follows it. Component 1 plus the colour flag makes extra 0x50000000. "material._Glossiness"
    // has no dot and stays a whole float.
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
    {
        bool colour = false;
        // The size test comes first and also guards the read after the dot; endings such as ".rgb"
        // or a bare dot give -1 and are refused.
        const int32_t component = name.size() == dot + 2 ? ComponentOfLetter(name[dot + 1], colour) : -1;
        if (component < 0)
            return false;
        name.resize(dot);
        extra = uint32_t(component) << kMaterialAttributeComponentShift | (colour ? kMaterialAttributeColor : 0u);
    }
    if (name.empty())
        return false;
    FastPropertyName::GetID(name.c_str());
    // The key carries the name's hash, not the ID just looked up; GetBindingType swaps one for the
    // other.
    key.attributeID = (ComputePropertyNameHash(name.c_str()) & kMaterialAttributePropertyMask) | extra;
    return true;
}

int32_t RendererMaterialAnimationBinding::GetBindingType(Object&, const CurveBindingKey& key,
                                                         CurveTarget& target) const
{
    // An ID still at -1 after the lookup is masked to 28 set bits, which PropertyOf turns back
    // into -1, so reads give 0 and writes are ignored.
    int32_t id = -1;
    FastPropertyName::FindIDByNameHash(&id, key.attributeID & kMaterialAttributePropertyMask);
    // Only the property bits are replaced; component and type flags pass through from the key.
    const uint32_t attribute =
        (uint32_t(id) & kMaterialAttributePropertyMask) | (key.attributeID & ~kMaterialAttributePropertyMask);
    target.targetAddress = reinterpret_cast<void*>(uintptr_t(attribute));
    return kAnimationBindingFloat;
}

float RendererMaterialAnimationBinding::GetFloatValue(const CurveTarget& target) const
{
    using namespace renderer_bindings;
    const Renderer* renderer = RendererOf(target);
    const uint32_t attribute = AttributeOf(target);
    const FastPropertyName name = PropertyOf(attribute);
    if (renderer == nullptr || IsInvalid(attribute) || !name.IsValid())
        return 0.0f;
    float value = 0.0f;
    // Reading doesn't create a sheet, unlike writing, so sampling a renderer leaves it without
    // one.
    if (const ShaderPropertySheet* sheet = renderer->GetCustomProperties())
        if (SheetValue(*sheet, name, attribute, value))
            return value;
    // The first material that has the property supplies the value. Slots that don't resolve to a
    // material are skipped, and 0 is returned when none has it.
    for (int32_t m = 0; m < renderer->GetMaterialCount(); ++m)
    {
        auto* material = dynamic_cast<Material*>(DereferenceInstanceID(renderer->GetMaterial(m)));
        if (material == nullptr || !material->HasProperty(name))
            continue;
        if (IsFloat(attribute))
            return material->GetFloat(name);
        const ColorRGBAf color = material->GetColor(name);
        return (&color.r)[ComponentOf(attribute)];
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const CurveTarget& target, float value) const
{
    using namespace renderer_bindings;
    Renderer* renderer = RendererOf(target);
    const uint32_t attribute = AttributeOf(target);
    const FastPropertyName name = PropertyOf(attribute);
    if (renderer == nullptr || IsInvalid(attribute) || !name.IsValid())
        return;
    // The sheet is requested only after the checks, so an unusable binding doesn't give the
    // renderer one.
    ShaderPropertySheet& sheet = renderer->GetOrCreatePropertySheet();
    if (IsFloat(attribute))
        sheet.SetFloat(name, kShaderPropertyFlagNone, value);
    else
        sheet.SetVectorComponent(name, ComponentOf(attribute), Vector4f{0.0f, 0.0f, 0.0f, 0.0f},
                                 (attribute & kMaterialAttributeColor) != 0 ? kShaderPropertyFlagColor
                                                                             : kShaderPropertyFlagNone,
                                 value);
    // Has to follow the write, so that the hash covers the new value.
    sheet.ComputeHash();
    // A whole emission colour is animated one component at a time; once its blue
    // arrives, a renderer in a realtime GI system hands the colour on.
    static const FastPropertyName emissionColor = FastPropertyName::GetID("_EmissionColor");
    IEnlighten* gi = GetIEnlighten();
    if (gi != nullptr && !IsFloat(attribute) && ComponentOf(attribute) == 2 && name == emissionColor &&
        renderer->GetDynamicLightmapIndex() <= kLastRealtimeLightmapIndex)
    {
        // Reads the whole vector back, since this call brought only one component and the others
        // come from earlier writes.
        const int32_t index = sheet.FindPropertyIndex(emissionColor, kShaderPropertyVector);
        if (index >= 0)
        {
            const Vector4f color = sheet.GetVector(index);
            const float values[4] = {color.x, color.y, color.z, color.w};
            gi->UpdateMaterials(renderer, values);
        }
    }
}

// ---- Registration -------------------------------------------------------------------------------

namespace renderer_bindings
{
void RegisterWith(IAnimation& animation)
{
    // Registration passes addresses, so the bindings are static and outlive this call.
    static RendererAnimationBinding materials;
    static RendererMaterialAnimationBinding properties;
    animation.RegisterAnimationBinding(ClassID::Renderer, kRendererMaterialBindingIndex, &materials);
    animation.RegisterAnimationBinding(ClassID::Renderer, kRendererMaterialPropertyBindingIndex, &properties);
}
} // namespace renderer_bindings

void InstallRendererAnimationBindings()
{
    // Only hands over the function; the bindings are registered when the installer is called.
    SetRendererAnimationBindingInstaller(&renderer_bindings::RegisterWith);
}
