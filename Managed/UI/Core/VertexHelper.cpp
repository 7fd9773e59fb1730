/*
 * Collects the geometry of a UI mesh in six parallel vertex streams and one index list, then
 * writes them to a Mesh. Entry i of each vertex stream describes the same vertex, so the methods
 * that add a vertex extend all six together. The lists are rented from the shared list pools on
 * construction and go back in Dispose, after which this helper no longer holds them. In between,
 * geometry can come from a mesh, single vertices, quads or vertex streams, be read back or
 * overwritten by index, and finally go out through FillMesh.
 */
#include "Managed/UI/Core/VertexHelper.h"

#include "Managed/Engine/UI/Canvas.h"

namespace RovedEngine::UI
{
using namespace ri2var;

void VertexHelper::Ctor()
{
    // Released lists are cleared by their pool, so these start empty. Positions and normals draw
    // on the same Vector3 pool and both UV streams on the same Vector2 pool, yet each Get hands
    // out a separate list.
    m_Positions = ListPool<Vector3>::Get();
    m_Colors = ListPool<Color32>::Get();
    m_Uv0S = ListPool<Vector2>::Get();
    m_Uv1S = ListPool<Vector2>::Get();
    m_Normals = ListPool<Vector3>::Get();
    m_Tangents = ListPool<Vector4>::Get();
    m_Indices = ListPool<int32_t>::Get();
}

namespace
{
template <typename T> void AppendAll(List<T>* list, ri2var::Array<T>* values)
{
    // A null array counts as an absent channel and adds nothing, which leaves that stream shorter
    // than the positions.
    if (values == nullptr)
        return;
    for (int32_t i = 0; i < values->get_Length(); ++i)
        list->Add(values->Data()[i]);
}
} // namespace

void VertexHelper::Ctor(Mesh* mesh)
{
    // The lists must be rented before anything can be appended to them.
    Ctor();
    if (mesh == nullptr)
        RaiseNullReference();
    AppendAll(m_Positions, mesh->get_vertices());
    AppendAll(m_Colors, mesh->get_colors32());
    AppendAll(m_Uv0S, mesh->get_uv());
    AppendAll(m_Uv1S, mesh->get_uv2());
    AppendAll(m_Normals, mesh->get_normals());
    AppendAll(m_Tangents, mesh->get_tangents());
    // Only submesh 0 is read, matching FillMesh, which writes its triangles to submesh 0.
    AppendAll(m_Indices, mesh->GetIndices(0));
}

void VertexHelper::Clear()
{
    RequireStreams();
    // Empties the lists but keeps them rented, so the helper can be filled again without going
    // back to the pools.
    m_Positions->Clear();
    m_Colors->Clear();
    m_Uv0S->Clear();
    m_Uv1S->Clear();
    m_Normals->Clear();
    m_Tangents->Clear();
    m_Indices->Clear();
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int32_t i)
{
    RequireStreams();
    // Index i must exist in all six streams, because each one is read at that position.
    vertex.position = m_Positions->get_Item(i);
    vertex.color = m_Colors->get_Item(i);
    vertex.texCoord0 = m_Uv0S->get_Item(i);
    vertex.texCoord1 = m_Uv1S->get_Item(i);
    vertex.normal = m_Normals->get_Item(i);
    vertex.tangent = m_Tangents->get_Item(i);
}

void VertexHelper::SetUIVertex(UIVertex vertex, int32_t i)
{
    RequireStreams();
    // Replaces an existing vertex in place; it cannot append one, and the indices that refer to it
    // stay valid.
    m_Positions->set_Item(i, vertex.position);
    m_Colors->set_Item(i, vertex.color);
    m_Uv0S->set_Item(i, vertex.texCoord0);
    m_Uv1S->set_Item(i, vertex.texCoord1);
    m_Normals->set_Item(i, vertex.normal);
    m_Tangents->set_Item(i, vertex.tangent);
}

void VertexHelper::FillMesh(Mesh* mesh)
{
    if (mesh == nullptr)
        RaiseNullReference();
    // The mesh is emptied before the size check, so when too many vertices make this throw, the
    // mesh is left empty and does not keep its old content. A count equal to kVertexLimit is
    // already refused.
    mesh->Clear();
    RequireStreams();
    if (m_Positions->get_Count() >= kVertexLimit)
        Throw<System::ArgumentException>("A UI mesh holds fewer than 65000 vertices.");
    // Vertices go in first because they set the vertex count that the other channels must match
    // and the triangles refer to.
    mesh->SetVertices(m_Positions);
    mesh->SetColors(m_Colors);
    mesh->SetUVs(0, m_Uv0S);
    mesh->SetUVs(1, m_Uv1S);
    mesh->SetNormals(m_Normals);
    mesh->SetTangents(m_Tangents);
    mesh->SetTriangles(m_Indices, 0);
    mesh->RecalculateBounds();
}

void VertexHelper::Dispose()
{
    RequireStreams();
    // Each list returns to the pool of its element type, which clears it, so the geometry is gone
    // after this point.
    ListPool<Vector3>::Release(m_Positions);
    ListPool<Color32>::Release(m_Colors);
    ListPool<Vector2>::Release(m_Uv0S);
    ListPool<Vector2>::Release(m_Uv1S);
    ListPool<Vector3>::Release(m_Normals);
    ListPool<Vector4>::Release(m_Tangents);
    ListPool<int32_t>::Release(m_Indices);
    // The pools may now hand these lists to another user, so the pointers are dropped to keep this
    // helper from writing into someone else's data.
    m_Positions = nullptr;
    m_Colors = nullptr;
    m_Uv0S = nullptr;
    m_Uv1S = nullptr;
    m_Normals = nullptr;
    m_Tangents = nullptr;
    m_Indices = nullptr;
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
{
    RequireStreams();
    m_Positions->Add(position);
    m_Colors->Add(color);
    m_Uv0S->Add(uv0);
    m_Uv1S->Add(uv1);
    m_Normals->Add(normal);
    m_Tangents->Add(tangent);
}

void VertexHelper::AppendVertex(const UIVertex& vertex)
{
    // Adds to the vertex streams only; a vertex is drawn once indices refer to it.
    RequireStreams();
    m_Positions->Add(vertex.position);
    m_Colors->Add(vertex.color);
    m_Uv0S->Add(vertex.texCoord0);
    m_Uv1S->Add(vertex.texCoord1);
    m_Normals->Add(vertex.normal);
    m_Tangents->Add(vertex.tangent);
}

void VertexHelper::AddTriangle(int32_t i0, int32_t i1, int32_t i2)
{
    RequireStreams();
    // Indices are absolute positions in the vertex streams and are stored as given, with no range
    // check here.
    m_Indices->Add(i0);
    m_Indices->Add(i1);
    m_Indices->Add(i2);
}

void VertexHelper::AddUIVertexQuad(Array<UIVertex>* vertices)
{
    RequireStreams();
    if (vertices == nullptr)
        RaiseNullReference();
    // A short array still leaves its vertices behind: with three, three vertices are appended, no
    // indices are added, and then the exception is thrown.
    if (vertices->get_Length() < 4)
    {
        // What the array holds goes in before the read past its end raises.
        for (int32_t i = 0; i < vertices->get_Length(); ++i)
            AppendVertex(vertices->Data()[i]);
        Throw<System::IndexOutOfRangeException>("Index was outside the bounds of the array.");
    }
    // Each stream grows once for the four vertices (text fills a quad per glyph).
    const int32_t start = get_currentVertCount();
    const UIVertex* quad = vertices->Data();
    // The start index is taken before the streams grow, so it names the first new vertex. Each
    // pointer leads to four new slots in its own list, and all of them are filled by the loop
    // below.
    Vector3* positions = m_Positions->AddSlots(4);
    Color32* colors = m_Colors->AddSlots(4);
    Vector2* uv0s = m_Uv0S->AddSlots(4);
    Vector2* uv1s = m_Uv1S->AddSlots(4);
    Vector3* normals = m_Normals->AddSlots(4);
    Vector4* tangents = m_Tangents->AddSlots(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        positions[i] = quad[i].position;
        colors[i] = quad[i].color;
        uv0s[i] = quad[i].texCoord0;
        uv1s[i] = quad[i].texCoord1;
        normals[i] = quad[i].normal;
        tangents[i] = quad[i].tangent;
    }
    // Two triangles share the diagonal from the first to the third corner. With 8 vertices already
    // present the indices are 8, 9, 10 and 10, 11, 8, so the corners must be given in order around
    // the quad.
    int32_t* indices = m_Indices->AddSlots(6);
    indices[0] = start;
    indices[1] = start + 1;
    indices[2] = start + 2;
    indices[3] = start + 2;
    indices[4] = start + 3;
    indices[5] = start;
}

void VertexHelper::SplitIntoStreams(List<UIVertex>* vertices)
{
    // Handles vertex data only and leaves m_Indices alone; the caller checks for a null list
    // beforehand.
    CanvasRenderer::SplitUIVertexStreamsNoIndices(vertices, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals,
                                                  m_Tangents);
}

void VertexHelper::AddUIVertexStream(List<UIVertex>* vertices, List<int32_t>* indices)
{
    RequireStreams();
    // Either list may be null and is then skipped, so vertices and indices can be added
    // separately.
    if (vertices != nullptr)
        SplitIntoStreams(vertices);
    if (indices != nullptr)
        for (int32_t index : *indices)
            m_Indices->Add(index);
}

void VertexHelper::AddUIVertexTriangleStream(List<UIVertex>* vertices)
{
    RequireStreams();
    if (vertices == nullptr)
        return;
    // Unlike AddUIVertexStream, this also passes the index list to the split, so the caller
    // supplies no indices.
    CanvasRenderer::SplitUIVertexStreams(vertices, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents,
                                         m_Indices);
}

void VertexHelper::GetUIVertexStream(List<UIVertex>* stream)
{
    RequireStreams();
    if (stream == nullptr)
        return;
    // The opposite direction to the split: the separate streams and the indices are combined into
    // the caller's list of whole vertices.
    CanvasRenderer::CreateUIVertexStream(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents,
                                         m_Indices);
}

void VertexHelper::Describe(ClassBuilder<VertexHelper>& c)
{
    using Self = VertexHelper;
    // Ctor and AddVert are overloaded, so their entries spell out the signature to select one
    // version each.
    c.Name("RovedEngine.UI", "VertexHelper")
        .Sealed()
        .RI2VAR_FIELD(m_Positions, kFieldPrivate)
        .RI2VAR_FIELD(m_Colors, kFieldPrivate)
        .RI2VAR_FIELD(m_Uv0S, kFieldPrivate)
        .RI2VAR_FIELD(m_Uv1S, kFieldPrivate)
        .RI2VAR_FIELD(m_Normals, kFieldPrivate)
        .RI2VAR_FIELD(m_Tangents, kFieldPrivate)
        .RI2VAR_FIELD(m_Indices, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_DefaultTangent, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_DefaultNormal, kFieldPrivate)
        .Constructor<Overload<Self, void()>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(Mesh*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(get_currentVertCount)
        .RI2VAR_METHOD(get_currentIndexCount)
        .RI2VAR_METHOD(PopulateUIVertex)
        .RI2VAR_METHOD(SetUIVertex)
        .RI2VAR_METHOD(FillMesh)
        .RI2VAR_METHOD(Dispose)
        .RI2VAR_OVERLOAD(AddVert, void(Vector3, Color32, Vector2, Vector2, Vector3, Vector4))
        .RI2VAR_OVERLOAD(AddVert, void(Vector3, Color32, Vector2))
        .RI2VAR_OVERLOAD(AddVert, void(UIVertex))
        .RI2VAR_METHOD(AddTriangle)
        .RI2VAR_METHOD(AddUIVertexQuad)
        .RI2VAR_METHOD(AddUIVertexStream)
        .RI2VAR_METHOD(AddUIVertexTriangleStream)
        .RI2VAR_METHOD(GetUIVertexStream);
}
} // namespace RovedEngine::UI
