// The add-component menu paths the player's components are filed under: every
// class of the player's assemblies that carries the component-menu attribute, read
// back through a constructed attribute, against the list of paths the menu shows.
// A path changed, lost or added shows here as one line of the difference.

#include "External/ManagedRuntime/Runtime.h"
#include "Game/ADV/AdvAssembly.h"
#include "Game/App/AppAssembly.h"
#include "Game/Marot2D/Adv/AdvAssembly.h"
#include "Game/Marot2D/Core/Marot2DAssembly.h"
#include "Game/Marot2D/Framework/FrameworkAssembly.h"
#include "Game/Tween/TweenAssembly.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/UI/UIAssembly.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using PathsByClass = std::map<std::string, std::string>;

// What the menu lists, by the full name of the component class.
const PathsByClass kExpectedMenuPaths = {
    // The ADV engine and its parts.
    {"Zurad.AdvEngine", "Zurad/ADV/MainEngine"},
    {"Zurad.AdvEngineLauncher", "Zurad/ADV/EngineStarter"},
    {"Zurad.AdvEngineAppLauncher", "Zurad/ADV/AdvEngineStarterApp"},
    {"Zurad.AdvDataManager", "Zurad/ADV/Internal/DataManager "}, // the trailing blank is the path's own
    {"Zurad.AdvScenarioPlayer", "Zurad/ADV/Internal/ScenarioPlayer"},
    {"Zurad.AdvMessageWindowManager", "Zurad/ADV/Internal/MessageWindowManager"},
    {"Zurad.AdvGuiManager", "Zurad/ADV/GuiManager"},
    {"Zurad.AdvBacklogManager", "Zurad/ADV/Internal/BacklogManager"},
    {"Zurad.AdvBacklogFilter", "Zurad/ADV/Extra/BackLogFilter"},
    {"Zurad.AdvSelectionAutomatic", "Zurad/ADV/Extra/SelectionAutomatic"},
    {"Zurad.AdvSelectionTimeLimit", "Zurad/ADV/Extra/SelectionTimeLimit"},
    {"Zurad.AdvSelectionManager", "Zurad/ADV/Internal/SelectionManager"},
    {"Zurad.AdvCharacterGrayOutController", "Zurad/ADV/Extra/CharacterGrayOutContoller"},
    // The framework's data, file, save and config components.
    {"Zurad.AdvTransitionManager", "Zurad/ADV/TransitionManager"},
    {"Zurad.AdvTextSound", "Zurad/ADV/Extra/TextSound"},
    {"Zurad.AdvSaveManager", "Zurad/ADV/Internal/SaveManager"},
    {"Zurad.AdvSystemSaveData", "Zurad/ADV/Internal/SystemSaveData"},
    {"Zurad.AdvConfig", "Zurad/ADV/Internal/Config"},
    // The story's pictures, effects and sound.
    {"Zurad.AdvGraphicManager", "Zurad/ADV/GraphicManager"},
    {"Zurad.AdvGraphicLayer", "Zurad/ADV/Internal/GraphicLayer"},
    {"Zurad.AdvGraphicObject2DSprite", "Zurad/ADV/Internal/GraphicObject/2DSprite"},
    {"Zurad.AdvGraphicObject3DModel", "Zurad/ADV/Internal/GraphicObject/3DModel"},
    {"Zurad.AdvEffectManager", "Zurad/ADV/EffectManager"},
    {"Zurad.AdvTweenPlayer", "Zurad/ADV/Internal/TweenPlayer"},
    {"Zurad.CurveAnimation", "Zurad/Lib/Effect/CurveAnimation"},
    {"Zurad.FadeInOut", "Zurad/Lib/Effect/FadeInOut"},
    {"Zurad.LinkTransform", "Zurad/Lib/Effect/LinkTransform"},
    {"Zurad.Node2D", "Zurad/Lib/2D/Node"},
    {"Zurad.Sprite2D", "Zurad/Lib/2D/Sprite"},
    {"Zurad.SoundManager", "Zurad/Lib/Sound/SoundManager"},
    {"Marot2D.Marot2DObject", "Zurad/Marot2D/Internal/Marot2DObject"},
    {"Marot2D.Marot2DForZurad", "Zurad/Marot2D/Marot2DForZurad"},
    {"Zurad.AssetFileManager", "Zurad/Lib/File/AssetFileManager"},
    {"Zurad.AssetFileReference", "Zurad/Lib/File/AssetFileReference"},
    {"Zurad.CustomLoadManager", "Zurad/Lib/File/CustomLoadManager"},
    {"Zurad.StaticAssetManager", "Zurad/Lib/File/StaticAssetManager"},
    {"Zurad.ConvertFileListManager", "Zurad/Lib/File/ConvertFileListManager"},
    {"Zurad.FileIOManager", "Zurad/Lib/File/FileIOManager"},
    {"Zurad.BootCustomProjectSetting", "Zurad/Lib/Other/BootCustomProjectSetting"},
    {"Zurad.DontDestroyOnLoadComponent", "Zurad/Lib/Other/DontDestoryOnLoad"}, // the misspelling is the path's own
    {"Zurad.WrapperMoviePlayer", "Zurad/Lib/Wrapper/MoviePlayer"},
    // The framework's library components.
    {"Zurad.DebugPrint", "Zurad/Lib/System UI/DebugPrint"},
    {"Zurad.DebugMenu", "Zurad/Lib/System UI/DebugMenu"},
    {"Zurad.DebugPauseEditor", "Zurad/Lib/System UI/DebugPauseEditor"},
    {"Zurad.LoadRawImage", "Zurad/Lib/UI/LoadRawImage"},
    {"Zurad.FadeTextureStream", "Zurad/Lib/UI/FadeTextureStream"},
    // The template screens.
    {"Zurad.UiSaveLoad", "Zurad/TemplateUI/SaveLoad"},
    {"Zurad.UiSaveLoadItem", "Zurad/TemplateUI/SaveLoadItem"},
    {"Zurad.UiMainGame", "Zurad/TemplateUI/MainGame"},
    {"Zurad.UiSkipButtonState", "Zurad/TemplateUI/SkipButtonState"},
    {"Zurad.UiGallery", "Zurad/TemplateUI/Gallery"},
    {"Zurad.UiCgGalleryItem", "Zurad/TemplateUI/CgGalleryItem"},
    {"Zurad.UiCgGallery", "Zurad/TemplateUI/CgGallery"},
    {"Zurad.UiCgGalleryViewer", "Zurad/TemplateUI/CgGalleryViewer"},
    {"Zurad.UiSceneGalleryItem", "Zurad/TemplateUI/SceneGalleryItem"},
    {"Zurad.UiSceneGallery", "Zurad/TemplateUI/SceneGallery"},
    {"Zurad.UiTitle", "Zurad/TemplateUI/Title"},
    {"Zurad.UiStartChapter", "Zurad/TemplateUI/StartChapter"},
    {"Zurad.UiSoundRoomItem", "Zurad/TemplateUI/SoundRoomItem"},
    {"Zurad.UiSoundRoom", "Zurad/TemplateUI/SoundRoom"},
    {"Zurad.UiConfig", "Zurad/TemplateUI/Config"},
    {"Zurad.UiLoadWait", "Zurad/TemplateUI/LoadWait"},
    // The UI system.
    {"RovedEngine.UI.Button", "UI/Button"},
    {"RovedEngine.UI.Physics2DRaycaster", "Event/Physics 2D Raycaster"},
};

