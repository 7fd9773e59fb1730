#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <vector>

// A reference to an object of a class this build does not register yet (shaders,
// materials, shader variant collections), stored under that class's reference
// type name.
template <const char* TypeName> struct UnregisteredClassReference
{
    int32_t instanceID = 0;
};

template <const char* TypeName> struct SerializeTraits<UnregisteredClassReference<TypeName>>
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr uint64_t kMinimumSerializedSize = 12;
    static const char* GetTypeString() { return TypeName; }
    template <class TransferFunction>
    static void Transfer(UnregisteredClassReference<TypeName>& data, TransferFunction& transfer)
    {
        transfer.TransferPPtrInstanceID(data.instanceID);
    }
};

inline constexpr char kShaderReferenceTypeName[] = "PPtr<Shader>";
inline constexpr char kMaterialReferenceTypeName[] = "PPtr<Material>";
inline constexpr char kShaderVariantCollectionReferenceTypeName[] = "PPtr<ShaderVariantCollection>";
using ShaderReference = UnregisteredClassReference<kShaderReferenceTypeName>;
using MaterialReference = UnregisteredClassReference<kMaterialReferenceTypeName>;
using ShaderVariantCollectionReference = UnregisteredClassReference<kShaderVariantCollectionReferenceTypeName>;

// The shader of one built-in rendering feature and whether the feature is used
// (mode 0 switches off the features that read it).
struct BuiltinShaderSettings
{
    ShaderReference m_Shader;
    int32_t m_Mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One graphics tier's shader options.
struct PlatformShaderSettings
{
    bool useCascadedShadowMaps = false;

    static const char* GetTypeString() { return "PlatformShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Built-in shader types, the argument of GetBuiltinShaderSettings.
enum BuiltinShaderType : int32_t
{
    kBuiltinShaderDeferred = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderTypeLegacyDeferred = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderTypeLightHalo = 5,
    kBuiltinShaderTypeLensFlare = 6,
    kBuiltinShaderMotionVectors = 8,
};

// Which shader serves each built-in rendering feature, which shaders are always
// included and which variant collections are warmed up, the default sprite
// material and the per-tier shadow option (manager-context slot 6).
class GraphicsSettings : public GlobalGameManager
{
    ROVED_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager, ClassID::GraphicsSettings)
    ROVED_DECLARE_TRANSFER()
public:
    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode);
    ~GraphicsSettings() override;

    // All modes back to 1 and the tier flags off; the shaders stay.
    void ResetFromContext() override;

    // The entry of a built-in shader type; unknown types give the deferred entry.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t type);
    // The default sprite material's instance ID for flag 0, else 0.
    int32_t GetSpritesDefaultMaterial(int32_t flag) const;
    // Warms up every preloaded variant collection that resolves (loading it when
    // it is not yet), through the warm-up the shader assets install. Graphics start-up.
    void WarmUpPreloadedShaders();

    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    std::vector<ShaderReference> m_AlwaysIncludedShaders;
    std::vector<ShaderVariantCollectionReference> m_PreloadedShaders;
    MaterialReference m_SpritesDefaultMaterial;
    PlatformShaderSettings m_ShaderSettings_Tier1;
    PlatformShaderSettings m_ShaderSettings_Tier2;
    PlatformShaderSettings m_ShaderSettings_Tier3;
};

// The manager of manager-context slot 6, or null.
GraphicsSettings* GetGraphicsSettings();

// Warms up one shader variant collection. The class lives with the shader assets,
// which build on this module, so they install it; none: nothing is warmed up.
using ShaderVariantCollectionWarmUp = void (*)(Object& collection);
void SetShaderVariantCollectionWarmUp(ShaderVariantCollectionWarmUp warmUp);
