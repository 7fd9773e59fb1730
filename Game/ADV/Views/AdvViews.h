#pragma once

// The ADV engine's views on the UI canvas:
//   - the UI manager of the screen, which opens and closes the views by the UI
//     status, reads the keyboard, wheel and right button each frame, drives the
//     page's frame step and takes presses on its full-screen input area;
//   - the message window views (text through the novel text, the speaker name,
//     the next and page-end icons, read colour) under their common root;
//   - the backlog view, newest page first, whose items replay their voices;
//   - the selection view, one button per choice, inert until the engine waits.

#include "Game/ADV/Engine/AdvBacklog.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/NovelText/NovelText.h"
#include "Game/ADV/NovelText/NovelTextEventTrigger.h"
#include "Game/ADV/UILib/ListView.h"
#include "Managed/Engine/UI/Canvas.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/Graphics/Text.h"

namespace Zurad
{
struct AdvSelectionView;
struct AdvBacklogView;

// ---- Message windows ----

struct AdvMessageWindowViewManager : RovedEngine::MonoBehaviour
{
    void Open() { get_gameObject()->SetActive(true); }
    void Close() { get_gameObject()->SetActive(false); }
    static void Describe(ri2var::ClassBuilder<AdvMessageWindowViewManager>& c);
};

struct AdvMessageWindowView : RovedEngine::MonoBehaviour
{
    AdvEngine* engine;
    int32_t readColorMode;
    RovedEngine::Color readColor;
    RovedEngine::Color defaultTextColor;
    RovedEngine::Color defaultNameColor;
    ri2var::Ref<NovelText> text; // a serialized reference
    RovedEngine::UI::Text* nameText;
    ri2var::Ref<RovedEngine::GameObject> rootChildren; // a serialized reference
    RovedEngine::CanvasGroup* canvasGroup;
    RovedEngine::GameObject* iconWaitInput;
    RovedEngine::GameObject* iconBrPage;
    bool linkIconToTextEnd;
    bool isCurrent;

    void Ctor();
    // Found in the scene; a member call raises NullReferenceException without one.
    ri2var::Ref<AdvEngine> get_Engine();
    void Start();
    void Update();

    // ---- The engine's message-window interface ----
    RovedEngine::GameObject* get_gameObject() { return RovedEngine::Component::get_gameObject(); }
    void OnInit(AdvMessageWindowManager*) { Clear(); }
    void OnReset() { Clear(); }
    void OnChangeCurrent(bool isCurrent) { this->isCurrent = isCurrent; }
    void OnChangeActive(bool isActive);
    void OnTextChanged(AdvMessageWindow* window);

    void Clear();
    void UpdateCurrentText();
    void UpdateIcons();
    void SetIconActive(RovedEngine::GameObject* icon, bool show);
    // Button handlers.
    void OnTapCloseWindow();
    void OnTapBacklog();

    bool get_IsCurrent() { return this->isCurrent; }
    NovelText* get_Text() { return this->text; }
    void set_Parts(NovelText* text, RovedEngine::UI::Text* nameText, RovedEngine::GameObject* root,
                   RovedEngine::CanvasGroup* group)
    {
        this->text = text;
        this->nameText = nameText;
        rootChildren = root;
        canvasGroup = group;
    }
    void set_Icons(RovedEngine::GameObject* waitInput, RovedEngine::GameObject* brPage)
    {
        iconWaitInput = waitInput;
        iconBrPage = brPage;
    }
    void set_ReadColorMode(int32_t value) { readColorMode = value; }
    void set_LinkIconToTextEnd(bool value) { linkIconToTextEnd = value; }

    static void Describe(ri2var::ClassBuilder<AdvMessageWindowView>& c);

private:
    AdvUiManager* Ui();
    bool IsWindowShown();
};

// ---- UI manager of the screen ----

struct AdvUiViewManager : AdvUiManager
{
    static constexpr const char kWindowRootName[] = "MessageWindowRoot";

    AdvMessageWindowViewManager* messageWindowViewManager;
    AdvSelectionView* selectionView;
    AdvBacklogView* backlogView;
    bool disableWheelBacklog;

    AdvMessageWindowViewManager* get_MessageWindowViewManager();
    void Open();
    void Close();
    void ChangeStatus(AdvUiStatus status);
    void Update();
    // Presses on the full-screen input area.
    void OnPointerDown(RovedEngine::UI::PointerEventData* eventData);
    void OnTapHide() { set_Status(AdvUiStatus::HideMessageWindow); }

    AdvSelectionView* get_SelectionView() { return selectionView; }
    void set_SelectionView(AdvSelectionView* value) { selectionView = value; }
    AdvBacklogView* get_BacklogView() { return backlogView; }
    void set_BacklogView(AdvBacklogView* value) { backlogView = value; }
    void set_DisableWheelBacklog(bool value) { disableWheelBacklog = value; }

