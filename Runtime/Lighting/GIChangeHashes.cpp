/*
 * Reduces ambient settings, materials, matrices and lights to 128-bit hashes, so that equal inputs
 * can be recognised without comparing them field by field. HashChain mixes pieces one call at a
 * time, while HashRecord lays values out in a buffer and hashes them at once. In both, the order
 * and size of the pieces are part of the result, so reordering fields changes the hashes. Light
 * hashing has two stages, a byte snapshot that can be compared directly and the hash of that
 * snapshot. CollectGILights gathers the lights that matter for a given mask.
 */
#include "Runtime/Lighting/GIChangeHashes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"

#include <algorithm>
#include <cstring>

namespace
{
// One chain of SpookyHash128 calls, each seeded with the previous result.
struct HashChain
{
    // Serve as both the seed and the result of each call, so the same pieces mixed in another
    // order give a different hash.
    uint64_t first = 0;
    uint64_t second = 0;

    HashChain() = default;
    explicit HashChain(const Hash128& seed) : first(seed.u64[0]), second(seed.u64[1]) {}
    void Mix(const void* data, size_t length) { SpookyHash128(data, length, &first, &second); }
    template <class T> void MixValue(const T& value) { Mix(&value, sizeof(T)); }
    void MixText(const char* text) { Mix(text, std::strlen(text)); }
    Hash128 Get() const { return Hash128(first, second); }
};

// The values of one hash gathered in order and hashed in one SpookyHash128 call:
// every frame hashes the sky and each GI light, and one call over the bytes costs a
// fraction of one call per value.
struct HashRecord
{
    // Not cleared, because only the first length bytes are hashed. Callers must keep their total
    // within 160 bytes; the light record is the longest here at 120.
    alignas(16) uint8_t bytes[160];
    size_t length = 0;

    void Add(const void* data, size_t size)
    {
        std::memcpy(bytes + length, data, size);
        length += size;
    }
    // Copies the raw bytes, so it suits only types without padding, whose unset bytes would make
    // equal values hash differently.
    template <class T> void AddValue(const T& value) { Add(&value, sizeof(T)); }
    void AddQuantized(const float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            AddValue(int32_t(values[i] * 1000.0f + 0.5f));
    }
    Hash128 Get(const Hash128& seed = Hash128()) const
    {
        uint64_t first = seed.u64[0], second = seed.u64[1];
        SpookyHash128(bytes, length, &first, &second);
        return Hash128(first, second);
    }
};

int32_t LinearFlag()
{
    return GetActiveColorSpace() == kLinearColorSpace ? 1 : 0;
}

void ScaledColor(const ColorRGBAf& color, float intensity, bool linear, float out[4])
{
    const float components[3] = {color.r, color.g, color.b};
    // The intensity is applied before the conversion. The curve is not linear, so the other order
    // would give different colours. Alpha is scaled but never converted.
    for (int c = 0; c < 3; ++c)
        out[c] = linear ? GammaToLinearSpace(components[c] * intensity) : components[c] * intensity;
    out[3] = color.a * intensity;
}

// Transforms the local backward axis, giving the direction towards the sun. A missing sun, game
// object or transform falls back to that axis untransformed.
Vector3f SunDirection(const RenderSettings& settings)
{
    Light* sun = settings.GetSun();
    GameObject* gameObject = sun != nullptr ? sun->GetGameObjectPtr() : nullptr;
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    return transform != nullptr ? transform->TransformDirection(Vector3f{0.0f, 0.0f, -1.0f})
                                : Vector3f{0.0f, 0.0f, -1.0f};
}

Hash128 HashQuantized(const float* values, int count)
{
    // Room for a 4x4 matrix, the largest input, so count must not exceed 16.
    int32_t quantized[16];
    for (int i = 0; i < count; ++i)
        quantized[i] = int32_t(values[i] * 1000.0f + 0.5f);
    uint64_t first = 0, second = 0;
    SpookyHash128(quantized, size_t(count) * 4, &first, &second);
    return Hash128(first, second);
}
} // namespace

