// Internal calls of RovedEngine.Mesh and RovedEngine.CombineInstance: meshes made,
// read and edited by managed code.

#include "Managed/Engine/Meshes/Mesh.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCombiner.h"
#include "Runtime/Meshes/RegisterMeshesClasses.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <cstring>
#include <vector>

namespace
{
namespace MeshChannel
{
// Channel numbers arrive from managed code and go on unchanged to HasChannel and ExtractChannel,
// so they must agree with the engine's own channel numbering as well as with the script side's.
constexpr int32_t kVertex = 0;
constexpr int32_t kNormal = 1;
constexpr int32_t kColor = 2;
// The texture coordinate channels must stay consecutive: the UV set is found by subtracting
// kTexCoord0, so channel 5 is set 5 - 3 = 2.
constexpr int32_t kTexCoord0 = 3;
constexpr int32_t kTexCoord3 = 6;
constexpr int32_t kTangent = 7;
} // namespace MeshChannel
// Only the colour paths look at the element format: 0 means four floats per colour, any other
// value means byte colours. The other channels are always handled as floats.
constexpr int32_t kMeshFloatElements = 0;
// Bytes from one managed CombineInstance to the next: a 4-byte mesh instance ID, a 4-byte submesh
// index at offset 4 and a matrix of 16 floats at offset 8, so 4 + 4 + 64 = 72. The offsets in
// Mesh_CombineMeshes depend on the same layout.
constexpr int32_t kCombineInstanceSize = 72;

// The live mesh of an instance ID; null for 0, a dead ID or an object of another class.
Mesh* MeshOfInstanceID(int32_t instanceID)
{
    Object* object = DereferenceOrLoad(instanceID);
    // The ID comes from script and can name any kind of object, so the class is compared before
    // the static_cast, which checks nothing itself.
    return object != nullptr && object->GetDynamicClassID() == ClassID::Mesh ? static_cast<Mesh*>(object) : nullptr;
}

Mesh& MeshOf(ScriptingObjectPtr self)
{
    // Raises NullReferenceException for a null or destroyed mesh.
    return *static_cast<Mesh*>(ScriptingWrapperGetNativeSelf(self));
}

// The first element of an array handed in with a count of elements of elementSize
// bytes; null for a null array. An array of references, or a count the array
// cannot hold (a negative one, one past its length, or elements larger than the
// array's own), raises ArgumentException instead of letting the engine read
// pointers as values or read past the array.
const void* CheckedMeshArrayData(ScriptingArrayPtr array, int32_t count, int32_t elementSize)
{
    // Tested ahead of the null array, so a negative count raises even without an array. Past this
    // point the count can be widened to unsigned without turning into a huge number.
    if (count < 0)
        RaiseArgumentException("The element count %d is negative.", count);
    if (array == nullptr)
        return nullptr;
    // The element class is taken from the array object itself, not from what the caller says it
    // holds; the size check below rests on it.
    ScriptingClassPtr elementClass =
        ScriptingClassFromType(ScriptingClassGetElementType(ScriptingObjectGetClass(array)));
    if (elementClass == nullptr || !ScriptingClassIsValueType(elementClass))
        RaiseArgumentException("The array does not hold values.");
    // A size that is not positive counts as 0 bytes held, so that only a count of 0 gets through.
    const int32_t heldElementSize = ScriptingClassGetArrayElementSize(elementClass);
    const uint64_t bytesHeld =
        uint64_t(ScriptingArrayLength(array)) * uint64_t(heldElementSize > 0 ? heldElementSize : 0);
    // Compared in bytes, not in elements, and in 64 bits so that the products cannot wrap. Ten
    // Vector2 hold 80 bytes: ten elements of 12 bytes need 120 and raise, while six need 72 and
    // pass.
    if (uint64_t(count) * uint64_t(elementSize) > bytesHeld)
        RaiseArgumentException("The array holds fewer than the %d elements of %d bytes given.", count, elementSize);
    return ScriptingArrayElementPtr(array, 0, elementSize);
}

// ---- Creation and whole-mesh calls ----

void Mesh_Internal_Create(ScriptingObjectPtr self)
{
    Object* mesh = Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault);
    // Without a native object the managed one stays unbound, and nothing is raised here.
    if (mesh == nullptr)
        return;
    mesh->ResetToDefaults();
    // Bound before awakening, so that whatever runs during AwakeAfterLoad already finds the mesh
    // tied to its managed object. Defaults come first, since awakening works from the mesh's
    // state.
    ScriptingBindWrapper(self, mesh);
    mesh->AwakeAfterLoad(kAwakeFromCode);
}

