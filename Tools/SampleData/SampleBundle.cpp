#include "Tools/SampleData/SampleBundle.h"

#include "Tools/SampleData/BuiltinResources.h"
#include "Tools/SampleData/SampleMovie.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SampleData/SampleSounds.h"

#include "External/Foundation/NSBundle.h"
#include "External/Foundation/PropertyText.h"
#include "Game/App/AppAssembly.h"
#include "Game/Sample/Die.h"
#include "Game/Sample/SkyTaps.h"
#include "Game/Sample/QuadDrawer.h"
#include "Game/Sample/SampleScripts.h"
#include "Game/Sample/GuiOverlay.h"
#include "Game/Sample/GILamp.h"
#include "Game/Sample/Moon.h"
#include "Game/Sample/TextDrawer.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CloudServices/RovedConnectSettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace
{
std::vector<int32_t>& BundleGraphicsAPIs()
{
    static std::vector<int32_t> apis;
    return apis;
}

int32_t& BundleBackgroundBehavior()
{
    static int32_t behavior = 0;
    return behavior;
}
} // namespace

void SetBundleGraphicsAPIs(std::vector<int32_t> apis)
{
    BundleGraphicsAPIs() = std::move(apis);
}

void SetBundleBackgroundBehavior(int32_t behavior)
{
    BundleBackgroundBehavior() = behavior;
}

