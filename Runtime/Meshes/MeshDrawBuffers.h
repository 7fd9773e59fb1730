#pragma once

#include "Runtime/Meshes/Mesh.h"

#include <cstdint>

// What a deferred mesh draw keeps: counted references to the mesh's data and to
// its device buffers, taken on the main thread when the draw is prepared, so that
// the draw executed later binds what was captured even when the mesh was edited
// or deleted meanwhile.
struct MeshDrawBuffers
{
    SharedMeshData* meshData = nullptr;
    SharedMeshRenderingData* meshRenderingData = nullptr;
    int32_t subMeshIndex = 0;

    // Takes the references; the mesh's pending edits should be applied first.
    void Capture(Mesh& mesh, int32_t subMesh);
    void Release();
    // The captured buffers for the channels wanted, with the device's default
    // streams for those the mesh lacks; false (and a cleared set) when nothing can
    // be drawn.
    bool BindStreams(uint32_t channelsRequested, MeshBufferSet& out) const;
    // The streams, then the submesh's range (clamped to the last submesh) in the
    // topology the device draws.
    bool BindSubMesh(uint32_t channelsRequested, int32_t subMesh, MeshBufferSet& out, SubMeshDrawRange& range) const;
};

// Whether strips are handed over as triangle lists (and quads as they are): the
// choice follows whether the device draws quads.
bool DeviceDrawsStripsAsLists();