void Mesh_Clear(ScriptingObjectPtr self, bool keepVertexLayout)
{
    MeshOf(self).Clear(keepVertexLayout);
}

bool Mesh_get_canAccess(ScriptingObjectPtr self)
{
    return MeshOf(self).IsReadable();
}

void Mesh_RecalculateBounds(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshOf(self);
    // An unreadable mesh is logged against its instance ID and left as it is; the script gets no
    // exception.
    if (mesh.IsReadable())
        mesh.RecalculateBounds();
    else
        ErrorString(Format("Not allowed to call RecalculateBounds() on mesh '%s'", mesh.GetName()),
                    mesh.GetInstanceID());
}

// Kept callable from script but without effect. It does not resolve its argument either, so a null
// or destroyed mesh raises nothing here.
void Mesh_Optimize(ScriptingObjectPtr) {}

int32_t Mesh_get_subMeshCount(ScriptingObjectPtr self)
{
    return int32_t(MeshOf(self).GetSubMeshCount());
}

void Mesh_MarkDynamic(ScriptingObjectPtr self)
{
    Mesh& mesh = MeshOf(self);
    // Unlike RecalculateBounds, this passes over an unreadable mesh without a message.
    if (mesh.IsReadable())
        mesh.MarkDynamic();
}

void Mesh_CombineMeshes(ScriptingObjectPtr self, ScriptingArrayPtr instances, bool mergeSubMeshes, bool useMatrices)
{
    // The target is resolved before the array is looked at, so a destroyed target is reported
    // first when both are bad.
    Mesh& target = MeshOf(self);
    if (instances == nullptr)
        RaiseNullReferenceException("combine");
    const uintptr_t count = ScriptingArrayLength(instances);
    // Kept between calls: a script that combines every frame takes no memory for
    // them. A combination made from a log handler while this one runs has its own.
    static thread_local std::vector<MeshCombineInstance> kept;
    // Tells whether a call further up this thread's stack is still working with kept. Both
    // variables are per thread, so no lock is needed.
    static thread_local bool keptInUse = false;
    std::vector<MeshCombineInstance> nested;
    const bool outermost = !keptInUse;
    std::vector<MeshCombineInstance>& records = outermost ? kept : nested;
    // Every record is reset, so no mesh or matrix from an earlier call lingers, while the vector's
    // capacity is reused. An empty array gives no records but still goes on to CombineMeshesInto.
    records.assign(count, MeshCombineInstance{});
    for (uintptr_t i = 0; i < count; ++i)
    {
        // The fields are copied by byte offset out of the array's inline structs, which ties this
        // loop to the field order in the managed CombineInstance.
        const auto* element = static_cast<const char*>(ScriptingArrayElementPtr(instances, i, kCombineInstanceSize));
        int32_t meshID = 0;
        std::memcpy(&meshID, element, sizeof(meshID));
        std::memcpy(&records[i].subMeshIndex, element + 4, sizeof(int32_t));
        std::memcpy(records[i].transform.m_Data, element + 8, sizeof(records[i].transform.m_Data));
        // An ID without a live mesh leaves a null here. The record is kept, so records and array
        // elements still match by index, and CombineMeshesInto receives the null.
        records[i].mesh = MeshOfInstanceID(meshID);
    }
    struct InUse
    {
        // The member initialiser runs before the constructor body, so previous holds the old
        // value. A nested call saves true and puts true back, leaving kept reserved for the outer
        // call; only the outermost one returns it to false. Being a destructor, the reset also
        // happens when a C++ exception leaves the combine.
        bool previous = keptInUse;
        InUse() { keptInUse = true; }
        ~InUse() { keptInUse = previous; }
    } inUse;
    CombineMeshesInto(records, target, mergeSubMeshes, useMatrices);
}

