/*
 * Turns scene text into surfaces, cuts these into clusters, traces rays between them and writes
 * hashed data files plus a text mapping. Bake groups the parsed surfaces into SystemBuild records,
 * packs and hashes them, then traces and writes each system, the probe set and finally the
 * mapping. Three numberings matter: a surface's index in the scene, a system's slot in the systems
 * vector and a cluster's index within its system; layoutOf leads from a surface to its slot and
 * SurfaceLayout. ReadMapping reads what WriteMapping wrote, so the two must change together.
 */
#include "Tools/GIBake/GIBaker.h"

#include "External/GIKit/EnlightenData.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"
#include "Tools/Lighting/ProbeTetrahedralization.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace GIBake
{
// ---- Vector helpers ----
namespace
{
Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vec3 a)
{
    return std::sqrt(Dot(a, a));
}
Vec3 Normalize(Vec3 a)
{
    const float length = Length(a);
    // A zero vector comes back unchanged instead of being divided by zero.
    return length > 0.0f ? a * (1.0f / length) : a;
}

// A small generator with the same output on every platform (the standard
// distributions are not).
struct Random
{
    uint64_t state;
    // The factor and offset turn small seeds such as 0 and 1 into states that are far apart. A
    // state of 0 would stay 0 through the shifts below.
    explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    float Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // The top 24 bits divided by 2^24 fit a float exactly, so the result is at least 0 and
        // below 1; rounding cannot lift it to 1.
        return float((state * 0x2545F4914F6CDD1Dull) >> 40) / float(1 << 24);
    }
};
} // namespace

// ---- Scene text ----
namespace
{
bool ReadVec(std::istringstream& in, Vec3& v)
{
    return bool(in >> v.x >> v.y >> v.z);
}

bool InUnitRange(const Vec3& v)
{
    // NaN fails each of these comparisons, so it is refused too.
    return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z >= 0 && v.z <= 1;
}

bool NotNegative(const Vec3& v)
{
    // Infinity passes the comparisons with 0, hence the separate test for finite values.
    return v.x >= 0 && v.y >= 0 && v.z >= 0 && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The shared surface attributes after the geometry: albedo, emission, system, atlas.
bool ReadAttributes(std::istringstream& in, Surface& surface, bool& inside, std::string& error)
{
    std::string key;
    // Attributes may come in any order and all may be left out, which keeps the Surface defaults;
    // a repeated one overrides the earlier. A known key with a bad value matches no branch and
    // falls through to the error, so "albedo 1.2 0 0" is reported as a bad attribute 'albedo'.
    while (in >> key)
    {
        // What the runtime's readers accept: a surface reflects at most what
        // reaches it, and emits no negative light.
        if (key == "albedo" && ReadVec(in, surface.albedo) && InUnitRange(surface.albedo))
            continue;
        if (key == "emission" && ReadVec(in, surface.emission) && NotNegative(surface.emission))
            continue;
        if (key == "system" && in >> surface.system && surface.system >= 0 && surface.system < 1024)
            continue;
        if (key == "atlas" && in >> surface.atlas && surface.atlas >= 0 && surface.atlas < 64)
            continue;
        if (key == "inside")
        {
            inside = true;
            continue;
        }
        error = "bad attribute '" + key + "'";
        return false;
    }
    return true;
}

void AddBox(Scene& scene, Vec3 lo, Vec3 hi, const Surface& attributes, bool inside)
{
    const Vec3 size = hi - lo;
    const Vec3 dx{size.x, 0, 0}, dy{0, size.y, 0}, dz{0, 0, size.z};
    // Each face as origin and two edges whose cross product points out of the box.
    struct Face
    {
        Vec3 origin, u, v;
    };
    // For example +x takes dy and dz as its edges, and y cross z is +x; -x takes the same two
    // edges in the other order. Normals, and with them which side is lit, come from this order
    // alone.
    const Face faces[6] = {
        {lo, dz, dy},           // -x
        {lo + dx, dy, dz},      // +x
        {lo, dx, dz},           // -y
        {lo + dy, dz, dx},      // +y
        {lo, dy, dx},           // -z
        {lo + dz, dx, dy},      // +z
    };
    for (const Face& face : faces)
    {
        Surface surface = attributes;
        surface.origin = face.origin;
        // Swapping the edges flips the sign of their cross product, which turns the face into the
        // box for a room seen from inside.
        surface.u = inside ? face.v : face.u;
        surface.v = inside ? face.u : face.v;
        scene.surfaces.push_back(surface);
    }
}
} // namespace

// Reads one statement a line into scene and stops at the first bad one, naming its line. Surfaces
// are added in the order of the text, and that order fixes their indices. After a failure the
// scene may be partly filled.
bool ParseScene(const std::string& text, Scene& scene, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // Without a '#' find returns npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::string word;
        // Blank lines and lines with only a comment are skipped, but they still count for the line
        // numbers in errors.
        if (!(in >> word))
            continue;
        bool ok = true;
        std::string detail;
        if (word == "density")
            ok = bool(in >> scene.density) && scene.density > 0.0f && scene.density <= 64.0f;
        else if (word == "texels")
            ok = bool(in >> scene.texelsPerCluster) && scene.texelsPerCluster >= 1 && scene.texelsPerCluster <= 16;
        else if (word == "rays")
            ok = bool(in >> scene.rays) && scene.rays >= 16 && scene.rays <= 65536;
        else if (word == "probe-rays")
            ok = bool(in >> scene.probeRays) && scene.probeRays >= 16 && scene.probeRays <= 65536;
        else if (word == "seed")
            ok = bool(in >> scene.seed);
        else if (word == "sky")
        {
            std::string value;
            ok = bool(in >> value) && (value == "on" || value == "off");
            scene.sky = value == "on";
        }
        else if (word == "box")
        {
            Vec3 lo, hi;
            std::string minWord, maxWord;
            Surface attributes;
            bool inside = false;
            // The strict comparisons refuse flat and inverted boxes, whose faces would have no
            // area or point the wrong way.
            ok = in >> minWord && minWord == "min" && ReadVec(in, lo) && in >> maxWord && maxWord == "max" &&
                 ReadVec(in, hi) && hi.x > lo.x && hi.y > lo.y && hi.z > lo.z &&
                 ReadAttributes(in, attributes, inside, detail);
            if (ok)
                AddBox(scene, lo, hi, attributes, inside);
        }
        else if (word == "quad")
        {
            Surface surface;
            bool inside = false;
            std::string o, u, v;
            // The cross product must not vanish, since the normal and the division in Trace depend
            // on it. "inside" is meant for boxes only and is refused here; a quad is turned by
            // swapping u and v.
            ok = in >> o && o == "origin" && ReadVec(in, surface.origin) && in >> u && u == "u" &&
                 ReadVec(in, surface.u) && in >> v && v == "v" && ReadVec(in, surface.v) &&
                 Length(Cross(surface.u, surface.v)) > 1e-6f && ReadAttributes(in, surface, inside, detail) && !inside;
            if (ok)
                scene.surfaces.push_back(surface);
        }
        else if (word == "probes")
        {
            std::string minWord, maxWord, countWord;
            ok = in >> minWord && minWord == "min" && ReadVec(in, scene.probeMin) && in >> maxWord &&
                 maxWord == "max" && ReadVec(in, scene.probeMax) && in >> countWord && countWord == "count" &&
                 in >> scene.probeCount[0] >> scene.probeCount[1] >> scene.probeCount[2];
            // The cap of 32 along each axis limits a grid to 32768 probes.
            for (int count : scene.probeCount)
                ok = ok && count >= 1 && count <= 32;
            scene.hasProbes = ok;
        }
        else
            detail = "unknown statement '" + word + "'";
        // An unknown statement leaves ok true and is refused through its detail; a value that
        // cannot be read leaves detail empty and gets the general message.
        if (!ok || !detail.empty())
        {
            error = "line " + std::to_string(number) + ": " + (detail.empty() ? "cannot read '" + word + "'" : detail);
            return false;
        }
    }
    if (scene.surfaces.empty())
    {
        error = "the scene has no box or quad";
        return false;
    }
    return true;
}

