/*
 * Guards and forwards managed mesh access to the engine's internal calls. Index operations first
 * check that the mesh is readable and, where a submesh is named, that it exists; channel writes
 * from arrays and lists meet in SetSizedArrayForChannel, which makes the readability check for
 * them. A refused operation prints an error and leaves the mesh alone, while bad channel codes
 * raise ArgumentException. The Describe functions register the types with the runtime.
 */
#include "Managed/Engine/Meshes/Mesh.h"

#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace RovedEngine
{
// A free function, because an enum cannot carry a static Describe member as the structs do.
void Describe(ClassBuilder<InternalShaderChannel>& c)
{
    c.Name("RovedEngine", "InternalShaderChannel");
}

void Describe(ClassBuilder<InternalVertexChannelType>& c)
{
    c.Name("RovedEngine", "InternalVertexChannelType");
}

// ---- CombineInstance ----

void CombineInstance::set_mesh(Mesh* value)
{
    // The op_Implicit test, unlike a plain pointer comparison, also turns down a destroyed mesh,
    // so GetInstanceID runs only on a live one. Only the ID is stored, and get_mesh looks the mesh
    // up again from it.
    meshInstanceID = Object::op_Implicit(value) ? value->GetInstanceID() : 0;
}

void CombineInstance::Describe(ClassBuilder<CombineInstance>& c)
{
    using Self = CombineInstance;
    c.Name("RovedEngine", "CombineInstance")
        .RI2VAR_FIELD(meshInstanceID, kFieldPrivate)
        .RI2VAR_FIELD(subMeshIndex, kFieldPrivate)
        .RI2VAR_FIELD(transform, kFieldPrivate)
        .RI2VAR_METHOD(get_mesh)
        .RI2VAR_METHOD(set_mesh)
        .RI2VAR_METHOD(get_subMeshIndex)
        .RI2VAR_METHOD(get_transform)
        .RI2VAR_METHOD(set_transform);
}

// ---- Mesh: indices ----

void Mesh::set_triangles(Array<int32_t>* value)
{
    // Nothing reaches the engine for an unreadable mesh; the existing triangles stay as they were.
    if (!get_canAccess())
    {
        PrintErrorCantAccessMeshForIndices();
        return;
    }
    // The -1 stands where a submesh index would go, as this call replaces all submeshes. A null
    // array is passed on with a count of 0.
    MeshCalls::SetTrianglesImpl(this, -1, value, SafeLength(value), true);
}

void Mesh::SetTriangles(List<int32_t>* triangles, int32_t submesh, bool calculateBounds)
{
    // The count comes from the list, not from its backing array, which may have spare room: a list
    // of 6 indices in an array of 16 passes 6. A null list counts as 0.
    if (CheckCanAccessSubmeshTriangles(submesh))
        MeshCalls::SetTrianglesImpl(this, submesh, ExtractArrayFromList(triangles), ListLength(triangles),
                                    calculateBounds);
}

Mesh::Array<int32_t>* Mesh::GetIndices(int32_t submesh)
{
    // A refused read yields a zero-length array rather than null, so callers can loop over the
    // result without a test.
    return CheckCanAccessSubmeshIndices(submesh) ? MeshCalls::GetIndicesImpl(this, submesh) : NewArray<int32_t>(0);
}

bool Mesh::CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles)
{
    // Readability is tested before the range, so an unreadable mesh reports that one error and its
    // submesh count is not asked for.
    if (!get_canAccess())
    {
        PrintErrorCantAccessMeshForIndices();
        return false;
    }
    // With two submeshes, 0 and 1 pass while -1 and 2 fall through to the error.
    if (submesh >= 0 && submesh < get_subMeshCount())
        return true;
    // The flag selects only the wording of the error; the check itself is the same for both
    // callers.
    if (errorAboutTriangles)
        PrintErrorBadSubmeshIndexTriangles();
    else
        PrintErrorBadSubmeshIndexIndices();
    return false;
}

// ---- Mesh: channels ----

Mesh::Channel Mesh::GetUVChannel(int32_t uvIndex)
{
    // SetUVsFromList tests the same range beforehand and logs instead, so a bad index given to
    // SetUVs does not raise here.
    if (uvIndex < 0 || uvIndex > 3)
        Raise(reinterpret_cast<System::Exception*>(
            New<System::ArgumentException>(StringNew("GetUVChannel called for bad uvIndex"), StringNew("uvIndex"))));
    // Depends on the four TexCoord values being consecutive: uvIndex 2 gives 3 + 2 = 5, which is
    // TexCoord2.
    return Channel(int32_t(Channel::TexCoord0) + uvIndex);
}

