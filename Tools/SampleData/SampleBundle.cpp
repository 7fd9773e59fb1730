#include "Tools/SampleData/SampleBundle.h"

#include "External/Foundation/PropertyText.h"
#include "Game/App/AppAssembly.h"
#include "Game/Sample/SampleScripts.h"
#include "Runtime/BaseClasses/DelayedCallManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <filesystem>
#include <fstream>

namespace
{
constexpr const char kManagersFile[] = "globalgamemanagers";
constexpr const char kManagerAssetsFile[] = "globalgamemanagers.assets";
// The script asset's place in the manager assets.
constexpr int64_t kScriptLocalID = 2;

// A global manager stored where the player looks for the manager of its slot.
template <class T> T* AddManager(FixtureFileBuilder& file, int32_t slot)
{
    return file.Add<T>(int64_t(slot) + 1);
}

bool WriteManagers(const std::string& dataFolder, const MonoScript& script)
{
    FixtureFileBuilder managers;
    AddManager<PlayerSettings>(managers, kPlayerSettingsSlot)->m_ProductName = "Sample";
    AddManager<InputManager>(managers, kInputManagerSlot);
    AddManager<TagManager>(managers, kTagManagerSlot);
    AddManager<GraphicsSettings>(managers, kGraphicsSettingsSlot);
    AddManager<TimeManager>(managers, kTimeManagerSlot);
    AddManager<DelayedCallManager>(managers, kDelayedCallManagerSlot);
    AddManager<QualitySettings>(managers, kQualitySettingsSlot);
    AddManager<ResourceManager>(managers, kResourceManagerSlot);
    AddManager<RuntimeInitializeOnLoadManager>(managers, kRuntimeInitializeOnLoadManagerSlot);

    auto* build = AddManager<BuildSettings>(managers, kBuildSettingsSlot);
    build->scenes = {kSampleScenePath};
    build->usesOnMouseEvents = false;

    auto* scripts = AddManager<MonoManager>(managers, kMonoManagerSlot);
    scripts->SetAssemblyNames({EngineString(App::kAppAssemblyName)});
    scripts->RegisterScript(const_cast<MonoScript*>(&script));
    managers.ReferenceAsExternal(script, managers.AddExternal(kManagerAssetsFile), kScriptLocalID);
    return managers.Write(dataFolder + "/" + kManagersFile);
}

bool WriteLevel(const std::string& dataFolder, MonoScript& script)
{
    FixtureFileBuilder level;
    level.ReferenceAsExternal(script, level.AddExternal(kManagerAssetsFile), kScriptLocalID);
    auto* gameObject = level.Add<GameObject>(1);
    gameObject->SetName(kSampleGameObjectName);
    gameObject->AttachComponentNoAwake(level.Add<Transform>(2));
    auto* behaviour = level.Add<MonoBehaviour>(3);
    behaviour->SetScript(PPtr<MonoScript>(&script));
    gameObject->AttachComponentNoAwake(behaviour);
    gameObject->Activate();
    return level.Write(dataFolder + "/level0");
}

bool WriteInfo(const std::string& bundleFolder)
{
    PropertyDictionary info;
    info["CFBundleIdentifier"] = "com.example.roved.sample";
    info["CFBundleShortVersionString"] = "1.0";
    info["UIStatusBarHidden"] = PropertyValue::Boolean(true);
    info["UISupportedInterfaceOrientations"] =
        PropertyValue::Array({"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"});
    std::ofstream out(bundleFolder + "/Info.txt", std::ios::binary | std::ios::trunc);
    out << WritePropertyText(info);
    return bool(out.flush());
}
} // namespace

bool WriteSampleBundle(const std::string& bundleFolder, std::string& error)
{
    const std::string dataFolder = bundleFolder + "/Data";
    std::error_code failure;
    std::filesystem::create_directories(dataFolder, failure);
    if (failure)
    {
        error = "cannot create " + dataFolder + ": " + failure.message();
        return false;
    }

    // The manager assets hold the script; the managers and the scene refer to it,
    // so they are written while it still lives.
    FixtureFileBuilder managerAssets;
    managerAssets.Add<PreloadData>(1);
    auto* script = managerAssets.Add<MonoScript>(kScriptLocalID);
    script->Init(EngineString(), Sample::kSampleBehaviourClassName, Sample::kSampleNamespace, App::kAppAssemblyName,
                 false);
    script->SetName(Sample::kSampleBehaviourClassName);

    const char* failed = nullptr;
    if (!WriteManagers(dataFolder, *script))
        failed = kManagersFile;
    else if (!WriteLevel(dataFolder, *script))
        failed = "level0";
    else if (!managerAssets.Write(dataFolder + "/" + kManagerAssetsFile))
        failed = kManagerAssetsFile;
    else
    {
        FixtureFileBuilder sharedAssets;
        sharedAssets.Add<PreloadData>(1);
        if (!sharedAssets.Write(dataFolder + "/sharedassets0.assets"))
            failed = "sharedassets0.assets";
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
