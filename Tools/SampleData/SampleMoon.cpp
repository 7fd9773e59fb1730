// The sample sky's moon: a sprite of a soft disc made in code, on the right of
// the view, with a legacy Animation of two clips. "Rise" lifts it in 2 s and, at
// its end, calls Sample.Moon's OnMoonRisen, which cross-fades into "Glow": the
// sprite's alpha pulsing back and forth.

#include "Game/Sample/Moon.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/assets/Material.h"
#include "Runtime/Shaders/assets/Shader.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <cmath>

namespace sample_moon
{
constexpr int64_t kMoonObjectID = 1500;
constexpr int64_t kMoonTransformID = 1501;
constexpr int64_t kMoonRendererID = 1502;
constexpr int64_t kMoonAnimationID = 1503;
constexpr int64_t kMoonScriptID = 1504;
constexpr int64_t kMoonTextureID = 1505;
constexpr int64_t kMoonSpriteID = 1506;
constexpr int64_t kMoonShaderID = 1507;
constexpr int64_t kMoonMaterialID = 1508;
constexpr int64_t kRiseClipID = 1509;
constexpr int64_t kGlowClipID = 1510;

// Right of the line of text and above the windows: it never covers either.
constexpr float kMoonX = 1.55f;
constexpr float kRiseFromY = 0.25f;
constexpr float kRiseToY = 0.7f;
constexpr float kRiseSeconds = 2.0f;
constexpr float kGlowSeconds = 1.25f;
constexpr float kGlowDimmestAlpha = 0.4f;
constexpr int32_t kWrapOnce = 1;
constexpr int32_t kWrapPingPong = 4;
constexpr int32_t kBilinear = 1;

// A pale disc whose edge fades out over one texel, on transparent black.
SamplePicture MoonPicture()
{
    SamplePicture moon;
    moon.width = moon.height = 12;
    moon.rgba.resize(size_t(moon.width) * size_t(moon.height) * 4);
    for (int32_t y = 0; y < moon.height; ++y)
        for (int32_t x = 0; x < moon.width; ++x)
        {
            const float distance = std::hypot(float(x) - 5.5f, float(y) - 5.5f);
            const float cover = std::fmin(1.0f, std::fmax(0.0f, 5.5f - distance));
            uint8_t* pixel = &moon.rgba[(size_t(y) * size_t(moon.width) + size_t(x)) * 4];
            pixel[0] = 240;
            pixel[1] = 236;
            pixel[2] = 210;
            pixel[3] = uint8_t(std::lround(cover * 255.0f));
        }
    return moon;
}

SpriteRenderer* AddMoonRenderer(FixtureFileBuilder& level)
{
    Texture2D* texture = AddPixelTexture(level, kMoonTextureID, "Sample Moon", MoonPicture(), kBilinear);
    if (texture == nullptr)
        return nullptr;
    auto* sprite = level.Add<Sprite>(kMoonSpriteID);
    sprite->SetName("Sample Moon");
    sprite->Initialize(texture, Rectf{0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight())},
                       Vector2f{0.5f, 0.5f}, 0, 0, Vector4f{}, kSampleSkyPixelsPerUnit, -1);
    auto* shader = level.Add<Shader>(kMoonShaderID);
    shader->SetName("Sample/Sprite Blended");
    // Tinted: its glow pulses the renderer's alpha.
    shader->SetScriptText(SampleSpriteShaderText("Sample/Sprite Blended", true, true).c_str());
    auto* material = level.Add<Material>(kMoonMaterialID);
    material->SetName("Sample Moon");
    material->SetShader(shader);
    auto* renderer = level.Add<SpriteRenderer>(kMoonRendererID);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, material->GetInstanceID());
    renderer->SetSprite(sprite->GetInstanceID());
    return renderer;
}

// Eased at both ends: both keys have a flat tangent.
template <typename T> AnimationCurveTpl<T> Ease(float seconds, const T& from, const T& to)
{
    AnimationCurveTpl<T> curve;
    curve.AddKey(KeyframeTpl<T>(0.0f, from));
    curve.AddKey(KeyframeTpl<T>(seconds, to));
    return curve;
}

AnimationClip* AddRiseClip(FixtureFileBuilder& level)
{
    auto* rise = level.Add<AnimationClip>(kRiseClipID);
    rise->SetName(Sample::kMoonRiseClipName);
    rise->SetWrapMode(kWrapOnce);
    rise->AddPositionCurve("",
                           Ease(kRiseSeconds, Vector3f{kMoonX, kRiseFromY, 0.0f}, Vector3f{kMoonX, kRiseToY, 0.0f}));
    AnimationEvent risen;
    risen.time = kRiseSeconds;
    risen.functionName = "OnMoonRisen";
    risen.stringParameter = "the evening sky glows";
    rise->AddEvent(risen);
    return rise;
}

AnimationClip* AddGlowClip(FixtureFileBuilder& level)
{
    auto* glow = level.Add<AnimationClip>(kGlowClipID);
    glow->SetName(Sample::kMoonGlowClipName);
    glow->SetWrapMode(kWrapPingPong);
    glow->AddFloatCurve("", ClassID::SpriteRenderer, "m_Color.a", Ease(kGlowSeconds, 1.0f, kGlowDimmestAlpha));
    return glow;
}
} // namespace sample_moon

void AddSampleMoon(FixtureFileBuilder& level, MonoScript& moonScript)
{
    using namespace sample_moon;
    SpriteRenderer* renderer = AddMoonRenderer(level);
    if (renderer == nullptr)
        return;
    auto* gameObject = level.Add<GameObject>(kMoonObjectID);
    gameObject->SetName("Moon");
    gameObject->AttachComponentNoAwake(level.Add<Transform>(kMoonTransformID));
    gameObject->AttachComponentNoAwake(renderer);

    AnimationClip* rise = AddRiseClip(level);
    AnimationClip* glow = AddGlowClip(level);
    auto* animation = level.Add<Animation>(kMoonAnimationID);
    animation->SetClips({PPtr<AnimationClip>(rise), PPtr<AnimationClip>(glow)});
    animation->SetClip(rise);
    animation->SetPlayAutomatically(true);
    gameObject->AttachComponentNoAwake(animation);

    auto* behaviour = level.Add<MonoBehaviour>(kMoonScriptID);
    behaviour->SetScript(PPtr<MonoScript>(&moonScript));
    gameObject->AttachComponentNoAwake(behaviour);
    gameObject->Activate();
    gameObject->GetTransform()->SetLocalPosition(Vector3f{kMoonX, kRiseFromY, 0.0f});
}
