// The classes of the engine assembly, "RovedEngine.dll", in declaration order.

#include "Managed/Engine/AdTypes.h"
#include "Managed/Engine/Animation.h"
#include "Managed/Engine/AnimationCurve.h"
#include "Managed/Engine/Animator.h"
#include "Managed/Engine/Application.h"
#include "Managed/Engine/AssetBundle.h"
#include "Managed/Engine/AsyncOperation.h"
#include "Managed/Engine/AttributeHelperEngine.h"
#include "Managed/Engine/AudioClip.h"
#include "Managed/Engine/AudioSource.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/Behaviour.h"
#include "Managed/Engine/GlobalIllumination.h"
#include "Managed/Engine/Light.h"
#include "Managed/Engine/Canvas.h"
#include "Managed/Engine/Bounds.h"
#include "Managed/Engine/Camera.h"
#include "Managed/Engine/Color.h"
#include "Managed/Engine/Component.h"
#include "Managed/Engine/ComponentAttributes.h"
#include "Managed/Engine/ControllerColliderHit.h"
#include "Managed/Engine/Coroutine.h"
#include "Managed/Engine/DataOnlyAttributes.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/DelegateCompat.h"
#include "Managed/Engine/DeviceQueries.h"
#include "Managed/Engine/Display.h"
#include "Managed/Engine/FloatLimits.h"
#include "Managed/Engine/Event.h"
#include "Managed/Engine/Font.h"
#include "Managed/Engine/GUI.h"
#include "Managed/Engine/GUIElement.h"
#include "Managed/Engine/GUILayout.h"
#include "Managed/Engine/GUISkin.h"
#include "Managed/Engine/GUIStyle.h"
#include "Managed/Engine/GameCenterPlatform.h"
#include "Managed/Engine/GameCenterRecords.h"
#include "Managed/Engine/GameObject.h"
#include "Managed/Engine/Gradient.h"
#include "Managed/Engine/Graphics.h"
#include "Managed/Engine/Hash128.h"
#include "Managed/Engine/HostData.h"
#include "Managed/Engine/Notifications.h"
#include "Managed/Engine/Input.h"
#include "Managed/Engine/Keyframe.h"
#include "Managed/Engine/LayerMask.h"
#include "Managed/Engine/Mathf.h"
#include "Managed/Engine/Matrix4x4.h"
#include "Managed/Engine/Mesh.h"
#include "Managed/Engine/Physics.h"
#include "Managed/Engine/Physics2D.h"
#include "Managed/Engine/SendMouseEvents.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Playable.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/NativeRefBase.h"
#include "Managed/Engine/Network.h"
#include "Managed/Engine/Object.h"
#include "Managed/Engine/ObjectStack.h"
#include "Managed/Engine/PersistentEvent.h"
#include "Managed/Engine/Random.h"
#include "Managed/Engine/Physics.h"
#include "Managed/Engine/Ray.h"
#include "Managed/Engine/Rect.h"
#include "Managed/Engine/RectOffset.h"
#include "Managed/Engine/RectTransform.h"
#include "Managed/Engine/RectTransformUtility.h"
#include "Managed/Engine/RenderTexture.h"
#include "Managed/Engine/Renderer.h"
#include "Managed/Engine/Resources.h"
#include "Managed/Engine/SceneManager.h"
#include "Managed/Engine/Screen.h"
#include "Managed/Engine/ScriptableObject.h"
#include "Managed/Engine/SerializationCallbackReceiver.h"
#include "Managed/Engine/SetupCoroutine.h"
#include "Managed/Engine/Shader.h"
#include "Managed/Engine/Sprite.h"
#include "Managed/Engine/SpriteRenderer.h"
#include "Managed/Engine/StackTraceUtility.h"
#include "Managed/Engine/StateMachineBehaviour.h"
#include "Managed/Engine/SystemInfo.h"
#include "Managed/Engine/TextAsset.h"
#include "Managed/Engine/TextGenerator.h"
#include "Managed/Engine/Texture.h"
#include "Managed/Engine/Texture2D.h"
#include "Managed/Engine/TouchScreenKeyboard.h"
#include "Managed/Engine/Transform.h"
#include "Managed/Engine/UIRecords.h"
#include "Managed/Engine/UnhandledExceptionHandler.h"
#include "Managed/Engine/Vector2.h"
#include "Managed/Engine/WWW.h"
#include "Managed/Engine/WebRequest.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
void DescribeRovedEngineAssembly(AssemblyBuilder& assembly)
{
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

const AssemblyDefinition kRovedEngineAssembly{"RovedEngine.dll", &DescribeRovedEngineAssembly};
} // namespace RovedEngine
