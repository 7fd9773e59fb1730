#pragma once

// Sample.QuadDrawer: draws the sample's textured quad with its material through
// Graphics.DrawMesh every frame, where its transform puts it.

#include "Managed/Engine/Graphics.h"
#include "Managed/Engine/Mesh.h"
#include "Managed/Engine/MonoBehaviour.h"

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

    void Start();
    void Update();

    static void Describe(ri2var::ClassBuilder<QuadDrawer>& c);
};

constexpr const char kQuadDrawerClassName[] = "QuadDrawer";
} // namespace Sample
