#pragma once

// A texture (or the part of it a UV rectangle picks) drawn as one quad filling the
// element's rectangle.

#include "Managed/UI/Graphics/Masking.h"

namespace RovedEngine::UI
{
struct RawImage : MaskableGraphic
{
    Texture* m_Texture;
    Rect m_UVRect;

    void Ctor();

    Texture* get_texture() { return m_Texture; }
    void set_texture(Texture* value);
    Rect get_uvRect() { return m_UVRect; }
    void set_uvRect(Rect value);
    Texture* get_mainTexture();
    void SetNativeSize();
    void OnPopulateMesh(VertexHelper* vh);

    static void Describe(ri2var::ClassBuilder<RawImage>& c);
};
} // namespace RovedEngine::UI
