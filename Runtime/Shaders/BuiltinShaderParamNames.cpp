#include "Runtime/Shaders/BuiltinShaderParamNames.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace
{
// Every built-in name once, group after group; the reverse lookups index into it.
constexpr int kPerObjectMatrixOffset = 0;
constexpr int kVectorOffset = kPerObjectMatrixOffset + kBuiltinPerObjectMatrixParamCount;
constexpr int kMatrixOffset = kVectorOffset + kBuiltinVectorParamCount;
constexpr int kTexEnvOffset = kMatrixOffset + kBuiltinMatrixParamCount;
constexpr int kBuiltinNameCount = kTexEnvOffset + kBuiltinTexEnvParamCount;

constexpr std::array<std::string_view, kBuiltinNameCount> kBuiltinNames = {
    // Per-object matrices.
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "roved_ObjectToWorld", "roved_WorldToObject",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    // Vectors.
    "roved_LightColor0", "roved_LightColor1", "roved_LightColor2", "roved_LightColor3", "roved_LightColor4",
    "roved_LightColor5", "roved_LightColor6", "roved_LightColor7", "roved_LightPosition0", "roved_LightPosition1",
    "roved_LightPosition2", "roved_LightPosition3", "roved_LightPosition4", "roved_LightPosition5",
    "roved_LightPosition6", "roved_LightPosition7", "roved_SpotDirection0", "roved_SpotDirection1",
    "roved_SpotDirection2", "roved_SpotDirection3", "roved_SpotDirection4", "roved_SpotDirection5",
    "roved_SpotDirection6", "roved_SpotDirection7", "roved_LightAtten0", "roved_LightAtten1", "roved_LightAtten2",
    "roved_LightAtten3", "roved_LightAtten4", "roved_LightAtten5", "roved_LightAtten6", "roved_LightAtten7",
    "roved_VertexLightParams", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
    "_WorldSpaceCameraPos", "roved_WorldTransformParams", "_ProjectionParams", "_ScreenParams", "_ZBufferParams",
    "roved_OrthoParams", "_LightPositionRange", "roved_Ambient", "roved_LightmapFade", "_ShadowOffsets0",
    "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3", "_LightShadowData", "roved_LightShadowBias",
    "_LightSplitsNear", "_LightSplitsFar", "roved_ShadowSplitSpheres0", "roved_ShadowSplitSpheres1",
    "roved_ShadowSplitSpheres2", "roved_ShadowSplitSpheres3", "roved_ShadowSplitSqRadii", "roved_ShadowCascadeScales",
    "roved_ShadowFadeCenterAndType", "roved_LODFade", "roved_LightmapST", "roved_DynamicLightmapST", "roved_SHAr",
    "roved_SHAg", "roved_SHAb", "roved_SHBr", "roved_SHBg", "roved_SHBb", "roved_SHC", "_Time", "_SinTime", "_CosTime",
    "_PiTime", "roved_DeltaTime", "roved_4LightPosX0", "roved_4LightPosY0", "roved_4LightPosZ0", "roved_4LightAtten0",
    "roved_FogStart", "roved_FogEnd", "roved_FogDensity", "roved_FogColor", "roved_FogParams", "roved_ColorSpaceGrey",
    "roved_ColorSpaceDouble", "roved_ColorSpaceLuminance", "roved_NPOTScale", "roved_CameraWorldClipPlanes0",
    "roved_CameraWorldClipPlanes1", "roved_CameraWorldClipPlanes2", "roved_CameraWorldClipPlanes3",
    "roved_CameraWorldClipPlanes4", "roved_CameraWorldClipPlanes5", "roved_AmbientSky", "roved_AmbientEquator",
    "roved_AmbientGround", "roved_ColorSpaceDielectricSpec", "_PlanarReflection0", "_PlanarReflection1",
    "_PlanarReflection2", "_PlanarReflectionTangent0", "_PlanarReflectionTangent1", "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0", "_PlanarReflectionBiTangent1", "_PlanarReflectionBiTangent2",
    "roved_IndirectSpecColor", "roved_SpecCube0_HDR", "roved_SpecCube0_BoxMax", "roved_SpecCube0_BoxMin",
    "roved_SpecCube0_ProbePosition", "roved_SpecCube1_HDR", "roved_SpecCube1_BoxMax", "roved_SpecCube1_BoxMin",
    "roved_SpecCube1_ProbePosition", "roved_BillboardNormal", "roved_BillboardTangent", "roved_BillboardCameraParams",
    "roved_ProbeVolumeMin", "roved_ProbeVolumeSizeInv", "roved_ProbeVolumeParams", "roved_StereoEyeIndex",
    // Matrices.
    "glstate_matrix_projection", "roved_MatrixV", "roved_MatrixInvV", "roved_MatrixVP", "roved_WorldToCamera",
    "roved_CameraToWorld", "roved_WorldToShadow0", "roved_WorldToShadow1", "roved_WorldToShadow2",
    "roved_WorldToShadow3", "roved_LightmapMatrix", "roved_Projector", "roved_ProjectorDistance", "roved_ProjectorClip",
    "roved_GUIClipTextureMatrix", "roved_WorldToLight", "roved_CameraProjection", "roved_CameraInvProjection",
    "roved_ProbeVolumeWorldToObject",
    // Textures.
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap",
    "roved_Lightmap", "roved_LightmapInd", "roved_DynamicLightmap", "roved_DynamicDirectionality",
    "roved_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D", "roved_RandomRotation16", "roved_NHxRoughness",
    "roved_SpecCube0", "roved_SpecCube1", "_PlanarReflectionTex0", "_PlanarReflectionTex1", "_PlanarReflectionTex2",
    "roved_ProbeVolumeSH"};

// Spot checks that each group starts and ends where its indices say.
static_assert(kBuiltinNames[kVectorOffset + 32] == "roved_VertexLightParams");
static_assert(kBuiltinNames[kVectorOffset + 57] == "roved_ShadowSplitSqRadii");
static_assert(kBuiltinNames[kVectorOffset + 87] == "roved_NPOTScale");
static_assert(kBuiltinNames[kVectorOffset + 94] == "roved_AmbientSky");
static_assert(kBuiltinNames[kMatrixOffset - 1] == "roved_StereoEyeIndex");
static_assert(kBuiltinNames[kTexEnvOffset - 1] == "roved_ProbeVolumeWorldToObject");
static_assert(kBuiltinNames[kBuiltinNameCount - 1] == "roved_ProbeVolumeSH");

// One lookup entry: an exact name and the index it stands for.
struct NameRecord
{
    std::string_view name;
    int32_t index;
};

// An array name: where the array starts and its element count.
struct ArrayRecord
{
    std::string_view name;
    int32_t index;
    uint16_t size;
};

constexpr std::array<NameRecord, 2> kPerObjectMatrixAliases = {{{"_Object2World", 2}, {"_World2Object", 3}}};

constexpr std::array<NameRecord, 16> kVectorAliases = {{{"glstate_light0_diffuse", 0},
                                                        {"glstate_light1_diffuse", 1},
                                                        {"glstate_light2_diffuse", 2},
                                                        {"glstate_light3_diffuse", 3},
                                                        {"glstate_light0_position", 8},
                                                        {"glstate_light1_position", 9},
                                                        {"glstate_light2_position", 10},
                                                        {"glstate_light3_position", 11},
                                                        {"glstate_light0_spotDirection", 16},
                                                        {"glstate_light1_spotDirection", 17},
                                                        {"glstate_light2_spotDirection", 18},
                                                        {"glstate_light3_spotDirection", 19},
                                                        {"glstate_light0_attenuation", 24},
                                                        {"glstate_light1_attenuation", 25},
                                                        {"glstate_light2_attenuation", 26},
                                                        {"glstate_light3_attenuation", 27}}};

constexpr std::array<ArrayRecord, 7> kVectorArrays = {{{"roved_LightColor", 0, 8},
                                                       {"roved_LightPosition", 8, 8},
                                                       {"roved_SpotDirection", 16, 8},
                                                       {"roved_LightAtten", 24, 8},
                                                       {"_ShadowOffsets", 45, 4},
                                                       {"roved_ShadowSplitSpheres", 53, 4},
                                                       {"roved_CameraWorldClipPlanes", 88, 6}}};

constexpr std::array<NameRecord, 17> kMatrixAliases = {{{"_World2Shadow", 6},
                                                        {"_World2Shadow0", 6},
                                                        {"_World2Shadow1", 7},
                                                        {"_World2Shadow2", 8},
                                                        {"_World2Shadow3", 9},
                                                        {"roved_World2Shadow", 6},
                                                        {"roved_World2Shadow0", 6},
                                                        {"roved_World2Shadow1", 7},
                                                        {"roved_World2Shadow2", 8},
                                                        {"roved_World2Shadow3", 9},
                                                        {"_WorldToCamera", 4},
                                                        {"_CameraToWorld", 5},
                                                        {"_GUIClipTextureMatrix", 14},
                                                        {"_LightMatrix0", 15},
                                                        {"_Projector", 11},
                                                        {"_ProjectorDistance", 12},
                                                        {"_ProjectorClip", 13}}};

constexpr std::array<ArrayRecord, 1> kMatrixArrays = {{{"roved_WorldToShadow", 6, 4}}};

constexpr std::array<NameRecord, 0> kNoAliases{};
constexpr std::array<ArrayRecord, 0> kNoArrays{};

// A group's sorted lookup table: its names with their indices, then its aliases
// and array names, ordered byte-wise (string_view compares as unsigned bytes).
template <size_t Count, size_t AliasCount, size_t ArrayCount>
constexpr std::array<NameRecord, Count + AliasCount + ArrayCount>
BuildLookupTable(int nameOffset, const std::array<NameRecord, AliasCount>& aliases,
                 const std::array<ArrayRecord, ArrayCount>& arrays)
{
    std::array<NameRecord, Count + AliasCount + ArrayCount> table{};
    size_t n = 0;
    for (size_t i = 0; i < Count; ++i)
        table[n++] = {kBuiltinNames[nameOffset + i], int32_t(i)};
    for (const NameRecord& alias : aliases)
        table[n++] = alias;
    for (const ArrayRecord& array : arrays)
        table[n++] = {array.name, array.index};
    std::sort(table.begin(), table.end(), [](const NameRecord& a, const NameRecord& b) { return a.name < b.name; });
    return table;
}

template <size_t Count, size_t ArrayCount>
constexpr std::array<uint16_t, Count> BuildArraySizes(const std::array<ArrayRecord, ArrayCount>& arrays)
{
    std::array<uint16_t, Count> sizes{};
    sizes.fill(1);
    for (const ArrayRecord& array : arrays)
        sizes[array.index] = array.size;
    return sizes;
}

template <size_t N> constexpr bool NamesAreUnique(const std::array<NameRecord, N>& table)
{
    for (size_t i = 1; i < N; ++i)
        if (table[i - 1].name == table[i].name)
            return false;
    return true;
}

constexpr auto kPerObjectMatrixTable =
    BuildLookupTable<kBuiltinPerObjectMatrixParamCount>(kPerObjectMatrixOffset, kPerObjectMatrixAliases, kNoArrays);
constexpr auto kVectorTable = BuildLookupTable<kBuiltinVectorParamCount>(kVectorOffset, kVectorAliases, kVectorArrays);
constexpr auto kMatrixTable = BuildLookupTable<kBuiltinMatrixParamCount>(kMatrixOffset, kMatrixAliases, kMatrixArrays);
constexpr auto kTexEnvTable = BuildLookupTable<kBuiltinTexEnvParamCount>(kTexEnvOffset, kNoAliases, kNoArrays);

constexpr auto kVectorArraySizes = BuildArraySizes<kBuiltinVectorParamCount>(kVectorArrays);
constexpr auto kMatrixArraySizes = BuildArraySizes<kBuiltinMatrixParamCount>(kMatrixArrays);

static_assert(kPerObjectMatrixTable.size() == 8 && kVectorTable.size() == 146 && kMatrixTable.size() == 37 &&
              kTexEnvTable.size() == 25);
static_assert(NamesAreUnique(kPerObjectMatrixTable) && NamesAreUnique(kVectorTable) && NamesAreUnique(kMatrixTable) &&
              NamesAreUnique(kTexEnvTable));

template <size_t N> bool FindInTable(const std::array<NameRecord, N>& table, const char* name, int32_t* index)
{
    if (name == nullptr)
        return false;
    const std::string_view key(name);
    const auto it =
        std::lower_bound(table.begin(), table.end(), key,
                         [](const NameRecord& record, std::string_view text) { return record.name < text; });
    if (it == table.end() || it->name != key)
        return false;
    *index = it->index;
    return true;
}

const char* NameAt(int offset, int count, int32_t index)
{
    if (index < 0 || index >= count)
        return nullptr;
    return kBuiltinNames[offset + index].data();
}
} // namespace

