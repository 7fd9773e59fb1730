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
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

namespace sample_moon
{
// Each object of the moon is added to the level under its own ID. The eleven run from 1500 to 1510
// without a gap, so a further object needs a number outside that range.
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

// Plain integers because the setters they are passed to take the modes as numbers.
constexpr int32_t kWrapOnce = 1;
constexpr int32_t kWrapPingPong = 4;
constexpr int32_t kBilinear = 1;

// Builds the chain from texture to sprite and from shader to material, then ties both to a
// renderer. The renderer is returned unattached, and the caller puts it on the moon's object. Null
// means the texture could not be made, and then neither sprite, shader, material nor renderer is
// added.
SpriteRenderer* AddMoonRenderer(FixtureFileBuilder& level)
{
    Texture2D* texture = AddPixelTexture(level, kMoonTextureID, "Sample Moon", SampleMoonPicture(), kBilinear);
    if (texture == nullptr)
        return nullptr;
    auto* sprite = level.Add<Sprite>(kMoonSpriteID);
    sprite->SetName("Sample Moon");
    // The rectangle covers the whole texture and the pivot is its middle, so the transform's
    // position is the disc's centre.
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
    // The material slot has to exist before slot 0 can be filled.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, material->GetInstanceID());
    renderer->SetSprite(sprite->GetInstanceID());
    return renderer;
}

// Eased at both ends: both keys have a flat tangent.
template <typename T> AnimationCurveTpl<T> Ease(float seconds, const T& from, const T& to)
{
    // With flat tangents the value follows 3u² - 2u³ of the way, where u is the time divided by
    // the length: a quarter of the time gives about 0.16 of the change, half the time gives 0.5.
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
    // Both keys share x and z, so only the height changes.
    rise->AddPositionCurve("", Ease(kSampleMoonRiseSeconds, Vector3f{kSampleMoonX, kSampleMoonRiseFromY, 0.0f},
                                    Vector3f{kSampleMoonX, kSampleMoonRiseToY, 0.0f}));
    AnimationEvent risen;
    // The same time as the curve's last key, so the moon has reached its full height when the
    // event fires.
    risen.time = kSampleMoonRiseSeconds;
    // The method is found by this name, so renaming it in the script means changing it here too.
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
    // The curve runs one way only, from full alpha to the dimmest. Ping-pong plays it back again,
    // so a whole pulse takes twice kSampleMoonGlowSeconds.
    glow->AddFloatCurve("", ClassID::SpriteRenderer, "m_Color.a",
                        Ease(kSampleMoonGlowSeconds, 1.0f, kSampleMoonDimmestAlpha));
    return glow;
}
} // namespace sample_moon

void AddSampleMoon(FixtureFileBuilder& level, MonoScript& moonScript)
{
    using namespace sample_moon;
    SpriteRenderer* renderer = AddMoonRenderer(level);
    // Without a picture the level gets no moon object at all.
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
    // The rise is the clip that plays by itself; the glow is only listed, ready for the script to
    // fade to.
    animation->SetClip(rise);
    animation->SetPlayAutomatically(true);
    gameObject->AttachComponentNoAwake(animation);

    auto* behaviour = level.Add<MonoBehaviour>(kMoonScriptID);
    behaviour->SetScript(PPtr<MonoScript>(&moonScript));
    gameObject->AttachComponentNoAwake(behaviour);
    // Activated only once the transform, renderer, animation and script are all attached.
    gameObject->Activate();
    // The rise's first key is at this same point, so the moon does not jump when the clip starts.
    gameObject->GetTransform()->SetLocalPosition(Vector3f{kSampleMoonX, kSampleMoonRiseFromY, 0.0f});
}
