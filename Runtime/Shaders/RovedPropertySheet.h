#pragma once

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <map>
#include <utility>
#include <vector>

// A material's saved values: what its file holds, kept across shader changes,
// keyed by property name in ascending ID order. Colours stay as the user gave
// them (gamma); the draw sheet converts them.
struct RovedTexEnv
{
    float scale[2] = {1.0f, 1.0f};
    float offset[2] = {0.0f, 0.0f};
    int32_t textureInstanceID = 0; // 0: none
    bool operator==(const RovedTexEnv&) const = default;
};

// How a saved texture reference becomes what a sheet binds; the texture module
// installs it (loading the texture when needed). The main texture binds its
// device handle with its size on the device; the alternate one (a texture's
// second upload, its own handle when it has none) binds with the size of its
// data. False: no texture.
using SavedTextureResolver = bool (*)(int32_t instanceID, bool mainTexture, ShaderTextureSource& texture);
void SetSavedTextureResolver(SavedTextureResolver resolver);
// What the installed resolver makes of a texture; false without one.
bool ResolveSavedTexture(int32_t instanceID, ShaderTextureSource& texture);
bool ResolveAlternateTexture(int32_t instanceID, ShaderTextureSource& texture);

// True when a's name text sorts before b's (byte-wise).
bool ComparePropertyNames(FastPropertyName a, FastPropertyName b);

class RovedPropertySheet
{
public:
    using TexEnvMap = std::map<FastPropertyName, RovedTexEnv>;
    using FloatMap = std::map<FastPropertyName, float>;
    using ColorMap = std::map<FastPropertyName, ColorRGBAf>;

    // Writes the saved values of the names the sheet already has.
    void AssignDefinedPropertiesTo(ShaderPropertySheet& sheet) const;
    // Saves the sheet's properties these maps lack (companions never); true when
    // something was added.
    bool AddMissingPropertiesFrom(const ShaderPropertySheet& sheet);
    void AddMissingProperties(const RovedPropertySheet& other);

    // Entries in name-text order, the order the maps are written in.
    std::vector<std::pair<FastPropertyName, RovedTexEnv>> GetSortedTexEnvs() const;
    std::vector<std::pair<FastPropertyName, float>> GetSortedFloats() const;
    std::vector<std::pair<FastPropertyName, ColorRGBAf>> GetSortedColors() const;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
