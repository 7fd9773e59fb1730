#pragma once

// RovedEngine.Mesh: geometry built or read by managed code, and RovedEngine.CombineInstance,
// one source of a mesh combination.
//
// The managed side only decides which internal call runs: it checks that the mesh
// is readable and that a submesh exists, and answers a refused read with an empty
// array. Array lengths are checked by the engine. The list setters hand the list's
// backing array and count to the engine without copying, so a mesh rebuilt from
// reused lists allocates nothing managed per frame.

#include "External/ManagedRuntime/Collections.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Math/Vector4.h"

namespace RovedEngine
{
struct Mesh;
struct CombineInstance;

// The engine's vertex channel numbers.
enum class InternalShaderChannel : int32_t
{
    Vertex = 0,
    Normal = 1,
    Color = 2,
    TexCoord0 = 3,
    TexCoord1 = 4,
    TexCoord2 = 5,
    TexCoord3 = 6,
    Tangent = 7,
};
void Describe(ri2var::ClassBuilder<InternalShaderChannel>& c);

// How the elements of a channel array are stored.
enum class InternalVertexChannelType : int32_t
{
    Float = 0,   // float32 components
    Color32 = 2, // one packed 8-bit colour (4 bytes) per vertex
};
void Describe(ri2var::ClassBuilder<InternalVertexChannelType>& c);

namespace MeshCalls
{
using ri2var::InternalCall;
using System::Array;
inline constexpr InternalCall<"RovedEngine.Mesh::Internal_Create(RovedEngine.Mesh)", void(Mesh*)> Internal_Create;
inline constexpr InternalCall<"RovedEngine.Mesh::Clear(System.Boolean)", void(Mesh*, bool)> Clear;
inline constexpr InternalCall<"RovedEngine.Mesh::get_canAccess()", bool(Mesh*)> get_canAccess;
inline constexpr InternalCall<"RovedEngine.Mesh::PrintErrorCantAccessMesh(RovedEngine.Mesh/InternalShaderChannel)",
                              void(Mesh*, InternalShaderChannel)>
    PrintErrorCantAccessMesh;
inline constexpr InternalCall<"RovedEngine.Mesh::PrintErrorCantAccessMeshForIndices()", void(Mesh*)>
    PrintErrorCantAccessMeshForIndices;
inline constexpr InternalCall<"RovedEngine.Mesh::PrintErrorBadSubmeshIndexTriangles()", void(Mesh*)>
    PrintErrorBadSubmeshIndexTriangles;
inline constexpr InternalCall<"RovedEngine.Mesh::PrintErrorBadSubmeshIndexIndices()", void(Mesh*)>
    PrintErrorBadSubmeshIndexIndices;
inline constexpr InternalCall<"RovedEngine.Mesh::SetArrayForChannelImpl(RovedEngine.Mesh/InternalShaderChannel,"
                              "RovedEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)",
                              void(Mesh*, InternalShaderChannel, InternalVertexChannelType, int32_t, Array*, int32_t)>
    SetArrayForChannelImpl;
inline constexpr InternalCall<"RovedEngine.Mesh::GetAllocArrayFromChannelImpl(RovedEngine.Mesh/InternalShaderChannel,"
                              "RovedEngine.Mesh/InternalVertexChannelType,System.Int32)",
                              Array*(Mesh*, InternalShaderChannel, InternalVertexChannelType, int32_t)>
    GetAllocArrayFromChannelImpl;
inline constexpr InternalCall<"RovedEngine.Mesh::HasChannel(RovedEngine.Mesh/InternalShaderChannel)",
                              bool(Mesh*, InternalShaderChannel)>
    HasChannel;
inline constexpr InternalCall<"RovedEngine.Mesh::ExtractArrayFromList(System.Object)", Array*(System::Object*)>
    ExtractArrayFromList;
inline constexpr InternalCall<"RovedEngine.Mesh::GetIndicesImpl(System.Int32)", ri2var::Array<int32_t>*(Mesh*, int32_t)>
    GetIndicesImpl;
inline constexpr InternalCall<
    "RovedEngine.Mesh::SetTrianglesImpl(System.Int32,System.Array,System.Int32,System.Boolean)",
    bool(Mesh*, int32_t, Array*, int32_t, bool)>
    SetTrianglesImpl;
inline constexpr InternalCall<"RovedEngine.Mesh::RecalculateBounds()", void(Mesh*)> RecalculateBounds;
inline constexpr InternalCall<"RovedEngine.Mesh::Optimize()", void(Mesh*)> Optimize;
inline constexpr InternalCall<"RovedEngine.Mesh::get_subMeshCount()", int32_t(Mesh*)> get_subMeshCount;
inline constexpr InternalCall<"RovedEngine.Mesh::CombineMeshes(RovedEngine.CombineInstance[],System.Boolean,"
                              "System.Boolean)",
                              void(Mesh*, ri2var::Array<CombineInstance>*, bool, bool)>
    CombineMeshes;
inline constexpr InternalCall<"RovedEngine.Mesh::MarkDynamic()", void(Mesh*)> MarkDynamic;
} // namespace MeshCalls

namespace CombineInstanceCalls
{
inline constexpr ri2var::InternalCall<"RovedEngine.CombineInstance::InternalGetMesh(System.Int32)", Mesh*(int32_t)>
    InternalGetMesh;
} // namespace CombineInstanceCalls

// 72 bytes, read as they stand by the engine from a CombineInstance array.
struct CombineInstance
{
    int32_t meshInstanceID; // 0 for none
    int32_t subMeshIndex;
    Matrix4x4 transform;

