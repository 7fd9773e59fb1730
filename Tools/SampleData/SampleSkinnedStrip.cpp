// The sample's skinned strip (--skinned): a quad of four vertices held by two
// bones, "StripRoot" and "StripTip", under "Strip", whose SkinnedMeshRenderer
// skins it each frame. It has no material, so it draws nothing: it is there for
// the skinning pass and for damaged copies of its stored bones and mesh.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

namespace sample_skinned_strip
{
constexpr int64_t kStripObjectID = 2700;
constexpr int64_t kStripTransformID = 2701;
constexpr int64_t kStripRendererID = 2702;
constexpr int64_t kStripMeshID = 2703;
constexpr int64_t kRootBoneObjectID = 2710;
constexpr int64_t kTipBoneObjectID = 2720;

bool gSkinned = false;

Transform& AddBone(FixtureFileBuilder& level, int64_t id, const char* name, Transform& parent, const Vector3f& at)
{
    auto* gameObject = level.Add<GameObject>(id);
    gameObject->SetName(name);
    auto* transform = level.Add<Transform>(id + 1);
    gameObject->AttachComponentNoAwake(transform);
    gameObject->Activate();
    transform->SetParent(&parent, 0);
    transform->SetLocalPosition(at);
    return *transform;
}

Mesh& AddStripMesh(FixtureFileBuilder& level)
{
    auto* mesh = level.Add<Mesh>(kStripMeshID);
    mesh->SetName("Strip");
    const Vector3f positions[4] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {-0.5f, 1, 0}};
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, 0);
    // The lower edge on the root bone, the upper on the tip.
    const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                   {{1, 0, 0, 0}, {0, 0, 0, 0}},
                                   {{1, 0, 0, 0}, {1, 0, 0, 0}},
                                   {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    mesh->SetSkin(skin, 4);
    Matrix4x4f bindPoses[2];
    bindPoses[1].m_Data[13] = -1.0f; // the tip sits one unit up
    mesh->SetBindPose(bindPoses, 2);
    const uint32_t boneNames[2] = {0x5a0b1, 0x5a0b2};
    mesh->SetBoneNameHashes(boneNames, 2);
    return *mesh;
}
} // namespace sample_skinned_strip

void SetSampleSkinned(bool skinned)
{
    sample_skinned_strip::gSkinned = skinned;
}

bool IsSampleSkinned()
{
    return sample_skinned_strip::gSkinned;
}

void AddSampleSkinnedStrip(FixtureFileBuilder& level)
{
    using namespace sample_skinned_strip;
    auto* strip = level.Add<GameObject>(kStripObjectID);
    strip->SetName("Strip");
    auto* transform = level.Add<Transform>(kStripTransformID);
    strip->AttachComponentNoAwake(transform);
    auto* renderer = level.Add<SkinnedMeshRenderer>(kStripRendererID);
    renderer->ResetToDefaults();
    strip->AttachComponentNoAwake(renderer);
    strip->Activate();
    transform->SetLocalPosition(Vector3f{2.0f, -1.0f, 0.0f});

    Transform& root = AddBone(level, kRootBoneObjectID, "StripRoot", *transform, Vector3f{0, 0, 0});
    Transform& tip = AddBone(level, kTipBoneObjectID, "StripTip", root, Vector3f{0.25f, 1, 0});
    renderer->SetSharedMesh(&AddStripMesh(level));
    renderer->SetBones({PPtr<Transform>(&root), PPtr<Transform>(&tip)});
    renderer->SetRootBone(&root);
}
