/*
 * Builds small meshes in memory and writes them as three serialized files: the current layout, the
 * same in big-endian order, and an older layout. The first two files hold a quad and a cube made
 * through the Mesh class. The third is made from the Older structs, whose Transfer methods produce
 * both the bytes and the type tree that describes them. WriteFile chooses between the two ways and
 * frees the meshes it made.
 */
#include "Tools/Meshes/MeshSamples.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshSerializeTraits.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Tools/SerializedFile/SerializedFileWriter.h"

#include <string>
#include <vector>

namespace
{
// The Mesh class must be registered before this runs. The caller owns the result; WriteFile
// deletes it after writing.
Mesh* NewSampleMesh(const char* name)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResetToDefaults();
    mesh->SetName(name);
    return mesh;
}

// A unit square in the z = 0 plane with one colour per corner. Both triangles, 0 2 1 and 0 3 2,
// are wound so that the cross product of their edges points to -z, like the normals.
Mesh* MakeQuad()
{
    Mesh* mesh = NewSampleMesh("quad");
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const ColorRGBA8 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    const uint32_t indices[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    // Two floats per vertex, so the 8 values serve 4 vertices.
    mesh->SetUV(0, uvs, 2, 4);
    mesh->SetColors(colors, 4);
    mesh->SetIndicesChecked(indices, 6, 0, kMeshTopologyTriangles, true);
    mesh->RecalculateBounds();
    return mesh;
}

// A cube of two submeshes (sides as quads, top and bottom as a strip), skinned to
// two bones, with a blend shape, stored compressed.
Mesh* MakeCube()
{
    Mesh* mesh = NewSampleMesh("cube");
    std::vector<Vector3f> positions;
    // The bits of the corner number are its coordinates, x lowest: corner 5 is binary 101 and lies
    // at (1, 0, 1). The index lists below rely on this numbering.
    for (int i = 0; i < 8; ++i)
        positions.push_back(Vector3f{float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    std::vector<BoneInfluence> skin(8);
    // i >> 2 is the corner's z. Corners 0 to 3 follow bone 0 by 0.75 and bone 1 by 0.25; corners 4
    // to 7 have the bones exchanged. The weights of a corner add up to 1.
    for (int i = 0; i < 8; ++i)
        skin[i] = BoneInfluence{{0.75f, 0.25f, 0, 0}, {i >> 2, 1 - (i >> 2), 0, 0}};
    mesh->SetSkin(skin.data(), 8);
    Matrix4x4f poses[2];
    poses[1].Get(2, 3) = -1.0f;
    mesh->SetBindPose(poses, 2);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetSubMeshCount(2, false);
    // Sixteen indices make four quads, in order the faces at z = 0, z = 1, y = 0 and y = 1.
    const uint32_t sides[16] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6};
    const uint32_t caps[8] = {0, 2, 4, 6, 6, 1, 5, 3};
    mesh->SetIndicesChecked(sides, 16, 0, kMeshTopologyQuads, true);
    mesh->SetIndicesChecked(caps, 8, 1, kMeshTopologyTriangleStrip, true);
    BlendShapeData shapes;
    // One entry in each of the four lists makes up the single channel, "stretch".
    shapes.vertices.push_back(BlendShapeVertex{{0, 0, 0.5f}, {}, {}, 7});
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    shapes.channels.push_back(MeshBlendShapeChannel{"stretch", 0x5354, 0, 1});
    shapes.fullWeights.push_back(100.0f);
    mesh->SetBlendShapes(shapes);
    mesh->RecalculateBounds();
    // A compression other than 0 also decides how WriteFile treats this mesh: its raw bytes are
    // not swapped for a big-endian file.
    mesh->SetMeshCompression(2);
    return mesh;
}

// The submesh as the older layout had it, with a strip flag where the present one has a topology.
struct OlderSubMesh
{
    uint32_t firstByte = 0, indexCount = 0, isTriStrip = 0, firstVertex = 0, vertexCount = 0;
    AABB localAABB;
    static const char* GetTypeString() { return "SubMesh"; }
    // The order of these calls is the order of the bytes. The same method also describes the type
    // tree, so the data and its description stay in step; the names are what the tree records.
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

// Four colour bytes in one 32-bit value. The type string is the name this struct gives itself,
// independent of its C++ name.
struct OlderColor
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba");
    }
};

// A mesh as the older layout stored it: vertex arrays instead of vertex data.
struct OlderMesh
{
    std::string name = "older triangle strip";
    std::vector<OlderSubMesh> subMeshes;
    std::vector<uint8_t> indexBuffer;
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uv;
    std::vector<OlderColor> colors;
    AABB localAABB;
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        // The index buffer is a byte array and can end at any offset, so the position is aligned
        // before the vertices follow.
        transfer.Align();
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(colors, "m_Colors");
        transfer.Transfer(localAABB, "m_LocalAABB");
    }
};

