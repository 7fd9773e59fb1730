// The stored mesh: both byte orders, the compressed form and its damaged
// variants, older layouts met by the converting read, and ranges cut at load.

#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/MeshSerializeTraits.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Builds small meshes in memory, stores them as bytes or as a compressed record, and loads them
// into fresh meshes to compare. ReadMeshBytes runs the plain or the swapped read and reports
// whether it used up its input; the fixture supplies a mesh with every optional part filled and
// the comparison that goes with it. Other tests damage the stored form between writing and
// reading, then check the log message together with what the target mesh holds. The old-layout
// structs near the end stand in for a mesh when bytes and type tree are written, so that the
// converting read has something older to match.
template <class Reader> bool ReadMeshBytes(const std::vector<uint8_t>& bytes, Mesh& mesh)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    Reader transfer(0);
    transfer.GetCursor().Init(source, 0, bytes.size());
    // The branch is chosen at compile time, so each Reader instantiates just the transfer method
    // that accepts it.
    if constexpr (Reader::kSwapsBytes)
        mesh.TransferSwappedRead(transfer);
    else
        mesh.TransferRead(transfer);
    // A read that stops early counts as a failure too: the cursor must end exactly on the last
    // byte, which catches a field skipped without any error.
    return !transfer.GetCursor().HasFailed() && transfer.GetCursor().End() == bytes.size();
}

// Returns a copy, so a result taken before an operation can be compared with the mesh after it.
std::vector<Vector3f> Positions(const Mesh& mesh)
{
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.GetVertices(positions.data());
    return positions;
}
} // namespace

// Holds the mesh and the comparison shared by the round-trip tests. The two belong together,
// because ExpectSameMesh checks some values that are literals in NewRichMesh.
class MeshTransferTest : public MeshTest
{
protected:
    // Two submeshes, a skin, a bind pose and a blend shape whose channel is named "smile".
    Mesh* NewRichMesh()
    {
        Mesh* mesh = NewQuad();
        mesh->SetName("rich");
        // The second submesh has to exist before indices can be set on it; its triangle reuses
        // three of the quad's four vertices.
        mesh->SetSubMeshCount(2, false);
        const uint32_t second[3] = {3, 2, 1};
        mesh->SetIndicesChecked(second, 3, 1, kMeshTopologyTriangles, true);
        std::vector<BoneInfluence> skin(4);
        // Weights add up to 1 for each vertex. 0.75 is no whole number of thirty-firsts, so the
        // compressed test can see it rounded while the raw round trip must return it exactly.
        for (int i = 0; i < 4; ++i)
            skin[i] = BoneInfluence{{0.75f, 0.25f, 0, 0}, {i, 1, 0, 0}};
        mesh->SetSkin(skin.data(), 4);
        Matrix4x4f pose;
        // A single recognisable element, looked up again by ExpectSameMesh.
        pose.Get(0, 3) = 7.0f;
        mesh->SetBindPose(&pose, 1);
        BlendShapeData shapes;
        // The shape moves one vertex, index 2; that index and the channel name are what the
        // comparison looks for.
        shapes.vertices.push_back(BlendShapeVertex{{0, 0, 1}, {}, {}, 2});
        shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
        shapes.channels.push_back(MeshBlendShapeChannel{"smile", 0x1234, 0, 1});
        shapes.fullWeights.push_back(100.0f);
        mesh->SetBlendShapes(shapes);
        // Done last, once the geometry is in place, since the bounds are compared after the round
        // trip.
        mesh->RecalculateBounds();
        return mesh;
    }

