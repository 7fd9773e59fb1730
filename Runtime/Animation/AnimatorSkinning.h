#pragma once

// What skinned meshes reach of an Animator through the animation module's
// interface: the mapping of their bones onto its avatar skeleton, and the job
// that turns the Animator's pose into skinning matrices.

#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Animator;

// Node indices of the bones (CRC-32 of each bone's path below the avatar root);
// false, with one error, unless every ID names a node. An Animator whose
// skeleton is made of real transforms never binds.
bool BindAnimatorSkeletonBones(Animator& animator, const int32_t* boneIDs, int32_t count, uint16_t* nodeIndices);

// One matrix per bone from the Animator's global skeleton pose (the one its last
// write built, else its avatar's second pose at the avatar's root); identity
// matrices, with an error, when there is no pose.
void ComputeSkinningMatrices(const SkinningPoseJob& job);
// The installed skinning-pose job: ComputeSkinningMatrices, then the record is freed.
void ComputeSkinningMatricesJob(void* record);
