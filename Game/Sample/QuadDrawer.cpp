/*
 * Builds a textured square once, at Start, and draws it again in each update, since DrawMesh
 * submits a mesh for the current frame only. Update also counts its own calls, and at a set count
 * has TriggerSpin reach up to the parent's Animator.
 */
#include "Game/Sample/QuadDrawer.h"

#include "External/ManagedRuntime/Declare.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/Animation/Animator.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/Transform/Transform.h"

using namespace ri2var;

namespace Sample
{
void QuadDrawer::Start()
{
    const float h = m_HalfSize;
    // Entry i of vertices and entry i of uvs describe the same corner, so the two arrays and the
    // triangle order have to change together.
    auto* vertices = NewArray<RovedEngine::Vector3>(4);
    (*vertices)[0] = RovedEngine::Vector3{-h, -h, 0.0f};
    (*vertices)[1] = RovedEngine::Vector3{-h, h, 0.0f};
    (*vertices)[2] = RovedEngine::Vector3{h, h, 0.0f};
    (*vertices)[3] = RovedEngine::Vector3{h, -h, 0.0f};
    auto* uvs = NewArray<RovedEngine::Vector2>(4);
    (*uvs)[0] = RovedEngine::Vector2{0.0f, 0.0f};
    (*uvs)[1] = RovedEngine::Vector2{0.0f, 1.0f};
    (*uvs)[2] = RovedEngine::Vector2{1.0f, 1.0f};
    (*uvs)[3] = RovedEngine::Vector2{1.0f, 0.0f};
    auto* triangles = NewArray<int32_t>(6);
    // The triangles share the diagonal from corner 0 to corner 2: lower left to upper right.
    const int32_t order[6] = {0, 1, 2, 0, 2, 3}; // clockwise seen from the camera
    for (int32_t i = 0; i < 6; ++i)
        (*triangles)[i] = order[i];
    m_Quad = New<RovedEngine::Mesh>();
    m_Quad->set_vertices(vertices);
    m_Quad->set_uv(uvs);
    m_Quad->set_triangles(triangles);
}

void QuadDrawer::Update()
{
    // Counting comes before the comparison, so the first update is number 1; testing for equality
    // keeps the trigger from being set again in update 61.
    if (++m_Updates == kQuadSpinUpdate)
        TriggerSpin();
    if (m_Quad != nullptr && m_Material != nullptr)
        RovedEngine::Graphics::DrawMesh(m_Quad, get_transform()->get_localToWorldMatrix(), m_Material, 0);
}

void QuadDrawer::TriggerSpin()
{
    // With no parent, or no Animator on it, the quad just goes on being drawn without a spin.
    RovedEngine::Transform* parent = get_transform()->get_parent();
    if (!RovedEngine::Object::op_Implicit(parent))
        return;
    auto animator = parent->GetComponent<RovedEngine::Animator>();
    if (animator.Get() == nullptr)
        return;
    animator->SetTrigger(StringNew("Spin"));
    RovedEngine::Debug::Log(StringNew("QuadDrawer: trigger Spin"));
}

void QuadDrawer::Describe(ClassBuilder<QuadDrawer>& c)
{
    using Self = QuadDrawer;
    c.Name(kSampleNamespace, kQuadDrawerClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Material, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_HalfSize, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(m_Quad, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Updates, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(TriggerSpin, kMethodPrivate);
}
} // namespace Sample