// Runs the same object through two transfers, one producing the bytes and one the type tree, and
// hands both to the writer as a raw object. No Mesh is created for it.
void AddOlderMesh(SerializedFileWriter& writer, int64_t localID)
{
    OlderMesh older;
    older.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    older.uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Red sits in the lowest byte: 0xFF0000FF is stored little-endian as FF 00 00 FF, opaque red.
    // Green, blue and white follow.
    older.colors = {{0xFF0000FFu}, {0xFF00FF00u}, {0xFFFF0000u}, {0xFFFFFFFFu}};
    // Four 16-bit indices, low byte first: 0, 1, 2, 3. As a strip they make two triangles that
    // share the edge between vertices 1 and 2.
    older.indexBuffer = {0, 0, 1, 0, 2, 0, 3, 0};
    OlderSubMesh strip;
    strip.indexCount = 4;
    strip.isTriStrip = 1;
    strip.vertexCount = 4;
    older.subMeshes = {strip};
    older.localAABB = AABB{{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};

    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer write(0);
    write.GetCursor().Init(sink);
    older.Transfer(write);
    // Finishes the writing before the bytes are copied out below.
    write.GetCursor().Complete();

    // The tree is built from the same values, so a reader can tell how this older layout differs
    // from its own.
    TypeTree tree;
    TypeTreeTransfer describe(tree, 0, &older, int32_t(sizeof(older)));
    describe.BeginField("Base", "Mesh", &older, 0);
    older.Transfer(describe);
    describe.EndField();
    writer.AddRawObject(localID, ClassID::Mesh, std::vector<uint8_t>(bytes.begin(), bytes.end()), &tree);
}

// The older layout is a single object with local ID 1; otherwise the quad gets 1 and the cube 2.
// The meshes are made anew for each file, so swapping bytes in place for one file cannot affect
// another.
bool WriteFile(const std::string& path, bool bigEndian, bool older)
{
    SerializedFileWriteSettings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    std::vector<Mesh*> meshes;
    if (older)
    {
        AddOlderMesh(writer, 1);
    }
    else
    {
        meshes = {MakeQuad(), MakeCube()};
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            // A big-endian file holds its raw vertex block and indices reversed too
            // (compressed geometry is packed field by field and swapped with them).
            if (bigEndian && meshes[i]->GetMeshCompression() == 0)
            {
                meshes[i]->GetWritableVertexData().SwapEndian();
                meshes[i]->SwapIndexBytes();
            }
            writer.AddObject(int64_t(i + 1), *meshes[i]);
        }
    }
    // The result is kept until the meshes are deleted, so they are freed after a failed write too.
    const bool written = writer.WriteFile(path);
    for (Mesh* mesh : meshes)
        DeleteObject(mesh);
    return written;
}
} // namespace

// Stops at the first file that fails, so later ones are then not written. The folder must already
// exist; the paths are only joined to it here.
bool WriteMeshSampleFiles(const std::string& folder)
{
    return WriteFile(folder + "/meshes.assets", false, false) &&
           WriteFile(folder + "/meshes-big-endian.assets", true, false) &&
           WriteFile(folder + "/meshes-old.assets", false, true);
}