// Every assembly the player registers, loaded.
void LoadPlayerAssemblies()
{
    StartScriptingRuntimeForTests();
    for (const ri2var::AssemblyDefinition* assembly :
         {&Zurad::kAdvAssembly, &App::kAppAssembly, &Marot2D::kMarot2DAssembly, &Marot2D::kMarot2DFrameworkAssembly,
          &Marot2D::kMarot2DAdvAssembly, &RovedEngine::UI::kUIAssembly, &Zurad::kTweenAssembly})
        ri2var::RegisterAssembly(*assembly);
}

void CollectMenuPaths(ri2var::Class* klass, ri2var::Class* attributeClass, PathsByClass& paths)
{
    for (const ri2var::CustomAttribute& attribute : klass->attributes)
    {
        if (attribute.klass != attributeClass)
            continue;
        auto* menu = static_cast<RovedEngine::ComponentMenuAttribute*>(ri2var::CreateAttributeInstance(attribute));
        const std::string className = ri2var::ClassGetFullName(klass);
        EXPECT_EQ(menu->get_componentOrder(), 0) << className;
        EXPECT_TRUE(paths.emplace(className, ri2var::StringToUTF8(menu->get_componentMenu())).second)
            << className << " is filed twice";
    }
    for (ri2var::Class* nested : klass->nestedTypes)
        CollectMenuPaths(nested, attributeClass, paths);
}

std::string Listing(const PathsByClass& paths)
{
    std::string text;
    for (const auto& [className, path] : paths)
        text += className + " -> \"" + path + "\"\n";
    return text;
}
} // namespace

TEST(ComponentMenuPaths, EveryComponentOfThePlayerIsFiledUnderItsMenuPath)
{
    LoadPlayerAssemblies();
    ri2var::Class* attributeClass = ri2var::ClassOf<RovedEngine::ComponentMenuAttribute>();
    PathsByClass found;
    for (ri2var::Image* image : ri2var::LoadedImages())
    {
        for (ri2var::Class* klass : image->classes)
            CollectMenuPaths(klass, attributeClass, found);
    }
    EXPECT_EQ(Listing(found), Listing(kExpectedMenuPaths));
}
