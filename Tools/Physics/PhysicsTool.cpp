// roved-physics drop and drop2d: drop boxes onto a floor in the engine's 3D or 2D
// physics and print box 0's height after every fixed step, each collision message
// with both names, a ray cast down onto the floor and the trajectory hash of every
// pose.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMesh.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Tools/Physics/DropScene.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <filesystem>
#include <fstream>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char* const kUsage =
    "usage: roved-physics drop [--boxes N] [--steps N] [--no-kit]\n"
    "Drops 0.2-unit boxes from y = 3 onto a static floor (a 10 x 1 x 10 box below y = 0)\n"
    "and runs the physics manager's fixed step (0.02 s).\n"
    "  --boxes N   how many boxes (default 1; more are spread over a 10 x 10 grid)\n"
    "  --steps N   how many fixed steps (default 100)\n"
    "  --no-kit    starts as when the physics kit cannot load: nothing moves, rays miss\n"
    "Prints 'step S: box 0 at y = H' per step, every collision message as\n"
    "'OnCollisionEnter: <receiver> and <other>', 'ray hit Floor at distance D' (or\n"
    "'ray missed') for a ray down from (0, 10, 0), and 'trajectory hash H' over every\n"
    "pose of every step: two runs print the same hash.\n"
    "       roved-physics drop2d [--boxes N] [--steps N]\n"
    "The same in 2D physics: squares on test bodies fall onto a 10 x 1 floor; the\n"
    "messages read 'OnCollisionEnter2D: <receiver> and <other>' and the ray's hits are\n"
    "listed as 'ray hit <name> at distance D' (or 'ray missed').\n"
    "       roved-physics seeds FOLDER\n"
    "writes the physics-data fuzzer's seeds: a cooked triangle mesh, a cooked convex mesh\n"
    "and a serialized file of the physics manager, a box collider and a rigid body, each\n"
    "after the byte that chooses its reader.\n"
    "       roved-physics seeds2d FOLDER\n"
    "writes the 2D physics-data fuzzer's seeds: a serialized file of the 2D settings, a\n"
    "box collider and a polygon collider with an L-shaped path, and raw paths (an\n"
    "L-shape and a square hole in a square), each after the byte that chooses its reader.\n";

// Rejects an empty text, trailing characters and anything outside minimum..100000. The range is
// tested before the narrowing, and value keeps its old content on failure, so defaults survive.
bool ParseCount(const char* text, int32_t& value, int32_t minimum)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < minimum || parsed > 100000)
        return false;
    value = int32_t(parsed);
    return true;
}
// The reader byte, then the data; says so when the file cannot be written.
bool WriteSeed(const std::string& path, uint8_t reader, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put(char(reader));
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // The flush pushes the buffered bytes out, so a write that fails late, as on a full disk, is
    // noticed here and not lost in the destructor.
    if (out.flush())
        return true;
    std::fprintf(stderr, "roved-physics: cannot write %s\n", path.c_str());
    return false;
}

