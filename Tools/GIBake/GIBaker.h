#pragma once

#include "Runtime/Utilities/Hash/Hash128.h"

#include <string>
#include <vector>

// The GI baker: a scene of boxes and quads becomes the per-system and per-probe-set
// data files the engine loads, a mapping of systems to atlases, and light probes.
// Form factors come from seeded hemisphere rays, so a bake repeats exactly.
namespace GIBake
{
struct Vec3
{
    float x = 0, y = 0, z = 0;
};

struct Surface
{
    Vec3 origin, u, v; // the quad is origin + a·u + b·v for a, b in [0, 1]; it faces u × v
    Vec3 albedo{0.5f, 0.5f, 0.5f};
    Vec3 emission;
    int system = 0;
    int atlas = 0;
};

struct Scene
{
    std::vector<Surface> surfaces;
    float density = 4.0f;  // clusters per unit of length
    int texelsPerCluster = 2;
    int rays = 256;        // hemisphere rays per cluster
    int probeRays = 1024;  // sphere directions per probe
    unsigned seed = 1;
    bool sky = false;
    bool hasProbes = false;
    Vec3 probeMin, probeMax;
    int probeCount[3] = {1, 1, 1};
    std::string name = "scene";
};

// Reads the scene text (see docs/graphics.md, "Realtime GI"); false with a message naming
// the line.
bool ParseScene(const std::string& text, Scene& scene, std::string& error);

struct BakedSystem
{
    Hash128 hash;
    int index = 0;
    int atlas = 0;
    int atlasOffsetX = 0;
    int atlasOffsetY = 0;
    int width = 0;
    int height = 0;
    int clusterCount = 0;
};

struct BakedAtlas
{
    int index = 0;
    int width = 0;
    int height = 0;
};

struct BakeResult
{
    std::vector<BakedSystem> systems;
    std::vector<BakedAtlas> atlases;
    Hash128 probeSetHash;
    std::vector<Vec3> probes;
    std::vector<std::vector<int>> cells; // probe indices of each light-probe cell (-1: outer)
};

// The instance that draws a surface (its index in the scene): the material data
// name each surface's material by it, as a renderer's instance hash names its own.
Hash128 SurfaceInstanceHash(int surface);

// Writes the data files below the folder and "scene.gi", the mapping.
bool Bake(const Scene& scene, const std::string& folder, BakeResult& result, std::string& error);

// Reads "scene.gi" back (the solver and tests).
bool ReadMapping(const std::string& folder, BakeResult& result, std::string& error);
} // namespace GIBake