// ---- Access errors ----

void Mesh_PrintErrorCantAccessMesh(ScriptingObjectPtr self, int32_t channel)
{
    const Mesh& mesh = MeshOf(self);
    ErrorString(Format("Not allowed to access %s on mesh '%s'", GetMeshChannelName(channel), mesh.GetName()),
                mesh.GetInstanceID());
}

void Mesh_PrintErrorCantAccessMeshForIndices(ScriptingObjectPtr self)
{
    const Mesh& mesh = MeshOf(self);
    ErrorString(Format("Not allowed to access triangles/indices on mesh '%s'", mesh.GetName()), mesh.GetInstanceID());
}

// A missing mesh logs without an instance ID rather than raising.
void Mesh_PrintErrorBadSubmeshIndexTriangles(ScriptingObjectPtr self)
{
    ErrorString("Failed getting triangles. Submesh index is out of bounds.", ScriptingGetInstanceIDOrZero(self));
}

void Mesh_PrintErrorBadSubmeshIndexIndices(ScriptingObjectPtr self)
{
    ErrorString("Failed getting indices. Submesh index is out of bounds.", ScriptingGetInstanceIDOrZero(self));
}

// ---- Vertex channels ----

bool Mesh_HasChannel(ScriptingObjectPtr self, int32_t channel)
{
    const Mesh& mesh = MeshOf(self);
    // The range is tested first, so HasChannel is only asked about channels that exist; an unknown
    // number simply answers false.
    return channel >= 0 && channel < kShaderChannelCount && mesh.GetVertexData().HasChannel(channel);
}

// Unknown channels, and texture coordinates of another dimension than 2 to 4, are
// ignored without a message.
void SetMeshChannelFromArray(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension, ScriptingArrayPtr values,
                             int32_t count)
{
    // Each case checks the array against the native element size before the mesh is touched, so a
    // raised exception leaves the mesh unchanged. The dimension matters only for texture
    // coordinates. An ignored channel returns before the array or count is checked, so even a
    // negative count passes unnoticed there.
    switch (channel)
    {
    case MeshChannel::kVertex:
        mesh.SetVertices(static_cast<const Vector3f*>(CheckedMeshArrayData(values, count, sizeof(Vector3f))), count);
        return;
    case MeshChannel::kNormal:
        mesh.SetNormals(static_cast<const Vector3f*>(CheckedMeshArrayData(values, count, sizeof(Vector3f))), count);
        return;
    case MeshChannel::kTangent:
        mesh.SetTangents(static_cast<const Vector4f*>(CheckedMeshArrayData(values, count, sizeof(Vector4f))), count);
        return;
    case MeshChannel::kColor:
        if (format != kMeshFloatElements)
            mesh.SetColors(static_cast<const ColorRGBA8*>(CheckedMeshArrayData(values, count, sizeof(ColorRGBA8))),
                           count);
        else
            mesh.SetColorsFloat(static_cast<const ColorRGBAf*>(CheckedMeshArrayData(values, count, sizeof(ColorRGBAf))),
                                count);
        return;
    default:
        if (channel >= MeshChannel::kTexCoord0 && channel <= MeshChannel::kTexCoord3 && dimension >= 2 &&
            dimension <= 4)
        {
            // The element size follows the dimension: 3 gives 12 bytes per vertex, and the array
            // must hold count times that.
            const auto* data =
                static_cast<const float*>(CheckedMeshArrayData(values, count, int32_t(sizeof(float)) * dimension));
            mesh.SetUV(uint32_t(channel - MeshChannel::kTexCoord0), data, uint32_t(dimension), count);
        }
        return;
    }
}

void Mesh_SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension,
                                 ScriptingArrayPtr values, int32_t count)
{
    SetMeshChannelFromArray(MeshOf(self), channel, format, dimension, values, count);
}

