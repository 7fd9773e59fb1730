/*
 * Turns the meshes of a serialized file into text, either as a readable description or as
 * Wavefront OBJ. ReadMeshesOfFile creates the mesh objects, and the two text functions then work
 * on one mesh at a time without changing it. No state is kept between calls: a caller that joins
 * several meshes into one OBJ file has to carry the running vertex number itself.
 */
#include "Tools/Meshes/MeshDump.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <sstream>

namespace
{
// Indexed by the format number stored in a channel, so the order matters. DescribeMesh prints a
// question mark for numbers past the end; a new name here needs its bound of 5 raised as well.
const char* const kFormatNames[] = {"Float32", "Float16", "UNorm8", "SNorm8", "UInt32"};
// Indexed by a submesh's topology number, with the bound of 6 tested in DescribeMesh.
const char* const kTopologyNames[] = {"triangles", "strip", "quads", "lines", "line strip", "points"};

std::string Vector(const Vector3f& v)
{
    return Format("(%g, %g, %g)", v.x, v.y, v.z);
}
} // namespace

std::vector<Mesh*> ReadMeshesOfFile(SerializedFile& file)
{
    std::vector<Mesh*> meshes;
    // Meshes come out in the order of the file's object table. Objects of other classes are passed
    // over, and so is a mesh that cannot be created.
    for (const ObjectInfo& info : file.GetObjects())
    {
        if (info.classID != ClassID::Mesh)
            continue;
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        if (mesh == nullptr)
            continue;
        // ReadObject reports the stored type and whether it converted through these two; neither
        // is needed here.
        const TypeTree* stored = nullptr;
        bool converted = false;
        file.ReadObject(info.localID, 0, false, &stored, &converted, *mesh);
        meshes.push_back(mesh);
    }
    return meshes;
}

std::string DescribeMesh(const Mesh& mesh)
{
    std::ostringstream out;
    const VertexData& data = mesh.GetVertexData();
    out << "mesh '" << mesh.GetName() << "': " << data.GetVertexCount() << " vertices, "
        << mesh.GetSharedMeshData().GetIndexCount() << " indices, compression " << int(mesh.GetMeshCompression())
        << (mesh.IsReadable() ? ", readable" : ", not readable") << "\n";
    out << "  layout (channel: stream offset format x dimension):\n";
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = data.GetChannel(channel);
        // A dimension of 0 marks a channel the mesh does not have.
        if (info.dimension == 0)
            continue;
        out << Format("    %-9s stream %d offset %2d %s x %d\n", GetMeshChannelName(channel), info.stream, info.offset,
                      info.format < 5 ? kFormatNames[info.format] : "?", info.dimension);
    }
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = data.GetStream(s);
        // A stream that carries no channel is left out.
        if (stream.channelMask != 0)
            out << Format("  stream %d: channels 0x%02X, offset %u, stride %u\n", s, stream.channelMask, stream.offset,
                          stream.stride);
    }
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const SubMesh& sub = mesh.GetSubMesh(i);
        const char* topology = sub.topology >= 0 && sub.topology < 6 ? kTopologyNames[sub.topology] : "?";
        out << Format("  submesh %u: %s, firstByte %u, %u indices, vertices %u..%u, bounds center %s extent %s\n", i,
                      topology, sub.firstByte, sub.indexCount, sub.firstVertex,
                      sub.vertexCount != 0 ? sub.firstVertex + sub.vertexCount - 1 : sub.firstVertex,
                      Vector(sub.localAABB.m_Center).c_str(), Vector(sub.localAABB.m_Extent).c_str());
    }
    out << "  bounds: center " << Vector(mesh.GetLocalAABB().m_Center) << " extent "
        << Vector(mesh.GetLocalAABB().m_Extent) << "\n";
    if (!mesh.GetSkin().empty())
        out << "  skin: " << mesh.GetSkin().size() << " bone influences, " << mesh.GetBindPose().size()
            << " bind poses\n";
    if (!mesh.GetBlendShapes().channels.empty())
        out << "  blend shapes: " << mesh.GetBlendShapes().channels.size() << " channels\n";
    return out.str();
}

// OBJ numbers vertices from 1 and keeps counting through the whole file, while a mesh's indices
// start at 0. Adding firstVertexNumber bridges the two: a mesh that starts at 5 writes its index 2
// as 7.
std::string MeshToObj(const Mesh& mesh, size_t firstVertexNumber)
{
    std::ostringstream out;
    const uint32_t count = mesh.GetVertexCount();
    // A mesh without a name is called "mesh", so the object line is not left without one.
    out << "o " << (mesh.GetName()[0] != '\0' ? mesh.GetName() : "mesh") << "\n";
    // Buffers are made for normals and texture coordinates whether or not the mesh has them; the
    // two flags below decide what gets written.
    std::vector<Vector3f> positions(count), normals(count);
    std::vector<float> uvs(size_t(count) * 2);
    mesh.GetVertices(positions.data());
    const bool hasNormals = mesh.GetVertexData().HasChannel(kShaderChannelNormal);
    const bool hasUVs = mesh.GetVertexData().HasChannel(kShaderChannelTexCoord0);
    mesh.GetNormals(normals.data());
    mesh.GetUV(0, uvs.data(), 2);
    for (const Vector3f& p : positions)
        out << Format("v %g %g %g\n", p.x, p.y, p.z);
    if (hasUVs)
        for (uint32_t i = 0; i < count; ++i)
            out << Format("vt %g %g\n", uvs[i * 2], uvs[i * 2 + 1]);
    if (hasNormals)
        for (const Vector3f& n : normals)
            out << Format("vn %g %g %g\n", n.x, n.y, n.z);
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        out << "g submesh" << i << "\n";
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        // Triangles, strips and quads come back as a plain triangle list. Lines and points leave
        // the list empty, so their group line stands without faces.
        if (mesh.GetSubMesh(i).topology <= kMeshTopologyQuads)
            mesh.GetTriangles(triangles, i);
        // Comparing t + 2 with the size, rather than t with size - 2, keeps an empty list from
        // wrapping the unsigned value. Six indices give two faces, at t = 0 and t = 3.
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            out << "f";
            for (size_t c = 0; c < 3; ++c)
            {
                const size_t n = firstVertexNumber + triangles[t + c];
                out << " " << n;
                // The corner takes one of four forms: 7/7/7 with both extras, 7/7 with texture
                // coordinates only, 7//7 with normals only, and 7 with neither.
                if (hasUVs || hasNormals)
                {
                    out << "/";
                    if (hasUVs)
                        out << n;
                    if (hasNormals)
                        out << "/" << n;
                }
            }
            out << "\n";
        }
    }
    return out.str();
}
