// The managed Mesh over the engine's meshes: arrays and lists through the channel
// calls, the readability and submesh checks and their messages, the limits the
// engine enforces as scripts reach them, and combining.

#include "Managed/Engine/Meshes/Mesh.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingManagedCast.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using RovedEngine::Color;
using RovedEngine::Color32;
using RovedEngine::CombineInstance;
using RovedEngine::InternalShaderChannel;
using RovedEngine::InternalVertexChannelType;
using RovedEngine::Vector2;
using RovedEngine::Vector3;
using RovedEngine::Vector4;
using ManagedMesh = RovedEngine::Mesh;
template <typename T> using ManagedArray = ri2var::Array<T>;
template <typename T> using ManagedList = System::Collections::Generic::List<T>;

namespace
{
// Fixture that drives managed meshes against a recording device. NewMesh notes the instance ID of
// each native mesh, and TearDown uses those IDs to delete the ones a test has left alive.
class MeshBindingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingRuntimeForTests();
        // The class registration outlives a single test, so it is made only when no earlier test
        // has made it.
        if (Object::GetRTTIByClassID(ClassID::Mesh) == nullptr)
            Mesh::RegisterClass();
        // Saved before the device is installed, so whatever changes the capabilities from here on
        // is undone by TearDown.
        m_SavedCaps = GetGraphicsCapabilities();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // By instance ID: a test may have destroyed a mesh already.
        for (int32_t instanceID : m_Natives)
            if (Object* object = DereferenceInstanceID(instanceID))
                DeleteObject(object);
        // Comes after the meshes are deleted and before the device is uninstalled, because
        // m_Device dies with the fixture and the manager outlives it.
        GetMeshVertexFormatManager().Clear();
        SetGfxDevice(nullptr);
        GetGraphicsCapabilities() = m_SavedCaps;
    }

    // A new managed mesh, its native mesh remembered for deletion.
    ManagedMesh* NewMesh(const char* name = "scripted")
    {
        ManagedMesh* mesh = ri2var::New<ManagedMesh>();
        // Constructing the managed object must already have bound a native mesh, since Native
        // dereferences the pointer without a check.
        Mesh& native = Native(mesh);
        native.SetName(name);
        // The ID is kept instead of a pointer because a pointer would dangle once a test deletes
        // the mesh itself.
        m_Natives.push_back(native.GetInstanceID());
        return mesh;
    }
    // Needs a live native mesh: do not call it again on a managed mesh whose native side has been
    // deleted.
    static Mesh& Native(ManagedMesh* mesh) { return *static_cast<Mesh*>(mesh->GetNativePtr()); }

    template <typename T> static ManagedArray<T>* ArrayOf(const std::vector<T>& values)
    {
        // The array is exactly as long as the values, so its length can serve as the count. T may
        // also be a managed reference, as in the array of strings used to test refused counts.
        ManagedArray<T>* array = ri2var::NewArray<T>(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            array->Data()[i] = values[i];
        return array;
    }
    // The elements' bytes, which compare exactly.
    template <typename T> static std::vector<uint8_t> Bytes(const T* data, size_t count)
    {
        // Comparing bytes needs no operator== on the element types and allows no rounding: 0.0f
        // and -0.0f count as different.
        const auto* bytes = reinterpret_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + count * sizeof(T));
    }
    template <typename T> static std::vector<uint8_t> Bytes(const std::vector<T>& values)
    {
        return Bytes(values.data(), values.size());
    }
    template <typename T> static std::vector<uint8_t> Bytes(ManagedArray<T>* array)
    {
        // EXPECT_NE records the failure but does not stop the test, so the null case still has to
        // be handled on the next line.
        EXPECT_NE(array, nullptr);
        return array != nullptr ? Bytes(array->Data(), array->Length()) : std::vector<uint8_t>{};
    }
    // A list of the values whose backing array is larger than its count.
    template <typename T> static ManagedList<T>* ListOf(const std::vector<T>& values)
    {
        // Three spare slots: four values sit in a backing array with room for at least seven. A
        // setter that took the array's length instead of the list's count would write extra
        // elements.
        auto* list = ri2var::New<ManagedList<T>>(int32_t(values.size() + 3));
        for (const T& value : values)
            list->Add(value);
        return list;
    }
    static ManagedArray<Vector3>* Positions(size_t count)
    {
        ManagedArray<Vector3>* array = ri2var::NewArray<Vector3>(count);
        // x is the element's own index, so no two positions are equal; element 8 is (8, 1, 0).
        // Indices up to 65535 are exact as floats.
        for (size_t i = 0; i < count; ++i)
            array->Data()[i] = Vector3{float(i), float(i % 7), 0.0f};
        return array;
    }

    RecordingGfxDevice m_Device;
    std::vector<int32_t> m_Natives;

