// The add-component menu paths the player's components are filed under: every
// class of the player's assemblies that carries the component-menu attribute, read
// back through a constructed attribute, against the list of paths the menu shows.
// A path changed, lost or added shows here as one line of the difference.

#include "External/ManagedRuntime/Runtime.h"
#include "Game/ADV/AdvAssembly.h"
#include "Game/App/AppAssembly.h"
#include "Game/Marot2DAdv/AdvAssembly.h"
#include "Game/Marot2DCore/Marot2DAssembly.h"
#include "Game/Marot2DFramework/FrameworkAssembly.h"
#include "Game/Tween/TweenAssembly.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/UI/UIAssembly.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// A menu entry: its path and its order within its group.
struct MenuEntry
{
    // Compared as exact text, so case, blanks and spelling all count:
    // "Zurad/Lib/UI/BackgroundRaycaster " ends in a blank, and the same path without it would not
    // match. A path need not be unique. AdvGuiManager and AdvUiManager are both filed under
    // "Zurad/ADV/GuiManager", which is why the maps are keyed by class name and not by path.
    std::string path;
    // The order the attribute reports, 0 for every Zurad, Marot2D and App entry in the list.
    // Several UI classes use other values, such as 14, 15 and 16 for Shadow, Outline and
    // PositionAsUV1. The width matters because the entry is brace-initialized from the attribute's
    // order, and braces reject a narrowing conversion at compile time.
    int32_t order;
};
using PathsByClass = std::map<std::string, MenuEntry>;