int32_t Mesh::DefaultDimensionForChannel(Channel channel)
{
    switch (channel)
    {
    case Channel::Vertex:
    case Channel::Normal:
        return 3;
    // Four floats per colour. Color32 transfers skip this function and pass a dimension of 1,
    // since a packed colour is a single element.
    case Channel::Color:
    case Channel::Tangent:
        return 4;
    case Channel::TexCoord0:
    case Channel::TexCoord1:
    case Channel::TexCoord2:
    case Channel::TexCoord3:
        return 2;
    }
    // Reached only by a value outside the enumeration, such as an integer cast to Channel.
    Raise(reinterpret_cast<System::Exception*>(New<System::ArgumentException>(
        StringNew("DefaultDimensionForChannel called for bad channel"), StringNew("channel"))));
}

int32_t Mesh::SafeLength(System::Array* values)
{
    // Lets setters accept null: the engine then receives a null array together with a count of 0.
    return values != nullptr ? values->get_Length() : 0;
}

void Mesh::SetSizedArrayForChannel(Channel channel, Format format, int32_t dimension, System::Array* values,
                                   int32_t valuesCount)
{
    // Array and list setters both end here, so this one check covers every channel write.
    // valuesCount travels separately because a list's backing array can be longer than its
    // contents.
    if (get_canAccess())
        MeshCalls::SetArrayForChannelImpl(this, channel, format, dimension, values, valuesCount);
    else
        PrintErrorCantAccessMesh(channel);
}

void Mesh::LogBadUVIndex()
{
    // Logs instead of raising, so SetUVsFromList can return normally with the channel untouched.
    Debug::LogError(reinterpret_cast<System::Object*>(StringNew("The uv index is invalid (must be in [0..3])")));
}

void Mesh::Describe(ClassBuilder<Mesh>& c)
{
    using Self = Mesh;
    // Overloads such as Clear and SetTriangles need their signatures spelled out to pick one
    // function each. The template helpers, for instance GetChannelArray, and LogBadUVIndex are not
    // registered, so a rename there does not touch this table.
    c.Name("RovedEngine", "Mesh")
        .Parent<Object>()
        .Sealed()
        .Nested<InternalShaderChannel>()
        .Nested<InternalVertexChannelType>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_vertices)
        .RI2VAR_METHOD(set_vertices)
        .RI2VAR_METHOD(get_normals)
        .RI2VAR_METHOD(get_tangents)
        .RI2VAR_METHOD(get_uv)
        .RI2VAR_METHOD(set_uv)
        .RI2VAR_METHOD(get_uv2)
        .RI2VAR_METHOD(get_colors)
        .RI2VAR_METHOD(set_colors)
        .RI2VAR_METHOD(get_colors32)
        .RI2VAR_METHOD(SetVertices)
        .RI2VAR_METHOD(SetNormals)
        .RI2VAR_METHOD(SetTangents)
        .RI2VAR_METHOD(SetColors)
        .RI2VAR_METHOD(SetUVs)
        .RI2VAR_METHOD(set_triangles)
        .RI2VAR_OVERLOAD(SetTriangles, void(List<int32_t>*, int32_t, bool))
        .RI2VAR_OVERLOAD(SetTriangles, void(List<int32_t>*, int32_t))
        .RI2VAR_METHOD(GetIndices)
        .RI2VAR_METHOD(get_subMeshCount)
        .RI2VAR_OVERLOAD(Clear, void(bool))
        .RI2VAR_OVERLOAD(Clear, void())
        .RI2VAR_METHOD(RecalculateBounds)
        .RI2VAR_METHOD(Optimize)
        .RI2VAR_METHOD(MarkDynamic)
        .RI2VAR_OVERLOAD(CombineMeshes, void(Array<CombineInstance>*, bool, bool))
        .RI2VAR_OVERLOAD(CombineMeshes, void(Array<CombineInstance>*))
        .RI2VAR_METHOD(get_canAccess)
        .RI2VAR_METHOD(PrintErrorCantAccessMesh)
        .RI2VAR_METHOD(PrintErrorCantAccessMeshForIndices)
        .RI2VAR_METHOD(PrintErrorBadSubmeshIndexTriangles)
        .RI2VAR_METHOD(PrintErrorBadSubmeshIndexIndices)
        .RI2VAR_METHOD(HasChannel)
        .RI2VAR_METHOD(ExtractArrayFromList)
        .RI2VAR_METHOD(GetUVChannel)
        .RI2VAR_METHOD(DefaultDimensionForChannel)
        .RI2VAR_OVERLOAD(SafeLength, int32_t(System::Array*))
        .RI2VAR_METHOD(SetSizedArrayForChannel)
        .RI2VAR_METHOD(CheckCanAccessSubmesh)
        .RI2VAR_METHOD(CheckCanAccessSubmeshTriangles)
        .RI2VAR_METHOD(CheckCanAccessSubmeshIndices);
}
} // namespace RovedEngine