// ---- Clusters ----
namespace
{
// One surface's share of its system: its grid of clusters and the rectangle of output texels that
// shows it.
struct SurfaceLayout
{
    int surface = 0;
    int nu = 1, nv = 1;          // clusters along u and v
    // Clusters of a surface are consecutive, row after row: cluster (u, v) is firstCluster + v *
    // nu + u. ClusterAt, TraceSystem, TexelWeightsOf and WriteSystem all rely on this.
    int firstCluster = 0;        // in its system
    // Set by PackOutput; until then every rectangle sits at 0, 0.
    int rectX = 0, rectY = 0;    // output rectangle in the system
    int rectW = 0, rectH = 0;
    Vec3 normal;
};

// Everything known about one system before tracing. Its place in the systems vector is its slot,
// which differs from index when system numbers have gaps.
struct SystemBuild
{
    int index = 0;
    int atlas = 0;
    std::vector<SurfaceLayout> layouts;
    std::vector<Enlighten::Cluster> clusters;
    // Runs parallel to clusters and holds the surface's index in the whole scene, not within the
    // system.
    std::vector<uint32_t> clusterSurface;
    int width = 0, height = 0;
    Hash128 hash;
};

// Shelf packing of the surfaces' rectangles, one texel apart.
void PackOutput(SystemBuild& system)
{
    int total = 0, widest = 0;
    for (const SurfaceLayout& layout : system.layouts)
    {
        total += (layout.rectW + 1) * (layout.rectH + 1);
        widest = std::max(widest, layout.rectW + 1);
    }
    // Aims at a roughly square output but is never narrower than the widest rectangle. Two
    // rectangles of 4 by 2 take 5 by 3 each with their gap, 30 in total, so a row is 6 wide and
    // the second one starts a new shelf at y 3.
    const int rowWidth = std::max(widest, int(std::ceil(std::sqrt(double(total)))));
    int x = 0, y = 0, shelf = 0;
    for (SurfaceLayout& layout : system.layouts)
    {
        // A full row starts again at x 0 below the tallest rectangle of the shelf.
        if (x + layout.rectW + 1 > rowWidth)
        {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        layout.rectX = x;
        layout.rectY = y;
        x += layout.rectW + 1;
        shelf = std::max(shelf, layout.rectH + 1);
        // x already includes the gap, so the output has an empty column at its right and, in the
        // same way, an empty row at its bottom. In the example above it is 5 by 6.
        system.width = std::max(system.width, x);
    }
    system.height = y + shelf;
}

// Where a ray ended: the surface's index in the scene, or -1 for a ray that escaped, and the
// position along its u and v edges from 0 to 1.
struct Hit
{
    int surface = -1;
    bool front = false;
    float a = 0, b = 0;
};

// The nearest surface along the ray; quads are one-sided, their backs block.
Hit Trace(const Scene& scene, Vec3 origin, Vec3 direction)
{
    Hit best;
    float nearest = 1e30f;
    for (size_t i = 0; i < scene.surfaces.size(); ++i)
    {
        const Surface& s = scene.surfaces[i];
        const Vec3 n = Cross(s.u, s.v);
        const float denominator = Dot(direction, n);
        // The ray runs along the plane and has no single point on it.
        if (std::fabs(denominator) < 1e-12f)
            continue;
        const float t = Dot(s.origin - origin, n) / denominator;
        // The lower bound keeps a ray from hitting the surface it starts on. Distances count in
        // lengths of direction, which the callers pass as a unit vector. At equal distance the
        // earlier surface stays.
        if (t <= 1e-5f || t >= nearest)
            continue;
        const Vec3 p = origin + direction * t - s.origin;
        // Barycentric-style coordinates on the parallelogram, a little wider than the
        // quad so that rays never slip through the seam where two quads meet.
        const float uu = Dot(s.u, s.u), uv = Dot(s.u, s.v), vv = Dot(s.v, s.v);
        const float pu = Dot(p, s.u), pv = Dot(p, s.v);
        // Solves p = a * u + b * v for edges that need not be at right angles. With u (2,0,0), v
        // (0,4,0) and p (1,1,0), det is 64, a is 32 / 64 = 0.5 and b is 16 / 64 = 0.25.
        const float det = uu * vv - uv * uv;
        const float a = (pu * vv - pv * uv) / det;
        const float b = (pv * uu - pu * uv) / det;
        constexpr float kSeam = 1e-4f;
        if (a < -kSeam || a > 1 + kSeam || b < -kSeam || b > 1 + kSeam)
            continue;
        nearest = t;
        // A ray that runs against the normal meets the front. a and b are clamped because a hit in
        // the widened seam can lie just outside 0 to 1, which would give a negative or too large
        // cluster cell.
        best = Hit{int(i), denominator < 0.0f, std::clamp(a, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f)};
    }
    return best;
}

// A cluster named by its system's slot and its index within that system.
struct ClusterRef
{
    int system = -1;
    int cluster = -1;
};

ClusterRef ClusterAt(const std::vector<SystemBuild>& systems, const std::vector<std::pair<int, int>>& layoutOf,
                     const Hit& hit)
{
    // Needs a real hit: a surface of -1 would index far outside layoutOf, so callers test for it
    // first.
    const auto [systemSlot, layoutIndex] = layoutOf[size_t(hit.surface)];
    const SurfaceLayout& layout = systems[size_t(systemSlot)].layouts[size_t(layoutIndex)];
    // A hit on the far edge has a = 1 and would give cell nu; min puts it in the last one. With nu
    // 4, a = 0.6 gives cell 2.
    const int cu = std::min(int(hit.a * float(layout.nu)), layout.nu - 1);
    const int cv = std::min(int(hit.b * float(layout.nv)), layout.nv - 1);
    return ClusterRef{systemSlot, layout.firstCluster + cv * layout.nu + cu};
}

void Basis(Vec3 n, Vec3& t, Vec3& b)
{
    // The helper axis must not be nearly parallel to n, or the cross product would vanish. For n
    // (1,0,0) the y axis is used, which gives t (0,0,-1) and b (0,1,0).
    const Vec3 helper = std::fabs(n.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    t = Normalize(Cross(helper, n));
    b = Cross(n, t);
}

constexpr float kPi = 3.14159265358979f;

Hash128 HashOf(const std::string& text, uint64_t seed)
{
    // a and b carry the seeds in and the hash out. Equal text and seed give an equal hash, so a
    // repeated bake writes the same file names.
    uint64_t a = seed, b = 0x5eed;
    SpookyHash128(text.data(), text.size(), &a, &b);
    return Hash128(a, b);
}

bool WriteBytes(const std::string& path, const void* data, uint64_t length)
{
    std::error_code failure;
    // Hashed files lie in subfolders that may not exist yet. A folder that is already there is no
    // failure.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failure);
    if (failure)
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(length));
    // Also false when the file could not be opened, since the stream is then in a failed state.
    return bool(out);
}

bool WriteStream(const std::string& folder, const Hash128& hash, const std::string& extension,
                 const Geo::MemoryStream& stream)
{
    return WriteBytes(folder + "/" + GetGIFileRelativePath(hash, extension), stream.GetData(), stream.GetLength());
}

template <class T> void Put(std::vector<uint8_t>& bytes, const T& value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

template <class T> void PutAll(std::vector<uint8_t>& bytes, const std::vector<T>& values)
{
    // Copies the values as they lie in memory, so T must be plain data whose layout is that of the
    // file.
    const auto* p = reinterpret_cast<const uint8_t*>(values.data());
    bytes.insert(bytes.end(), p, p + values.size() * sizeof(T));
}
} // namespace

Hash128 SurfaceInstanceHash(int surface)
{
    // Depends on the surface's index alone, not on the scene's name or seed, so whoever draws the
    // surface can compute the same hash without the bake result.
    return HashOf("surface " + std::to_string(surface), 0x1A57);
}

// ---- Bake ----
namespace
{
// Form factors and sky transfer of every cluster of one system.
void TraceSystem(const Scene& scene, const std::vector<SystemBuild>& systems,
                 const std::vector<std::pair<int, int>>& layoutOf, int slot, std::vector<uint32_t>& rowStart,
                 std::vector<Enlighten::FormFactor>& factors, std::vector<float>& skyTransfer)
{
    const SystemBuild& system = systems[size_t(slot)];
    // The rays form a square grid of strata, so their number is rounded down to a square: 256
    // gives 16 by 16, while 1000 gives 31 by 31, or 961. share uses the rounded number, so that
    // all rays together weigh 1.
    const int strata = std::max(1, int(std::sqrt(double(scene.rays))));
    const int rays = strata * strata;
    const float share = 1.0f / float(rays);
    // rowStart gets one entry more than there are clusters: the factors of cluster c lie from
    // rowStart[c] up to rowStart[c + 1], and the first row starts at 0.
    rowStart.assign(1, 0);
    skyTransfer.assign(system.clusters.size() * 9, 0.0f);
    for (size_t c = 0; c < system.clusters.size(); ++c)
    {
        const Enlighten::Cluster& cluster = system.clusters[c];
        const Surface& surface = scene.surfaces[system.clusterSurface[c]];
        const SurfaceLayout& layout = system.layouts[size_t(layoutOf[system.clusterSurface[c]].second)];
        const Vec3 n{cluster.normal[0], cluster.normal[1], cluster.normal[2]};
        Vec3 t, b;
        Basis(n, t, b);
        // Each cluster seeds its own generator, so its rays do not depend on how many numbers the
        // clusters before it drew.
        Random random(uint64_t(scene.seed) * 1000003u + uint64_t(slot) * 7919u + c);
        std::map<uint32_t, float> row;
        // Takes the cluster index apart again: with nu 3, local index 5 is column 2 of row 1.
        const int localIndex = int(c) - layout.firstCluster;
        const float cu = float(localIndex % layout.nu), cv = float(localIndex / layout.nu);
        for (int i = 0; i < rays; ++i)
        {
            // A jittered point of the cluster and a stratified cosine-weighted direction.
            const Vec3 point = surface.origin + surface.u * ((cu + random.Next()) / float(layout.nu)) +
                               surface.v * ((cv + random.Next()) / float(layout.nv)) + n * 1e-4f;
            const float r1 = (float(i % strata) + random.Next()) / float(strata);
            const float r2 = (float(i / strata) + random.Next()) / float(strata);
            // Points spread evenly over a disc and lifted onto the hemisphere are cosine-weighted.
            // An r1 of 0.25 gives radius 0.5 and height about 0.87 along the normal.
            const float radius = std::sqrt(r1), phi = 2.0f * kPi * r2;
            const Vec3 direction = Normalize(t * (radius * std::cos(phi)) + b * (radius * std::sin(phi)) +
                                             n * std::sqrt(std::max(0.0f, 1.0f - r1)));
            const Hit hit = Trace(scene, point, direction);
            if (hit.surface < 0)
            {
                if (scene.sky)
                {
                    float basis[9];
                    const float d[3] = {direction.x, direction.y, direction.z};
                    // Cosine-weighted directions have the density cos / pi, so the integral of
                    // basis times cosine is pi times the mean over all rays. Blocked rays add
                    // nothing but still count in share.
                    Enlighten::EvaluateSHBasis(d, basis);
                    for (int k = 0; k < 9; ++k)
                        skyTransfer[c * 9 + size_t(k)] += kPi * share * basis[k];
                }
                continue;
            }
            // The back of a quad stops the ray: it gives neither light from the surface nor sky.
            if (!hit.front)
                continue;
            const ClusterRef target = ClusterAt(systems, layoutOf, hit);
            // Only clusters of the same system get a form factor. A hit on another system blocks
            // the sky but adds nothing to the row, so a row can sum to less than 1.
            if (target.system == slot)
                row[uint32_t(target.cluster)] += share;
        }
        // The map has merged the rays that hit the same cluster and yields the columns in
        // ascending order.
        for (const auto& [column, factor] : row)
            factors.push_back(Enlighten::FormFactor{column, factor});
        // Pushed for every cluster, even one with an empty row, which then starts and ends at the
        // same place.
        rowStart.push_back(uint32_t(factors.size()));
    }
}

std::vector<Enlighten::TexelWeights> TexelWeightsOf(const SystemBuild& system, int texelsPerCluster)
{
    std::vector<Enlighten::TexelWeights> texels(size_t(system.width) * size_t(system.height));
    // Texels in the gaps between rectangles keep this empty state, as no layout below covers them.
    for (auto& texel : texels)
        for (int k = 0; k < 4; ++k)
        {
            texel.cluster[k] = Enlighten::kNoCluster;
            texel.weight[k] = 0.0f;
        }
    for (const SurfaceLayout& layout : system.layouts)
        for (int y = 0; y < layout.rectH; ++y)
            for (int x = 0; x < layout.rectW; ++x)
            {
                // Bilinear between the centres of the clusters around the texel centre.
                const float su = (float(x) + 0.5f) / float(texelsPerCluster) - 0.5f;
                // The half texel goes to the texel's centre and the half cluster makes whole
                // numbers fall on cluster centres. With 2 texels per cluster, texel 0 lies at
                // -0.25 and texel 1 at 0.25.
                const float sv = (float(y) + 0.5f) / float(texelsPerCluster) - 0.5f;
                const int u0 = std::clamp(int(std::floor(su)), 0, layout.nu - 1);
                const int v0 = std::clamp(int(std::floor(sv)), 0, layout.nv - 1);
                const int u1 = std::min(u0 + 1, layout.nu - 1), v1 = std::min(v0 + 1, layout.nv - 1);
                // Clamping stops the blend at the border: -0.25 becomes 0 and takes the first
                // cluster alone, while 0.25 mixes 0.75 of cluster 0 with 0.25 of cluster 1. The
                // blend never leaves the surface.
                const float fu = std::clamp(su - float(u0), 0.0f, 1.0f), fv = std::clamp(sv - float(v0), 0.0f, 1.0f);
                const int cells[4] = {v0 * layout.nu + u0, v0 * layout.nu + u1, v1 * layout.nu + u0,
                                      v1 * layout.nu + u1};
                const float weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
                Enlighten::TexelWeights& texel =
                    texels[size_t(layout.rectY + y) * size_t(system.width) + size_t(layout.rectX + x)];
                int used = 0;
                for (int k = 0; k < 4; ++k)
                {
                    const uint32_t cluster = uint32_t(layout.firstCluster + cells[k]);
                    int slot = 0;
                    // At a border, or with a single cluster along an edge, several of the four
                    // cells are the same cluster. Their weights are added in one slot, so each
                    // cluster appears once and the sum stays 1.
                    while (slot < used && texel.cluster[slot] != cluster)
                        ++slot;
                    if (slot == used)
                    {
                        texel.cluster[used] = cluster;
                        texel.weight[used++] = 0.0f;
                    }
                    texel.weight[slot] += weights[k];
                }
            }
    return texels;
}

// Writes the six files of one system. After a failure ok skips the later writes, but there is no
// early return, so the blocks are still reset and the texture is still released.
bool WriteSystem(const Scene& scene, const SystemBuild& system, const std::vector<uint32_t>& rowStart,
                 const std::vector<Enlighten::FormFactor>& factors, const std::vector<float>& skyTransfer,
                 const std::string& folder)
{
    const int clusterCount = int(system.clusters.size());
    const std::vector<Enlighten::TexelWeights> texels = TexelWeightsOf(system, scene.texelsPerCluster);
    const size_t texelCount = texels.size();
    // rsc: header, clusters with the form-factor rows, texel weights, bake info.
    Enlighten::RadSystemCore core;
    Enlighten::RadSystemHeader header;
    std::memcpy(static_cast<void*>(&header.systemId), &system.hash, 16);
    header.outputWidth = system.width;
    header.outputHeight = system.height;
    header.clusterCount = clusterCount;
    header.formFactorCount = int(factors.size());
    std::memcpy(core.m_Header, &header, sizeof(header));
    // Clusters, row starts and factors follow each other without separators. A reader finds them
    // by the header's counts: clusterCount clusters, clusterCount + 1 row starts and
    // formFactorCount factors.
    std::vector<uint8_t> block;
    PutAll(block, system.clusters);
    PutAll(block, rowStart);
    PutAll(block, factors);
    bool ok = Enlighten::SetBlockData(core.m_Blocks[0], 1, block.data(), int32_t(block.size()));
    ok = ok && Enlighten::SetBlockData(core.m_Blocks[1], 2, texels.data(), int32_t(texelCount * sizeof(texels[0])));
    ok = ok && Enlighten::SetBlockData(core.m_Blocks[2], 3, system.clusterSurface.data(),
                                       int32_t(system.clusterSurface.size() * 4));
    Geo::MemoryStream rsc;
    ok = ok && Enlighten::WriteRadSystemCore(core, rsc) &&
         WriteStream(folder, system.hash, GetGIPlatformExtension("rsc"), rsc);
    // Resets the blocks once the stream is written or has failed; the same is done after each
    // workspace below.
    for (auto& b : core.m_Blocks)
        Enlighten::SetBlockData(b, 0, nullptr, 0);

    // vis: the sky transfer.
    Geo::MemoryStream vis;
    ok = ok && Enlighten::WriteVisibilityData(skyTransfer.data(), int32_t(skyTransfer.size() * 4), vis) &&
         WriteStream(folder, system.hash, "vis", vis);

    // iws: one input point per cluster.
    Enlighten::InputWorkspace workspace;
    Enlighten::InputWorkspaceHeader iwsHeader;
    iwsHeader.clusterCount = clusterCount;
    iwsHeader.pointCount = clusterCount;
    std::memcpy(workspace.m_Header, &iwsHeader, sizeof(iwsHeader));
    std::vector<Enlighten::InputPoint> points(static_cast<size_t>(clusterCount));
    std::vector<uint32_t> ranges;
    for (int i = 0; i < clusterCount; ++i)
    {
        const Enlighten::Cluster& c = system.clusters[size_t(i)];
        points[size_t(i)] = Enlighten::InputPoint{{c.position[0], c.position[1], c.position[2]},
                                                  {c.normal[0], c.normal[1], c.normal[2]}, uint32_t(i), 0};
        // Each cluster has a pair of first point and number of points; with one point per cluster,
        // cluster 5 gets 5 and 1.
        ranges.push_back(uint32_t(i));
        ranges.push_back(1);
    }
    // The size is spelled out as 32 bytes a point, so a change to InputPoint must change this
    // number too.
    ok = ok && Enlighten::SetBlockData(workspace.m_Blocks[0], 1, points.data(), int32_t(points.size() * 32));
    ok = ok && Enlighten::SetBlockData(workspace.m_Blocks[1], 2, ranges.data(), int32_t(ranges.size() * 4));
    Geo::MemoryStream iws;
    ok = ok && Enlighten::WriteInputWorkspace(workspace, iws) &&
         WriteStream(folder, system.hash, GetGIPlatformExtension("iws"), iws);
    for (auto& b : workspace.m_Blocks)
        Enlighten::SetBlockData(b, 0, nullptr, 0);

    // caw, ecm and rgb: per texel its cluster, its surface and its normal.
    std::vector<int32_t> texelCluster(texelCount, -1), texelMaterial(texelCount, -1);
    // For surfaces 0 stands for a gap texel instead, which is why real ones are stored one higher
    // below.
    std::vector<uint32_t> texelSurface(texelCount, 0), clusterTexels(size_t(clusterCount), 0);
    // One material per surface, named by the instance that draws it.
    std::vector<Enlighten::MaterialGuids> materials;
    for (const SurfaceLayout& layout : system.layouts)
    {
        Enlighten::MaterialGuids ids;
        const Hash128 instance = SurfaceInstanceHash(layout.surface);
        const Hash128 material = HashOf("material " + std::to_string(layout.surface), 0x3A7);
        std::memcpy(static_cast<void*>(&ids.instanceId), &instance, 16);
        std::memcpy(static_cast<void*>(&ids.materialId), &material, 16);
        // Pushed in layout order, so a layout's index is its material's index in texelMaterial.
        materials.push_back(ids);
    }
    Geo::GeoRGBXTexture* directions = Geo::GeoRGBXTexture::Create();
    directions->Resize(system.width, system.height);
    for (size_t l = 0; l < system.layouts.size(); ++l)
    {
        const SurfaceLayout& layout = system.layouts[l];
        for (int y = 0; y < layout.rectH; ++y)
            for (int x = 0; x < layout.rectW; ++x)
            {
                const size_t t = size_t(layout.rectY + y) * size_t(system.width) + size_t(layout.rectX + x);
                texelMaterial[t] = int32_t(l);
                // Each cluster owns a square of texelsPerCluster by texelsPerCluster texels. With
                // 2 texels, nu 3 and firstCluster 0, the texel at x 5, y 3 belongs to cluster 1 *
                // 3 + 2 = 5.
                const int cluster = layout.firstCluster + (y / scene.texelsPerCluster) * layout.nu +
                                    x / scene.texelsPerCluster;
                texelCluster[t] = cluster;
                ++clusterTexels[size_t(cluster)];
                texelSurface[t] = uint32_t(layout.surface + 1);
                // Maps -1 to 0, 0 to 128 and 1 to 255, so a component fits one byte of the packed
                // texel.
                auto encode = [](float v) { return uint32_t(std::lround((v * 0.5f + 0.5f) * 255.0f)); };
                directions->GetTexels()[t] = encode(layout.normal.x) | encode(layout.normal.y) << 8 |
                                             encode(layout.normal.z) << 16 | 0xffu << 24;
            }
    }
    Enlighten::ClusterAlbedoWorkspaceMaterialData material;
    Enlighten::AlbedoWorkspaceHeader cawHeader;
    cawHeader.width = system.width;
    cawHeader.height = system.height;
    cawHeader.clusterCount = clusterCount;
    cawHeader.materialCount = int32_t(materials.size());
    std::memcpy(material.m_Header, &cawHeader, sizeof(cawHeader));
    ok = ok && Enlighten::SetBlockData(material.m_Blocks[0], 1, texelCluster.data(), int32_t(texelCount * 4));
    ok = ok && Enlighten::SetBlockData(material.m_Blocks[1], 2, clusterTexels.data(), int32_t(clusterCount * 4));
    ok = ok && Enlighten::SetBlockData(material.m_Blocks[2], 3, texelMaterial.data(), int32_t(texelCount * 4));
    ok = ok && Enlighten::SetBlockData(material.m_Blocks[3], 4, materials.data(),
                                       int32_t(materials.size() * sizeof(Enlighten::MaterialGuids)));
    Geo::MemoryStream caw;
    ok = ok && Enlighten::WriteClusterAlbedoWorkspaceMaterialData(material, caw) &&
         WriteStream(folder, system.hash, "caw", caw);
    for (auto& b : material.m_Blocks)
        Enlighten::SetBlockData(b, 0, nullptr, 0);

    Geo::MemoryStream rgb;
    ok = ok && directions->Save(rgb) && WriteStream(folder, system.hash, "rgb", rgb);
    // Reached whether or not the save worked, since Create handed over a texture that must be
    // given back.
    directions->Release();

    Geo::MemoryStream ecm;
    const int32_t size[2] = {system.width, system.height};
    // The file is the width and height followed by one 32-bit value a texel, row after row.
    ecm.Write(size, 4, 2);
    ecm.Write(texelSurface.data(), 4, texelCount);
    ok = ok && WriteStream(folder, system.hash, "ecm", ecm);
    return ok;
}

bool WriteProbeSet(const Scene& scene, const std::vector<SystemBuild>& systems,
                   const std::vector<std::pair<int, int>>& layoutOf, BakeResult& result, const std::string& folder)
{
    // The probes must already be placed and the probe set's hash set; Bake does both just before
    // the call.
    const int count = int(result.probes.size());
    std::vector<uint32_t> rowStart(1, 0);
    std::vector<Enlighten::ProbeWeight> weights;
    std::vector<float> skyFraction(size_t(count), 0.0f);
    const int n = scene.probeRays;
    for (int p = 0; p < count; ++p)
    {
        const Vec3 origin = result.probes[size_t(p)];
        // Keyed by slot and cluster, as a probe gathers from clusters of all systems, unlike the
        // form factors of a cluster.
        std::map<std::pair<int, int>, std::array<float, 9>> row;
        for (int i = 0; i < n; ++i)
        {
            // Fibonacci directions: even cover of the sphere without noise.
            const float z = 1.0f - (2.0f * float(i) + 1.0f) / float(n);
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            const float phi = float(i) * 2.39996323f;
            const Vec3 direction{r * std::cos(phi), r * std::sin(phi), z};
            const Hit hit = Trace(scene, origin, direction);
            if (hit.surface < 0)
            {
                // Counts the escaped share of the directions: 256 of 1024 give 0.25.
                skyFraction[size_t(p)] += 1.0f / float(n);
                continue;
            }
            if (!hit.front)
                continue;
            const ClusterRef target = ClusterAt(systems, layoutOf, hit);
            float basis[9];
            const float d[3] = {direction.x, direction.y, direction.z};
            Enlighten::EvaluateSHBasis(d, basis);
            // Creates nine zeros at the first hit on a cluster and finds the same entry again at
            // later ones.
            auto& sh = row.try_emplace({target.system, target.cluster}, std::array<float, 9>{}).first->second;
            // The directions are even over the whole sphere, so each stands for 4 pi / n of it;
            // with 1024 that is about 0.0123.
            for (int k = 0; k < 9; ++k)
                sh[size_t(k)] += 4.0f * kPi / float(n) * basis[k];
        }
        for (const auto& [key, sh] : row)
        {
            Enlighten::ProbeWeight weight{};
            // This is the slot and not the number from the scene text; it indexes the list of
            // system hashes built from the same vector below.
            weight.system = uint16_t(key.first);
            weight.cluster = uint32_t(key.second);
            std::copy(sh.begin(), sh.end(), weight.sh);
            weights.push_back(weight);
        }
        rowStart.push_back(uint32_t(weights.size()));
        // Rays escape without a sky too, but then there is no light out there to count.
        if (!scene.sky)
            skyFraction[size_t(p)] = 0.0f;
    }
    Enlighten::RadProbeSetCore core;
    Enlighten::ProbeSetHeader header;
    std::memcpy(static_cast<void*>(&header.probeSetId), &result.probeSetHash, 16);
    header.probeCount = count;
    header.systemCount = int(systems.size());
    header.weightCount = int(weights.size());
    std::memcpy(core.m_Header, &header, sizeof(header));
    std::vector<Geo::GeoGuid> guids;
    for (const SystemBuild& system : systems)
    {
        Geo::GeoGuid guid;
        std::memcpy(static_cast<void*>(&guid), &system.hash, 16);
        guids.push_back(guid);
    }
    std::vector<uint8_t> block;
    PutAll(block, rowStart);
    PutAll(block, weights);
    bool ok = Enlighten::SetBlockData(core.m_Blocks[0], 1, guids.data(), int32_t(guids.size() * 16)) &&
              Enlighten::SetBlockData(core.m_Blocks[1], 2, block.data(), int32_t(block.size())) &&
              Enlighten::SetBlockData(core.m_Blocks[2], 3, skyFraction.data(), int32_t(skyFraction.size() * 4));
    Geo::MemoryStream rpc;
    ok = ok && Enlighten::WriteRadProbeSetCore(core, rpc) &&
         WriteStream(folder, result.probeSetHash, GetGIPlatformExtension("rpc"), rpc);
    for (auto& b : core.m_Blocks)
        Enlighten::SetBlockData(b, 0, nullptr, 0);

    Geo::MemoryStream pos;
    const uint32_t probeCount = uint32_t(count);
    // The count comes first, then four floats a probe: its position and a constant 1.
    pos.Write(&probeCount, 4, 1);
    for (const Vec3& probe : result.probes)
    {
        const float entry[4] = {probe.x, probe.y, probe.z, 1.0f};
        pos.Write(entry, 4, 4);
    }
    return ok && WriteStream(folder, result.probeSetHash, "pos", pos);
}

// Lays the probes on a regular grid, x running fastest and z slowest. Cells and files name probes
// by their place in this list.
void PlaceProbes(const Scene& scene, BakeResult& result)
{
    const int* n = scene.probeCount;
    auto along = [](float lo, float hi, int i, int count) {
        // A single probe goes to the middle, which also avoids a division by 0. Otherwise both
        // ends get one: 3 probes from 0 to 8 stand at 0, 4 and 8.
        return count == 1 ? (lo + hi) * 0.5f : lo + (hi - lo) * float(i) / float(count - 1);
    };
    for (int z = 0; z < n[2]; ++z)
        for (int y = 0; y < n[1]; ++y)
            for (int x = 0; x < n[0]; ++x)
                result.probes.push_back(Vec3{along(scene.probeMin.x, scene.probeMax.x, x, n[0]),
                                             along(scene.probeMin.y, scene.probeMax.y, y, n[1]),
                                             along(scene.probeMin.z, scene.probeMax.z, z, n[2])});
    std::vector<Vector3f> positions;
    for (const Vec3& p : result.probes)
        positions.push_back(Vector3f{p.x, p.y, p.z});
    ProbeSetTetrahedralization tetrahedra;
    std::string ignored;
    // A tetrahedron needs four corners. With fewer probes, or when the build fails, as it may for
    // a flat grid, the cells stay empty and the bake goes on.
    if (positions.size() >= 4 && BuildProbeTetrahedralization(positions, tetrahedra, ignored))
        for (const Tetrahedron& cell : tetrahedra.m_Tetrahedra)
            result.cells.push_back({cell.indices[0], cell.indices[1], cell.indices[2], cell.indices[3]});
}

bool WriteMapping(const BakeResult& result, const std::string& folder)
{
    std::ostringstream out;
    // ReadMapping compares this first line exactly, so a change of format must change it in both
    // places.
    out << "roved-gi-mapping 1\n";
    for (const BakedAtlas& atlas : result.atlases)
        out << "atlas " << atlas.index << " size " << atlas.width << " " << atlas.height << "\n";
    for (const BakedSystem& s : result.systems)
        out << "system " << Hash128ToString(s.hash) << " index " << s.index << " atlas " << s.atlas << " offset "
            << s.atlasOffsetX << " " << s.atlasOffsetY << " size " << s.width << " " << s.height << " clusters "
            << s.clusterCount << "\n";
    if (!result.probes.empty())
    {
        out << "probeset " << Hash128ToString(result.probeSetHash) << " probes " << result.probes.size() << "\n";
        // The stream prints six significant digits, so 1234.5678 becomes 1234.57; the .pos file
        // keeps the full floats.
        for (const Vec3& p : result.probes)
            out << "probe " << p.x << " " << p.y << " " << p.z << "\n";
        for (const auto& cell : result.cells)
            out << "cell " << cell[0] << " " << cell[1] << " " << cell[2] << " " << cell[3] << "\n";
    }
    const std::string text = out.str();
    return WriteBytes(folder + "/scene.gi", text.data(), text.size());
}
} // namespace

bool Bake(const Scene& scene, const std::string& folder, BakeResult& result, std::string& error)
{
    // Results of an earlier bake in the same object are dropped, as the lists below are only
    // appended to.
    result = BakeResult{};
    // Surfaces by system, in system order; clusters in surface order.
    std::map<int, SystemBuild> bySystem;
    for (size_t i = 0; i < scene.surfaces.size(); ++i)
    {
        const Surface& surface = scene.surfaces[i];
        // The map creates a system at its first surface and keeps them sorted by number. Each
        // surface sets the atlas again, so the last one listed for a system decides.
        SystemBuild& system = bySystem[surface.system];
        system.index = surface.system;
        system.atlas = surface.atlas;
        SurfaceLayout layout;
        layout.surface = int(i);
        // Rounds to the nearest count, with at least one cluster: an edge of 2.6 at density 4
        // gives 10.4 and so 10 clusters, and an edge too short for half a cluster still gets one.
        layout.nu = std::max(1, int(std::lround(Length(surface.u) * scene.density)));
        layout.nv = std::max(1, int(std::lround(Length(surface.v) * scene.density)));
        layout.rectW = layout.nu * scene.texelsPerCluster;
        layout.rectH = layout.nv * scene.texelsPerCluster;
        layout.normal = Normalize(Cross(surface.u, surface.v));
        // Taken before this surface's clusters are pushed, so it is the index of the first of
        // them.
        layout.firstCluster = int(system.clusters.size());
        // The clusters share the area equally: a quad of 3 by 2 at density 4 has 12 by 8 clusters
        // of 0.0625 each.
        const float area = Length(Cross(surface.u, surface.v)) / float(layout.nu * layout.nv);
        for (int v = 0; v < layout.nv; ++v)
            for (int u = 0; u < layout.nu; ++u)
            {
                const Vec3 centre = surface.origin + surface.u * ((float(u) + 0.5f) / float(layout.nu)) +
                                    surface.v * ((float(v) + 0.5f) / float(layout.nv));
                Enlighten::Cluster cluster{};
                cluster.position[0] = centre.x;
                cluster.position[1] = centre.y;
                cluster.position[2] = centre.z;
                cluster.area = area;
                cluster.normal[0] = layout.normal.x;
                cluster.normal[1] = layout.normal.y;
                cluster.normal[2] = layout.normal.z;
                cluster.albedo[0] = surface.albedo.x;
                cluster.albedo[1] = surface.albedo.y;
                cluster.albedo[2] = surface.albedo.z;
                cluster.emission[0] = surface.emission.x;
                cluster.emission[1] = surface.emission.y;
                cluster.emission[2] = surface.emission.z;
                system.clusters.push_back(cluster);
                system.clusterSurface.push_back(uint32_t(i));
            }
        system.layouts.push_back(layout);
    }
    if (scene.surfaces.size() > 4096)
    {
        error = "too many surfaces";
        return false;
    }
    std::vector<SystemBuild> systems;
    // From here on a system is named by its slot: systems 3 and 7 alone become slots 0 and 1.
    for (auto& item : bySystem)
        systems.push_back(std::move(item.second));
    std::vector<std::pair<int, int>> layoutOf(scene.surfaces.size());
    for (size_t s = 0; s < systems.size(); ++s)
    {
        // Name, system number and seed make the hash. Geometry is not part of it, so a changed
        // scene of the same name overwrites its earlier files.
        systems[s].hash = HashOf(scene.name + "/system/" + std::to_string(systems[s].index), scene.seed);
        PackOutput(systems[s]);
        // Each surface lies in exactly one system, so every entry is filled. This must be done for
        // all systems before the first trace, as rays from one may hit any other.
        for (size_t l = 0; l < systems[s].layouts.size(); ++l)
            layoutOf[size_t(systems[s].layouts[l].surface)] = {int(s), int(l)};
    }

    // Systems of one atlas sit side by side in it.
    std::map<int, BakedAtlas> atlases;
    for (size_t s = 0; s < systems.size(); ++s)
    {
        BakedAtlas& atlas = atlases[systems[s].atlas];
        atlas.index = systems[s].atlas;
        BakedSystem baked;
        baked.hash = systems[s].hash;
        baked.index = systems[s].index;
        baked.atlas = systems[s].atlas;
        // The atlas is as wide as the systems placed so far, so its width is the next offset:
        // widths 20 and 12 go to 0 and 20 and leave the atlas 32 wide, as high as the higher one.
        baked.atlasOffsetX = atlas.width;
        baked.atlasOffsetY = 0;
        baked.width = systems[s].width;
        baked.height = systems[s].height;
        baked.clusterCount = int(systems[s].clusters.size());
        atlas.width += systems[s].width;
        atlas.height = std::max(atlas.height, systems[s].height);
        result.systems.push_back(baked);
    }
    for (auto& item : atlases)
        result.atlases.push_back(item.second);

    std::error_code ignored;
    // A failure here is not reported at once; the first file written below the folder then fails
    // and names it.
    std::filesystem::create_directories(folder, ignored);
    for (size_t s = 0; s < systems.size(); ++s)
    {
        std::vector<uint32_t> rowStart;
        std::vector<Enlighten::FormFactor> factors;
        std::vector<float> skyTransfer;
        TraceSystem(scene, systems, layoutOf, int(s), rowStart, factors, skyTransfer);
        if (!WriteSystem(scene, systems[s], rowStart, factors, skyTransfer, folder))
        {
            error = "cannot write the data of system " + std::to_string(systems[s].index) + " below " + folder;
            return false;
        }
    }
    if (scene.hasProbes)
    {
        // The hash is set first, because WriteProbeSet stores it in the header and names its files
        // by it.
        result.probeSetHash = HashOf(scene.name + "/probes", scene.seed);
        PlaceProbes(scene, result);
        if (!WriteProbeSet(scene, systems, layoutOf, result, folder))
        {
            error = "cannot write the probe set below " + folder;
            return false;
        }
    }
    // Written last, so a new mapping appears only after the files it refers to were written.
    if (!WriteMapping(result, folder))
    {
        error = "cannot write " + folder + "/scene.gi";
        return false;
    }
    return true;
}

// Reads scene.gi back into the lists of a BakeResult, in the order of the lines. On a failure the
// result holds what was read up to and including the bad line.
bool ReadMapping(const std::string& folder, BakeResult& result, std::string& error)
{
    result = BakeResult{};
    std::ifstream in(folder + "/scene.gi");
    std::string line;
    if (!in || !std::getline(in, line) || line != "roved-gi-mapping 1")
    {
        error = folder + "/scene.gi is missing or not a GI mapping";
        return false;
    }
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind, hash, w1, w2, w3, w4, w5;
        // A blank line leaves kind empty and matches no branch, so it is skipped; so is a line of
        // an unknown kind.
        words >> kind;
        bool ok = true;
        if (kind == "atlas")
        {
            BakedAtlas atlas;
            ok = bool(words >> atlas.index >> w1 >> atlas.width >> atlas.height);
            result.atlases.push_back(atlas);
        }
        else if (kind == "system")
        {
            BakedSystem s;
            // w1 to w5 take the words between the numbers, such as "index" and "atlas". They are
            // not compared, so the order written by WriteMapping is what counts. The hash must
            // have its 32 digits.
            ok = bool(words >> hash >> w1 >> s.index >> w2 >> s.atlas >> w3 >> s.atlasOffsetX >> s.atlasOffsetY >>
                      w4 >> s.width >> s.height >> w5 >> s.clusterCount) &&
                 hash.size() == 32;
            s.hash = StringToHash128(hash);
            result.systems.push_back(s);
        }
        else if (kind == "probeset")
        {
            ok = bool(words >> hash) && hash.size() == 32;
            result.probeSetHash = StringToHash128(hash);
        }
        else if (kind == "probe")
        {
            Vec3 p;
            ok = ReadVec(words, p);
            result.probes.push_back(p);
        }
        else if (kind == "cell")
        {
            std::vector<int> cell(4);
            ok = bool(words >> cell[0] >> cell[1] >> cell[2] >> cell[3]);
            result.cells.push_back(cell);
        }
        if (!ok)
        {
            error = "cannot read '" + line + "' in " + folder + "/scene.gi";
            return false;
        }
    }
    return true;
}
} // namespace GIBake