GIAmbientColors GetGIAmbientColors(const RenderSettings& settings, bool convertToLinear)
{
    GIAmbientColors colors;
    ScaledColor(settings.m_AmbientSkyColor, settings.m_AmbientIntensity, convertToLinear, colors.sky);
    ScaledColor(settings.m_AmbientEquatorColor, settings.m_AmbientIntensity, convertToLinear, colors.equator);
    ScaledColor(settings.m_AmbientGroundColor, settings.m_AmbientIntensity, convertToLinear, colors.ground);
    return colors;
}

Hash128 HashMatrixQuantized(const float matrix[16])
{
    return HashQuantized(matrix, 16);
}

Hash128 HashVector3Quantized(const float vector[3])
{
    return HashQuantized(vector, 3);
}

Hash128 HashMaterialProperties(const Material* material)
{
    // A missing material gives the default hash, without touching the property sheet.
    if (material == nullptr)
        return Hash128();
    const RovedPropertySheet& properties = material->GetSavedProperties();
    // Each property gets its own hash, including its name, so that the entries can be sorted
    // before they are combined.
    dynamic_array<Hash128> entries(kMemTempAlloc);
    for (const auto& [name, texEnv] : properties.m_TexEnvs)
    {
        HashChain entry;
        entry.MixText(name.GetName());
        entry.Mix(texEnv.scale, 8);
        entry.Mix(texEnv.offset, 8);
        entries.push_back(entry.Get());
    }
    for (const auto& [name, value] : properties.m_Floats)
    {
        HashChain entry;
        entry.MixText(name.GetName());
        entry.MixValue(value);
        entries.push_back(entry.Get());
    }
    for (const auto& [name, color] : properties.m_Colors)
    {
        HashChain entry;
        entry.MixText(name.GetName());
        // Copied into a plain array so that exactly four floats in a known order are hashed.
        const float rgba[4] = {color.r, color.g, color.b, color.a};
        entry.Mix(rgba, 16);
        entries.push_back(entry.Get());
    }
    // Sorted by the hashes' two unsigned words, so the properties' order does not matter.
    std::sort(entries.begin(), entries.end(), [](const Hash128& a, const Hash128& b) {
        return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
    });
    HashChain chain;
    chain.Mix(entries.data(), entries.size() * sizeof(Hash128));
    chain.MixValue(material->GetLightmapFlags());
    const EngineString& keywords = material->GetShaderKeywords();
    chain.Mix(keywords.c_str(), keywords.size());
    return chain.Get();
}

Hash128 ComputeEnvironmentHash(const RenderSettings& settings)
{
    const float intensity = settings.m_AmbientIntensity;
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    // Without ambient light, the sky settings make no difference to the hash.
    if (!(intensity > 0.0f))
        return Hash128();
    const Material* skybox = settings.m_SkyboxMaterial.Get();
    // The colours as set: their linear forms (what the sky is lit with) follow from
    // them and the intensity, both hashed, without a power per channel every frame.
    const GIAmbientColors colors = GetGIAmbientColors(settings, false);
    const int32_t linear = LinearFlag();
    const uint32_t kEnvironmentConstant = 0x0c02c18a;
    HashRecord record;
    Hash128 seed;
    // Mode 0 without a skybox material falls through to the plain sky colour below.
    if (settings.m_AmbientMode == 0 && skybox != nullptr)
    {
        // The material's hash seeds the final call, so it affects the result without taking space
        // in the record.
        seed = HashMaterialProperties(skybox);
        const Vector3f d = SunDirection(settings);
        const float direction[3] = {d.x, d.y, d.z};
        record.AddQuantized(direction, 3);
        record.AddValue(linear);
    }
    else if (settings.m_AmbientMode == 1)
    {
        record.Add(colors.sky, 16);
        record.Add(colors.equator, 16);
        record.Add(colors.ground, 16);
        // The colours are hashed unconverted, so this flag is what makes a change of colour space
        // alter the hash.
        record.AddValue(linear);
    }
    else if (colors.sky[0] != 0.0f || colors.sky[1] != 0.0f || colors.sky[2] != 0.0f)
    {
        record.Add(colors.sky, 16);
        record.AddValue(linear);
    }
    record.AddValue(intensity);
    record.AddValue(kEnvironmentConstant);
    return record.Get(seed);
}