    // Works only for copies of NewRichMesh, as the bind pose and blend shape are checked against
    // fixed values and not against the expected mesh. A failed ASSERT leaves this helper but not
    // the calling test, which carries on.
    static void ExpectSameMesh(const Mesh& expected, const Mesh& actual)
    {
        EXPECT_STREQ(expected.GetName(), actual.GetName());
        EXPECT_EQ(Positions(expected), Positions(actual));
        // The counts must agree before the loop, which uses one index for both meshes.
        ASSERT_EQ(expected.GetSubMeshCount(), actual.GetSubMeshCount());
        for (uint32_t i = 0; i < expected.GetSubMeshCount(); ++i)
        {
            EXPECT_EQ(Triangles(expected, i), Triangles(actual, i));
            EXPECT_EQ(expected.GetSubMesh(i).localAABB, actual.GetSubMesh(i).localAABB);
        }
        std::vector<ColorRGBA8> colorsA(expected.GetVertexCount()), colorsB(actual.GetVertexCount());
        expected.GetColors32(colorsA.data());
        actual.GetColors32(colorsB.data());
        EXPECT_EQ(colorsA, colorsB);
        ASSERT_EQ(actual.GetSkin().size(), expected.GetSkin().size());
        // An influence is four weights and four bone indices of four bytes each, 32 bytes in all.
        // The size check above keeps the comparison inside both arrays, and comparing bytes
        // demands bit-exact weights.
        EXPECT_EQ(std::memcmp(actual.GetSkin().data(), expected.GetSkin().data(), expected.GetSkin().size() * 32), 0);
        ASSERT_EQ(actual.GetBindPose().size(), 1u);
        EXPECT_EQ(actual.GetBindPose()[0].Get(0, 3), 7.0f);
        ASSERT_EQ(actual.GetBlendShapes().channels.size(), 1u);
        EXPECT_EQ(actual.GetBlendShapes().channels[0].name, "smile");
        EXPECT_EQ(actual.GetBlendShapes().vertices[0].index, 2u);
        EXPECT_EQ(actual.GetLocalAABB(), expected.GetLocalAABB());
    }
};

TEST_F(MeshTransferTest, RoundTripsInBothByteOrders)
{
    Mesh* written = NewRichMesh();
    const std::vector<uint8_t> native = WriteObjectBytes(*written, 0);
    // The channel name: length 5, the five bytes, three bytes of padding.
    const std::string smile = std::string("\x05\0\0\0smile\0\0\0", 12);
    // The explicit length of 12 keeps the zeros in the pattern; built from the bare literal, the
    // string would end after its first byte.
    EXPECT_NE(std::search(native.begin(), native.end(), smile.begin(), smile.end()), native.end());

    Mesh* read = NewMesh();
    ASSERT_TRUE(ReadMeshBytes<BinaryReadTransfer>(native, *read));
    ExpectSameMesh(*written, *read);

    // The same mesh stored in the other byte order: its vertex block and indices
    // are stored reversed too, which the tree-driven swap leaves to the mesh.
    Mesh* bigEndian = NewRichMesh();
    bigEndian->GetWritableVertexData().SwapEndian();
    bigEndian->SwapIndexBytes();
    // Written after the two reversals, so the stream already holds reversed vertex and index data
    // and just the remaining fields are left for the tree to swap.
    std::vector<uint8_t> swapped = WriteObjectBytes(*bigEndian, 0);
    TypeTree tree;
    GenerateTypeTree(*bigEndian, tree, 0);
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    Mesh* swappedRead = NewMesh();
    ASSERT_TRUE(ReadMeshBytes<SwappedBinaryReadTransfer>(swapped, *swappedRead));
    // Compared with the first mesh, because bigEndian's own vertex and index arrays are still
    // reversed in memory.
    ExpectSameMesh(*written, *swappedRead);
}