int WriteSeeds(const std::string& folder)
{
    // The real kit is needed, because the meshes are cooked by it.
    StartDropEngine(true);
    // Five points shared by both meshes: the triangle mesh uses them through the index list, the
    // convex mesh gets only the points and has its hull computed.
    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    const uint16_t triangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 2, 4};
    MemoryStream triangleMesh(nullptr, 0), convexMesh(nullptr, 0);
    PhysicsKit::TriangleMeshDesc triangleDesc;
    triangleDesc.points = PhysicsKit::BoundedData{points, sizeof(Vector3f), 5};
    // Four triangles with a stride of 6 bytes, three 16-bit indices each. The 16-bit flag below
    // must agree with the index type.
    triangleDesc.triangles = PhysicsKit::BoundedData{triangles, 6, 4};
    triangleDesc.flags = PhysicsKit::kMesh16BitIndices;
    PhysicsKit::ConvexMeshDesc convexDesc;
    convexDesc.points = PhysicsKit::BoundedData{points, sizeof(Vector3f), 5};
    convexDesc.flags = PhysicsKit::kConvexComputeHull;
    if (!GetCooking()->cookTriangleMesh(triangleDesc, triangleMesh) || !GetCooking()->cookConvexMesh(convexDesc, convexMesh))
    {
        std::fputs("roved-physics: the seed meshes could not be cooked\n", stderr);
        return 1;
    }
    SerializedFileWriter writer{SerializedFileWriteSettings()};
    // The manager is the engine's own and is only read here, so unlike the two components it is
    // not deleted at the end.
    writer.AddObject(1, GetPhysicsManager());
    // Made without a game object and never awakened; default values are all that the file needs.
    auto* box = static_cast<BoxCollider*>(Object::CreateByClassID(ClassID::BoxCollider, 0, kMemBaseObject, kCreateObjectDefault));
    box->ResetToDefaults();
    auto* body = static_cast<Rigidbody*>(Object::CreateByClassID(ClassID::Rigidbody, 0, kMemBaseObject, kCreateObjectDefault));
    body->ResetToDefaults();
    writer.AddObject(2, *box);
    writer.AddObject(3, *body);
    const std::vector<uint8_t> objects = writer.Build();
    // The byte before each file's data selects the reader: 0 for the triangle mesh, 1 for the
    // convex mesh, 2 for the serialized objects. The first failed write skips the rest, and
    // WriteSeed has then already reported it.
    const bool written =
        WriteSeed(folder + "/triangle-mesh", 0, triangleMesh.GetData(), triangleMesh.GetLength()) &&
        WriteSeed(folder + "/convex-mesh", 1, convexMesh.GetData(), convexMesh.GetLength()) &&
        WriteSeed(folder + "/settings-and-components", 2, objects.data(), objects.size());
    DeleteObject(box);
    DeleteObject(body);
    return written ? 0 : 1;
}
// Makes an object with default values that belongs to no game object. The caller owns it and has
// to pass it to DeleteObject. The cast is unchecked, so T must be the class of classID.
template <class T> T& MadeForSeeds(int32_t classID)
{
    auto* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->ResetToDefaults();
    return *object;
}

