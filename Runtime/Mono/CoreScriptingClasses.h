#pragma once

// The managed classes and methods the engine refers to by handle, looked up by
// name once the script assemblies load: CoreScriptingClasses from the engine
// assembly ("RovedEngine.dll"), CommonScriptingClasses from the class library
// ("mscorlib.dll"). Every other part reads these tables instead of looking names up.
// Required entries that are missing are reported; all missing entries stay null.

#include "Runtime/BaseClasses/ScriptingTypes.h"

// CLASS(field, namespace, class name, required)
// METHOD(field, namespace, class name, method name, required)
#define ROVED_CORE_SCRIPTING_ENTRIES(CLASS, METHOD)                                                                    \
    CLASS(animationCurve, "RovedEngine", "AnimationCurve", true)                                                       \
    CLASS(assemblyIsEditorAssembly, "RovedEngine", "AssemblyIsEditorAssembly", true)                                   \
    CLASS(assetBundleCreateRequest, "RovedEngine", "AssetBundleCreateRequest", true)                                   \
    CLASS(assetBundleRequest, "RovedEngine", "AssetBundleRequest", true)                                               \
    CLASS(asyncOperation, "RovedEngine", "AsyncOperation", true)                                                       \
    CLASS(bitStream, "RovedEngine", "BitStream", true)                                                                 \
    CLASS(component, "RovedEngine", "Component", true)                                                                 \
    CLASS(coroutine, "RovedEngine", "Coroutine", true)                                                                 \
    CLASS(genericMixerPlayable, "RovedEngine.Experimental.Director", "GenericMixerPlayable", true)                     \
    CLASS(scriptPlayable, "RovedEngine.Experimental.Director", "ScriptPlayable", true)                                 \
    CLASS(gradient, "RovedEngine", "Gradient", true)                                                                   \
    CLASS(hostData, "RovedEngine", "HostData", true)                                                                   \
    CLASS(adBannerView, "RovedEngine.iOS", "ADBannerView", true)                                                       \
    CLASS(adInterstitialAd, "RovedEngine.iOS", "ADInterstitialAd", true)                                               \
    CLASS(localNotification, "RovedEngine.iOS", "LocalNotification", true)                                             \
    CLASS(remoteNotification, "RovedEngine.iOS", "RemoteNotification", true)                                           \
    CLASS(iSerializationCallbackReceiver, "RovedEngine", "ISerializationCallbackReceiver", true)                       \
    CLASS(keyframe, "RovedEngine", "Keyframe", true)                                                                   \
    CLASS(monoBehaviour, "RovedEngine", "MonoBehaviour", true)                                                         \
    CLASS(networkMessageInfo, "RovedEngine", "NetworkMessageInfo", true)                                               \
    CLASS(networkPlayer, "RovedEngine", "NetworkPlayer", true)                                                         \
    CLASS(networkViewID, "RovedEngine", "NetworkViewID", true)                                                         \
    CLASS(object, "RovedEngine", "Object", true)                                                                       \
    CLASS(resourceRequest, "RovedEngine", "ResourceRequest", true)                                                     \
    CLASS(rpc, "RovedEngine", "RPC", true)                                                                             \
    CLASS(sceneManager, "RovedEngine.SceneManagement", "SceneManager", true)                                           \
    CLASS(scriptableObject, "RovedEngine", "ScriptableObject", true)                                                   \
    CLASS(formerlySerializedAsAttribute, "RovedEngine.Serialization", "FormerlySerializedAsAttribute", true)           \
    CLASS(serializeField, "RovedEngine", "SerializeField", true)                                                       \
    CLASS(serializePrivateVariables, "RovedEngine", "SerializePrivateVariables", true)                                 \
    CLASS(setupCoroutine, "RovedEngine", "SetupCoroutine", true)                                                       \
    CLASS(sharedBetweenAnimatorsAttribute, "RovedEngine", "SharedBetweenAnimatorsAttribute", true)                     \
    CLASS(gameCenterPlatform, "RovedEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", true)                    \
    CLASS(gcAchievementData, "RovedEngine.SocialPlatforms.GameCenter", "GcAchievementData", true)                      \
    CLASS(gcAchievementDescriptionData, "RovedEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData",      \
          true)                                                                                                        \
    CLASS(gcScoreData, "RovedEngine.SocialPlatforms.GameCenter", "GcScoreData", true)                                  \
    CLASS(gcUserProfileData, "RovedEngine.SocialPlatforms.GameCenter", "GcUserProfileData", true)                      \
    CLASS(stateMachineBehaviour, "RovedEngine", "StateMachineBehaviour", true)                                         \
    CLASS(rovedException, "RovedEngine", "RovedException", true)                                                       \
    CLASS(waitForEndOfFrame, "RovedEngine", "WaitForEndOfFrame", true)                                                 \
    CLASS(waitForFixedUpdate, "RovedEngine", "WaitForFixedUpdate", true)                                               \
    CLASS(waitForSeconds, "RovedEngine", "WaitForSeconds", true)                                                       \
    CLASS(underscoreAndroidJNIHelper, "RovedEngine", "_AndroidJNIHelper", false)                                       \
    CLASS(androidJNIHelper, "RovedEngine", "AndroidJNIHelper", false)                                                  \
    CLASS(animator, "RovedEngine", "Animator", false)                                                                  \
    CLASS(boneWeight, "RovedEngine", "BoneWeight", false)                                                              \
    CLASS(bounds, "RovedEngine", "Bounds", false)                                                                      \
    CLASS(cacheIndex, "RovedEngine", "CacheIndex", false)                                                              \
    CLASS(camera, "RovedEngine", "Camera", false)                                                                      \
    CLASS(color, "RovedEngine", "Color", false)                                                                        \
    CLASS(color32, "RovedEngine", "Color32", false)                                                                    \
    CLASS(display, "RovedEngine", "Display", false)                                                                    \
    CLASS(playable, "RovedEngine.Experimental.Director", "Playable", false)                                            \
    CLASS(gradientAlphaKey, "RovedEngine", "GradientAlphaKey", false)                                                  \
    CLASS(gradientColorKey, "RovedEngine", "GradientColorKey", false)                                                  \
    CLASS(hideInInspector, "RovedEngine", "HideInInspector", false)                                                    \
    CLASS(imageEffectOpaque, "RovedEngine", "ImageEffectOpaque", false)                                                \
    CLASS(imageEffectTransformsToLDR, "RovedEngine", "ImageEffectTransformsToLDR", false)                              \
    CLASS(onDemandResourcesRequest, "RovedEngine.iOS", "OnDemandResourcesRequest", false)                              \
    CLASS(layerMask, "RovedEngine", "LayerMask", false)                                                                \
    CLASS(lod, "RovedEngine", "LOD", false)                                                                            \
    CLASS(matrix4x4, "RovedEngine", "Matrix4x4", false)                                                                \
    CLASS(proceduralPropertyDescription, "RovedEngine", "ProceduralPropertyDescription", false)                        \
    CLASS(quaternion, "RovedEngine", "Quaternion", false)                                                              \
    CLASS(rect, "RovedEngine", "Rect", false)                                                                          \
    CLASS(rectOffset, "RovedEngine", "RectOffset", false)                                                              \
    CLASS(commandBuffer, "RovedEngine.Rendering", "CommandBuffer", false)                                              \
    CLASS(graphicsDeviceType, "RovedEngine.Rendering", "GraphicsDeviceType", false)                                    \
    CLASS(reflectionProbeBlendInfo, "RovedEngine.Rendering", "ReflectionProbeBlendInfo", false)                        \
    CLASS(sphericalHarmonicsL2, "RovedEngine.Rendering", "SphericalHarmonicsL2", false)                                \
    CLASS(renderTexture, "RovedEngine", "RenderTexture", false)                                                        \
    CLASS(resolution, "RovedEngine", "Resolution", false)                                                              \
    CLASS(vector2, "RovedEngine", "Vector2", false)                                                                    \
    CLASS(vector3, "RovedEngine", "Vector3", false)                                                                    \
    CLASS(vector4, "RovedEngine", "Vector4", false)                                                                    \
    CLASS(www, "RovedEngine", "WWW", false)                                                                            \
    METHOD(applicationCallLogCallback, "RovedEngine", "Application", "CallLogCallback", true)                          \
    METHOD(attributeHelperEngineCheckIsEditorScript, "RovedEngine", "AttributeHelperEngine", "CheckIsEditorScript",    \
           true)                                                                                                       \
    METHOD(attributeHelperEngineGetParentTypeDisallowingMultipleInclusion, "RovedEngine", "AttributeHelperEngine",     \
           "GetParentTypeDisallowingMultipleInclusion", true)                                                          \
    METHOD(attributeHelperEngineGetRequiredComponents, "RovedEngine", "AttributeHelperEngine",                         \
           "GetRequiredComponents", true)                                                                              \
    METHOD(audioSettingsInvokeOnAudioConfigurationChanged, "RovedEngine", "AudioSettings",                             \
           "InvokeOnAudioConfigurationChanged", true)                                                                  \
    METHOD(cameraFireOnPostRender, "RovedEngine", "Camera", "FireOnPostRender", true)                                  \
    METHOD(cameraFireOnPreCull, "RovedEngine", "Camera", "FireOnPreCull", true)                                        \
    METHOD(cameraFireOnPreRender, "RovedEngine", "Camera", "FireOnPreRender", true)                                    \
    METHOD(cullingGroupSendEvents, "RovedEngine", "CullingGroup", "SendEvents", true)                                  \
    METHOD(displayFireDisplaysUpdated, "RovedEngine", "Display", "FireDisplaysUpdated", true)                          \
    METHOD(displayRecreateDisplayList, "RovedEngine", "Display", "RecreateDisplayList", true)                          \
    METHOD(adBannerViewFireBannerFailedToLoad, "RovedEngine.iOS", "ADBannerView", "FireBannerFailedToLoad", true)      \
    METHOD(adBannerViewFireBannerWasClicked, "RovedEngine.iOS", "ADBannerView", "FireBannerWasClicked", true)          \
    METHOD(adBannerViewFireBannerWasLoaded, "RovedEngine.iOS", "ADBannerView", "FireBannerWasLoaded", true)            \
    METHOD(adInterstitialAdFireInterstitialWasLoaded, "RovedEngine.iOS", "ADInterstitialAd",                           \
           "FireInterstitialWasLoaded", true)                                                                          \
    METHOD(adInterstitialAdFireInterstitialWasViewed, "RovedEngine.iOS", "ADInterstitialAd",                           \
           "FireInterstitialWasViewed", true)                                                                          \
    METHOD(rectTransformSendReapplyDrivenProperties, "RovedEngine", "RectTransform", "SendReapplyDrivenProperties",    \
           true)                                                                                                       \
    METHOD(sceneManagerInternalActiveSceneChanged, "RovedEngine.SceneManagement", "SceneManager",                      \
           "Internal_ActiveSceneChanged", true)                                                                        \
    METHOD(sceneManagerInternalSceneLoaded, "RovedEngine.SceneManagement", "SceneManager", "Internal_SceneLoaded",     \
           true)                                                                                                       \
    METHOD(sceneManagerInternalSceneUnloaded, "RovedEngine.SceneManagement", "SceneManager", "Internal_SceneUnloaded", \
           true)                                                                                                       \
    METHOD(sendMouseEventsDoSendMouseEvents, "RovedEngine", "SendMouseEvents", "DoSendMouseEvents", true)              \
    METHOD(sendMouseEventsSetMouseMoved, "RovedEngine", "SendMouseEvents", "SetMouseMoved", true)                      \
    METHOD(setupCoroutineInvokeMember, "RovedEngine", "SetupCoroutine", "InvokeMember", true)                          \
    METHOD(setupCoroutineInvokeMoveNext, "RovedEngine", "SetupCoroutine", "InvokeMoveNext", true)                      \
    ROVED_GAME_CENTER_METHODS(METHOD)                                                                                  \
    METHOD(stackTraceUtilityExtractStackTrace, "RovedEngine", "StackTraceUtility", "ExtractStackTrace", true)          \
    METHOD(stackTraceUtilityPostprocessStacktrace, "RovedEngine", "StackTraceUtility", "PostprocessStacktrace", true)  \
    METHOD(stackTraceUtilityExtractStringFromExceptionInternal, "RovedEngine", "StackTraceUtility",                    \
           "ExtractStringFromExceptionInternal", true)                                                                 \
    METHOD(stackTraceUtilitySetProjectFolder, "RovedEngine", "StackTraceUtility", "SetProjectFolder", true)            \
    METHOD(unhandledExceptionHandlerRegisterUECatcher, "RovedEngine", "UnhandledExceptionHandler",                     \
           "RegisterUECatcher", true)                                                                                  \
    METHOD(iSerializationCallbackReceiverOnAfterDeserialize, "RovedEngine", "ISerializationCallbackReceiver",          \
           "OnAfterDeserialize", false)                                                                                \
    METHOD(iSerializationCallbackReceiverOnBeforeSerialize, "RovedEngine", "ISerializationCallbackReceiver",           \
           "OnBeforeSerialize", false)