TEST_F(MeshTransferTest, CompressedMeshesTravelOnlyInTheCompressedRecord)
{
    Mesh* written = NewRichMesh();
    written->SetMeshCompression(2);
    const std::vector<uint8_t> bytes = WriteObjectBytes(*written, 0);
    // Writes the same mesh uncompressed for a size to compare with. The lambda leaves compression
    // at 0, so it has to be set to 2 again before the clone check below.
    const std::vector<uint8_t> raw = [&] {
        written->SetMeshCompression(0);
        return WriteObjectBytes(*written, 0);
    }();
    EXPECT_NE(bytes.size(), raw.size());

    Mesh* read = NewMesh();
    ASSERT_TRUE(ReadMeshBytes<BinaryReadTransfer>(bytes, *read));
    EXPECT_EQ(read->GetMeshCompression(), 2);
    ASSERT_EQ(read->GetVertexCount(), 4u);
    const std::vector<Vector3f> positions = Positions(*read);
    // Positions are quantised and come back only approximately, while the triangle lists below
    // must match exactly.
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_NEAR(positions[i].x, Positions(*written)[i].x, 1e-4f);
    EXPECT_EQ(Triangles(*read, 0), Triangles(*written, 0));
    EXPECT_EQ(Triangles(*read, 1), Triangles(*written, 1));
    ASSERT_EQ(read->GetSkin().size(), 4u);
    // 0.75 * 31 is 23.25, stored as 23, so the weight returns as 23/31, about 0.742.
    EXPECT_FLOAT_EQ(read->GetSkin()[0].weight[0], 23.0f / 31.0f);

    // A clone carries the raw geometry.
    written->SetMeshCompression(2);
    // Compression is on here, yet the cloning flag alone must bring the size back to that of the
    // uncompressed write.
    const std::vector<uint8_t> cloned = WriteObjectBytes(*written, kTransferCloning);
    EXPECT_EQ(cloned.size(), raw.size());
}

// Weights are whole numbers out of 31 and a vertex ends once they add up to 31, or after three of
// them, when the fourth is the remainder. Each case compresses a one-vertex mesh, checks the
// stored lists, then decodes them.
TEST_F(MeshTransferTest, SkinWeightsAreStoredInThirtyFirsts)
{
    struct Case
    {
        const char* name;
        BoneInfluence influence;
        std::vector<uint32_t> storedWeights;
        size_t storedBones;
        float decoded[4];
    };
    // Halves: 15.5 is cut to 15 and the second weight takes the remaining 16. Quarters: 7.75 is
    // cut to 7 three times, and the fourth weight is not stored but decoded as 31 - 21 = 10. A
    // vertex without weight is stored as fully bound to its first bone, here bone 6.
    const Case cases[] = {
        {"one bone", {{1, 0, 0, 0}, {5, 0, 0, 0}}, {31}, 1, {1, 0, 0, 0}},
        {"two halves", {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}}, {15, 16}, 2, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {"four quarters", {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}}, {7, 7, 7}, 4,
         {7 / 31.0f, 7 / 31.0f, 7 / 31.0f, 10 / 31.0f}},
        {"no weight", {{0, 0, 0, 0}, {6, 0, 0, 0}}, {31}, 1, {1, 0, 0, 0}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Mesh* mesh = NewMesh();
        const Vector3f position{};
        mesh->SetVertices(&position, 1);
        mesh->SetSkin(&test.influence, 1);
        CompressedMesh compressed;
        CompressMesh(compressed, *mesh, GetMeshCompressionBitSizes(1));
        std::vector<uint32_t> weights(compressed.m_Weights.m_NumItems);
        compressed.m_Weights.UnpackInts(weights.data());
        EXPECT_EQ(weights, test.storedWeights);
        // Bone indices are counted apart from weights: four quarters store three weights but four
        // bones, since the implied fourth weight still needs its bone.
        EXPECT_EQ(compressed.m_BoneIndices.m_NumItems, test.storedBones);

        Mesh* decoded = NewMesh();
        ASSERT_TRUE(DecompressMesh(compressed, *decoded));
        ASSERT_EQ(decoded->GetSkin().size(), 1u);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_FLOAT_EQ(decoded->GetSkin()[0].weight[slot], test.decoded[slot]) << slot;
        // The first slot keeps its bone even for the vertex that had no weight.
        EXPECT_EQ(decoded->GetSkin()[0].boneIndex[0], test.influence.boneIndex[0]);
    }
}