private:
    GraphicsCaps m_SavedCaps;
};

} // namespace

TEST_F(MeshBindingsTest, ANewMeshIsBoundReadableAndEmpty)
{
    ManagedMesh* mesh = NewMesh();
    Mesh& native = Native(mesh);
    EXPECT_NE(native.GetInstanceID(), 0);
    // The link has to hold in both directions: the managed mesh leads to the native one, and the
    // native one back to the same managed object.
    EXPECT_EQ(native.GetCachedScriptingObject(), ToScripting(mesh));
    EXPECT_TRUE(mesh->get_canAccess());
    // An empty mesh still has one submesh, which is why GetIndices(0) below gives an empty array
    // instead of an out-of-bounds message.
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    EXPECT_EQ(mesh->get_vertices()->Length(), 0u);
    EXPECT_EQ(mesh->GetIndices(0)->Length(), 0u);
}

TEST_F(MeshBindingsTest, ArraysAndListsRoundTripThroughEveryChannel)
{
    ManagedMesh* mesh = NewMesh();
    const std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<Vector3> normals = {{0, 0, -1}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    const std::vector<Vector4> tangents = {{1, 0, 0, -1}, {1, 0, 0, 1}, {0, 1, 0, -1}, {0, 0, 1, 1}};
    const std::vector<Vector2> uv = {{0, 0}, {1, 0}, {1, 1}, {0.25f, 0.75f}};
    const std::vector<Vector2> uv2 = {{0.5f, 0}, {2, 3}, {-1, 4}, {8, 9}};
    const std::vector<Color> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}, {0.25f, 0.5f, 0.75f, 1}};
    const std::vector<int32_t> triangles = {0, 1, 2, 0, 2, 3};

    // Vertices go first and triangles last, because indices are checked against the vertex count
    // the mesh has at that moment.
    mesh->set_vertices(ArrayOf(positions));
    mesh->SetNormals(ListOf(normals));
    mesh->SetTangents(ListOf(tangents));
    mesh->set_uv(ArrayOf(uv));
    // Sets are numbered from 0 here while the properties count from 1, so set 1 is what get_uv2
    // reads back.
    mesh->SetUVs(1, ListOf(uv2));
    mesh->set_colors(ArrayOf(colors));
    mesh->set_triangles(ArrayOf(triangles));

    EXPECT_EQ(Bytes(mesh->get_vertices()), Bytes(positions));
    EXPECT_EQ(Bytes(mesh->get_normals()), Bytes(normals));
    EXPECT_EQ(Bytes(mesh->get_tangents()), Bytes(tangents));
    EXPECT_EQ(Bytes(mesh->get_uv()), Bytes(uv));
    EXPECT_EQ(Bytes(mesh->get_uv2()), Bytes(uv2));
    EXPECT_EQ(Bytes(mesh->get_colors()), Bytes(colors));
    EXPECT_EQ(Bytes(mesh->GetIndices(0)), Bytes(triangles));
    // Float storage is what lets the colours above return exactly: 0.25 in an 8-bit channel would
    // be 63.75 of 255 and come back rounded.
    EXPECT_EQ(Native(mesh).GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatFloat);

    // Packed colours replace the float channel and read back byte for byte.
    const std::vector<Color32> packed = {{255, 0, 0, 255}, {0, 128, 0, 255}, {1, 2, 3, 4}, {9, 9, 9, 9}};
    // The third colour has four different components, so a swapped channel order would show up in
    // the byte comparison.
    mesh->SetColors(ListOf(packed));
    EXPECT_EQ(Bytes(mesh->get_colors32()), Bytes(packed));
    EXPECT_EQ(Native(mesh).GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatColor);

    // A list writes only its count, not its whole backing array.
    mesh->SetVertices(ListOf(std::vector<Vector3>{{5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}}));
    EXPECT_EQ(Native(mesh).GetVertexCount(), 4u);
    // Null removes a channel; its getter then gives an empty array, not null.
    mesh->SetNormals(nullptr);
    EXPECT_FALSE(mesh->HasChannel(InternalShaderChannel::Normal));
    EXPECT_EQ(mesh->get_normals()->Length(), 0u);
}