// What the menu lists, by the full name of the component class.
const PathsByClass kExpectedMenuPaths = {
    // The ADV engine and its parts.
    {"Zurad.AdvEngine", {"Zurad/ADV/MainEngine", 0}},
    {"Zurad.AdvEngineLauncher", {"Zurad/ADV/EngineStarter", 0}},
    {"Zurad.AdvEngineAppLauncher", {"Zurad/ADV/AdvEngineStarterApp", 0}},
    {"Zurad.AdvDataManager", {"Zurad/ADV/Internal/DataManager ", 0}}, // the trailing blank is the path's own
    {"Zurad.AdvScenarioPlayer", {"Zurad/ADV/Internal/ScenarioPlayer", 0}},
    {"Zurad.AdvMessageWindowManager", {"Zurad/ADV/Internal/MessageWindowManager", 0}},
    {"Zurad.AdvGuiManager", {"Zurad/ADV/GuiManager", 0}},
    {"Zurad.AdvBacklogManager", {"Zurad/ADV/Internal/BacklogManager", 0}},
    {"Zurad.AdvBacklogFilter", {"Zurad/ADV/Extra/BackLogFilter", 0}},
    {"Zurad.AdvSelectionAutomatic", {"Zurad/ADV/Extra/SelectionAutomatic", 0}},
    {"Zurad.AdvSelectionTimeLimit", {"Zurad/ADV/Extra/SelectionTimeLimit", 0}},
    {"Zurad.AdvSelectionManager", {"Zurad/ADV/Internal/SelectionManager", 0}},
    {"Zurad.AdvCharacterGrayOutController", {"Zurad/ADV/Extra/CharacterGrayOutContoller", 0}},
    // The framework's data, file, save and config components.
    {"Zurad.AdvTransitionManager", {"Zurad/ADV/TransitionManager", 0}},
    {"Zurad.AdvTextSound", {"Zurad/ADV/Extra/TextSound", 0}},
    {"Zurad.AdvSaveManager", {"Zurad/ADV/Internal/SaveManager", 0}},
    {"Zurad.AdvSystemSaveData", {"Zurad/ADV/Internal/SystemSaveData", 0}},
    {"Zurad.AdvConfig", {"Zurad/ADV/Internal/Config", 0}},
    {"Zurad.AssetFileManager", {"Zurad/Lib/File/AssetFileManager", 0}},
    {"Zurad.AssetFileReference", {"Zurad/Lib/File/AssetFileReference", 0}},
    {"Zurad.CustomLoadManager", {"Zurad/Lib/File/CustomLoadManager", 0}},
    {"Zurad.StaticAssetManager", {"Zurad/Lib/File/StaticAssetManager", 0}},
    {"Zurad.ConvertFileListManager", {"Zurad/Lib/File/ConvertFileListManager", 0}},
    {"Zurad.FileIOManager", {"Zurad/Lib/File/FileIOManager", 0}},
    {"Zurad.BootCustomProjectSetting", {"Zurad/Lib/Other/BootCustomProjectSetting", 0}},
    {"Zurad.DontDestroyOnLoadComponent", {"Zurad/Lib/Other/DontDestoryOnLoad", 0}}, // the misspelling is the path's own
    {"Zurad.WrapperMoviePlayer", {"Zurad/Lib/Wrapper/MoviePlayer", 0}},
    // The framework's library components.
    {"Zurad.DebugPrint", {"Zurad/Lib/System UI/DebugPrint", 0}},
    {"Zurad.DebugMenu", {"Zurad/Lib/System UI/DebugMenu", 0}},
    {"Zurad.DebugPauseEditor", {"Zurad/Lib/System UI/DebugPauseEditor", 0}},
    {"Zurad.LoadRawImage", {"Zurad/Lib/UI/LoadRawImage", 0}},
    {"Zurad.FadeTextureStream", {"Zurad/Lib/UI/FadeTextureStream", 0}},
    // The presentation, Marot2D and the app's scenario hooks.
    {"Zurad.AdvGraphicManager", {"Zurad/ADV/GraphicManager", 0}},
    {"Zurad.AdvGraphicLayer", {"Zurad/ADV/Internal/GraphicLayer", 0}},
    {"Zurad.AdvGraphicObject2DSprite", {"Zurad/ADV/Internal/GraphicObject/2DSprite", 0}},
    {"Zurad.AdvGraphicObject3DModel", {"Zurad/ADV/Internal/GraphicObject/3DModel", 0}},
    {"Zurad.AdvEffectManager", {"Zurad/ADV/EffectManager", 0}},
    {"Zurad.AdvTweenPlayer", {"Zurad/ADV/Internal/TweenPlayer", 0}},
    {"Zurad.CurveAnimation", {"Zurad/Lib/Effect/CurveAnimation", 0}},
    {"Zurad.FadeInOut", {"Zurad/Lib/Effect/FadeInOut", 0}},
    {"Zurad.LinkTransform", {"Zurad/Lib/Effect/LinkTransform", 0}},
    {"Zurad.Node2D", {"Zurad/Lib/2D/Node", 0}},
    {"Zurad.Sprite2D", {"Zurad/Lib/2D/Sprite", 0}},
    {"Zurad.SoundManager", {"Zurad/Lib/Sound/SoundManager", 0}},
    {"Marot2D.Marot2DObject", {"Zurad/Marot2D/Internal/Marot2DObject", 0}},
    {"Marot2D.Marot2DForZurad", {"Zurad/Marot2D/Marot2DForZurad", 0}},
    {"App.SendMessageByName", {"Zurad/ADV/Examples/SendMessageByName", 0}},
    {"App.SampleParam", {"Zurad/ADV/Examples/SampleParam", 0}},
    {"App.SamplePageEvent", {"Zurad/ADV/Examples/SamplePageEvent", 0}},
    {"App.SampleLoadError", {"Zurad/ADV/Examples/SampleLoadError", 0}},
    {"App.ChatLog", {"Zurad/ADV/Examples/ChatLog", 0}},
    {"App.ChatLogItem", {"Zurad/ADV/Examples/ChatLogItem", 0}},
    // The template screens.
    {"Zurad.UiSaveLoad", {"Zurad/TemplateUI/SaveLoad", 0}},
    {"Zurad.UiSaveLoadItem", {"Zurad/TemplateUI/SaveLoadItem", 0}},
    {"Zurad.UiMainGame", {"Zurad/TemplateUI/MainGame", 0}},
    {"Zurad.UiSkipButtonState", {"Zurad/TemplateUI/SkipButtonState", 0}},
    {"Zurad.UiGallery", {"Zurad/TemplateUI/Gallery", 0}},
    {"Zurad.UiCgGalleryItem", {"Zurad/TemplateUI/CgGalleryItem", 0}},
    {"Zurad.UiCgGallery", {"Zurad/TemplateUI/CgGallery", 0}},
    {"Zurad.UiCgGalleryViewer", {"Zurad/TemplateUI/CgGalleryViewer", 0}},
    {"Zurad.UiSceneGalleryItem", {"Zurad/TemplateUI/SceneGalleryItem", 0}},
    {"Zurad.UiSceneGallery", {"Zurad/TemplateUI/SceneGallery", 0}},
    {"Zurad.UiTitle", {"Zurad/TemplateUI/Title", 0}},
    {"Zurad.UiStartChapter", {"Zurad/TemplateUI/StartChapter", 0}},
    {"Zurad.UiSoundRoomItem", {"Zurad/TemplateUI/SoundRoomItem", 0}},
    {"Zurad.UiSoundRoom", {"Zurad/TemplateUI/SoundRoom", 0}},
    {"Zurad.UiConfig", {"Zurad/TemplateUI/Config", 0}},
    {"Zurad.UiLoadWait", {"Zurad/TemplateUI/LoadWait", 0}},
    // The ADV views, the novel text and the UI library.
    {"Zurad.AdvMessageWindowView", {"Zurad/ADV/UiMessageWindow", 0}},
    {"Zurad.AdvMessageWindowViewManager", {"Zurad/ADV/MessageWindowManager", 0}},
    {"Zurad.AdvBacklogView", {"Zurad/ADV/UiBacklogManager", 0}},
    {"Zurad.AdvBacklogItemView", {"Zurad/ADV/UiBacklog", 0}},
    {"Zurad.AdvSelectionView", {"Zurad/ADV/UiSelectionManager", 0}},
    {"Zurad.AdvSelectionItemView", {"Zurad/ADV/UiSelection", 0}},
    {"Zurad.AdvUiManager", {"Zurad/ADV/GuiManager", 0}},
    {"Zurad.AdvUiViewManager", {"Zurad/ADV/UiManager", 0}},
    {"Zurad.NovelText", {"Zurad/Lib/UI/NovelText", 0}},
    {"Zurad.NovelTextBrPageIcon", {"Zurad/Lib/UI/NovelTextBrPageIcon", 0}},
    {"Zurad.NovelTextGenerator", {"Zurad/Lib/UI/Internal/NovelTextGenerator", 0}},
    {"Zurad.NovelTextEventTrigger", {"Zurad/Lib/UI/NovelTextEventTrigger", 0}},
    {"Zurad.RichOutline", {"Zurad/Lib/UI/RichOutline", 0}},
    {"Zurad.UiViewCrossFade", {"Zurad/Lib/UI/ViewTransition CrossFade", 0}},
    {"Zurad.LetterBoxCamera", {"Zurad/Lib/UI/LetterBoxCamera", 0}},
    {"Zurad.LetterBoxCanvasScaler", {"Zurad/Lib/UI/LetterBoxCanvasScaler", 0}},
    {"Zurad.HorizontalAlignGroup", {"Zurad/Lib/UI/HorizontalAlignGroup", 0}},
    {"Zurad.VerticalAlignGroup", {"Zurad/Lib/UI/VerticalAlignGroup", 0}},
    {"Zurad.HorizontalAlignGroupScaleEffect", {"Zurad/Lib/UI/HolizontalAlignGroupScaleEffect", 0}},
    {"Zurad.VerticalAlignGroupScaleEffect", {"Zurad/Lib/UI/VerticalAlignGroupScaleEffect", 0}},
    {"Zurad.SizeFitter", {"Zurad/Lib/UI/SizeFitter", 0}},
    {"Zurad.ListView", {"Zurad/Lib/UI/ListView", 0}},
    {"Zurad.GridPages", {"Zurad/Lib/UI/GridPages", 0}},
    {"Zurad.CategoryGridPage", {"Zurad/Lib/UI/CategoryGirdPage", 0}},
    {"Zurad.ToggledGroupIndexed", {"Zurad/Lib/UI/ToggledGroupIndexd", 0}},
    {"Zurad.Localize", {"Zurad/Lib/UI/Localize", 0}},
    {"Zurad.LocalizeRectTransform", {"Zurad/Lib/UI/LocalizeRectTransform", 0}},
    {"Zurad.LocalizeTextSetting", {"Zurad/Lib/UI/Localize/TextSetting", 0}},
    {"Zurad.BackgroundRaycaster", {"Zurad/Lib/UI/BackgroundRaycaster ", 0}},
    {"Zurad.BackgroundRaycastReciever", {"Zurad/Lib/UI/BackgroundRaycastReciever", 0}},
    {"Zurad.IgnoreRaycaster", {"Zurad/Lib/UI/IgnoreRaycaster", 0}},
    {"Zurad.ButtonSe", {"Zurad/Lib/UI/ButtonSe", 0}},
    {"Zurad.UiAlphaAnimation", {"Zurad/Lib/UI/Animation/Alpha", 0}},
    {"Zurad.SystemUi", {"Zurad/Lib/System UI/SystemUi", 0}},
    {"Zurad.Dialog1Button", {"Zurad/Lib/System UI/Dialog1Button", 0}},
    {"Zurad.Dialog2Button", {"Zurad/Lib/System UI/Dialog2Button", 0}},
    {"Zurad.Dialog3Button", {"Zurad/Lib/System UI/Dialog3Button", 0}},
    {"Zurad.IndicatorIcon", {"Zurad/Lib/System UI/IndicatorIcon", 0}},
    // The UI system, at their orders within the menu.
    {"RovedEngine.UI.Mask", {"UI/Mask", 0}},
    {"RovedEngine.UI.RectMask2D", {"UI/Rect Mask 2D", 0}},
    {"RovedEngine.UI.RawImage", {"UI/Raw Image", 0}},
    {"RovedEngine.UI.Shadow", {"UI/Effects/Shadow", 14}},
    {"RovedEngine.UI.Outline", {"UI/Effects/Outline", 15}},
    {"RovedEngine.UI.PositionAsUV1", {"UI/Effects/Position As UV1", 16}},
    {"RovedEngine.UI.GraphicRaycaster", {"Event/Graphic Raycaster", 0}},
    {"RovedEngine.UI.EventSystem", {"Event/Event System", 0}},
    {"RovedEngine.UI.StandaloneInputModule", {"Event/Standalone Input Module", 0}},
    {"RovedEngine.UI.TouchInputModule", {"Event/Touch Input Module", 0}},
    {"RovedEngine.UI.PhysicsRaycaster", {"Event/Physics Raycaster", 0}},
    {"RovedEngine.UI.EventTrigger", {"Event/Event Trigger", 0}},
    {"RovedEngine.UI.Image", {"UI/Image", 11}},
    {"RovedEngine.UI.Text", {"UI/Text", 10}},
    {"RovedEngine.UI.CanvasScaler", {"Layout/Canvas Scaler", 101}},
    {"RovedEngine.UI.Selectable", {"UI/Selectable", 70}},
    {"RovedEngine.UI.Toggle", {"UI/Toggle", 31}},
    {"RovedEngine.UI.ToggleGroup", {"UI/Toggle Group", 32}},
    {"RovedEngine.UI.Slider", {"UI/Slider", 33}},
    {"RovedEngine.UI.Scrollbar", {"UI/Scrollbar", 34}},
    {"RovedEngine.UI.Dropdown", {"UI/Dropdown", 35}},
    {"RovedEngine.UI.HorizontalLayoutGroup", {"Layout/Horizontal Layout Group", 0}},
    {"RovedEngine.UI.VerticalLayoutGroup", {"Layout/Vertical Layout Group", 0}},
    {"RovedEngine.UI.GridLayoutGroup", {"Layout/Grid Layout Group", 0}},
    {"RovedEngine.UI.LayoutElement", {"Layout/Layout Element", 0}},
    {"RovedEngine.UI.ContentSizeFitter", {"Layout/Content Size Fitter", 0}},
    {"RovedEngine.UI.AspectRatioFitter", {"Layout/Aspect Ratio Fitter", 0}},
    {"RovedEngine.UI.ScrollRect", {"UI/Scroll Rect", 0}},
    {"RovedEngine.UI.InputField", {"UI/Input Field", 31}},
    {"RovedEngine.UI.Button", {"UI/Button", 30}},
    {"RovedEngine.UI.Physics2DRaycaster", {"Event/Physics 2D Raycaster", 0}},
};