    static void Describe(ri2var::ClassBuilder<AdvUiViewManager>& c);

private:
    bool IsAdvanceInput();
    void SetSkip(bool on);
};

// ---- Backlog ----

struct AdvBacklogItemView : RovedEngine::MonoBehaviour
{
    ri2var::Ref<NovelText> text; // a serialized reference
    RovedEngine::UI::Text* characterName;
    RovedEngine::GameObject* soundIcon;
    RovedEngine::UI::Button* button;
    bool fitToText;
    AdvBacklogEntry* data;

    static constexpr const char kMissingVoiceMessage[] = "Backlog: no file can be made for the voice ";

    RovedEngine::UI::Button* get_Button();
    void Init(AdvBacklogEntry* data);
    void PlayVoice(String* voiceFileName);
    void OnClickButton();
    void OnClickSpan(NovelTextClickArea* area);
    ri2var::Coroutine CoPlayVoice(String* voiceFileName, String* characterLabel);

    AdvBacklogEntry* get_Data() { return data; }
    NovelText* get_Text() { return this->text; }
    void set_Parts(NovelText* text, RovedEngine::UI::Text* name, RovedEngine::GameObject* icon)
    {
        this->text = text;
        characterName = name;
        soundIcon = icon;
    }
    void set_FitToText(bool value) { fitToText = value; }

    static void Describe(ri2var::ClassBuilder<AdvBacklogItemView>& c);
};

struct AdvBacklogView : RovedEngine::MonoBehaviour
{
    int32_t listMode;
    AdvEngine* engine;
    ri2var::Ref<ListView> listView; // a serialized reference
    RovedEngine::UI::Text* infoText;
    bool closeOnWheelDownAtBottom;

    // Found in the scene; a member call raises NullReferenceException without one.
    ri2var::Ref<AdvEngine> get_Engine();
    void Open();
    void Close();
    bool get_IsOpen() { return get_gameObject()->get_activeSelf(); }
    void Back();
    void Update();
    void OnCreateItem(RovedEngine::GameObject* item, int32_t index);

    ListView* get_ListView() { return listView; }
    void set_ListView(ListView* value) { listView = value; }
    void set_Engine(AdvEngine* value) { engine = value; }

    static void Describe(ri2var::ClassBuilder<AdvBacklogView>& c);
};

// ---- Selection ----

struct AdvSelectionItemView;
using AdvSelectionItemCallback = System::Action<AdvSelectionItemView*>;

struct AdvSelectionItemView : RovedEngine::MonoBehaviour
{
    static constexpr const char kInitSelectedMessage[] = "OnInitSelected";

    RovedEngine::UI::Text* text;
    AdvSelection* data;
    AdvSelectionItemCallback* onClicked;

    void Init(AdvSelection* data, AdvSelectionItemCallback* onClicked);
    void OnInitSelected(RovedEngine::Color color);
    void OnClick();
    AdvSelection* get_Data() { return data; }
    RovedEngine::UI::Text* get_Text() { return this->text; }
    void set_Text(RovedEngine::UI::Text* value) { this->text = value; }
    static void Describe(ri2var::ClassBuilder<AdvSelectionItemView>& c);
};

struct AdvSelectionView : RovedEngine::MonoBehaviour
{
    static constexpr const char kUnknownPrefabMessage[] = "Selection: no button prefab is named ";

    AdvEngine* engine;
    int32_t readColorMode;
    RovedEngine::Color readColor;
    GameObjectList* prefabList;
    ri2var::Ref<ListView> listView; // a serialized reference
    RovedEngine::CanvasGroup* canvasGroup;
    GameObjectList* items;

    void Ctor();
    // Found in the scene; a member call raises NullReferenceException without one.
    ri2var::Ref<AdvEngine> get_Engine();
    ListView* get_ListView();
    RovedEngine::CanvasGroup* get_CanvasGroup();
    void Start();
    void Open() { get_gameObject()->SetActive(true); }
    void Close() { get_gameObject()->SetActive(false); }
    void ClearAll();
    void CreateItems();
    RovedEngine::GameObject* GetPrefab(AdvSelection* selection);
    void OnTap(AdvSelectionItemView* item);
    // The manager's events.
    void OnClear(AdvSelectionManager*) { ClearAll(); }
    void OnBeginShow(AdvSelectionManager*);
    void OnBeginWaitInput(AdvSelectionManager*) { get_CanvasGroup()->set_interactable(true); }

    GameObjectList* get_Items() { return items; }
    GameObjectList* get_PrefabList() { return prefabList; }
    void set_ListView(ListView* value) { listView = value; }
    void set_ReadColorMode(int32_t value) { readColorMode = value; }
    void set_Engine(AdvEngine* value) { engine = value; }

    static void Describe(ri2var::ClassBuilder<AdvSelectionView>& c);
};
} // namespace Zurad
