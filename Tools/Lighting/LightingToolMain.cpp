#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/RegisterLightingClasses.h"
#include "Tools/Lighting/ProbeTetrahedralization.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// roved-lighting: shows how light probes are cut into cells and blended.
namespace
{
void PrintUsage(FILE* to, const char* program)
{
    fprintf(to,
            "usage: %s probes --grid NxMxK --at X Y Z\n"
            "Tetrahedralizes a grid of N x M x K light probes one unit apart, probe (x, y, z)\n"
            "lit by a flat ambient colour (x/(N-1), y/(M-1), z/(K-1)), then finds the cell\n"
            "holding the point X Y Z and prints the cell, its probes, their weights and the\n"
            "interpolated spherical harmonics (27 coefficients, red, green, blue rows).\n"
            "Outside the grid the point falls in an outer cell: a hull triangle swept\n"
            "outwards (three probes, sweep distance t).\n",
            program);
}

bool ParseGrid(const char* text, int size[3])
{
    return sscanf(text, "%dx%dx%d", &size[0], &size[1], &size[2]) == 3 && size[0] > 1 && size[1] > 1 && size[2] > 1 &&
           size[0] * size[1] * size[2] <= 100000;
}

float Fraction(int index, int count)
{
    return float(index) / float(count - 1);
}

int RunProbes(const int size[3], const Vector3f& at)
{
    auto* created = static_cast<LightProbes*>(
        Object::CreateByClassID(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    if (created == nullptr)
    {
        fprintf(stderr, "the light probe class is not registered\n");
        return 1;
    }
    LightProbes& probes = *created;
    std::vector<Vector3f> positions;
    for (int x = 0; x < size[0]; ++x)
        for (int y = 0; y < size[1]; ++y)
            for (int z = 0; z < size[2]; ++z)
            {
                positions.push_back(Vector3f{float(x), float(y), float(z)});
                SphericalHarmonicsL2 sh;
                sh.AddAmbient(ColorRGBAf{Fraction(x, size[0]), Fraction(y, size[1]), Fraction(z, size[2]), 1.0f});
                probes.m_BakedCoefficients.push_back(sh);
            }
    for (const Vector3f& p : positions)
        probes.m_Data.m_Positions.push_back(p);
    std::string error;
    if (!BuildProbeTetrahedralization(positions, probes.m_Data.m_Tetrahedralization, error))
    {
        fprintf(stderr, "cannot tetrahedralize the grid: %s\n", error.c_str());
        return 1;
    }
    LightProbeContext context;
    context.probes = &probes;
    LightProbeCoordinates coordinates;
    context.LocateProbe(at, 0, coordinates);
    const auto& cells = probes.m_Data.m_Tetrahedralization.m_Tetrahedra;
    printf("probes %zu, cells %zu\n", positions.size(), cells.size());
    if (coordinates.cellIndex < 0)
    {
        printf("no cell holds the point\n");
        return 1;
    }
    const Tetrahedron& cell = cells[size_t(coordinates.cellIndex)];
    printf("cell %d (%s)\n", coordinates.cellIndex,
           !cell.IsOuter() ? "inner" : (cell.indices[3] == -1 ? "outer, cubic sweep" : "outer, quadratic sweep"));
    for (int k = 0; k < (cell.IsOuter() ? 3 : 4); ++k)
    {
        const Vector3f& p = positions[size_t(cell.indices[k])];
        printf("  probe %d at (%g, %g, %g) weight %.6f\n", cell.indices[k], p.x, p.y, p.z, coordinates.weights[k]);
    }
    if (cell.IsOuter())
        printf("  t %.6f\n", coordinates.t);
    SphericalHarmonicsL2 sh;
    context.InterpolateSH(coordinates, sh);
    for (int channel = 0; channel < 3; ++channel)
    {
        printf("sh %c:", "rgb"[channel]);
        for (int i = 0; i < SphericalHarmonicsL2::kCoefficientCount; ++i)
            printf(" %.6f", sh.GetCoefficient(channel, i));
        printf("\n");
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0))
    {
        PrintUsage(stdout, argv[0]);
        return 0;
    }
    int size[3] = {};
    if (argc == 8 && strcmp(argv[1], "probes") == 0 && strcmp(argv[2], "--grid") == 0 && ParseGrid(argv[3], size) &&
        strcmp(argv[4], "--at") == 0)
    {
        char* end[3] = {};
        const Vector3f at{strtof(argv[5], &end[0]), strtof(argv[6], &end[1]), strtof(argv[7], &end[2])};
        if (*end[0] == '\0' && *end[1] == '\0' && *end[2] == '\0')
        {
            RegisterRuntimeLightingClasses();
            StartSerializedFileTool("roved-lighting", false);
            const int result = RunProbes(size, at);
            StopSerializedFileTool(false);
            return result;
        }
    }
    PrintUsage(stderr, argv[0]);
    return 2;
}