// Every assembly the player registers, loaded.
void LoadPlayerAssemblies()
{
    // The runtime has to be up before an assembly is registered with it, so this call stays first.
    StartScriptingRuntimeForTests();
    // The walk in the test sees only what is loaded, so an assembly added to the player belongs in
    // this list too. Without it, its components would show up as lost paths if they are expected,
    // or go unnoticed if they are not. The loop deduces one element type from the braces, so each
    // item must be a pointer to the same definition type.
    for (const ri2var::AssemblyDefinition* assembly :
         {&Zurad::kAdvAssembly, &App::kAppAssembly, &Marot2D::kMarot2DAssembly, &Marot2D::kMarot2DFrameworkAssembly,
          &Marot2D::kMarot2DAdvAssembly, &RovedEngine::UI::kUIAssembly, &Zurad::kTweenAssembly})
        ri2var::RegisterAssembly(*assembly);
}

// Adds the menu entries of one class and of everything nested in it to paths. The map is only
// added to and never cleared, so the caller can pass the same one for class after class and image
// after image, and a name met twice is noticed wherever the second one comes from.
void CollectMenuPaths(ri2var::Class* klass, ri2var::Class* attributeClass, PathsByClass& paths)
{
    // The loop reads the list held by this class and does not step to a base class itself. A class
    // without attributes adds nothing here, but its nested types are still visited below.
    for (const ri2var::CustomAttribute& attribute : klass->attributes)
    {
        // Class pointers are compared for identity, so an attribute class derived from the
        // component-menu attribute would not count. The test also comes before the instance is
        // made: other attributes are never constructed, and the cast below is only reached for an
        // object of exactly the class it names.
        if (attribute.klass != attributeClass)
            continue;
        // The path and order are read from a real attribute object through its getters, not from
        // the raw attribute data, so the values compared are the ones managed code would get after
        // the attribute's constructor has run.
        auto* menu = static_cast<RovedEngine::ComponentMenuAttribute*>(ri2var::CreateAttributeInstance(attribute));
        // The name must have the form of the keys in the expected list, namespace first, as in
        // "Zurad.UiTitle". It serves both as the key and as the text of the failure message.
        const std::string className = ri2var::ClassGetFullName(klass);
        // The managed string is turned into UTF-8 bytes held by the entry's own std::string. The
        // entry therefore stays valid whatever happens to the attribute object, and can be
        // compared with the literal paths of the expected list.
        const MenuEntry entry{ri2var::StringToUTF8(menu->get_componentMenu()), menu->get_componentOrder()};
        // emplace leaves the map alone when the key is already there and returns false in second.
        // Without this check a repeat would vanish: if App.ChatLog were met again with another
        // path, the map would keep the first one and the final comparison could still pass. The
        // expectation does not stop the test, so the remaining classes are still collected.
        EXPECT_TRUE(paths.emplace(className, entry).second)
            << className << " is filed twice";
    }
    // Nested types are reached only through their outer class, to any depth, and the recursion
    // ends at a class that has none. This relies on the image's class list holding just the
    // outermost classes. If it held nested ones as well, a nested component would be collected
    // twice and reported above.
    for (ri2var::Class* nested : klass->nestedTypes)
        CollectMenuPaths(nested, attributeClass, paths);
}

