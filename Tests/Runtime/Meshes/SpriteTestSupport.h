/*
 * Registers the classes that the sprite tests need and builds their inputs: a texture filled pixel
 * by pixel, a bare sprite, or a sprite already initialised and awoken. A test typically passes the
 * result of NewTexture to MakeSprite and inspects the mesh through MeshOf. Tests that must change
 * render data between the two steps start from NewSprite and make both calls themselves.
 */
#pragma once

#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <functional>
#include <vector>

// Sprites over RGBA32 textures whose alpha comes from a function of the pixel.
class SpriteTest : public MeshTest
{
protected:
    using AlphaFunction = std::function<uint8_t(int32_t x, int32_t y)>;

    void SetUp() override
    {
        MeshTest::SetUp();
        // SetUp runs before each test, so a class is registered only when its lookup finds
        // nothing; an earlier test may already have done it.
        if (Object::GetRTTIByClassID(ClassID::Sprite) == nullptr)
            Sprite::RegisterClass();
        if (Object::GetRTTIByClassID(ClassID::Texture2D) == nullptr)
            Texture2D::RegisterClass();
    }

    Texture2D* NewTexture(int32_t width, int32_t height, const AlphaFunction& alpha = nullptr)
    {
        auto* texture = New<Texture2D>(ClassID::Texture2D);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1));
        std::vector<ColorRGBA8> pixels(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = ColorRGBA8(200, 100, 50, alpha ? alpha(x, y) : 255);
        texture->SetPixels32(0, pixels.data(), pixels.size());
        return texture;
    }

    Sprite* NewSprite() { return New<Sprite>(ClassID::Sprite); }

    // A sprite made as script creation makes it: initialised, then awoken.
    Sprite* MakeSprite(Texture2D* texture, const Rectf& rect, int32_t meshType, Vector2f pivot = {0.5f, 0.5f},
                       float pixelsToUnits = 100.0f, Vector4f border = {})
    {
        Sprite* sprite = NewSprite();
        sprite->Initialize(texture, rect, pivot, 0, meshType, border, pixelsToUnits, -1.0f);
        sprite->AwakeAfterLoad(4);
        return sprite;
    }

    // The reference points into the sprite's current shared data; take it again after a write that
    // may replace that data.
    static const SharedSpriteRenderData& MeshOf(const Sprite& sprite) { return *sprite.GetRenderData().GetSharedData(); }
};
