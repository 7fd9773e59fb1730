#pragma once

// An outline of any number of shifted, tinted copies spread evenly around an
// ellipse behind the graphic: rounder than the four diagonal copies of Outline.

#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/UI/Core/MeshEffects.h"

namespace Zurad
{
struct RichOutline : RovedEngine::UI::Outline
{
    static constexpr int32_t kDefaultCopyCount = 16;

    int32_t copyCount;

    void Ctor();
    int32_t get_CopyCount() { return copyCount; }
    void set_CopyCount(int32_t value) { copyCount = value; }
    void ModifyMesh(RovedEngine::UI::VertexHelper* vh);

    static void Describe(ri2var::ClassBuilder<RichOutline>& c);
};
} // namespace Zurad