// A new array of one element per vertex; null for an unknown channel or a
// dimension other than 2 to 4.
ScriptingArrayPtr GetMeshChannelAsArray(const Mesh& mesh, int32_t channel, int32_t format, int32_t dimension)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    // Colours are handled apart because their element class depends on the format rather than on
    // the dimension, which is ignored here.
    if (channel == MeshChannel::kColor)
    {
        if (format != kMeshFloatElements)
        {
            ScriptingArrayPtr array = ScriptingArrayNew(ri2var::ClassOf<RovedEngine::Color32>(), vertexCount);
            // A mesh without vertices gives an empty array, not null, and no pointer to a first
            // element is asked for, since there is none.
            if (vertexCount != 0)
                mesh.GetColors32(static_cast<ColorRGBA8*>(ScriptingArrayElementPtr(array, 0, sizeof(ColorRGBA8))));
            return array;
        }
        ScriptingArrayPtr array = ScriptingArrayNew(ri2var::ClassOf<RovedEngine::Color>(), vertexCount);
        if (vertexCount != 0)
            mesh.GetColors(static_cast<ColorRGBAf*>(ScriptingArrayElementPtr(array, 0, sizeof(ColorRGBAf))));
        return array;
    }
    if (channel < 0 || channel >= kShaderChannelCount)
        return nullptr;
    ScriptingClassPtr elementClass = dimension == 4   ? ri2var::ClassOf<RovedEngine::Vector4>()
                                     : dimension == 3 ? ri2var::ClassOf<RovedEngine::Vector3>()
                                     : dimension == 2 ? ri2var::ClassOf<RovedEngine::Vector2>()
                                                      : nullptr;
    if (elementClass == nullptr)
        return nullptr;
    // The managed vectors are packed floats, so this is also the array's stride, and
    // ExtractChannel can write straight into it without a temporary copy.
    const int32_t elementSize = int32_t(sizeof(float)) * dimension;
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, vertexCount);
    if (vertexCount != 0)
        mesh.ExtractChannel(channel, ChannelFormatAndDimension{kChannelFormatFloat, uint8_t(dimension)},
                            ScriptingArrayElementPtr(array, 0, elementSize));
    return array;
}

ScriptingArrayPtr Mesh_GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format,
                                                    int32_t dimension)
{
    return GetMeshChannelAsArray(MeshOf(self), channel, format, dimension);
}

// Returns the list's own backing array, not a copy. That array is as long as the list's capacity,
// often more than its element count, so the count has to travel separately, as it does in the
// calls that set channels and triangles.
ScriptingArrayPtr Mesh_ExtractArrayFromList(ScriptingObjectPtr list)
{
    if (list == nullptr)
        return nullptr;
    ScriptingFieldPtr itemsField = ScriptingGenericListItemsField(ScriptingObjectGetClass(list));
    if (itemsField == nullptr)
        RaiseArgumentException("The object given is not a List.");
    const int32_t offset = ScriptingFieldGetOffset(itemsField);
    ScriptingArrayPtr items = nullptr;
    // The field offset counts from the start of the list object, and what lies there is a
    // reference to the array, so one pointer's worth of bytes is copied.
    std::memcpy(&items, reinterpret_cast<const char*>(list) + offset, sizeof(items));
    return items;
}

// ---- Indices ----

ScriptingArrayPtr GetMeshIndicesAsArray(const Mesh& mesh, int32_t submesh)
{
    // Gathered natively first because the length of the managed array is known only once
    // GetIndices has filled the list. The elements are 32 bits wide on both sides, so one block
    // copy moves them.
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetIndices(indices, uint32_t(submesh));
    ScriptingArrayPtr array = ScriptingArrayNew(ri2var::ClassOf<int32_t>(), indices.size());
    if (!indices.empty())
        std::memcpy(ScriptingArrayElementPtr(array, 0, sizeof(int32_t)), indices.data(),
                    indices.size() * sizeof(uint32_t));
    return array;
}

ScriptingArrayPtr Mesh_GetIndicesImpl(ScriptingObjectPtr self, int32_t submesh)
{
    return GetMeshIndicesAsArray(MeshOf(self), submesh);
}