bool IsBuiltinPerObjectMatrixParam(const char* name, int32_t* index)
{
    return FindInTable(kPerObjectMatrixTable, name, index);
}

bool IsBuiltinVectorParam(const char* name, int32_t* index)
{
    return FindInTable(kVectorTable, name, index);
}

bool IsBuiltinMatrixParam(const char* name, int32_t* index)
{
    return FindInTable(kMatrixTable, name, index);
}

bool IsBuiltinTexEnvParam(const char* name, int32_t* index)
{
    return FindInTable(kTexEnvTable, name, index);
}

const char* GetBuiltinPerObjectMatrixParamName(int32_t index)
{
    return NameAt(kPerObjectMatrixOffset, kBuiltinPerObjectMatrixParamCount, index);
}

const char* GetBuiltinVectorParamName(int32_t index)
{
    return NameAt(kVectorOffset, kBuiltinVectorParamCount, index);
}

const char* GetBuiltinMatrixParamName(int32_t index)
{
    return NameAt(kMatrixOffset, kBuiltinMatrixParamCount, index);
}

const char* GetBuiltinTexEnvParamName(int32_t index)
{
    return NameAt(kTexEnvOffset, kBuiltinTexEnvParamCount, index);
}

uint16_t GetBuiltinVectorParamArraySize(int32_t index)
{
    return index >= 0 && index < kBuiltinVectorParamCount ? kVectorArraySizes[index] : 1;
}

uint16_t GetBuiltinMatrixParamArraySize(int32_t index)
{
    return index >= 0 && index < kBuiltinMatrixParamCount ? kMatrixArraySizes[index] : 1;
}
