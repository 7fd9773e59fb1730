/*
 * Checks how a mesh becomes collision geometry and how cooked data survives a trip through a
 * memory stream. ExtractCollisionMesh either fills the fixture's vertex, triangle and remap arrays
 * or refuses the mesh with a logged reason. The last test goes through the physics module
 * interface instead, and compares the allocator's size before and after a release to see that
 * nothing stays behind.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/CollisionMesh.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>
#include <vector>

namespace
{
class CollisionMeshTest : public PhysicsTest
{
protected:
    // Each pair is one submesh: its indices and its topology. The call overwrites m_Mesh without
    // deleting what it held, so a test that makes several meshes deletes each one before the next.
    Mesh& MakeMesh(const std::vector<Vector3f>& positions, const std::vector<std::pair<std::vector<uint32_t>, int32_t>>& subMeshes)
    {
        m_Mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->ResetToDefaults();
        m_Mesh->SetName("Probe");
        m_Mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        m_Mesh->SetSubMeshCount(uint32_t(subMeshes.size()), false);
        for (uint32_t i = 0; i < subMeshes.size(); ++i)
            m_Mesh->SetIndices(subMeshes[i].first.data(), uint32_t(subMeshes[i].first.size()), i,
                               subMeshes[i].second, 0);
        return *m_Mesh;
    }
    void TearDown() override
    {
        DeleteObject(m_Mesh);
        PhysicsTest::TearDown();
    }
    Mesh* m_Mesh = nullptr;
    dynamic_array<Vector3f> m_Vertices{kMemTempAlloc};
    dynamic_array<uint16_t> m_Triangles{kMemTempAlloc};
    dynamic_array<uint16_t> m_Remap{kMemTempAlloc};
};

// Fills rows of two: index 3 is (1, 1, 0) and index 7 is (1, 3, 0).
std::vector<Vector3f> Square(int count)
{
    std::vector<Vector3f> points;
    for (int i = 0; i < count; ++i)
        points.push_back(Vector3f{float(i % 2), float(i / 2), 0});
    return points;
}
} // namespace

TEST_F(CollisionMeshTest, StripsBecomeListsWithOneWinding)
{
    struct Case
    {
        std::vector<uint32_t> strip;
        std::vector<uint16_t> triangles;
    };
    // Every second triangle of a strip has its first two indices swapped, so 1, 2, 3 comes out as
    // 2, 1, 3. In the other strip 0, 0, 1 is dropped but still counts for the alternation, so 0,
    // 1, 2 comes out as 1, 0, 2.
    const Case cases[] = {{{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}}, {{0, 0, 1, 2}, {1, 0, 2}}};
    for (const Case& c : cases)
    {
        Mesh& mesh = MakeMesh(Square(4), {{c.strip, kMeshTopologyTriangleStrip}});
        ASSERT_TRUE(ExtractCollisionMesh(mesh, m_Vertices, m_Triangles, m_Remap));
        EXPECT_EQ(c.triangles, std::vector<uint16_t>(m_Triangles.begin(), m_Triangles.end()));
        DeleteObject(m_Mesh);
        // TearDown deletes m_Mesh too, so a pointer left here would be deleted twice.
        m_Mesh = nullptr;
    }
}

TEST_F(CollisionMeshTest, UnusableMeshesAreRefusedWithTheirMessage)
{
    std::vector<Vector3f> points = Square(8);
    // No triangle uses vertex 7, so the refusal shows that all vertices are checked and not just
    // the referenced ones.
    points[7] = Vector3f{1.0f, std::nanf(""), 0.0f};
    {
        Mesh& mesh = MakeMesh(points, {{{0, 1, 2}, kMeshTopologyTriangles}});
        LogCapture log;
        EXPECT_FALSE(ExtractCollisionMesh(mesh, m_Vertices, m_Triangles, m_Remap));
        EXPECT_EQ(1u, log.CountContaining("vertex at index 7 contains a non-finite value (1.000000, nan, 0.000000)."));
        EXPECT_EQ(1u, log.CountContaining("Mesh name \"Probe\""));
        DeleteObject(m_Mesh);
        m_Mesh = nullptr;
    }
    {
        // The first submesh is usable; a single unsupported one is enough to refuse the whole
        // mesh.
        Mesh& lines = MakeMesh(Square(4), {{{0, 1, 2}, kMeshTopologyTriangles}, {{0, 1}, 3}});
        LogCapture log;
        EXPECT_FALSE(ExtractCollisionMesh(lines, m_Vertices, m_Triangles, m_Remap));
        EXPECT_EQ(1u, log.CountContaining("Submesh 1 uses unsupported primitive type \"Lines\""));
    }
}

TEST(MemoryStreamTest, GrowsInSteadyStepsAndReadsOnlyWhatWasWritten)
{
    uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    MemoryStream grown(nullptr, 10);
    EXPECT_EQ(10u, grown.write(bytes, 10));
    // That is 10 plus a step of 4096: the capacity grows by a fixed amount and does not double.
    EXPECT_EQ(4106u, grown.GetCapacity());
    uint8_t back[100] = {};
    // Reading starts at the first byte although the write has just ended, so the two positions are
    // kept apart.
    EXPECT_EQ(10u, grown.read(back, 100)) << "never the bytes not written";
    EXPECT_EQ(10, back[9]);

    uint8_t caller[40] = {};
    // Over a caller's buffer the full size counts as already written: all 40 bytes can be read at
    // once, and then nothing is left.
    MemoryStream over(caller, 40);
    EXPECT_EQ(40u, over.read(back, 100));
    EXPECT_EQ(0u, over.read(back, 1));
}

TEST_F(PhysicsTest, CookedMeshesLoadBackAndCutDataIsRefused)
{
    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const uint16_t triangles[] = {0, 1, 2, 0, 2, 3};
    MemoryStream cooked(nullptr, 0);
    PhysicsKit::TriangleMeshDesc desc;
    desc.points = PhysicsKit::BoundedData{points, sizeof(Vector3f), 4};
    // A stride of 6 bytes is three 16-bit indices, and 2 is the number of triangles. The flag
    // below must agree with this index size.
    desc.triangles = PhysicsKit::BoundedData{triangles, 6, 2};
    desc.flags = PhysicsKit::kMesh16BitIndices;
    ASSERT_TRUE(GetCooking()->cookTriangleMesh(desc, cooked));
    MemoryStream whole(cooked.GetData(), cooked.GetLength());
    PhysicsKit::TriangleMesh* mesh = GetPhysicsSDK()->createTriangleMesh(whole);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(2u, mesh->getNbTriangles());
    mesh->release();
    LogCapture log;
    // With five bytes missing at the end, loading has to give null and one message, not a partial
    // mesh.
    MemoryStream cut(cooked.GetData(), cooked.GetLength() - 5);
    EXPECT_EQ(nullptr, GetPhysicsSDK()->createTriangleMesh(cut));
    EXPECT_EQ(1u, log.CountContaining("cut short"));
}

// ReleasePhysXObject gets a bare void pointer and must find out for itself what it points to. An
// allocator size back at its earlier value shows that the whole object was freed.
TEST_F(CollisionMeshTest, AKitObjectHandedBackWithoutItsKindIsReleasedAsWhatItIs)
{
    // The interface is fetched only after the module is registered, the modules initialized and
    // the create callback invoked; the shutdown callback closes the test.
    RegisterPhysicsModule();
    EngineModuleCallbacks block;
    InitializeEngineModules(block);
    block.moduleCreate.Invoke();
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(nullptr, physics);
    // The four faces close a tetrahedron, a solid that serves for the convex hull as well as for
    // the triangle mesh.
    Mesh& mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                          {{{0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2}, kMeshTopologyTriangles}});
    const BaseAllocator& allocator = *GetMemoryManager().GetAllocator(kMemPhysics);
    for (bool convex : {false, true})
    {
        const uint64_t before = allocator.GetAllocatedMemorySize();
        void* kitMesh = physics->ExtractCollisionMesh(mesh, convex, Matrix4x4f(), 0);
        ASSERT_NE(nullptr, kitMesh) << convex;
        EXPECT_GT(allocator.GetAllocatedMemorySize(), before) << convex;
        physics->ReleasePhysXObject(kitMesh);
        EXPECT_EQ(before, allocator.GetAllocatedMemorySize()) << (convex ? "convex" : "triangle") << " mesh kept";
    }
    const uint64_t before = allocator.GetAllocatedMemorySize();
    physics->ReleasePhysXObject(physics->CreateHeightField(4, 4));
    EXPECT_EQ(before, allocator.GetAllocatedMemorySize());
    block.moduleShutdown.Invoke();
}
