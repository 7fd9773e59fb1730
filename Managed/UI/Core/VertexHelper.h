#pragma once

// The UI's mesh builder: seven parallel streams in pooled lists that a graphic
// fills, mesh modifiers rewrite, and FillMesh writes into an engine mesh.

#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Math/Vector4.h"
#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/UI/UIRecords.h"
#include "Managed/UI/Core/Pools.h"

namespace RovedEngine::UI
{
struct VertexHelper : System::Object
{
    List<Vector3>* m_Positions;
    List<Color32>* m_Colors;
    List<Vector2>* m_Uv0S;
    List<Vector2>* m_Uv1S;
    List<Vector3>* m_Normals;
    List<Vector4>* m_Tangents;
    List<int32_t>* m_Indices;

    // A mesh may hold at most this many vertices less one.
    static constexpr int32_t kVertexLimit = 65000;

    void Ctor();
    // The streams of the mesh, indices from its first sub-mesh.
    void Ctor(Mesh* mesh);
    void Clear();
    int32_t get_currentVertCount()
    {
        RequireStreams();
        return m_Positions->get_Count();
    }
    int32_t get_currentIndexCount()
    {
        RequireStreams();
        return m_Indices->get_Count();
    }
    void PopulateUIVertex(UIVertex& vertex, int32_t i);
    void SetUIVertex(UIVertex vertex, int32_t i);
    // Raises ArgumentException for 65,000 vertices or more, after the mesh was emptied.
    void FillMesh(Mesh* mesh);
    void Dispose();

    void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
    void AddVert(Vector3 position, Color32 color, Vector2 uv0)
    {
        AddVert(position, color, uv0, Vector2{0, 0}, s_DefaultNormal, s_DefaultTangent);
    }
    void AddVert(UIVertex vertex) { AppendVertex(vertex); }
    void AddTriangle(int32_t i0, int32_t i1, int32_t i2);
    void AddUIVertexQuad(ri2var::Array<UIVertex>* vertices);
    void AddUIVertexStream(List<UIVertex>* vertices, List<int32_t>* indices);
    void AddUIVertexTriangleStream(List<UIVertex>* vertices);
    void GetUIVertexStream(List<UIVertex>* stream);

    // Set by the class initialiser.
    static inline Vector3 s_DefaultNormal{0, 0, -1};
    static inline Vector4 s_DefaultTangent{1, 0, 0, -1};

    static void Describe(ri2var::ClassBuilder<VertexHelper>& c);

private:
    // Every operation of a disposed builder raises NullReferenceException (Dispose
    // hands the lists back and leaves null in every field).
    void RequireStreams() const
    {
        if (m_Positions == nullptr)
            ri2var::RaiseNullReference();
    }
    // The vertex's fields straight into the streams: spread into the six-argument
    // form, a vertex went through the stack in pieces the processor could not
    // forward from the stores that wrote them (most of a quad's time).
    void AppendVertex(const UIVertex& vertex);
    void SplitIntoStreams(List<UIVertex>* vertices);
};
} // namespace RovedEngine::UI