// Colours within 0..1 come back as bytes in the device's colour order; colours
// outside it stay floats, which have no colour order.
TEST_F(MeshTransferTest, DecodedColoursAreBytesOnlyWithinZeroToOne)
{
    struct Case
    {
        const char* name;
        ColorRGBAf color;
        uint8_t decodedFormat;
    };
    const Case cases[] = {
        {"within 0..1", {1.0f, 0.5f, 0.0f, 1.0f}, kChannelFormatColor},
        {"from -0.5", {-0.5f, 0.5f, 1.0f, 1.0f}, kChannelFormatFloat},
    };
    for (const Case& test : cases)
        for (const bool deviceOrder : {true, false})
        {
            SCOPED_TRACE(std::string(test.name) + (deviceOrder ? ", device order" : ", stored order"));
            // Set before the mesh is built and decoded, as the decoder's choice of colour order
            // depends on it.
            GetGraphicsCapabilities().usesDeviceColorOrder = deviceOrder;
            Mesh* mesh = NewQuad();
            // The tested colour sits among plain 0 and 1 values, so in the second case a single
            // negative component is enough to turn the whole channel into floats.
            const ColorRGBAf colors[4] = {test.color, {0, 0, 0, 0}, {1, 1, 1, 1}, test.color};
            mesh->SetColorsFloat(colors, 4);
            CompressedMesh compressed;
            CompressMesh(compressed, *mesh, GetMeshCompressionBitSizes(1));
            Mesh* decoded = NewMesh();
            ASSERT_TRUE(DecompressMesh(compressed, *decoded));
            EXPECT_EQ(decoded->GetVertexData().GetChannel(kShaderChannelColor).format, test.decodedFormat);
            const bool bytes = test.decodedFormat == kChannelFormatColor;
            // Of the four combinations only bytes with device order may set the flag; float
            // colours must leave it clear whatever the device uses.
            EXPECT_EQ((decoded->GetStateBits() & Mesh::kDeviceColorOrder) != 0, bytes && deviceOrder);
        }
}