// Turns the map into text with one line per class, for example: App.ChatLog ->
// "Zurad/ADV/Examples/ChatLog" at 0. The quotes make a trailing blank in a path visible. For
// strings of several lines GoogleTest prints a line-by-line difference, so a failure points at the
// classes concerned.
std::string Listing(const PathsByClass& paths)
{
    std::string text;
    // A std::map is walked in key order, so both listings are sorted by class name, whatever order
    // the images and classes were visited in. The App classes come first and the Zurad ones last.
    // Another container would make the comparison depend on load order. An empty map gives an
    // empty text.
    for (const auto& [className, entry] : paths)
        text += className + " -> \"" + entry.path + "\" at " + std::to_string(entry.order) + "\n";
    return text;
}
} // namespace

// The comparison works in both directions: a class found but not listed fails it just as a listed
// class that is not found does. Adding, renaming or refiling a component therefore means changing
// the expected list as well.
TEST(ComponentMenuPaths, EveryComponentOfThePlayerIsFiledUnderItsMenuPath)
{
    LoadPlayerAssemblies();
    // Looked up once, after the assemblies are loaded, because the collector compares against this
    // very pointer.
    ri2var::Class* attributeClass = ri2var::ClassOf<RovedEngine::ComponentMenuAttribute>();
    // One map for all images, so the same full name in two assemblies is caught as filed twice.
    PathsByClass found;
    // Every loaded image is walked, not just those of the assemblies registered above. A class
    // with the attribute in any other image the runtime has loaded would appear in the result too.
    for (ri2var::Image* image : ri2var::LoadedImages())
    {
        for (ri2var::Class* klass : image->classes)
            CollectMenuPaths(klass, attributeClass, found);
    }
    // The texts are compared and not the maps. MenuEntry has no equality operator, and the texts
    // show every difference in one run. If Shadow's order went from 14 to 13, only the line of
    // RovedEngine.UI.Shadow would differ.
    EXPECT_EQ(Listing(found), Listing(kExpectedMenuPaths));
}
