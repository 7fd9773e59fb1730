// The classes of the engine assembly, "RovedEngine.dll", in declaration order.

#include "Managed/Engine/iPhone/AdTypes.h"
#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Utilities/AnimationCurve.h"
#include "Managed/Engine/Animation/Animator.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/AssetBundles/AssetBundle.h"
#include "Managed/Engine/Loading/AsyncOperation.h"
#include "Managed/Engine/Mono/AttributeHelperEngine.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/GI/GlobalIllumination.h"
#include "Managed/Engine/Lighting/Light.h"
#include "Managed/Engine/UI/Canvas.h"
#include "Managed/Engine/Geometry/Bounds.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/BaseClasses/Component.h"
#include "Managed/Engine/BaseClasses/ComponentAttributes.h"
#include "Managed/Engine/Physics/ControllerColliderHit.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/Mono/DataOnlyAttributes.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/DelegateCompat.h"
#include "Managed/Engine/Graphics/DeviceQueries.h"
#include "Managed/Engine/iPhone/Display.h"
#include "Managed/Engine/Math/FloatLimits.h"
#include "Managed/Engine/IMGUI/Event.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/Engine/IMGUI/GUI.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Managed/Engine/IMGUI/GUILayout.h"
#include "Managed/Engine/IMGUI/GUISkin.h"
#include "Managed/Engine/IMGUI/GUIStyle.h"
#include "Managed/Engine/iPhone/GameCenterPlatform.h"
#include "Managed/Engine/iPhone/GameCenterRecords.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Utilities/Gradient.h"
#include "Managed/Engine/Rendering/Graphics.h"
#include "Managed/Engine/Utilities/Hash128.h"
#include "Managed/Engine/Networking/HostData.h"
#include "Managed/Engine/iPhone/Notifications.h"
#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Utilities/Keyframe.h"
#include "Managed/Engine/BaseClasses/LayerMask.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Managed/Engine/Camera/SendMouseEvents.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Director/Playable.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/NativeRefBase.h"
#include "Managed/Engine/Networking/Network.h"
#include "Managed/Engine/BaseClasses/Object.h"
#include "Managed/Engine/IMGUI/ObjectStack.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/Engine/Utilities/Random.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Managed/Engine/Geometry/Ray.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/RectOffset.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/UI/RectTransformUtility.h"
#include "Managed/Engine/Textures/RenderTexture.h"
#include "Managed/Engine/Camera/Renderer.h"
#include "Managed/Engine/Loading/Resources.h"
#include "Managed/Engine/SceneManager/SceneManager.h"
#include "Managed/Engine/Graphics/Screen.h"
#include "Managed/Engine/Mono/ScriptableObject.h"
#include "Managed/Engine/Serialize/SerializationCallbackReceiver.h"
#include "Managed/Engine/Mono/SetupCoroutine.h"
#include "Managed/Engine/Shaders/Shader.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/Engine/Sprites/SpriteRenderer.h"
#include "Managed/Engine/Mono/StackTraceUtility.h"
#include "Managed/Engine/Animation/StateMachineBehaviour.h"
#include "Managed/Engine/Graphics/SystemInfo.h"
#include "Managed/Engine/Mono/TextAsset.h"
#include "Managed/Engine/TextRendering/TextGenerator.h"
#include "Managed/Engine/Textures/Texture.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/Engine/Input/TouchScreenKeyboard.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Managed/Engine/UI/UIRecords.h"
#include "Managed/Engine/Mono/UnhandledExceptionHandler.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/WebRequest/WWW.h"
#include "Managed/Engine/WebRequest/WebRequest.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
// Hands the builder the types that make up the engine assembly: classes, value types, enumerations
// and delegates alike. To extend the assembly, include the header of the new type above and add an
// entry to the chain. A type nested in another is attached by its owner instead, as RectTransform
// does with its ReapplyDrivenPropertiesHandler, which has no entry here. The function has internal
// linkage, so code elsewhere reaches it only through the pointer stored in kRovedEngineAssembly.
void DescribeRovedEngineAssembly(AssemblyBuilder& assembly)
{
    // The chain is one expression whose calls run from top to bottom, so the order of the lines is
    // the order in which the builder receives the types. Transform comes before RectTransform, and
    // Texture before RenderTexture, so these bases are added ahead of the classes derived from
    // them. Signatures can still name a type added further down: Graphics comes before
    // RenderTexture, which its Blit methods take. Each RovedAction with different arguments is a
    // separate C++ type, so the three forms that involve scenes have an entry each; another
    // combination of arguments would need its own.
    assembly.Add<Object>()
        .Add<HideFlags>()
        .Add<Mathf>()
        .Add<Vector2>()
        .Add<Vector3>()
        .Add<Vector4>()
        .Add<Quaternion>()
        .Add<Matrix4x4>()
        .Add<Color>()
        .Add<Color32>()
        .Add<Bounds>()
        .Add<Rect>()
        .Add<Ray>()
        .Add<InfiniteSurface>()
        .Add<LayerMask>()
        .Add<Hash128>()
        .Add<Random>()
        .Add<SendMessageOptions>()
        .Add<Component>()
        .Add<Space>()
        .Add<SystemLanguage>()
        .Add<Transform>()
        .Add<Behaviour>()
        .Add<MonoBehaviour>()
        .Add<GameObject>()
        .Add<Collider>()
        .Add<RaycastHit>()
        .Add<Physics>()
        .Add<Rigidbody>()
        .Add<CharacterController>()
        .Add<ControllerColliderHit>()
        .Add<ContactPoint>()
        .Add<Collision>()
        .Add<RaycastHit>()
        .Add<Physics>()
        .Add<Rigidbody2D>()
        .Add<Collider2D>()
        .Add<BoxCollider2D>()
        .Add<PolygonCollider2D>()
        .Add<ContactPoint2D>()
        .Add<Collision2D>()
        .Add<RaycastHit2D>()
        .Add<Physics2D>()
        .Add<HitInfo>()
        .Add<SendMouseEvents>()
        .Add<ComponentMenuAttribute>()
        .Add<SingleInstanceComponentAttribute>()
        .Add<RunsInEditModeAttribute>()
        .Add<ScriptableObject>()
        .Add<StateMachineBehaviour>()
        .Add<YieldInstructionBase>()
        .Add<YieldBase>()
        .Add<Coroutine>()
        .Add<WaitForSeconds>()
        .Add<WaitForFixedUpdate>()
        .Add<WaitForEndOfFrame>()
        .Add<PollingYieldInstruction>()
        .Add<CustomYield>()
        .Add<WaitForRealSeconds>()
        .Add<AsyncOperation>()
        .Add<AssetBundleCreateRequest>()
        .Add<AssetBundleRequest>()
        .Add<AssetBundle>()
        .Add<AssetBundleManifest>()
        .Add<Caching>()
        .Add<ThreadPriority>()
        .Add<WWW>()
        .Add<WebCodec>()
        .Add<WebForm>()
        .Add<AudioType>()
        .Add<AudioClip>()
        .Add<AudioSettings>()
        .Add<AudioSource>()
        .Add<Networking::DownloadHandler>()
        .Add<Networking::DownloadHandlerBuffer>()
        .Add<Networking::DownloadHandlerTexture>()
        .Add<Networking::DownloadHandlerAssetBundle>()
        .Add<Networking::DownloadHandlerAudioClip>()
        .Add<Networking::UploadHandler>()
        .Add<Networking::UploadHandlerRaw>()
        .Add<Networking::IFormSection>()
        .Add<Networking::RovedWebRequest>()
        .Add<Resources>()
        .Add<ResourceRequest>()
        .Add<SceneManagement::Scene>()
        .Add<SceneManagement::LoadSceneMode>()
        .Add<Events::RovedAction<SceneManagement::Scene>>()
        .Add<Events::RovedAction<SceneManagement::Scene, SceneManagement::LoadSceneMode>>()
        .Add<Events::RovedAction<SceneManagement::Scene, SceneManagement::Scene>>()
        .Add<SceneManagement::SceneManager>()
        .Add<Screen>()
        .Add<DisplaysUpdatedCallback>()
        .Add<Display>()
        .Add<iOS::AdEventHandler>()
        .Add<iOS::ADBannerView>()
        .Add<iOS::ADInterstitialAd>()
        .Add<iOS::CalendarUnit>()
        .Add<iOS::CalendarIdentifier>()
        .Add<iOS::LocalNotification>()
        .Add<iOS::RemoteNotification>()
        .Add<iOS::Device>()
        .Add<Profiler>()
        .Add<PlayerPrefs>()
        .Add<SetupCoroutine>()
        .Add<UnhandledExceptionHandler>()
        .Add<StackTraceUtility>()
        .Add<LogType>()
        .Add<ILogOutput>()
        .Add<IScriptLogger>()
        .Add<DebugLogHandler>()
        .Add<ScriptLogger>()
        .Add<Debug>()
        .Add<Application>()
        .Add<AttributeHelperEngine>()
        .Add<Touch>()
        .Add<Input>()
        .Add<Handheld>()
        .Add<IMECompositionMode>()
        .Add<FullScreenMovieControlMode>()
        .Add<FullScreenMovieScalingMode>()
        .Add<iOS::ActivityIndicatorKind>()
        .Add<TouchScreenKeyboardType>()
        .Add<TouchScreenKeyboard_InternalConstructorHelperArguments>()
        .Add<TouchScreenKeyboard>()
        .Add<Time>()
        .Add<AssemblyIsEditorAssembly>()
        .Add<DefaultArgumentTextAttribute>()
        .Add<DocsExclusionAttribute>()
        .Add<RovedException>()
        .Add<HideInInspector>()
        .Add<ImageEffectOpaque>()
        .Add<ImageEffectTransformsToLDR>()
        .Add<StructAlignmentAttribute>()
        .Add<InspectorPropertyAttribute>()
        .Add<InspectorRangeAttribute>()
        .Add<RequiresComponentsAttribute>()
        .Add<RequiredComponentAttribute>()
        .Add<SerializeField>()
        .Add<SerializePrivateVariables>()
        .Add<SharedBetweenAnimatorsAttribute>()
        .Add<RPC>()
        .Add<Serialization::FormerlySerializedAsAttribute>()
        .Add<ISerializationCallbackReceiver>()
        .Add<ListenerArgumentKind>()
        .Add<ListenerCallState>()
        .Add<EventCallback>()
        .Add<ListenerArguments>()
        .Add<SerializedListener>()
        .Add<SerializedListenerGroup>()
        .Add<EventCallBase>()
        .Add<EventCall>()
        .Add<EventCallList>()
        .Add<PersistentEventBase>()
        .Add<PersistentEvent>()
        .Add<InspectorTooltipAttribute>()
        .Add<InspectorSpaceAttribute>()
        .Add<InspectorIntPairAttribute>()
        .Add<TypeRuleAttribute>()
        .Add<DirectInternalCallAttribute>()
        .Add<WritableArgumentAttribute>()
        .Add<EngineInterfaceMemberAttribute>()
        .Add<NativeRefBase>()
        .Add<FloatLimits>()
        .Add<UICharInfo>()
        .Add<UILineInfo>()
        .Add<UIVertex>()
        .Add<FontStyle>()
        .Add<CharacterInfo>()
        .Add<Font>()
        .Add<TextAnchor>()
        .Add<VerticalWrapMode>()
        .Add<HorizontalWrapMode>()
        .Add<TextGenerationSettings>()
        .Add<TextGenerator>()
        .Add<StringFormatting>()
        .Add<DelegateCompat>()
        .Add<ObjectStack>()
        .Add<SystemInfo>()
        .Add<TextAsset>()
        .Add<Shader>()
        .Add<Material>()
        .Add<MaterialPropertyBlock>()
        .Add<Internal_DrawMeshMatrixArguments>()
        .Add<Graphics>()
        .Add<GL>()
        .Add<Gizmos>()
        .Add<Texture>()
        .Add<TextureFormat>()
        .Add<FilterMode>()
        .Add<TextureWrapMode>()
        .Add<Texture2D>()
        .Add<RenderTextureFormat>()
        .Add<RenderTextureReadWrite>()
        .Add<RenderTexture>()
        .Add<QualitySettings>()
        .Add<HostData>()
        .Add<NetworkPlayer>()
        .Add<NetworkViewID>()
        .Add<NetworkMessageInfo>()
        .Add<NetworkView>()
        .Add<BitStream>()
        .Add<SocialPlatforms::GameCenter::GcUserProfileData>()
        .Add<SocialPlatforms::GameCenter::GcAchievementDescriptionData>()
        .Add<SocialPlatforms::GameCenter::GcAchievementData>()
        .Add<SocialPlatforms::GameCenter::GcScoreData>()
        .Add<SocialPlatforms::Impl::SocialUserProfile>()
        .Add<SocialPlatforms::Impl::SocialLocalUser>()
        .Add<SocialPlatforms::Impl::SocialAchievement>()
        .Add<SocialPlatforms::Impl::SocialAchievementDescription>()
        .Add<SocialPlatforms::Impl::SocialScore>()
        .Add<SocialPlatforms::Impl::ScoreRange>()
        .Add<SocialPlatforms::Impl::SocialLeaderboard>()
        .Add<SocialPlatforms::GameCenter::GcLeaderboard>()
        .Add<SocialPlatforms::GameCenter::GameCenterPlatform>()
        .Add<HumanBoneLimit>()
        .Add<HumanBone>()
        .Add<SkeletonBone>()
        .Add<Keyframe>()
        .Add<AnimationCurve>()
        .Add<Gradient>()
        .Add<RectOffset>()
        .Add<EventType>()
        .Add<Event>()
        .Add<ImagePosition>()
        .Add<TextClipping>()
        .Add<GUIContent>()
        .Add<Internal_DrawArguments>()
        .Add<Internal_DrawWithTextSelectionArguments>()
        .Add<GUIStyleState>()
        .Add<GUIStyle>()
        .Add<GUISettings>()
        .Add<GUISkin>()
        .Add<GUIExitException>()
        .Add<GUITargetAttribute>()
        .Add<SliderState>()
        .Add<GuiTextEditState>()
        .Add<GUIUtility>()
        .Add<GUI>()
        .Add<GUIClip>()
        .Add<GUILayoutConstraint>()
        .Add<GUILayoutCell>()
        .Add<GUILayoutStrip>()
        .Add<GUIScrollStrip>()
        .Add<GUILayoutState>()
        .Add<GUILayoutUtility>()
        .Add<GUIElement>()
        .Add<GUIText>()
        .Add<GUITexture>()
        .Add<GUILayer>()
        .Add<RectTransform>()
        .Add<RectTransformDriveTracker>()
        .Add<RectTransformUtility>()
        .Add<CombineInstance>()
        .Add<Mesh>()
        .Add<QueryTriggerInteraction>()
        .Add<CameraEventCallback>()
        .Add<Camera>()
        .Add<Light>()
        .Add<DynamicGI>()
        .Add<LightProbes>()
        .Add<Renderer>()
        .Add<CullingStateEvent>()
        .Add<CullingStateCallback>()
        .Add<CullingGroup>()
        .Add<Sprite>()
        .Add<Sprites::DataUtility>()
        .Add<SpriteRenderer>()
        .Add<PlayMode>()
        .Add<AnimationState>()
        .Add<AnimatorStateInfo>()
        .Add<AnimatorClipInfo>()
        .Add<AnimatorTransitionInfo>()
        .Add<AnimationEvent>()
        .Add<Animation>()
        .Add<RuntimeAnimatorController>()
        .Add<Animator>()
        .Add<Experimental::Director::PlayState>()
        .Add<Experimental::Director::Playable>()
        .Add<Experimental::Director::Playables>()
        .Add<Experimental::Director::AnimationPlayableInputs>()
        .Add<Experimental::Director::AnimationPlayable>()
        .Add<Experimental::Director::AnimatorControllerPlayable>()
        .Add<Experimental::Director::AnimationClipPlayable>()
        .Add<Experimental::Director::AnimationMixerPlayable>()
        .Add<Experimental::Director::AnimationLayerMixerPlayable>()
        .Add<Experimental::Director::ScriptPlayable>()
        .Add<Experimental::Director::DirectorFrameData>()
        .Add<Experimental::Director::CustomAnimationPlayable>()
        .Add<Experimental::Director::GenericMixerPlayable>()
        .Add<SortingLayer>()
        .Add<IRaycastLocationFilter>()
        .Add<Canvas>()
        .Add<CanvasGroup>()
        .Add<CanvasRenderer>();
}
} // namespace

// Ties the assembly's file name to the function that fills it. The name carries the .dll suffix,
// unlike the plain RovedEngine namespace that the class descriptions use, so the two strings are
// not interchangeable. What is stored is the address of the function, which needs an
// AssemblyBuilder from its caller before it can add any type.
const AssemblyDefinition kRovedEngineAssembly{"RovedEngine.dll", &DescribeRovedEngineAssembly};
} // namespace RovedEngine
