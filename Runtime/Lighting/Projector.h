#pragma once

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class GameObject;
class Material;
class RenderNodeQueue;
class RenderNodePageAllocator;

// What a projector throws its material with. This system registers no projector
// component: its owner keeps the state and hands it to the node preparation.
struct ProjectorState
{
    Material* material = nullptr;
    GameObject* gameObject = nullptr; // its layer and transform
    uint32_t ignoreLayers = 0;
    float nearClip = 0.1f;
    float farClip = 100.0f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
};

struct ProjectorMatrices
{
    Matrix4x4f projector;
    Matrix4x4f distance;
    Matrix4x4f clip;
    Matrix4x4f culling;
};
// The four projector matrices from the projector's world-to-local rigid matrix.
ProjectorMatrices ComputeProjectorMatrices(const ProjectorState& projector, const Matrix4x4f& worldToProjector);

// Adds the node that draws the projector's material over the renderers inside its
// frustum at nextFreeNode (the caller made room); answers 1, or 0 when the material
// is missing, the camera's culling mask leaves out the projector's layer or no
// renderer is inside.
int32_t AddProjectorRenderNode(int32_t layerValue, int32_t nextFreeNode, const ProjectorState& projector,
                               RenderNodeQueue& queue, uint32_t cameraCullingMask);
// The added node's draw and clean-up callbacks.
void RenderProjectorNode(RenderNodeQueue& queue, int32_t nodeIndex, void* passContext, int32_t subsetIndex);
void ReleaseProjectorNode(RenderNodeQueue& queue, int32_t nodeIndex);