    Mesh* get_mesh() { return CombineInstanceCalls::InternalGetMesh(meshInstanceID); }
    // A destroyed or null mesh stores 0.
    void set_mesh(Mesh* value);
    int32_t get_subMeshIndex() { return subMeshIndex; }
    Matrix4x4 get_transform() { return transform; }
    void set_transform(Matrix4x4 value) { transform = value; }

    static void Describe(ri2var::ClassBuilder<CombineInstance>& c);
};
static_assert(sizeof(CombineInstance) == 72);

struct Mesh : Object
{
    using Channel = InternalShaderChannel;
    using Format = InternalVertexChannelType;
    template <typename T> using Array = ri2var::Array<T>;
    template <typename T> using List = System::Collections::Generic::List<T>;

    // A new empty native mesh bound to this object.
    void Ctor() { MeshCalls::Internal_Create(this); }

    // ---- Vertex channels ----
    Array<Vector3>* get_vertices() { return GetChannelArray<Vector3>(Channel::Vertex); }
    void set_vertices(Array<Vector3>* value) { SetChannelFromArray(Channel::Vertex, value); }
    Array<Vector3>* get_normals() { return GetChannelArray<Vector3>(Channel::Normal); }
    Array<Vector4>* get_tangents() { return GetChannelArray<Vector4>(Channel::Tangent); }
    Array<Vector2>* get_uv() { return GetChannelArray<Vector2>(Channel::TexCoord0); }
    void set_uv(Array<Vector2>* value) { SetChannelFromArray(Channel::TexCoord0, value); }
    Array<Vector2>* get_uv2() { return GetChannelArray<Vector2>(Channel::TexCoord1); }
    Array<Color>* get_colors() { return GetChannelArray<Color>(Channel::Color); }
    void set_colors(Array<Color>* value) { SetChannelFromArray(Channel::Color, value); }
    Array<Color32>* get_colors32() { return GetChannelArray<Color32>(Channel::Color, Format::Color32, 1); }

    void SetVertices(List<Vector3>* values) { SetChannelFromList(Channel::Vertex, values); }
    void SetNormals(List<Vector3>* values) { SetChannelFromList(Channel::Normal, values); }
    void SetTangents(List<Vector4>* values) { SetChannelFromList(Channel::Tangent, values); }
    void SetColors(List<Color32>* values) { SetChannelFromList(Channel::Color, Format::Color32, 1, values); }
    void SetUVs(int32_t channel, List<Vector2>* values) { SetUVsFromList(channel, 2, values); }

    // ---- Indices and submeshes ----
    // Replaces every submesh with one triangle list and recalculates the bounds.
    void set_triangles(Array<int32_t>* value);
    void SetTriangles(List<int32_t>* triangles, int32_t submesh, bool calculateBounds);
    void SetTriangles(List<int32_t>* triangles, int32_t submesh) { SetTriangles(triangles, submesh, true); }
    // The submesh's stored indices; an empty array for a bad submesh or an unreadable mesh.
    Array<int32_t>* GetIndices(int32_t submesh);
    int32_t get_subMeshCount() { return MeshCalls::get_subMeshCount(this); }