size_t CollectGILights(dynamic_array<Light*>& lights, int32_t mask, bool includeAll)
{
    lights.clear();
    LightManager::ForEachLight([&](Light& light) {
        GameObject* gameObject = light.GetGameObjectPtr();
        // These conditions hold even with includeAll, which bypasses only the mode test.
        if (light.IsPersistent() || !light.GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            return;
        const SharedLightData& data = light.GetLightData();
        // Area lights count as mode 2 whatever their own setting says.
        const int32_t mode = data.m_Type == kLightArea ? 2 : data.m_Lightmapping;
        // Every bit of the mode must be in the mask. A mask of 2 keeps modes 0 and 2 and rejects
        // mode 4; mode 0 passes any mask.
        if (!includeAll && (mode & mask) != mode)
            return;
        // Doubles the capacity, as 1, 2, 4, 8, so that adding many lights reallocates only a few
        // times. The stored pointers do not own the lights.
        if (lights.size() == lights.capacity())
            lights.reserve(lights.capacity() == 0 ? 1 : lights.capacity() * 2);
        lights.push_back(&light);
    });
    return lights.size();
}

bool GILightHashInput::operator==(const GILightHashInput& other) const
{
    // Compares bits rather than values, so 0.0 and -0.0 count as different, just as they do in the
    // hash.
    return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

void GatherLightHashInput(const Light& light, GILightHashInput& input)
{
    const SharedLightData& data = light.GetLightData();
    HashRecord record;
    record.AddValue(data.m_Type);
    Matrix4x4f matrix = data.m_LocalToWorld;
    if (data.m_Type == kLightDirectional)
    {
        // Position means nothing to a directional light. Clearing the translation lets it move
        // without changing the hash, while rotation still counts.
        matrix.Get(0, 3) = 0.0f;
        matrix.Get(1, 3) = 0.0f;
        matrix.Get(2, 3) = 0.0f;
        matrix.Get(3, 3) = 1.0f;
    }
    float elements[16];
    std::memcpy(elements, &matrix, sizeof(elements));
    record.AddQuantized(elements, 16);
    // Area lights keep their range in a separate field, so the matching one is chosen by type.
    record.AddValue(data.m_Type == kLightArea ? data.m_AreaRange : data.m_Range);
    record.AddValue(data.m_SpotAngle);
    const float color[4] = {data.m_Color.r, data.m_Color.g, data.m_Color.b, data.m_Color.a};
    record.Add(color, 16);
    record.AddValue(data.m_Intensity);
    record.AddValue(light.GetBounceIntensity());
    record.AddValue(data.m_Shadows.m_Type);
    const uint8_t zeros[16] = {};
    // Fills the record to its fixed size: 4 + 64 + 4 + 4 + 16 + 4 + 4 + 4 = 104 bytes of fields,
    // plus these 16, make 120.
    record.Add(zeros, 16);
    static_assert(sizeof(input.bytes) == 120);
    // Copies all 120 bytes whatever the record's length, so a field added or removed above must be
    // balanced. Otherwise unset bytes would get in or the end would be cut off.
    std::memcpy(input.bytes, record.bytes, sizeof(input.bytes));
}

// Separate from the gathering, so a caller can keep the snapshot, compare it with an earlier one
// and hash only when they differ.
Hash128 HashLightInput(const GILightHashInput& input)
{
    uint64_t first = 0, second = 0;
    SpookyHash128(input.bytes, sizeof(input.bytes), &first, &second);
    return Hash128(first, second);
}

Hash128 ComputeLightHash(const Light& light)
{
    alignas(16) GILightHashInput input;
    GatherLightHashInput(light, input);
    return HashLightInput(input);
}