#define ROVED_GAME_CENTER_METHOD(METHOD, name)                                                                         \
    METHOD(gameCenterPlatform##name, "RovedEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", #name, true)
#define ROVED_GAME_CENTER_METHODS(METHOD)                                                                              \
    ROVED_GAME_CENTER_METHOD(METHOD, AchievementCallbackWrapper)                                                       \
    ROVED_GAME_CENTER_METHOD(METHOD, AuthenticateCallbackWrapper)                                                      \
    ROVED_GAME_CENTER_METHOD(METHOD, ClearAchievementDescriptions)                                                     \
    ROVED_GAME_CENTER_METHOD(METHOD, ClearFriends)                                                                     \
    ROVED_GAME_CENTER_METHOD(METHOD, ClearUsers)                                                                       \
    ROVED_GAME_CENTER_METHOD(METHOD, LeaderboardCallbackWrapper)                                                       \
    ROVED_GAME_CENTER_METHOD(METHOD, PopulateLocalUser)                                                                \
    ROVED_GAME_CENTER_METHOD(METHOD, ProgressCallbackWrapper)                                                          \
    ROVED_GAME_CENTER_METHOD(METHOD, SafeSetUserImage)                                                                 \
    ROVED_GAME_CENTER_METHOD(METHOD, ScoreCallbackWrapper)                                                             \
    ROVED_GAME_CENTER_METHOD(METHOD, ScoreLoaderCallbackWrapper)                                                       \
    ROVED_GAME_CENTER_METHOD(METHOD, SetAchievementDescription)                                                        \
    ROVED_GAME_CENTER_METHOD(METHOD, SetAchievementDescriptionImage)                                                   \
    ROVED_GAME_CENTER_METHOD(METHOD, SetFriendImage)                                                                   \
    ROVED_GAME_CENTER_METHOD(METHOD, SetFriends)                                                                       \
    ROVED_GAME_CENTER_METHOD(METHOD, SetUser)                                                                          \
    ROVED_GAME_CENTER_METHOD(METHOD, SetUserImage)                                                                     \
    ROVED_GAME_CENTER_METHOD(METHOD, TriggerAchievementDescriptionCallback)                                            \
    ROVED_GAME_CENTER_METHOD(METHOD, TriggerFriendsCallbackWrapper)                                                    \
    ROVED_GAME_CENTER_METHOD(METHOD, TriggerResetAchievementCallback)                                                  \
    ROVED_GAME_CENTER_METHOD(METHOD, TriggerUsersCallbackWrapper)

struct CoreScriptingClasses
{
#define ROVED_CLASS_FIELD(field, nameSpace, name, required) ScriptingClassPtr field = nullptr;
#define ROVED_METHOD_FIELD(field, nameSpace, className, methodName, required) ScriptingMethodPtr field = nullptr;
    ROVED_CORE_SCRIPTING_ENTRIES(ROVED_CLASS_FIELD, ROVED_METHOD_FIELD)
#undef ROVED_CLASS_FIELD
#undef ROVED_METHOD_FIELD
};

// The record, built on first use (its rebuild and clear functions registered then).
const CoreScriptingClasses& GetCoreScriptingClasses();
// The current record, or null when none is built.
const CoreScriptingClasses* GetCoreScriptingClassesIfBuilt();
// The rebuild function: a new record, filled in lookup order, made current unless
// the current one holds the same; a replaced record stays readable (other threads
// may hold it) until the clear.
void BuildCoreScriptingClasses();
// The clear function: frees the current record and those replaced before it.
void FreeCoreScriptingClasses();

// The class library's classes the engine uses (kept by the script manager).
struct CommonScriptingClasses
{
    ScriptingImagePtr engineAssembly = nullptr;
    ScriptingClassPtr iEnumerator = nullptr;
    ScriptingClassPtr object = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr int32 = nullptr;
    ScriptingClassPtr floatSingle = nullptr;
    ScriptingClassPtr floatDouble = nullptr;
    ScriptingClassPtr byte = nullptr;
    ScriptingClassPtr character = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uint16 = nullptr;
    ScriptingClassPtr uint32 = nullptr;
    ScriptingClassPtr int16 = nullptr;
    ScriptingClassPtr int64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr hashtable = nullptr;
    ScriptingClassPtr arrayList = nullptr;
    ScriptingClassPtr iList = nullptr;
    ScriptingClassPtr iDictionary = nullptr;
    ScriptingClassPtr dateTime = nullptr;
    ScriptingMethodPtr iEnumeratorMoveNext = nullptr;
    ScriptingMethodPtr iEnumeratorCurrent = nullptr;
    ScriptingMethodPtr iDisposableDispose = nullptr;
    ScriptingClassPtr systemEnum = nullptr;
    ScriptingClassPtr floatSingleArray = nullptr;
};

// Runs the class-cache rebuild callbacks, then fills the record (the script
// manager, once its assemblies are open).
void BuildCommonScriptingClasses(CommonScriptingClasses& record);
// Fills the record in table order from the classes as they are. The rebuild
// callbacks free the records others may hold (the core record among them), so
// only a change of assemblies may run them.
void FillCommonScriptingClasses(CommonScriptingClasses& record);