    // ---- Whole mesh ----
    void Clear(bool keepVertexLayout) { MeshCalls::Clear(this, keepVertexLayout); }
    void Clear() { Clear(true); }
    void RecalculateBounds() { MeshCalls::RecalculateBounds(this); }
    void Optimize() { MeshCalls::Optimize(this); }
    void MarkDynamic() { MeshCalls::MarkDynamic(this); }
    void CombineMeshes(Array<CombineInstance>* combine, bool mergeSubMeshes, bool useMatrices)
    {
        MeshCalls::CombineMeshes(this, combine, mergeSubMeshes, useMatrices);
    }
    void CombineMeshes(Array<CombineInstance>* combine) { CombineMeshes(combine, true, true); }

    // ---- Engine access ----
    bool get_canAccess() { return MeshCalls::get_canAccess(this); }
    void PrintErrorCantAccessMesh(Channel channel) { MeshCalls::PrintErrorCantAccessMesh(this, channel); }
    void PrintErrorCantAccessMeshForIndices() { MeshCalls::PrintErrorCantAccessMeshForIndices(this); }
    void PrintErrorBadSubmeshIndexTriangles() { MeshCalls::PrintErrorBadSubmeshIndexTriangles(this); }
    void PrintErrorBadSubmeshIndexIndices() { MeshCalls::PrintErrorBadSubmeshIndexIndices(this); }
    bool HasChannel(Channel channel) { return MeshCalls::HasChannel(this, channel); }
    static System::Array* ExtractArrayFromList(System::Object* list) { return MeshCalls::ExtractArrayFromList(list); }

    // ---- Channel helpers ----
    // TexCoord0 + uvIndex for 0..3; raises ArgumentException otherwise.
    static Channel GetUVChannel(int32_t uvIndex);
    // Position and normal 3, colour and tangent 4, texture coordinates 2; raises
    // ArgumentException for other codes.
    static int32_t DefaultDimensionForChannel(Channel channel);
    static int32_t SafeLength(System::Array* values);
    // The count of a list, 0 for none.
    template <typename T> static int32_t ListLength(List<T>* values) { return values != nullptr ? values->_size : 0; }

    void SetSizedArrayForChannel(Channel channel, Format format, int32_t dimension, System::Array* values,
                                 int32_t valuesCount);
    bool CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles);
    bool CheckCanAccessSubmeshTriangles(int32_t submesh) { return CheckCanAccessSubmesh(submesh, true); }
    bool CheckCanAccessSubmeshIndices(int32_t submesh) { return CheckCanAccessSubmesh(submesh, false); }

    // The channel as a new T[]; an empty one when the mesh is unreadable or lacks
    // the channel. A result of another element type raises InvalidCastException.
    template <typename T> Array<T>* GetChannelArray(Channel channel, Format format, int32_t dimension)
    {
        if (!get_canAccess())
            PrintErrorCantAccessMesh(channel);
        else if (HasChannel(channel))
            return ri2var::Cast<Array<T>>(reinterpret_cast<System::Object*>(
                MeshCalls::GetAllocArrayFromChannelImpl(this, channel, format, dimension)));
        return ri2var::NewArray<T>(0);
    }
    template <typename T> Array<T>* GetChannelArray(Channel channel)
    {
        return GetChannelArray<T>(channel, Format::Float, DefaultDimensionForChannel(channel));
    }
    template <typename T> void SetChannelFromArray(Channel channel, Array<T>* values)
    {
        const int32_t dimension = DefaultDimensionForChannel(channel);
        SetSizedArrayForChannel(channel, Format::Float, dimension, values, SafeLength(values));
    }
    template <typename T> void SetChannelFromList(Channel channel, Format format, int32_t dimension, List<T>* values)
    {
        SetSizedArrayForChannel(channel, format, dimension, ExtractArrayFromList(values), ListLength(values));
    }
    template <typename T> void SetChannelFromList(Channel channel, List<T>* values)
    {
        SetChannelFromList(channel, Format::Float, DefaultDimensionForChannel(channel), values);
    }
    // Logs and sets nothing for a uvIndex outside 0..3.
    template <typename T> void SetUVsFromList(int32_t uvIndex, int32_t dimension, List<T>* values)
    {
        if (uvIndex < 0 || uvIndex > 3)
        {
            LogBadUVIndex();
            return;
        }
        SetChannelFromList(GetUVChannel(uvIndex), Format::Float, dimension, values);
    }

    static void Describe(ri2var::ClassBuilder<Mesh>& c);

private:
    static void LogBadUVIndex();
};
} // namespace RovedEngine
