#pragma once

// Sample.MessageBar: darkens the bottom quarter of its canvas (the screen, for an
// overlay canvas) under the story's text: its canvas renderer draws one quad with
// the default UI material and the white texture, tinted half-transparent black.

#include "Managed/Engine/Canvas.h"
#include "Managed/Engine/Mesh.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/Rect.h"

namespace Sample
{
struct MessageBar : RovedEngine::MonoBehaviour
{
    // Made at Start.
    RovedEngine::CanvasRenderer* m_Renderer;
    RovedEngine::Mesh* m_Mesh;
    // The canvas rectangle the quad was last made for.
    RovedEngine::Rect m_Area;

    void Start();
    // A canvas that changed its size (the screen did) gets the band anew.
    void Update();

    static void Describe(ri2var::ClassBuilder<MessageBar>& c);

private:
    void BuildBand(RovedEngine::Rect area);
};

constexpr const char kMessageBarClassName[] = "MessageBar";
} // namespace Sample