// Every kind of damage must be found before the target is written to, so each case decodes into a
// mesh that already has contents and checks that they survive.
TEST_F(MeshTransferTest, DamagedCompressedMeshesChangeNothing)
{
    struct Case
    {
        const char* name;
        void (*damage)(CompressedMesh&);
    };
    // The source has four vertices. That makes 12 position floats, and 11 no longer divide by
    // three; five normal signs no longer fit four normals; 100 extra triangle items have no bytes
    // behind them; and index 4 is one past the last valid index, 3.
    const Case cases[] = {
        {"positions not in threes", [](CompressedMesh& c) { c.m_Vertices.m_NumItems -= 1; }},
        {"normal count", [](CompressedMesh& c) { c.m_NormalSigns.m_NumItems += 1; }},
        {"more items than bytes", [](CompressedMesh& c) { c.m_Triangles.m_NumItems += 100; }},
        {"index past the vertices", [](CompressedMesh& c) { c.m_Triangles.PackInts<uint16_t>(std::vector<uint16_t>{0, 1, 4}.data(), 3); }},
        {"weights for more vertices", [](CompressedMesh& c) {
             // A weight of 31 completes a vertex by itself, so these 20 weights describe 20
             // vertices where the mesh has four.
             std::vector<uint32_t> weights(20, 31);
             c.m_Weights.PackInts(weights.data(), 20);
         }},
        {"too few bone indices", [](CompressedMesh& c) {
             // The skin has two bones on each of its four vertices, so one bone index runs out
             // within the first vertex.
             std::vector<uint32_t> bones(1, 0);
             c.m_BoneIndices.PackInts(bones.data(), 1);
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Mesh* source = NewRichMesh();
        // Gives the record normals and their signs, which the normal count case then miscounts.
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        source->SetNormals(normals, 4);
        CompressedMesh compressed;
        CompressMesh(compressed, *source, GetMeshCompressionBitSizes(2));
        test.damage(compressed);

        Mesh* target = NewQuad();
        const std::vector<Vector3f> before = Positions(*target);
        LogCapture log;
        EXPECT_FALSE(DecompressMesh(compressed, *target));
        EXPECT_TRUE(log.Contains("Corrupt compressed mesh"));
        // The target is still the plain quad: same positions, same two triangles, and no skin
        // taken from the rich source.
        EXPECT_EQ(Positions(*target), before);
        EXPECT_EQ(Triangles(*target, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
        EXPECT_TRUE(target->GetSkin().empty());
    }
}

TEST_F(MeshTransferTest, UnitVectorsOffTheFourByteGridCompressLikeAlignedOnes)
{
    // Half-float positions put the normals at byte 6 and the tangents at byte 18 of
    // a 34-byte vertex.
    ChannelFormats formats;
    // Starts from the default formats so that only the position format differs. Three half floats
    // take 6 bytes, the normal 12 and the tangent 16, which gives the stride of 34.
    std::copy(std::begin(kDefaultChannelFormats), std::end(kDefaultChannelFormats), std::begin(formats));
    formats[kShaderChannelVertex] = {kChannelFormatFloat16, 3};
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    Mesh* mesh = NewMesh();
    mesh->ResizeVertices(2, channels, channels, formats);
    VertexData& data = mesh->GetWritableVertexData();
    // The copies below step by a literal 34, so a different stride has to stop the test here.
    ASSERT_EQ(data.GetChannelStride(kShaderChannelNormal), 34u);
    const float normals[2][3] = {{0, 0, 1}, {0.6f, 0, -0.8f}};
    const float tangents[2][4] = {{0, 1, 0, -1}, {0.8f, 0, 0.6f, 1}};
    for (int i = 0; i < 2; ++i)
    {
        // Copied as bytes because byte 6 is no multiple of four, and writing through a float
        // pointer there would be a misaligned access.
        std::memcpy(data.GetChannelPointer(kShaderChannelNormal) + 34 * i, normals[i], 12);
        std::memcpy(data.GetChannelPointer(kShaderChannelTangent) + 34 * i, tangents[i], 16);
    }
    CompressedMesh compressed;
    CompressMesh(compressed, *mesh, GetMeshCompressionBitSizes(1));
    // Each unit vector keeps its x and y and the sign of its z.
    ASSERT_EQ(compressed.m_Normals.m_NumItems, 4u);
    float pairs[4] = {};
    // Reads two floats for every 8 bytes of output, from the start to the end of the data: four
    // stored items fill two x, y pairs.
    compressed.m_Normals.UnpackFloats(pairs, 2, 8, 0, -1);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(pairs[2 * i], normals[i][0], 1e-3f) << i;
        EXPECT_NEAR(pairs[2 * i + 1], normals[i][1], 1e-3f) << i;
    }
    std::vector<uint32_t> normalSigns(compressed.m_NormalSigns.m_NumItems);
    compressed.m_NormalSigns.UnpackInts(normalSigns.data());
    // A positive z gives 1 and a negative one 0: z is 1 for the first normal and -0.8 for the
    // second.
    EXPECT_EQ(normalSigns, (std::vector<uint32_t>{1, 0}));
    std::vector<uint32_t> tangentSigns(compressed.m_TangentSigns.m_NumItems);
    compressed.m_TangentSigns.UnpackInts(tangentSigns.data());
    // Tangents store two signs each, z and then w. The first has z 0 and w -1, giving 0, 0, so a
    // zero z counts as not positive; the second has 0.6 and 1, giving 1, 1.
    EXPECT_EQ(tangentSigns, (std::vector<uint32_t>{0, 0, 1, 1}));
}

TEST_F(MeshTransferTest, PackedFloatsKeepTheirRangeAndBitSizes)
{
    PackedFloatVector same;
    const float equal[3] = {2.5f, 2.5f, 2.5f};
    // Equal values have no span to divide, so no bits are stored and unpacking rebuilds each of
    // them from the range alone.
    same.PackFloats(equal, 1, 4, 3, 8, false);
    EXPECT_EQ(same.m_BitSize, 0);
    EXPECT_TRUE(same.m_Data.empty());
    float out[3] = {};
    same.UnpackFloats(out, 1, 4, 0, -1);
    EXPECT_EQ(out[2], 2.5f);

    PackedFloatVector wide;
    const float span[2] = {0.0f, 4.0f};
    // Asked for 8 bits, the vector takes 8 + log2(4) = 10.
    wide.PackFloats(span, 2, 8, 1, 8, true);
    EXPECT_EQ(wide.m_BitSize, 10); // a span of 4 adds two bits

    PackedFloatVector full;
    const float values[3] = {-1.0f, 0.123456f, 1.0f};
    full.PackFloats(values, 3, 12, 1, 32, false);
    full.UnpackFloats(out, 3, 12, 0, 1);
    // A tolerance this tight needs the 32-bit request: over a span of 2, 8 bits would give steps
    // of about 0.008.
    EXPECT_NEAR(out[1], 0.123456f, 1e-6f);
}

// ---- Older stored forms ----
namespace
{
// Takes the type name of the current submesh, so the type tree presents it as an earlier version
// of the same type.
struct OldSubMesh
{
    uint32_t firstByte = 0, indexCount = 0;
    // Left out of Transfer, so the stored layout carries isTriStrip alone and the topology must be
    // worked out from that.
    int32_t topology = 0;
    uint32_t isTriStrip = 0;
    uint32_t firstVertex = 0, vertexCount = 0;
    AABB localAABB;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

// Stores a colour as one packed 32-bit value under the type name ColorRGBA.
struct OldColor
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba");
    }
};

// A mesh as version 5 stored it: vertex arrays instead of "m_VertexData".
struct OldMesh
{
    std::string name = "old";
    std::vector<OldSubMesh> subMeshes;
    std::vector<uint8_t> indexBuffer;
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uv;
    std::vector<OldColor> colors;
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        // The index buffer is a byte array of any length, so the layout pads after it before the
        // float arrays begin.
        transfer.Align();
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(colors, "m_Colors");
    }
};
} // namespace

TEST_F(MeshTransferTest, VersionFiveMeshesBuildTheirChannelsFromArrays)
{
    OldMesh old;
    old.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    old.uv = {{0.5f, 0.25f}, {1, 1}, {0, 0}};
    // On a little-endian machine 0x04030201 lies in memory as 1, 2, 3, 4, which is the colour
    // expected below.
    old.colors = {{0x04030201}, {0}, {0xFFFFFFFF}};
    // Four 16-bit indices, low byte first: 0, 1, 2, 1.
    old.indexBuffer = {0, 0, 1, 0, 2, 0, 1, 0};
    OldSubMesh strip;
    strip.indexCount = 4;
    strip.isTriStrip = 1;
    OldSubMesh list;
    // Byte 8 is the end of the buffer and the index count stays 0, so this empty submesh tests
    // only that a clear isTriStrip becomes a triangle list.
    list.firstByte = 8;
    old.subMeshes = {strip, list};
    const std::vector<uint8_t> bytes = WriteStructBytes(old);
    const TypeTree stored = StructTypeTree(old, "Mesh");

    Mesh* mesh = NewMesh();
    ConvertStructBytes(bytes, stored, *mesh, "Mesh");
    EXPECT_STREQ(mesh->GetName(), "old");
    // 0x0D is bits 0, 2 and 3: position, colour and the first texture coordinate set, one for each
    // array stored.
    EXPECT_EQ(mesh->GetChannelMask(), 0x0Du);
    EXPECT_EQ(Positions(*mesh)[2], (Vector3f{7, 8, 9}));
    float uvs[6];
    mesh->GetUV(0, uvs, 2);
    EXPECT_EQ(uvs[1], 0.25f);
    ColorRGBA8 colors[3];
    mesh->GetColors32(colors);
    EXPECT_EQ(colors[0], (ColorRGBA8{1, 2, 3, 4}));
    ASSERT_EQ(mesh->GetSubMeshCount(), 2u);
    EXPECT_EQ(mesh->GetSubMesh(0).topology, kMeshTopologyTriangleStrip);
    EXPECT_EQ(mesh->GetSubMesh(1).topology, kMeshTopologyTriangles);
    // The strip 0, 1, 2, 1 spans two triangles, but the second repeats index 1 and is dropped as
    // degenerate.
    EXPECT_EQ(Triangles(*mesh, 0), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(MeshTransferTest, SubmeshesPastTheIndexBufferAreCutAtLoad)
{
    Mesh* written = NewQuad();
    written->SetSubMeshCount(2, false);
    const uint32_t more[3] = {1, 2, 3};
    // The quad's six 16-bit indices fill bytes 0 to 11, so these three begin at byte 12 and the
    // buffer ends at 18.
    written->SetIndicesChecked(more, 3, 1, kMeshTopologyTriangles, true);
    std::vector<uint8_t> bytes = WriteObjectBytes(*written, 0);
    // Submesh 1's record starts with firstByte 12 and indexCount 3; make the count 300.
    const uint8_t pattern[8] = {12, 0, 0, 0, 3, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(at, bytes.end());
    const uint32_t damaged = 300;
    // Skips the four bytes of firstByte and overwrites only the count that follows.
    std::memcpy(&*at + 4, &damaged, 4);

    Mesh* read = NewMesh();
    LogCapture log;
    ASSERT_TRUE(ReadMeshBytes<BinaryReadTransfer>(bytes, *read));
    EXPECT_TRUE(log.Contains("reaching past its index buffer"));
    // From byte 12 only 6 bytes are left, room for three indices, so 300 is cut back to 3. The
    // load itself still succeeds.
    EXPECT_EQ(read->GetSubMesh(1).indexCount, 3u);
    EXPECT_EQ(Triangles(*read, 1), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(MeshTransferTest, LoadedCountsBeyondTheMeshAreRefused)
{
    struct Case
    {
        const char* name;
        void (*damage)(Mesh&);
        const char* message;
        uint32_t vertexCount;
        size_t skinCount;
    };
    // 16-bit indices cannot go past 65535, so 70000 vertices are refused altogether and the mesh
    // loads empty. A skin that is too long is cut to the vertex count, and one that is too short
    // is dropped, since some vertices would have no influence.
    const Case cases[] = {
        {"more vertices than 16-bit indices reach", [](Mesh& mesh) { mesh.ResizeVertices(70000, 0); },
         "more than a mesh may have", 0, 0},
        {"more bone weights than vertices",
         [](Mesh& mesh) {
             const Vector3f positions[2] = {};
             mesh.SetVertices(positions, 2);
             const BoneInfluence skin[3] = {};
             mesh.SetSkin(skin, 3);
         },
         "3 bone weights for 2 vertices", 2, 2},
        {"fewer bone weights than vertices",
         [](Mesh& mesh) {
             const Vector3f positions[3] = {};
             mesh.SetVertices(positions, 3);
             const BoneInfluence skin[1] = {};
             mesh.SetSkin(skin, 1);
         },
         "1 bone weights for 3 vertices", 3, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Mesh* written = NewMesh();
        test.damage(*written);
        const std::vector<uint8_t> bytes = WriteObjectBytes(*written, 0);
        Mesh* read = NewMesh();
        LogCapture log;
        // The read still has to consume every byte: a refused count changes what the mesh keeps,
        // not how far the cursor gets.
        ASSERT_TRUE(ReadMeshBytes<BinaryReadTransfer>(bytes, *read));
        EXPECT_TRUE(log.Contains(test.message));
        EXPECT_EQ(read->GetVertexCount(), test.vertexCount);
        EXPECT_EQ(read->GetSkin().size(), test.skinCount);
    }
}