namespace
{
constexpr const char kManagersFile[] = "globalgamemanagers";
constexpr const char kManagerAssetsFile[] = "globalgamemanagers.assets";
// The script assets' places in the manager assets: the first, then one after another.
constexpr int64_t kFirstScriptLocalID = 2;

// Whether level0 stores type trees (players read their own layout without them).
bool gSceneTypeTrees = false;

// Whether the bundle is the sample's visual novel instead of the engine's sample.
bool gSampleNovel = false;
// Whether the engine's sample drops its die.
bool gSamplePhysics = false;

// Texts the resource folders hold (path without extension, text), stored in the
// manager assets after the scripts; only the sample has them.
const std::vector<std::pair<std::string, std::string>>* gResourceTexts = nullptr;
// Sounds the resource folders hold, stored after the texts; their files' bytes
// lie one after another in the resource file beside the manager assets.
const std::vector<SampleSound>* gResourceSounds = nullptr;
constexpr int64_t kFirstResourceLocalID = 1000;
// Picture files the resource folders hold (path without extension, the PNG or
// JPEG bytes), stored as text assets in a file of their own: the player reads
// that file an object at a time, when the story asks for a picture, rather
// than whole at start-up as it reads the manager assets.
const std::vector<std::pair<std::string, std::string>>* gResourcePictures = nullptr;
constexpr const char kPictureAssetsFile[] = "resources.assets";
BundleResourceMaker gResourceObjects;
bool gPortrait = false;
std::vector<std::string> gLogFileOnlyScripts;
std::string gBundleIdentifier;

std::string BundleIdentifier()
{
    return gBundleIdentifier.empty() ? std::string(kSampleBundleIdentifier) : gBundleIdentifier;
}
constexpr const char kSoundResourceFile[] = "resources.resource";

// A resource object with the path the resource folders list it under.
struct BundleResource
{
    std::string path;
    Object* object;
    bool inPictureFile = false; // else in the manager assets
};

// The other files refer to the scripts in the manager assets; the file's index
// of the manager assets.
int32_t ReferenceScripts(FixtureFileBuilder& file, const std::vector<MonoScript*>& scripts)
{
    const int32_t managerAssets = file.AddExternal(kManagerAssetsFile);
    for (size_t i = 0; i < scripts.size(); ++i)
        file.ReferenceAsExternal(*scripts[i], managerAssets, kFirstScriptLocalID + int64_t(i));
    return managerAssets;
}

// A global manager stored where the player looks for the manager of its slot.
template <class T> T* AddManager(FixtureFileBuilder& file, int32_t slot)
{
    return file.Add<T>(int64_t(slot) + 1);
}

// The default current level, "Fantastic", forces anisotropic filtering of nine
// samples and more onto every filtered texture and asks for multisampling: a flat
// picture of magnified textures facing the camera gains nothing from either, and
// on a software rasteriser the forced filtering alone triples the cost of each
// drawn pixel. "Good" filters each texture as the texture asks.
void SelectSampleQualityLevel(QualitySettings& quality)
{
    for (size_t level = 0; level < quality.m_QualitySettings.size(); ++level)
        if (quality.m_QualitySettings[level].name == "Good")
            quality.m_CurrentQuality = int32_t(level);
}

bool WriteManagers(const std::string& dataFolder, const std::vector<EngineString>& assemblyNames,
                   const std::vector<MonoScript*>& scripts, const std::vector<BundleResource>& resources)
{
    FixtureFileBuilder managers;
    auto* player = AddManager<PlayerSettings>(managers, kPlayerSettingsSlot);
    player->m_ProductName = "Sample";
    player->m_BundleIdentifier = BundleIdentifier().c_str();
    // The sample's picture is flat: nothing in it is depth-tested against
    // anything drawn before it, so the screen needs no depth or stencil buffer
    // to clear and keep each frame.
    player->m_DisableDepthAndStencilBuffers = true;
    player->m_IOSAppInBackgroundBehavior = BundleBackgroundBehavior();
    AddManager<InputManager>(managers, kInputManagerSlot);
    AddManager<TagManager>(managers, kTagManagerSlot);
    AddBuiltinShadersToTable(managers, *AddManager<ScriptMapper>(managers, kScriptMapperSlot));
    auto* graphics = AddManager<GraphicsSettings>(managers, kGraphicsSettingsSlot);
    graphics->m_SpritesDefaultMaterial.instanceID = ReferenceBuiltinSpriteMaterial(managers);
    NameBuiltinRenderShaders(managers, *graphics);
    AddManager<AudioManager>(managers, kAudioManagerSlot);
    AddManager<TimeManager>(managers, kTimeManagerSlot);
    AddManager<DelayedCallManager>(managers, kDelayedCallManagerSlot);
    SelectSampleQualityLevel(*AddManager<QualitySettings>(managers, kQualitySettingsSlot));
    auto* resourceManager = AddManager<ResourceManager>(managers, kResourceManagerSlot);
    for (const BundleResource& resource : resources)
        resourceManager->GetContainer().emplace(ToLower(resource.path), PPtr<Object>(resource.object));
    AddManager<RuntimeInitializeOnLoadManager>(managers, kRuntimeInitializeOnLoadManagerSlot);
    AddManager<PhysicsManager>(managers, kPhysicsManagerSlot);
    AddManager<CloudWebServicesManager>(managers, kCloudWebServicesManagerSlot);
    // The sample has no cloud project id and leaves the cloud services off: the
    // player follows its session locally and sends nothing.
    AddManager<RovedConnectSettings>(managers, kRovedConnectSettingsSlot);
    AddManager<Physics2DSettings>(managers, kPhysics2DSettingsSlot);
    // The legacy multiplayer managers load with the others and stay idle.
    AddManager<NetworkManager>(managers, kNetworkManagerSlot);
    AddManager<MasterServerInterface>(managers, kMasterServerInterfaceSlot);

    auto* build = AddManager<BuildSettings>(managers, kBuildSettingsSlot);
    build->scenes = {kSampleScenePath};
    build->m_GraphicsAPIs.assign(BundleGraphicsAPIs().begin(), BundleGraphicsAPIs().end());
    // The sky takes taps as mouse messages (Sample.SkyTaps).
    build->usesOnMouseEvents = true;

    auto* manager = AddManager<MonoManager>(managers, kMonoManagerSlot);
    manager->SetAssemblyNames(assemblyNames);
    const int32_t managerAssets = ReferenceScripts(managers, scripts);
    const bool anyPicture = std::any_of(resources.begin(), resources.end(),
                                        [](const BundleResource& resource) { return resource.inPictureFile; });
    const int32_t pictureAssets = anyPicture ? managers.AddExternal(kPictureAssetsFile) : 0;
    for (size_t i = 0; i < resources.size(); ++i)
        managers.ReferenceAsExternal(*resources[i].object, resources[i].inPictureFile ? pictureAssets : managerAssets,
                                     kFirstResourceLocalID + int64_t(i));
    for (MonoScript* script : scripts)
        manager->RegisterScript(script);
    return managers.Write(dataFolder + "/" + kManagersFile);
}

bool WriteLevel(const std::string& dataFolder, const std::vector<MonoScript*>& scripts,
                const BundleLevelBuilder& buildLevel)
{
    SerializedFileWriteSettings settings = PlayerFileSettings();
    settings.typeTrees = gSceneTypeTrees;
    FixtureFileBuilder level(settings);
    ReferenceScripts(level, scripts);
    buildLevel(level, scripts);
    return level.Write(dataFolder + "/level0");
}

// The behaviour's stored fields, set on its managed instance (the written scene
// holds them after the behaviour's own fields).
void SetSampleFields(GameObject& gameObject, MonoBehaviour& behaviour)
{
    StartSampleWriterScripts();
    behaviour.RebuildScriptInstance(ri2var::ClassOf<Sample::SampleBehaviour>(), nullptr, nullptr);
    auto* sample = reinterpret_cast<Sample::SampleBehaviour*>(behaviour.GetInstance());
    if (sample == nullptr)
        return;
    sample->m_Count = 7;
    sample->m_Greeting = ri2var::StringNew("Hello from level0");
    sample->m_Offset = RovedEngine::Vector3{1.5f, -2.0f, 0.25f};
    sample->m_Words = ri2var::New<System::Collections::Generic::List<System::String*>>();
    for (const char* word : {"alpha", "beta", "gamma"})
        sample->m_Words->Add(ri2var::StringNew(word));
    sample->m_Self = reinterpret_cast<RovedEngine::GameObject*>(GetOrCreateScriptingWrapper(&gameObject));
    // One stored listener: the behaviour's own OnStartedListener.
    sample->m_OnStarted = ri2var::New<RovedEngine::PersistentEvent>();
    auto* listener = ri2var::New<RovedEngine::SerializedListener>();
    listener->m_TargetObject = sample;
    listener->m_Method = ri2var::StringNew("OnStartedListener");
    listener->m_ArgumentKind = RovedEngine::ListenerArgumentKind::NoArguments;
    sample->m_OnStarted->m_SerializedListeners->m_Entries->Add(listener);
}

// The sample scene: the game object "Sample" with its transform and the behaviour.
void BuildSampleLevel(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
{
    auto* gameObject = level.Add<GameObject>(1);
    gameObject->SetName(kSampleGameObjectName);
    gameObject->AttachComponentNoAwake(level.Add<Transform>(2));
    auto* behaviour = level.Add<MonoBehaviour>(3);
    behaviour->SetScript(PPtr<MonoScript>(scripts[0]));
    gameObject->AttachComponentNoAwake(behaviour);
    gameObject->Activate();
    SetSampleFields(*gameObject, *behaviour);
    MonoScript* skyTaps = nullptr;
    for (MonoScript* script : scripts)
        if (script->GetScriptClassName() == Sample::kSkyTapsClassName)
            skyTaps = script;
    if (scripts.size() > 1 && scripts[1]->GetScriptClassName() == Sample::kQuadDrawerClassName)
        AddSampleQuadScene(level, *scripts[1], skyTaps);
    for (MonoScript* script : scripts)
    {
        if (script->GetScriptClassName() == Sample::kTextDrawerClassName)
            AddSampleTextLine(level, scripts);
        if (script->GetScriptClassName() == Sample::kGuiOverlayClassName)
            AddSampleGuiOverlay(level, *script);
        if (script->GetScriptClassName() == Sample::kDieClassName)
            AddSampleDieScene(level, *script);
        if (script->GetScriptClassName() == Sample::kMoonClassName)
            AddSampleMoon(level, *script);
        if (script->GetScriptClassName() == Sample::kGILampClassName)
            AddSampleGILamp(level, *script);
    }
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

bool WriteInfo(const std::string& bundleFolder)
{
    PropertyDictionary info;
    info["CFBundleIdentifier"] = BundleIdentifier();
    info["CFBundleShortVersionString"] = "1.0";
    info["UIStatusBarHidden"] = PropertyValue::Boolean(true);
    info["UISupportedInterfaceOrientations"] =
        gPortrait ? PropertyValue::Array({"UIInterfaceOrientationPortrait"})
                  : PropertyValue::Array({"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"});
    if (!gLogFileOnlyScripts.empty())
        info[kLogFileOnlyScriptsInfoKey] =
            PropertyValue::Array(std::vector<PropertyValue>(gLogFileOnlyScripts.begin(), gLogFileOnlyScripts.end()));
    std::ofstream out(bundleFolder + "/Info.txt", std::ios::binary | std::ios::trunc);
    out << WritePropertyText(info);
    return bool(out.flush());
}

void AddAssemblyName(const char* assembly, std::vector<EngineString>& names)
{
    if (assembly != nullptr && std::find(names.begin(), names.end(), EngineString(assembly)) == names.end())
        names.emplace_back(assembly);
}
} // namespace

// The writer sets behaviours' stored fields on managed instances: the app's
// assembly runs, without its class initialisers, so the behaviours' walks get
// their field serializer here.
void StartSampleWriterScripts()
{
    static const char* const kArguments[] = {"roved-sample-data"};
    if (!IsScriptingRuntimeRunning())
    {
        ri2var::RegisterAssembly(App::kAppAssembly);
        StartScriptingRuntime("", "", 1, kArguments);
    }
    InstallScriptFieldSerializer();
    SetScriptingClassForClassID(ClassID::GameObject, ri2var::ClassOf<RovedEngine::GameObject>());
    // The behaviours the scenes awake ask for engine components by their managed
    // type (a graphic for its rect transform), which the script manager's class
    // table answers, as it does in the player; without one every such ask finds
    // nothing. The tool deletes it before the runtime stops.
    if (GetMonoManagerPtr() == nullptr)
    {
        auto* manager = static_cast<MonoManager*>(
            Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerBySlot(kMonoManagerSlot, manager);
        manager->AwakeAfterLoad(kAwakeFromCode);
    }
}

bool WriteScriptBundle(const std::string& bundleFolder, const char* assemblyName,
                       const std::vector<BundleScript>& scriptClasses, const BundleLevelBuilder& buildLevel,
                       std::string& error)
{
    const std::string dataFolder = bundleFolder + "/Data";
    std::error_code failure;
    std::filesystem::create_directories(dataFolder, failure);
    if (failure)
    {
        error = "cannot create " + dataFolder + ": " + failure.message();
        return false;
    }

    // The manager assets hold the scripts; the managers and the scene refer to
    // them, so they are written while the scripts still live.
    FixtureFileBuilder managerAssets;
    managerAssets.Add<PreloadData>(1);
    std::vector<MonoScript*> scripts;
    std::vector<EngineString> assemblyNames{EngineString(assemblyName)};
    for (const BundleScript& scriptClass : scriptClasses)
    {
        const char* assembly = scriptClass.assembly != nullptr ? scriptClass.assembly : assemblyName;
        AddAssemblyName(assembly, assemblyNames);
        AddAssemblyName(scriptClass.baseAssembly, assemblyNames);
        auto* script = managerAssets.Add<MonoScript>(kFirstScriptLocalID + int64_t(scripts.size()));
        script->Init(EngineString(), scriptClass.className, scriptClass.nameSpace, assembly, false);
        script->SetName(scriptClass.className);
        script->SetExecutionOrder(scriptClass.executionOrder);
        scripts.push_back(script);
    }

    std::vector<BundleResource> resources;
    for (size_t i = 0; gResourceTexts != nullptr && i < gResourceTexts->size(); ++i)
    {
        auto* text = managerAssets.Add<TextAsset>(kFirstResourceLocalID + int64_t(resources.size()));
        text->SetName((*gResourceTexts)[i].first.substr((*gResourceTexts)[i].first.rfind('/') + 1).c_str());
        // Binary-safe: a model file is a text asset's bytes.
        const std::string& content = (*gResourceTexts)[i].second;
        text->SetScriptText(EngineString(content.data(), content.size()));
        resources.push_back({(*gResourceTexts)[i].first, text});
    }
    FixtureFileBuilder pictureAssets;
    for (size_t i = 0; gResourcePictures != nullptr && i < gResourcePictures->size(); ++i)
    {
        const auto& [path, bytes] = (*gResourcePictures)[i];
        auto* file = pictureAssets.Add<TextAsset>(kFirstResourceLocalID + int64_t(resources.size()));
        file->SetName(path.substr(path.rfind('/') + 1).c_str());
        file->SetScriptText(EngineString(bytes.data(), bytes.size()));
        resources.push_back({path, file, true});
    }
    const bool anyPicture = gResourcePictures != nullptr && !gResourcePictures->empty();
    std::vector<uint8_t> soundBytes;
    for (size_t i = 0; gResourceSounds != nullptr && i < gResourceSounds->size(); ++i)
    {
        const SampleSound& sound = (*gResourceSounds)[i];
        auto* clip = managerAssets.Add<AudioClip>(kFirstResourceLocalID + int64_t(resources.size()));
        clip->SetName(sound.name.c_str());
        SampleClip::Settings settings;
        settings.channels = sound.channels;
        settings.frequency = sound.frequency;
        settings.bitsPerSample = 16;
        settings.length = float(sound.frames) / float(sound.frequency);
        settings.resource = StreamedResource{kSoundResourceFile, soundBytes.size(), sound.bytes.size()};
        settings.compressionFormat = sound.compressionFormat;
        clip->SetSettings(settings);
        soundBytes.insert(soundBytes.end(), sound.bytes.begin(), sound.bytes.end());
        resources.push_back({sound.resourcePath, clip});
    }

    if (gResourceObjects)
    {
        std::vector<BundleResourceObject> made;
        gResourceObjects(managerAssets, scripts,
                         [&] { return kFirstResourceLocalID + int64_t(resources.size() + made.size()); }, made);
        for (const BundleResourceObject& object : made)
            resources.push_back({object.path, object.object});
    }

    const char* failed = nullptr;
    if (!WriteManagers(dataFolder, assemblyNames, scripts, resources))
        failed = kManagersFile;
    else if (!soundBytes.empty() && !WriteBytes(dataFolder + "/" + kSoundResourceFile, soundBytes))
        failed = kSoundResourceFile;
    else if (!WriteLevel(dataFolder, scripts, buildLevel))
        failed = "level0";
    else if (!managerAssets.Write(dataFolder + "/" + kManagerAssetsFile))
        failed = kManagerAssetsFile;
    else if (anyPicture && !pictureAssets.Write(dataFolder + "/" + kPictureAssetsFile))
        failed = kPictureAssetsFile;
    else
    {
        FixtureFileBuilder sharedAssets;
        sharedAssets.Add<PreloadData>(1);
        if (!sharedAssets.Write(dataFolder + "/sharedassets0.assets"))
            failed = "sharedassets0.assets";
        else if (!WriteBuiltinResources(dataFolder))
            failed = "roved default resources";
        else if (!WriteInfo(bundleFolder))
            failed = "Info.txt";
    }
    if (failed != nullptr)
    {
        error = std::string("cannot write ") + failed + " in " + bundleFolder;
        return false;
    }
    return true;
}

void SetBundleResourceObjects(BundleResourceMaker maker)
{
    gResourceObjects = std::move(maker);
}

void SetBundleIdentifier(std::string identifier)
{
    gBundleIdentifier = std::move(identifier);
}

std::string NovelBundleIdentifier(const std::string& title)
{
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    for (const char c : title)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
        {
            name += kHex[byte >> 4];
            name += kHex[byte & 0xf];
        }
        else if (std::isalnum(byte))
            name += char(std::tolower(byte));
        else if (!name.empty() && name.back() != '-')
            name += '-';
    }
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    return "com.example.roved.novel." + (name.empty() ? std::string("untitled") : name);
}

void SetBundlePortrait(bool portrait)
{
    gPortrait = portrait;
}

void SetBundleResources(const std::vector<std::pair<std::string, std::string>>* texts,
                        const std::vector<SampleSound>* sounds,
                        const std::vector<std::pair<std::string, std::string>>* pictures)
{
    gResourceTexts = texts;
    gResourceSounds = sounds;
    gResourcePictures = pictures;
}

void SetBundleLogFileOnlyScripts(std::vector<std::string> scripts)
{
    gLogFileOnlyScripts = std::move(scripts);
}

void SetSceneTypeTrees(bool typeTrees)
{
    gSceneTypeTrees = typeTrees;
}

namespace
{
bool gSampleQuadScene = true;
bool gSampleTextLine = false;
} // namespace

void SetSampleQuadScene(bool withQuad)
{
    gSampleQuadScene = withQuad;
}

void SetSampleNovel(bool withNovel)
{
    gSampleNovel = withNovel;
}

void SetSamplePhysics(bool withPhysics)
{
    gSamplePhysics = withPhysics;
}

void SetSampleTextLine(bool withText)
{
    gSampleTextLine = withText;
}

bool WriteSampleBundle(const std::string& bundleFolder, std::string& error)
{
    if (SampleAppWanted())
        return WriteSampleAppBundle(bundleFolder, error);
    if (gSampleNovel)
        return WriteSampleNovelBundle(bundleFolder, error);
    const std::vector<std::pair<std::string, std::string>>& resourceTexts = SampleResourceTexts();
    SetBundleResources(&resourceTexts, nullptr, nullptr);
    std::vector<BundleScript> scripts{{Sample::kSampleNamespace, Sample::kSampleBehaviourClassName}};
    if (gSampleQuadScene)
        scripts.push_back({Sample::kSampleNamespace, Sample::kQuadDrawerClassName});
    if (gSampleQuadScene && gSampleTextLine)
        scripts.insert(scripts.end(), SampleTextLineScripts().begin(), SampleTextLineScripts().end());
    if (gSampleQuadScene && SampleGuiOverlayWanted())
        scripts.push_back({Sample::kSampleNamespace, Sample::kGuiOverlayClassName});
    if (gSamplePhysics)
        scripts.push_back({Sample::kSampleNamespace, Sample::kDieClassName});
    if (gSampleQuadScene)
        scripts.push_back({Sample::kSampleNamespace, Sample::kMoonClassName});
    if (gSampleQuadScene && IsSampleGI())
        scripts.push_back({Sample::kSampleNamespace, Sample::kGILampClassName});
    scripts.push_back({Sample::kSampleNamespace, Sample::kSkyTapsClassName});
    if (IsSampleGI() && !WriteSampleGIData(bundleFolder + "/Data", error))
        return false;
    bool written = WriteScriptBundle(bundleFolder, App::kAppAssemblyName, scripts, &BuildSampleLevel, error);
    SetBundleResources(nullptr, nullptr, nullptr);
    return written && WriteSampleAssetBundles(bundleFolder + "/Data", error) &&
           WriteSampleAdvAssets(bundleFolder + "/Data", error) && WriteSampleMovie(bundleFolder + "/Data", error);
}