int WriteSeeds2D(const std::string& folder)
{
    StartDropEngine(true);
    const Polygon2D::Path shapeL({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, kMemDynamicArray);
    // A separate settings object, not the one that StartDropEngine put in the manager slot, so it
    // can be deleted below.
    auto& settings = MadeForSeeds<Physics2DSettings>(ClassID::Physics2DSettings);
    auto& box = MadeForSeeds<BoxCollider2D>(ClassID::BoxCollider2D);
    auto& polygon = MadeForSeeds<PolygonCollider2D>(ClassID::PolygonCollider2D);
    // Puts the L in as path 0, so that the file holds a concave outline.
    polygon.GetPathDataForWrite().SetPath(0, shapeL);
    SerializedFileWriter writer{SerializedFileWriteSettings()};
    writer.AddObject(1, settings);
    writer.AddObject(2, box);
    writer.AddObject(3, polygon);
    const std::vector<uint8_t> objects = writer.Build();
    // Raw paths: a count byte, then that many x, y float pairs, for each path.
    std::vector<uint8_t> paths;
    const auto addPath = [&](const Polygon2D::Path& path) {
        // The count is a single byte, so a path may have at most 255 points. The L has 6 and takes
        // 1 + 6 * 8 = 49 bytes.
        paths.push_back(uint8_t(path.size()));
        const auto* bytes = reinterpret_cast<const uint8_t*>(path.data());
        paths.insert(paths.end(), bytes, bytes + path.size() * sizeof(Vector2f));
    };
    addPath(shapeL);
    // Copied before the buffer is cleared and used again for the ring.
    const std::vector<uint8_t> lPath = paths;
    paths.clear();
    // Two paths one after the other in the same buffer: a 4 x 4 square and a 2 x 2 square inside
    // it, 33 bytes each and 66 in all.
    addPath(Polygon2D::Path({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, kMemDynamicArray));
    addPath(Polygon2D::Path({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, kMemDynamicArray));
    const bool written = WriteSeed(folder + "/settings-and-colliders", 0, objects.data(), objects.size()) &&
                         WriteSeed(folder + "/l-path", 1, lPath.data(), lPath.size()) &&
                         WriteSeed(folder + "/ring-paths", 1, paths.data(), paths.size());
    // Runs whether or not the files were written; the serialized bytes are already in objects and
    // no longer need the originals.
    for (Object* object : std::initializer_list<Object*>{&settings, &box, &polygon})
        DeleteObject(object);
    return written ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Needs exactly one argument after the command. "seeds" without a folder falls through to the
    // usage error below and exits with 2.
    const bool seeds = argc == 3 && (std::strcmp(argv[1], "seeds") == 0 || std::strcmp(argv[1], "seeds2d") == 0);
    if (seeds)
    {
        std::error_code failure;
        // A folder that already exists is no error, so the seeds can be written again over the old
        // ones.
        std::filesystem::create_directories(argv[2], failure);
        if (failure)
        {
            std::fprintf(stderr, "roved-physics: cannot make %s: %s\n", argv[2], failure.message().c_str());
            return 1;
        }
        return std::strcmp(argv[1], "seeds") == 0 ? WriteSeeds(argv[2]) : WriteSeeds2D(argv[2]);
    }
    const bool flat = argc >= 2 && std::strcmp(argv[1], "drop2d") == 0;
    if (argc < 2 || (std::strcmp(argv[1], "drop") != 0 && !flat))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int32_t boxes = 1, steps = 100;
    bool kit = true;
    // A count is parsed inside the condition, so a missing or bad value ends in the last branch,
    // which names the option. At least one box is required, while 0 steps are allowed. The kit
    // switch is refused for drop2d.
    for (int i = 2; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--boxes") == 0 && hasValue && ParseCount(argv[i + 1], boxes, 1))
            ++i;
        else if (std::strcmp(argv[i], "--steps") == 0 && hasValue && ParseCount(argv[i + 1], steps, 0))
            ++i;
        else if (std::strcmp(argv[i], "--no-kit") == 0 && !flat)
            kit = false;
        else
        {
            std::fprintf(stderr, "roved-physics: bad option %s\n", argv[i]);
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Must come before the scene, whose objects need the registered classes and managers.
    StartDropEngine(kit);
    DropScene scene(boxes, flat ? DropScene::Dimensions::k2D : DropScene::Dimensions::k3D);
    // Set after the boxes are made and before the first step, so every message of the simulation
    // is printed. Messages come out during Step, hence above the line of the step that caused
    // them.
    scene.SetMessageListener([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    for (int32_t step = 1; step <= steps; ++step)
    {
        scene.Step();
        // Box 0 always exists, since --boxes takes no number below 1.
        std::printf("step %d: box 0 at y = %.4f\n", step, double(scene.GetBoxPosition(0).y));
    }
    if (flat)
    {
        RaycastHit2D hits[8];
        // Collects at most eight hits along 100 units downwards from y = 10, at any depth. The
        // floor's top at y = 0 is 10 away, well within reach.
        const int32_t count = Physics2DQueries::Raycast(Vector2f{0.0f, 10.0f}, Vector2f{0.0f, -1.0f}, ~0u, nullptr,
                                                        false, hits, 8, 100.0f, -INFINITY, INFINITY);
        for (int32_t i = 0; i < count; ++i)
            std::printf("ray hit %s at distance %.4f\n",
                        static_cast<Roved::Component*>(hits[i].collider)->GetGameObject().GetName(),
                        double(hits[i].distance));
        if (count == 0)
            std::printf("ray missed\n");
        std::printf("trajectory hash %016" PRIx64 "\n", scene.GetTrajectoryHash());
        return 0;
    }
    RaycastHit hit;
    // Reports one hit, unlike the 2D list. The mask has every bit set but bit 2, so objects on
    // that layer are passed over.
    if (scene.GetManager().Raycast(Vector3f{0.0f, 10.0f, 0.0f}, Vector3f{0.0f, -1.0f, 0.0f}, hit, ~0u & ~4u, 0,
                                   100.0f))
        std::printf("ray hit %s at distance %.4f\n", hit.collider->GetGameObject().GetName(), double(hit.distance));
    else
        std::printf("ray missed\n");
    // Padded to 16 hex digits, so that the output of two runs can be compared as text. With 0
    // steps it is the hash's starting value.
    std::printf("trajectory hash %016" PRIx64 "\n", scene.GetTrajectoryHash());
    return 0;
}