// Submesh -1 stands for the whole mesh: one submesh holding the indices. True
// when the indices were taken.
bool SetMeshTrianglesFromArray(Mesh& mesh, int32_t submesh, int32_t topology, ScriptingArrayPtr triangles,
                               int32_t count, bool calculateBounds)
{
    // Checked before the submesh count changes, so that a bad array or count raises while the mesh
    // still has its old submeshes.
    const auto* indices = static_cast<const uint32_t*>(CheckedMeshArrayData(triangles, count, sizeof(uint32_t)));
    if (submesh == -1)
    {
        // The other submeshes are dropped before the indices are judged, so the mesh stays at one
        // submesh even when SetIndicesChecked then returns false.
        mesh.SetSubMeshCount(1, true);
        submesh = 0;
    }
    return mesh.SetIndicesChecked(indices, uint32_t(count), uint32_t(submesh), topology,
                                  calculateBounds);
}

bool Mesh_SetTrianglesImpl(ScriptingObjectPtr self, int32_t submesh, ScriptingArrayPtr triangles, int32_t count,
                           bool calculateBounds)
{
    return SetMeshTrianglesFromArray(MeshOf(self), submesh, kMeshTopologyTriangles, triangles, count,
                                     calculateBounds);
}

// ---- RovedEngine.CombineInstance ----

ScriptingObjectPtr CombineInstance_InternalGetMesh(int32_t instanceID)
{
    // Resolves the ID just as Mesh_CombineMeshes does, so script sees the same mesh that combining
    // would use. The lookup may load the object.
    return GetOrCreateScriptingWrapper(MeshOfInstanceID(instanceID));
}
} // namespace

// The functions above are local to this file, so a call becomes reachable from managed code only
// through its line here. Parameter order and types must match the managed declaration of the same
// name.
void RegisterMeshInternalCalls()
{
    namespace Calls = RovedEngine::MeshCalls;
    RegisterInternalCall(Calls::Internal_Create, &Mesh_Internal_Create);
    RegisterInternalCall(Calls::Clear, &Mesh_Clear);
    RegisterInternalCall(Calls::get_canAccess, &Mesh_get_canAccess);
    RegisterInternalCall(Calls::PrintErrorCantAccessMesh, &Mesh_PrintErrorCantAccessMesh);
    RegisterInternalCall(Calls::PrintErrorCantAccessMeshForIndices, &Mesh_PrintErrorCantAccessMeshForIndices);
    RegisterInternalCall(Calls::PrintErrorBadSubmeshIndexTriangles, &Mesh_PrintErrorBadSubmeshIndexTriangles);
    RegisterInternalCall(Calls::PrintErrorBadSubmeshIndexIndices, &Mesh_PrintErrorBadSubmeshIndexIndices);
    RegisterInternalCall(Calls::SetArrayForChannelImpl, &Mesh_SetArrayForChannelImpl);
    RegisterInternalCall(Calls::GetAllocArrayFromChannelImpl, &Mesh_GetAllocArrayFromChannelImpl);
    RegisterInternalCall(Calls::HasChannel, &Mesh_HasChannel);
    RegisterInternalCall(Calls::ExtractArrayFromList, &Mesh_ExtractArrayFromList);
    RegisterInternalCall(Calls::GetIndicesImpl, &Mesh_GetIndicesImpl);
    RegisterInternalCall(Calls::SetTrianglesImpl, &Mesh_SetTrianglesImpl);
    RegisterInternalCall(Calls::RecalculateBounds, &Mesh_RecalculateBounds);
    RegisterInternalCall(Calls::Optimize, &Mesh_Optimize);
    RegisterInternalCall(Calls::get_subMeshCount, &Mesh_get_subMeshCount);
    RegisterInternalCall(Calls::CombineMeshes, &Mesh_CombineMeshes);
    RegisterInternalCall(Calls::MarkDynamic, &Mesh_MarkDynamic);
    RegisterInternalCall(RovedEngine::CombineInstanceCalls::InternalGetMesh, &CombineInstance_InternalGetMesh);
}
