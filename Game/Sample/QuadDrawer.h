#pragma once

// Sample.QuadDrawer: draws the sample's textured quad with its material through
// Graphics.DrawMesh every frame, where its transform puts it. Under an animated
// rig it sets the rig Animator's "Spin" trigger in its 60th update.

#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Rendering/Graphics.h"

namespace Sample
{
struct QuadDrawer : RovedEngine::MonoBehaviour
{
    // Stored with the scene.
    RovedEngine::Material* m_Material;
    // Half the quad's width and height, in world units.
    float m_HalfSize;
    // Built at Start.
    RovedEngine::Mesh* m_Quad;
    int32_t m_Updates;

    void Start();
    void Update();
    void TriggerSpin();

    static void Describe(ri2var::ClassBuilder<QuadDrawer>& c);
};

constexpr const char kQuadDrawerClassName[] = "QuadDrawer";
// Two seconds at the default 30 frames a second.
constexpr int32_t kQuadSpinUpdate = 60;
} // namespace Sample
