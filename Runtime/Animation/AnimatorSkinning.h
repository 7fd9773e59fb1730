#pragma once

// What skinned meshes reach of an Animator through the animation module's
// interface: the mapping of their bones onto its avatar skeleton, and the job
// that turns the Animator's pose into skinning matrices.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Animator;

// Node indices of the bones (CRC-32 of each bone's path below the avatar root);
// false, with one error, unless every ID names a node. An Animator whose
// skeleton is made of real transforms never binds.
bool BindAnimatorSkeletonBones(Animator& animator, const int32_t* boneIDs, int32_t count, uint16_t* nodeIndices);

struct SkinningPoseJob
{
    Animator* animator = nullptr;
    const uint16_t* boneIndices = nullptr;
    int32_t rootIndex = 0;
    int32_t boneCount = 0;
    const Matrix4x4f* bindPoses = nullptr; // one per bone, or null
    bool global = false;
    Matrix4x4f* output = nullptr;
};

// One matrix per bone from the Animator's global skeleton pose; identity
// matrices, with an error, when there is no pose.
void ComputeSkinningMatricesJob(SkinningPoseJob& job);
