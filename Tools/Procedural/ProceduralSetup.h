#pragma once

#include "Runtime/ProceduralTextures/ProceduralMaterial.h"

#include <string>
#include <utility>
#include <vector>

// Making procedural materials from package texts, for the tool and the tests:
// the application itself reads materials from files and never makes one.

// A package with two graphs: "Bricks" (outputs Diffuse, Normal, Height; inputs
// Tint, Mortar, "$time", "$outputsize", "$randomseed") and "Marble" (Diffuse).
const char* GetSampleProceduralPackage();

struct ProceduralMaterialSetup
{
    int32_t packageID = 1;                 // registered with RegisterSubstancePackage
    std::string graph;                     // the prototype name
    int32_t loadingMode = kSubstanceLoadGenerate;
    uint32_t flags = 0;                    // material flags to start with
    int32_t outputFormat = 1;              // "Format" of every output (1 RAW)
    int32_t mipmaps = 0;                   // mip count asked of every output (0 full chain)
    // Values given to inputs before the material awakes (as if stored with it).
    std::vector<std::pair<std::string, std::vector<float>>> values;
};

// The package data of a text (counted, one reference for the caller).
SubstancePackageData* CreateSubstancePackage(const std::string& text);

// A material for one graph with one texture per output; its inputs are the
// graph's with their identifiers, each altering every output. The hash covers
// the package, the graph and the values, so that the cache tells them apart.
// Null when the package has no such graph.
ProceduralMaterial* CreateProceduralMaterial(const ProceduralMaterialSetup& setup);
// Destroys the material and its textures.
void DestroyProceduralMaterial(ProceduralMaterial* material);
