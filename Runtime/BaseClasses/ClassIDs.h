#pragma once

#include <cstdint>

// The ClassIDs of the engine's classes. A ClassID identifies a class in memory
// (flag bits 21-31 of every object), in serialized files and in the managed API,
// so these values are part of the data format and never change.
namespace ClassID
{
inline constexpr int32_t Object = 0;
inline constexpr int32_t GameObject = 1;
inline constexpr int32_t Component = 2;
inline constexpr int32_t LevelGameManager = 3;
inline constexpr int32_t Transform = 4;
inline constexpr int32_t TimeManager = 5;
inline constexpr int32_t GlobalGameManager = 6;
inline constexpr int32_t Behaviour = 8;
inline constexpr int32_t GameManager = 9;
inline constexpr int32_t AudioManager = 11;
inline constexpr int32_t InputManager = 13;
inline constexpr int32_t EditorExtension = 18;
inline constexpr int32_t Physics2DSettings = 19;
inline constexpr int32_t Camera = 20;
inline constexpr int32_t Material = 21;
inline constexpr int32_t Renderer = 25;
inline constexpr int32_t Texture = 27;
inline constexpr int32_t Texture2D = 28;
inline constexpr int32_t GraphicsSettings = 30;
inline constexpr int32_t Mesh = 43;
inline constexpr int32_t QualitySettings = 47;
inline constexpr int32_t Shader = 48;
inline constexpr int32_t TextAsset = 49;
inline constexpr int32_t Collider2D = 53;
inline constexpr int32_t Rigidbody = 54;
inline constexpr int32_t PhysicsManager = 55;
inline constexpr int32_t Collider = 56;
inline constexpr int32_t PolygonCollider2D = 60;
inline constexpr int32_t BoxCollider2D = 61;
inline constexpr int32_t BoxCollider = 65;
inline constexpr int32_t TagManager = 78;
inline constexpr int32_t AudioListener = 81;
inline constexpr int32_t AudioSource = 82;
inline constexpr int32_t AudioClip = 83;
inline constexpr int32_t RenderTexture = 84;
inline constexpr int32_t Cubemap = 89;
inline constexpr int32_t Avatar = 90;
inline constexpr int32_t GUILayer = 92;
inline constexpr int32_t RuntimeAnimatorController = 93;
inline constexpr int32_t ScriptMapper = 94;
inline constexpr int32_t Animator = 95;
inline constexpr int32_t DelayedCallManager = 98;
inline constexpr int32_t RenderSettings = 104;
inline constexpr int32_t Light = 108;
inline constexpr int32_t Animation = 111;
inline constexpr int32_t MonoBehaviour = 114;
inline constexpr int32_t MonoScript = 115;
inline constexpr int32_t MonoManager = 116;
inline constexpr int32_t Texture3D = 117;
inline constexpr int32_t FlareLayer = 124;
inline constexpr int32_t Font = 128;
inline constexpr int32_t PlayerSettings = 129;
inline constexpr int32_t NamedObject = 130;
inline constexpr int32_t GUITexture = 131;
inline constexpr int32_t GUIText = 132;
inline constexpr int32_t GUIElement = 133;
inline constexpr int32_t SkinnedMeshRenderer = 137;
inline constexpr int32_t BuildSettings = 141;
inline constexpr int32_t AssetBundle = 142;
inline constexpr int32_t ResourceManager = 147;
inline constexpr int32_t NetworkView = 148;
inline constexpr int32_t NetworkManager = 149;
inline constexpr int32_t PreloadData = 150;
inline constexpr int32_t MasterServerInterface = 155;
inline constexpr int32_t LightmapSettings = 157;
inline constexpr int32_t AudioBehaviour = 180;
// Procedural materials and textures: compiled in, never registered in the player.
inline constexpr int32_t ProceduralMaterial = 185;
inline constexpr int32_t ProceduralTexture = 186;
inline constexpr int32_t Texture2DArray = 187;
// The animator controller asset described as text (our own format).
inline constexpr int32_t ShaderVariantCollection = 200;
inline constexpr int32_t DescribedAnimatorController = 208;
inline constexpr int32_t SpriteRenderer = 212;
inline constexpr int32_t Sprite = 213;
inline constexpr int32_t ReflectionProbe = 215;
inline constexpr int32_t CanvasRenderer = 222;
inline constexpr int32_t Canvas = 223;
inline constexpr int32_t RectTransform = 224;
inline constexpr int32_t CanvasGroup = 225;
inline constexpr int32_t LightProbes = 258;
inline constexpr int32_t SampleClip = 271;
inline constexpr int32_t AssetBundleManifest = 290;
inline constexpr int32_t RuntimeInitializeOnLoadManager = 300;
inline constexpr int32_t CloudWebServicesManager = 301;
inline constexpr int32_t RovedConnectSettings = 310;
inline constexpr int32_t DirectorPlayer = 320;

// ClassIDs range from 0 to 326; the registry's tables are sized for this many.
inline constexpr int32_t kClassIDCount = 327;
} // namespace ClassID

// Transforms of either kind: a game object keeps exactly one, first in its list.
constexpr bool IsTransformClassID(int32_t classID)
{
    return classID == ClassID::Transform || classID == ClassID::RectTransform;
}
