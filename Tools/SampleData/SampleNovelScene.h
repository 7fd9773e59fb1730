#pragma once

// What the sample novel's scene writers share: the writer itself, the assets the
// story's views and the screens draw with, the views made first, and the helpers
// that lay out and wire UI elements on the story's canvas. The story and its views
// are written in SampleNovel.cpp, the template screens in SampleNovelScreens.cpp.

#include "Tools/SampleData/SampleNovelPictures.h"
#include "Tools/SampleData/SamplePictures.h"
#include "Tools/SampleData/SampleSceneWriter.h"

#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/Slider.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/Text.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace RovedEngine
{
struct Font;
struct Sprite;
} // namespace RovedEngine

namespace App
{
struct ChatLog;
}

namespace Sample
{
struct ChoiceCountdown;
}

namespace Zurad
{
struct AdvBacklogView;
struct AdvMessageWindowView;
struct AdvSelectionView;
struct LetterBoxCamera;
struct BackgroundRaycaster;
struct LineBreakRules;
struct SystemUi;
struct ListView;
struct UiBoot;
struct UiCgGallery;
struct UiCgGalleryViewer;
struct UiConfig;
struct UiGallery;
struct UiMainGame;
struct UiSaveLoad;
struct UiSceneGallery;
struct UiSoundRoom;
struct UiTitle;
} // namespace Zurad

namespace sample_novel
{
// Above every other object of the sample's scene: the novel's run of IDs is long.
constexpr int64_t kFirstNovelObjectID = 20000;

// The novel's objects, written with the scene writer of the sample's scenes.
class NovelSceneWriter : public SampleSceneWriter
{
public:
    NovelSceneWriter(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
        : SampleSceneWriter(level, scripts, kFirstNovelObjectID)
    {
    }
};

// The assets the window draws with: the panel's sliced sprite and DejaVu Sans.
struct MessageWindowAssets
{
    RovedEngine::Sprite* panel = nullptr;
    RovedEngine::Font* font = nullptr;
};

// The story's canvas is of the novel's screen (NovelSource; the sample's is the
// 16:9 design of 1334 x 750 pixels, the player's default screen) at 100 pixels
// to a unit, far to the side of the room's camera.
constexpr float kViewsX = 100.0f;
constexpr int32_t kPixelsToUnits = int32_t(kSampleNovelPixelsToUnits);

struct StoryViews
{
    GameObject* camera = nullptr;
    GameObject* canvas = nullptr;
    Zurad::LetterBoxCamera* letterBox = nullptr;
    Zurad::BackgroundRaycaster* background = nullptr;
    Zurad::LineBreakRules* rules = nullptr;
    GameObject* templates = nullptr;
    Zurad::AdvMessageWindowView* window = nullptr;
    Zurad::AdvSelectionView* selection = nullptr;
    Sample::ChoiceCountdown* countdown = nullptr;
    Zurad::SystemUi* systemUi = nullptr;
    Zurad::AdvBacklogView* backlog = nullptr;
    App::ChatLog* chat = nullptr;
};

// The template screens and the controls other parts of the scene name.
struct TemplateScreens
{
    Zurad::UiBoot* boot = nullptr;
    Zurad::UiTitle* title = nullptr;
    Zurad::UiMainGame* mainGame = nullptr;
    Zurad::UiConfig* config = nullptr;
    Zurad::UiSaveLoad* saveLoad = nullptr;
    Zurad::UiGallery* gallery = nullptr;
    Zurad::UiCgGallery* cgGallery = nullptr;
    Zurad::UiCgGalleryViewer* cgViewer = nullptr;
    Zurad::UiSceneGallery* sceneGallery = nullptr;
    Zurad::UiSoundRoom* soundRoom = nullptr;
    RovedEngine::UI::Toggle* skip = nullptr;
    RovedEngine::UI::Toggle* autoPage = nullptr;
};

// ---- Laying out and wiring UI elements ----

// The rect transform's edges: anchors as fractions of the parent, offsets from them in units.
void Place(GameObject& element, Vector2f anchorMin, Vector2f anchorMax, Vector2f offsetMin, Vector2f offsetMax);
// A UI element (a rect transform and a canvas renderer) under the parent.
GameObject& AddElement(NovelSceneWriter& scene, const char* name, GameObject& parent);

template <class T> T* ScriptingWrapper(Object* object)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

// The panel's sliced picture in the colour; with raycastTarget it takes taps.
RovedEngine::UI::Image* AddPanelImage(NovelSceneWriter& scene, GameObject& element, const MessageWindowAssets& assets,
                                      RovedEngine::Color color, bool raycastTarget);
// A text in DejaVu Sans with a dark outline; it takes no taps.
RovedEngine::UI::Text* AddOutlinedText(NovelSceneWriter& scene, GameObject& element, const MessageWindowAssets& assets,
                                       int32_t size, RovedEngine::TextAnchor alignment, RovedEngine::Color color);

// A stored call on the event: the method of the target, without arguments or
// with the event's own (a toggle's state, a slider's value).
void Listen(RovedEngine::PersistentEventBase* event, RovedEngine::Object* target, const char* method,
            RovedEngine::ListenerArgumentKind kind);
// A stored call of the button's click: the method of the target, without arguments.
void ListenToClick(RovedEngine::UI::Button* button, RovedEngine::Object* target, const char* method);

// A button's look: the panel's picture (taking taps) and a centred label.
struct ButtonLook
{
    RovedEngine::UI::Image* background = nullptr;
    RovedEngine::UI::Text* label = nullptr;
};
ButtonLook AddButtonLook(NovelSceneWriter& scene, GameObject& element, const MessageWindowAssets& assets,
                         const char* label, RovedEngine::Color color);
// The button itself, tinting its picture; its click is given its target
// (ListenToClick) once that is made.
RovedEngine::UI::Button* AddButtonBehaviour(NovelSceneWriter& scene, GameObject& element, const ButtonLook& look);

// A scroll view filling its parent (less the margins) whose content is a column
// laid out from the top by an align group; the list view copies the item template.
Zurad::ListView* AddColumnList(NovelSceneWriter& scene, GameObject& parent, const char* name, Vector2f anchorMin,
                               Vector2f anchorMax, Vector2f offsetMin, Vector2f offsetMax, float space, bool center,
                               RovedEngine::GameObject* item);

// ---- The template screens (SampleNovelScreens.cpp) ----

// The screens over the story's views, on the same canvas, wired to each other.
void AddTemplateScreens(NovelSceneWriter& scene, const MessageWindowAssets& assets, const StoryViews& views,
                        TemplateScreens& screens);
} // namespace sample_novel
