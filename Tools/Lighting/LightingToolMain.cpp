/*
 * Offers two commands that share only the argument handling and the tool start-up. The scene
 * command loads the settings and lights of a serialized file as live engine objects and prints
 * them; the probes command builds a grid of light probes in memory, cuts it into cells and blends
 * the probes around one point. In both, main registers the classes, starts the tool, calls a Run
 * function for the exit code and stops the tool again. Printing the render settings also applies
 * them, so the last part of that output comes from the engine's state and not from the file's
 * fields.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RegisterLightingClasses.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Transform/RegisterTransformClasses.h"
#include "Tools/Lighting/ProbeTetrahedralization.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// roved-lighting: shows a scene's lighting set-up, and how light probes are cut
// into cells and blended.
namespace
{
// The program name fills both usage lines, which is why it is passed twice.
void PrintUsage(FILE* to, const char* program)
{
    fprintf(to,
            "usage: %s scene <serialized file>\n"
            "       %s probes --grid NxMxK --at X Y Z\n"
            "scene: reads the file's RenderSettings, LightmapSettings and lights and prints\n"
            "them, then applies the render settings and prints what shaders then see: the\n"
            "ambient light as the seven SH vectors, the indirect specular colour and the\n"
            "fog keyword.\n"
            "probes: "
            "Tetrahedralizes a grid of N x M x K light probes one unit apart, probe (x, y, z)\n"
            "lit by a flat ambient colour (x/(N-1), y/(M-1), z/(K-1)), then finds the cell\n"
            "holding the point X Y Z and prints the cell, its probes, their weights and the\n"
            "interpolated spherical harmonics (27 coefficients, red, green, blue rows).\n"
            "Outside the grid the point falls in an outer cell: a hull triangle swept\n"
            "outwards (three probes, sweep distance t).\n",
            program, program);
}

// Each side needs at least two probes: Fraction divides by the count less one, and a grid one
// probe thick has no volume to cut into cells. The product is capped at 100000 probes. The sizes
// may be written even when the answer is false.
bool ParseGrid(const char* text, int size[3])
{
    return sscanf(text, "%dx%dx%d", &size[0], &size[1], &size[2]) == 3 && size[0] > 1 && size[1] > 1 && size[2] > 1 &&
           size[0] * size[1] * size[2] <= 100000;
}

// Runs from 0 at the first probe to 1 at the last: index 1 of 3 gives 0.5. The count must be above
// 1.
float Fraction(int index, int count)
{
    return float(index) / float(count - 1);
}

// Expects the lighting classes to be registered and the sizes to have passed ParseGrid. Answers 1
// when the grid cannot be cut or no cell holds the point.
int RunProbes(const int size[3], const Vector3f& at)
{
    // Goes through the class registry, so the result is null unless the lighting classes were
    // registered first.
    auto* created = static_cast<LightProbes*>(
        Object::CreateByClassID(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    if (created == nullptr)
    {
        fprintf(stderr, "the light probe class is not registered\n");
        return 1;
    }
    LightProbes& probes = *created;
    std::vector<Vector3f> positions;
    // z runs fastest, so probe (x, y, z) of an N x M x K grid has index x * M * K + y * K + z: in
    // a 2x3x4 grid (1, 2, 3) is 12 + 8 + 3 = 23, the last of 24. Position and coefficients are
    // added together and must stay in step, because a cell refers to both by this one index.
    for (int x = 0; x < size[0]; ++x)
        for (int y = 0; y < size[1]; ++y)
            for (int z = 0; z < size[2]; ++z)
            {
                positions.push_back(Vector3f{float(x), float(y), float(z)});
                SphericalHarmonicsL2 sh;
                // The colour is linear in the position, which makes the result easy to check:
                // weights that reproduce the point also reproduce its colour. In a 3x3x3 grid the
                // point (0.5, 1, 1.5) blends to (0.25, 0.5, 0.75).
                sh.AddAmbient(ColorRGBAf{Fraction(x, size[0]), Fraction(y, size[1]), Fraction(z, size[2]), 1.0f});
                probes.m_BakedCoefficients.push_back(sh);
            }
    // The probe object gets its own copy of the positions; the local list still serves the
    // tetrahedralization and the printing below.
    for (const Vector3f& p : positions)
        probes.m_Data.m_Positions.push_back(p);
    std::string error;
    if (!BuildProbeTetrahedralization(positions, probes.m_Data.m_Tetrahedralization, error))
    {
        fprintf(stderr, "cannot tetrahedralize the grid: %s\n", error.c_str());
        return 1;
    }
    // Works on the object filled above through a plain pointer, so the positions, coefficients and
    // cells must be complete before the lookup.
    LightProbeContext context;
    context.probes = &probes;
    LightProbeCoordinates coordinates;
    context.LocateProbe(at, 0, coordinates);
    const auto& cells = probes.m_Data.m_Tetrahedralization.m_Tetrahedra;
    printf("probes %zu, cells %zu\n", positions.size(), cells.size());
    // Tested before the index is used: a negative value cast to size_t would reach far outside the
    // cells.
    if (coordinates.cellIndex < 0)
    {
        printf("no cell holds the point\n");
        return 1;
    }
    const Tetrahedron& cell = cells[size_t(coordinates.cellIndex)];
    // In an outer cell the fourth index is no probe but a marker for the kind of sweep, with -1
    // meaning cubic.
    printf("cell %d (%s)\n", coordinates.cellIndex,
           !cell.IsOuter() ? "inner" : (cell.indices[3] == -1 ? "outer, cubic sweep" : "outer, quadratic sweep"));
    // An outer cell has three probes, and its fourth index must not be used to look up a position.
    for (int k = 0; k < (cell.IsOuter() ? 3 : 4); ++k)
    {
        const Vector3f& p = positions[size_t(cell.indices[k])];
        printf("  probe %d at (%g, %g, %g) weight %.6f\n", cell.indices[k], p.x, p.y, p.z, coordinates.weights[k]);
    }
    // The sweep distance has a meaning only for outer cells.
    if (cell.IsOuter())
        printf("  t %.6f\n", coordinates.t);
    SphericalHarmonicsL2 sh;
    context.InterpolateSH(coordinates, sh);
    for (int channel = 0; channel < 3; ++channel)
    {
        // Indexing the literal picks the letter of the row: r, g, b for channels 0, 1, 2.
        printf("sh %c:", "rgb"[channel]);
        for (int i = 0; i < SphericalHarmonicsL2::kCoefficientCount; ++i)
            printf(" %.6f", sh.GetCoefficient(channel, i));
        printf("\n");
    }
    return 0;
}
// ---- scene ----

const char* const kLightTypeNames[] = {"spot", "directional", "point", "area"};
// Indexed by the stored number, so the order matters: 3 prints flat. A mode without a name of its
// own keeps its place as "mode 2", so that the later ones do not shift.
const char* const kAmbientModeNames[] = {"skybox", "trilight", "mode 2", "flat", "custom"};
// Indexed by the stored fog mode in the same way: 2 prints exponential.
const char* const kFogModeNames[] = {"none", "linear", "exponential", "exponential squared"};

// The number comes from a file and may be anything, so values below zero or past the table print
// as unknown. The count must be the table's length; the callers take it from std::size.
const char* NameOf(const char* const* names, size_t count, int32_t value)
{
    return value >= 0 && size_t(value) < count ? names[value] : "unknown";
}

void PrintColor(const char* label, const ColorRGBAf& c)
{
    printf("  %s (%.4g, %.4g, %.4g, %.4g)\n", label, c.r, c.g, c.b, c.a);
}

// Takes the settings as non-const because it applies them halfway through: the stored fields are
// printed first, then what the engine makes of them.
void PrintRenderSettings(RenderSettings& settings)
{
    printf("RenderSettings\n");
    printf("  ambient mode %s, intensity %.4g\n",
           NameOf(kAmbientModeNames, std::size(kAmbientModeNames), settings.m_AmbientMode), settings.m_AmbientIntensity);
    PrintColor("ambient sky", settings.m_AmbientSkyColor);
    PrintColor("ambient equator", settings.m_AmbientEquatorColor);
    PrintColor("ambient ground", settings.m_AmbientGroundColor);
    printf("  fog %s, mode %s, density %.4g, linear %.4g to %.4g\n", settings.m_Fog ? "on" : "off",
           NameOf(kFogModeNames, std::size(kFogModeNames), settings.m_FogMode), settings.m_FogDensity,
           settings.m_LinearFogStart, settings.m_LinearFogEnd);
    PrintColor("fog colour", settings.m_FogColor);
    printf("  default reflection mode %d, resolution %d, bounces %d, intensity %.4g\n",
           settings.m_DefaultReflectionMode, settings.m_DefaultReflectionResolution, settings.m_ReflectionBounces,
           settings.m_ReflectionIntensity);

    // Has to run before the reads below, which take the ambient probe, the specular colour and the
    // keywords that result from it.
    settings.Apply();
    printf("Apply\n");
    // The 27 coefficients are packed into seven four-component vectors: three in a, three in b and
    // one in c.
    const SHShaderConstants sh = PackSHShaderConstants(settings.GetAmbientProbeInUse());
    // Names and values are matched by position, so the two lists must keep the same order: the a
    // vectors for red, green and blue, then the b vectors, then c.
    const char* const names[7] = {"roved_SHAr", "roved_SHAg", "roved_SHAb", "roved_SHBr", "roved_SHBg", "roved_SHBb",
                                  "roved_SHC"};
    const Vector4f values[7] = {sh.a[0], sh.a[1], sh.a[2], sh.b[0], sh.b[1], sh.b[2], sh.c};
    for (int i = 0; i < 7; ++i)
        printf("  %s (%.6f, %.6f, %.6f, %.6f)\n", names[i], values[i].x, values[i].y, values[i].z, values[i].w);
    PrintColor("roved_IndirectSpecColor", settings.GetIndirectSpecularColor());
    // The keywords belong to the engine's default pass context and not to the settings object, so
    // this shows what Apply left there.
    const ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
    const char* fogKeyword = "none";
    // Looks at all three keywords; if more than one were enabled, the last in this list would be
    // printed. With none enabled the answer stays "none".
    for (const char* keyword : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
        if (keywords.IsEnabled(ShaderKeyword::Create(keyword)))
            fogKeyword = keyword;
    printf("  fog keyword %s\n", fogKeyword);
}

void PrintLightmapSettings(const LightmapSettings& settings)
{
    const GISettings& gi = settings.GetGISettings();
    printf("LightmapSettings\n");
    // GetSharedData cannot be called on a const object, hence the cast.
    printf("  lightmaps %zu, lightmaps mode %d\n", settings.m_Lightmaps.size(),
           const_cast<LightmapSettings&>(settings).GetSharedData().lightmapsMode);
    printf("  light probes %s\n", settings.GetLightProbes() != nullptr ? "yes" : "none");
    printf("  baked lightmaps %s, realtime lightmaps %s, bounce scale %.4g, indirect output scale %.4g\n",
           gi.m_EnableBakedLightmaps ? "on" : "off", gi.m_EnableRealtimeLightmaps ? "on" : "off", gi.m_BounceScale,
           gi.m_IndirectOutputScale);
    const EnlightenSceneMapping& mapping = settings.GetEnlightenSceneMapping();
    // Prints only the sizes of the lists, enough to see whether the scene carries realtime GI data
    // at all.
    printf("  realtime GI: %zu renderers, %zu systems, %zu atlases, %zu probe sets, %zu terrains\n",
           mapping.m_Renderers.size(), mapping.m_Systems.size(), mapping.m_SystemAtlases.size(),
           mapping.m_Probesets.size(), mapping.m_TerrainChunks.size());
}

void PrintLight(const Light& light)
{
    const SharedLightData& data = light.GetLightData();
    // A light may come without a game object; its name is then printed as empty.
    const GameObject* owner = light.GetGameObjectPtr();
    printf("Light \"%s\": %s\n", owner != nullptr ? owner->GetName() : "",
           NameOf(kLightTypeNames, std::size(kLightTypeNames), data.m_Type));
    PrintColor("colour", data.m_Color);
    // The mask is shown as eight hex digits, one bit per layer, so a light that reaches all 32
    // layers prints 0xffffffff.
    printf("  intensity %.4g, range %.4g, spot angle %.4g, render mode %d, culling mask 0x%08x\n", data.m_Intensity,
           data.m_Range, data.m_SpotAngle, data.m_RenderMode, data.m_CullingMask);
    printf("  lightmapping %d, shadows %d\n", data.m_Lightmapping, data.m_Shadows.m_Type);
}

// Needs the persistent manager that main creates. A file without objects gives 1; a readable file
// with nothing of interest still gives 0.
int RunScene(const char* path)
{
    PersistentManager& files = GetPersistentManager();
    std::vector<int64_t> localIDs;
    std::vector<int32_t> classIDs;
    // Fills two parallel lists: entry i of both describes the same object. The classes are known
    // before anything is loaded, so only the wanted objects are dereferenced below.
    files.ListStoredObjectsWithClass(path, localIDs, classIDs);
    if (localIDs.empty())
    {
        // An empty list does not tell a broken file from one without objects, so the manager is
        // asked for a reason, with a general message when it has none.
        const std::string reason = files.DescribeLoadError(path);
        fprintf(stderr, "%s: %s\n", path, reason.empty() ? "not a serialized file with objects" : reason.c_str());
        return 1;
    }
    // Turns a local id of this file into an instance id and then into the object. The answer can
    // be null, which is why each use tests it before printing.
    const auto load = [&](size_t i) { return DereferenceInstanceID(files.GetInstanceIDForPath(path, localIDs[i])); };
    int found = 0;
    // Settings come in a first pass and lights in a second, so the lights are printed last
    // wherever they stand in the file. The class test in front of each load is what makes the
    // static_cast valid.
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        if (Object::IsDerivedFromClassID(classIDs[i], ClassID::RenderSettings))
            if (auto* settings = static_cast<RenderSettings*>(load(i)))
                PrintRenderSettings(*settings), ++found;
        if (Object::IsDerivedFromClassID(classIDs[i], ClassID::LightmapSettings))
            if (auto* settings = static_cast<LightmapSettings*>(load(i)))
                PrintLightmapSettings(*settings), ++found;
    }
    for (size_t i = 0; i < localIDs.size(); ++i)
        if (Object::IsDerivedFromClassID(classIDs[i], ClassID::Light))
            if (auto* light = static_cast<Light*>(load(i)))
                PrintLight(*light), ++found;
    // Counts the objects printed, not those listed: a file whose matching objects all fail to load
    // also ends here.
    if (found == 0)
        printf("no render settings, lightmap settings or lights in %s\n", path);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Answered before any class is registered or the tool started.
    if (argc >= 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0))
    {
        PrintUsage(stdout, argv[0]);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "scene") == 0)
    {
        // A scene's lights sit on game objects with transforms.
        RegisterRuntimeTransformClasses();
        // Registration comes before the tool starts, here as in the probes command; keep that
        // order when adding classes.
        RegisterRuntimeLightingClasses();
        StartSerializedFileTool("roved-lighting", true);
        // RunScene fetches the manager through GetPersistentManager, so it has to exist by then.
        CreatePathNamePersistentManager();
        const int result = RunScene(argv[2]);
        // What the scene's objects pulled in goes with them, in the engine's order.
        CleanupAllObjects();
        // Follows the clean-up of the objects it loaded and comes before the tool stops. The stop
        // below takes the same flag as the start.
        DestroyPersistentManager();
        StopSerializedFileTool(true);
        return result;
    }
    int size[3] = {};
    // Eight words exactly: the program, probes, --grid, the grid, --at and three numbers. The
    // count is tested first, so the later arguments are read only if they exist, and ParseGrid
    // fills the sizes as part of the test.
    if (argc == 8 && strcmp(argv[1], "probes") == 0 && strcmp(argv[2], "--grid") == 0 && ParseGrid(argv[3], size) &&
        strcmp(argv[4], "--at") == 0)
    {
        // Each end pointer must rest on the end of its argument; "1.5m" stops at the m and leads
        // to the usage text.
        char* end[3] = {};
        const Vector3f at{strtof(argv[5], &end[0]), strtof(argv[6], &end[1]), strtof(argv[7], &end[2])};
        if (*end[0] == '\0' && *end[1] == '\0' && *end[2] == '\0')
        {
            RegisterRuntimeLightingClasses();
            // Starts without the persistent manager and the transform classes, as the grid is
            // built in memory and no scene is read.
            StartSerializedFileTool("roved-lighting", false);
            const int result = RunProbes(size, at);
            StopSerializedFileTool(false);
            return result;
        }
    }
    // Reached by any command line that fits neither form. Code 2 marks wrong usage, while 1 comes
    // from a command that ran and failed.
    PrintUsage(stderr, argv[0]);
    return 2;
}