TEST_F(MeshBindingsTest, TheEnginesLimitsHoldForScripts)
{
    ManagedMesh* mesh = NewMesh();
    LogCapture log;
    // 65535 is the largest count taken. One more is refused as a whole: the mesh keeps no
    // vertices, not the first 65535 of them.
    mesh->set_vertices(Positions(65536));
    EXPECT_TRUE(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    EXPECT_EQ(Native(mesh).GetVertexCount(), 0u);
    mesh->set_vertices(Positions(65535));
    EXPECT_EQ(mesh->get_vertices()->Length(), 65535u);

    // With four vertices the highest usable index is 3, so the 4 in the next array is the one that
    // fails. The valid 0 and 1 before it are not kept either.
    mesh->set_vertices(Positions(4));
    log.Clear();
    mesh->set_triangles(ArrayOf(std::vector<int32_t>{0, 1, 4}));
    EXPECT_TRUE(log.Contains("Failed setting triangles. Some indices are referencing out of bounds vertices. "
                             "IndexCount: 3, VertexCount: 4"));
    EXPECT_EQ(mesh->GetIndices(0)->Length(), 0u);
    // The internal call tells whether the triangles were taken.
    EXPECT_FALSE(RovedEngine::MeshCalls::SetTrianglesImpl(mesh, 0, ArrayOf(std::vector<int32_t>{0, 1, 4}), 3, true));
    EXPECT_TRUE(RovedEngine::MeshCalls::SetTrianglesImpl(mesh, 0, ArrayOf(std::vector<int32_t>{0, 1, 3}), 3, true));

    // Six indices on the first of two submeshes move the second behind them.
    Native(mesh).SetSubMeshCount(2, false);
    // The second submesh is filled first, so filling the first one afterwards has to make room in
    // front of indices that already exist.
    mesh->SetTriangles(ListOf(std::vector<int32_t>{0, 1, 2}), 1);
    mesh->SetTriangles(ListOf(std::vector<int32_t>{0, 1, 2, 0, 2, 3}), 0);
    // Six indices of two bytes each put the second submesh at byte 12. The next check makes sure
    // its contents moved along with the offset.
    EXPECT_EQ(Native(mesh).GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(Bytes(mesh->GetIndices(1)), Bytes(std::vector<int32_t>{0, 1, 2}));
    // The whole-mesh setter leaves one submesh.
    mesh->set_triangles(ArrayOf(std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
}

TEST_F(MeshBindingsTest, AnUnreadableMeshRefusesWithItsNameAndReadsEmpty)
{
    ManagedMesh* mesh = NewMesh("Sealed");
    mesh->set_vertices(Positions(3));
    mesh->set_triangles(ArrayOf(std::vector<int32_t>{0, 1, 2}));
    // The mesh is sealed only after it has been filled, because the setters refuse from here on.
    // The empty results below therefore come from the refusal and not from missing data.
    Native(mesh).SetIsReadable(false);

    LogCapture log;
    EXPECT_EQ(mesh->get_vertices()->Length(), 0u);
    EXPECT_TRUE(log.Contains("Not allowed to access vertices on mesh 'Sealed'"));
    EXPECT_EQ(mesh->get_tangents()->Length(), 0u);
    EXPECT_TRUE(log.Contains("Not allowed to access tangents on mesh 'Sealed'"));
    mesh->set_uv(ArrayOf(std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_TRUE(log.Contains("Not allowed to access uv on mesh 'Sealed'"));
    EXPECT_FALSE(mesh->HasChannel(InternalShaderChannel::TexCoord0));

    EXPECT_EQ(mesh->GetIndices(0)->Length(), 0u);
    mesh->set_triangles(ArrayOf(std::vector<int32_t>{2, 1, 0}));
    // One message comes from GetIndices and one from set_triangles; both use the same wording,
    // hence the count of 2.
    EXPECT_EQ(log.CountContaining("Not allowed to access triangles/indices on mesh 'Sealed'"), 2u);
    mesh->RecalculateBounds();
    EXPECT_TRUE(log.Contains("Not allowed to call RecalculateBounds() on mesh 'Sealed'"));
    mesh->MarkDynamic();
    // MarkDynamic is refused too, so the state bit stays clear.
    EXPECT_EQ(Native(mesh).GetStateBits() & Mesh::kDynamic, 0);
}

TEST_F(MeshBindingsTest, BadSubmeshesAndUVSetsLogAndChangeNothing)
{
    ManagedMesh* mesh = NewMesh();
    mesh->set_vertices(Positions(3));
    LogCapture log;
    // The mesh has one submesh, so 0 is the only valid index and these are its neighbours on
    // either side.
    for (int32_t submesh : {-1, 1})
    {
        // Cleared on each pass, or the messages logged for -1 would also satisfy the checks for 1.
        log.Clear();
        EXPECT_EQ(mesh->GetIndices(submesh)->Length(), 0u) << submesh;
        EXPECT_TRUE(log.Contains("Failed getting indices. Submesh index is out of bounds.")) << submesh;
        mesh->SetTriangles(ListOf(std::vector<int32_t>{0, 1, 2}), submesh);
        EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh index is out of bounds.")) << submesh;
    }
    EXPECT_EQ(Native(mesh).GetSharedMeshData().GetIndexCount(), 0u);

    for (int32_t set : {4, -1})
    {
        log.Clear();
        mesh->SetUVs(set, ListOf(std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}}));
        // Exactly one message: the call must stop at the bad set number and not go on to complain
        // about something else.
        EXPECT_EQ(log.Count(), 1u) << set;
        EXPECT_TRUE(log.Contains("The uv index is invalid (must be in [0..3])")) << set;
        EXPECT_EQ(Native(mesh).GetChannelMask(), 1u << kShaderChannelVertex) << set;
    }
    // rfind with position 0 finds a match only at the start, so a result of 0 means the text
    // begins with that exception type. Unlike SetUVs, which logs, this call raises.
    EXPECT_EQ(ManagedExceptionOf([] { ManagedMesh::GetUVChannel(4); }).rfind("System.ArgumentException", 0), 0u);
    // A readable mesh without normals reads an empty array and logs nothing; no
    // channel -1 exists.
    log.Clear();
    EXPECT_EQ(mesh->get_normals()->Length(), 0u);
    EXPECT_FALSE(mesh->HasChannel(InternalShaderChannel(-1)));
    EXPECT_EQ(log.Count(), 0u);
}

// The internal calls can be reached with any count: one the array cannot hold is
// refused before the engine reads past it.
TEST_F(MeshBindingsTest, CountsTheArrayCannotHoldRaiseAndLeaveTheMeshUnchanged)
{
    ManagedMesh* mesh = NewMesh();
    mesh->set_vertices(Positions(3));
    using Channel = InternalShaderChannel;
    using Format = InternalVertexChannelType;
    struct Case
    {
        const char* name;
        Channel channel;
        Format format;
        int32_t dimension;
        // Held through the base array type so that arrays of different element types fit in one
        // table.
        System::Array* values;
        int32_t count;
    };
    // Sizes for three vertices: the first case needs 36 bytes and has 24, the tangents need 48 and
    // have 36, and the four-component uvs need 48 and have 24. The strings are different: three
    // references take at least the 12 bytes that three packed colours need, so a size check alone
    // would let them through and the element type has to be looked at.
    const Case cases[] = {
        {"count past the array", Channel::Vertex, Format::Float, 3, Positions(2), 3},
        {"negative count", Channel::Normal, Format::Float, 3, Positions(3), -1},
        {"smaller elements", Channel::Tangent, Format::Float, 4, Positions(3), 3},
        {"uv dimension past the elements", Channel::TexCoord0, Format::Float, 4,
         ArrayOf(std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}}), 3},
        {"references, not values", Channel::Color, Format::Color32, 1,
         ArrayOf(std::vector<System::String*>{ri2var::StringNew("a"), nullptr, nullptr}), 3},
    };
    for (const Case& test : cases)
    {
        const std::string raised = ManagedExceptionOf(
            [&]
            {
                RovedEngine::MeshCalls::SetArrayForChannelImpl(mesh, test.channel, test.format, test.dimension,
                                                               test.values, test.count);
            });
        EXPECT_EQ(raised.rfind("System.ArgumentException", 0), 0u) << test.name << ": " << raised;
        // Count and channel mask together show that nothing was applied: the first case aims at
        // the vertex channel itself, the others would each add a channel.
        EXPECT_EQ(Native(mesh).GetVertexCount(), 3u) << test.name;
        EXPECT_EQ(Native(mesh).GetChannelMask(), 1u << kShaderChannelVertex) << test.name;
    }
    const std::string raised = ManagedExceptionOf(
        [&] {
            // A count beyond the array raises, whereas an index beyond the vertices only logs and
            // returns false.
            RovedEngine::MeshCalls::SetTrianglesImpl(mesh, 0, ArrayOf(std::vector<int32_t>{0, 1}), 3, true);
        });
    EXPECT_EQ(raised.rfind("System.ArgumentException", 0), 0u) << raised;
    // An array passed where a list is expected is rejected by its type before its fields are read
    // as a list's.
    EXPECT_EQ(ManagedExceptionOf([] { ManagedMesh::ExtractArrayFromList(ri2var::NewArray<int32_t>(2)); })
                  .rfind("System.ArgumentException", 0),
              0u);
}

TEST_F(MeshBindingsTest, CombineMeshesReadsTheInstancesAndSkipsDeadMeshes)
{
    ManagedMesh* quad = NewMesh();
    quad->set_vertices(ArrayOf(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    quad->set_triangles(ArrayOf(std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    ManagedMesh* dead = NewMesh();
    // Only the native mesh goes; the managed object stays usable as a reference. TearDown finds
    // nothing under its ID and skips it.
    DeleteObject(&Native(dead));

    ManagedArray<CombineInstance>* instances = ri2var::NewArray<CombineInstance>(3);
    // Iterates by reference so that the setters change the array's own elements and not copies.
    for (CombineInstance& instance : *instances)
    {
        instance.set_mesh(quad);
        instance.set_transform(RovedEngine::Matrix4x4::get_identity());
    }
    instances->Data()[1].transform.m03 = 2.0f; // moved 2 along x
    instances->Data()[2].set_mesh(dead);
    // A mesh without a native side is stored as ID 0, which is how the combine step comes to skip
    // this instance.
    EXPECT_EQ(instances->Data()[2].meshInstanceID, 0);
    EXPECT_EQ(instances->Data()[0].get_mesh(), quad);

    ManagedMesh* target = NewMesh();
    target->CombineMeshes(instances);
    ManagedArray<Vector3>* vertices = target->get_vertices();
    // Two live instances of four vertices each; the dead one adds none.
    ASSERT_EQ(vertices->Length(), 8u);
    // Vertex 5 is the second corner of the second quad: (1, 0, 0) moved by 2 along x gives (3, 0,
    // 0).
    EXPECT_EQ(Bytes(vertices->Data() + 5, 1), Bytes(std::vector<Vector3>{{3, 0, 0}}));
    // Both quads end up in one submesh. The second one's indices are raised by the four vertices
    // before it, so 0, 1, 2 becomes 4, 5, 6.
    EXPECT_EQ(Bytes(target->GetIndices(0)), Bytes(std::vector<int32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}
