/*
 * Shows the state of the ADV engine on screen and turns the reader's input into requests to it.
 * The view manager holds the status that decides which views are open: message window and
 * selections, the backlog, or none of them; taps, keys and the wheel change that status or ask the
 * page controller to go on. The message window polls the page controller each frame for text
 * length and wait icons. The backlog builds its items when it opens, while the selection view
 * builds them when the selection manager announces a choice. The message window, backlog and
 * selection views each find their engine at first use and keep it.
 */
#include "Game/ADV/Views/AdvViews.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/UiInputHelper.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvHistorySaveData.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/ADV/Text/TextData.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/UI/Controls/Scrollbar.h"

using namespace ri2var;
using RovedEngine::Color;
using RovedEngine::GameObject;
using RovedEngine::RectTransform;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

namespace Zurad
{
namespace AdvViewsDetail
{
// The engine beside the view, else the scene's.
AdvEngine* FindEngine(RovedEngine::Component* view)
{
    // An engine on the view's own object wins, so a view can be bound to one engine even where the
    // scene holds several.
    auto own = view->get_gameObject()->GetComponent<AdvEngine>();
    if (own.Get() != nullptr)
        return own.Get();
    return RovedEngine::Object::FindObjectOfType<AdvEngine>().Get();
}

// For callers that run each frame: SetActive is called only on a real change. The test reads the
// object's own flag, so an inactive parent doesn't count as a change.
void SetActiveIfChanged(GameObject* gameObject, bool active)
{
    if (gameObject->get_activeSelf() != active)
        gameObject->SetActive(active);
}
} // namespace AdvViewsDetail

using namespace AdvViewsDetail;

// ---- AdvMessageWindowViewManager ----

void AdvMessageWindowViewManager::Describe(ClassBuilder<AdvMessageWindowViewManager>& c)
{
    using Self = AdvMessageWindowViewManager;
    c.Name("Zurad", "AdvMessageWindowViewManager")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/MessageWindowManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(Close);
}

// ---- AdvMessageWindowView ----

void AdvMessageWindowView::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // The grey for pages already read; a serialized colour replaces it.
    readColor = Color{0.7f, 0.7f, 0.7f, 1.0f};
    // White serves until Start reads the real colours from the text components.
    defaultTextColor = defaultNameColor = Color{1, 1, 1, 1};
    linkIconToTextEnd = true;
}

// Found at first use and kept, so a view without an assigned engine searches the scene once and
// not every frame. While nothing is found, each call searches again.
ri2var::Ref<AdvEngine> AdvMessageWindowView::get_Engine()
{
    if (this->engine == nullptr)
        this->engine = FindEngine(this);
    return engine;
}

// The engine itself is taken for granted here; the UI manager may be missing, and callers check
// for that.
AdvUiManager* AdvMessageWindowView::Ui()
{
    return get_Engine()->get_UiManager().Get();
}

// A missing UI manager counts as a hidden window.
bool AdvMessageWindowView::IsWindowShown()
{
    AdvUiManager* ui = Ui();
    return ui != nullptr && ui->get_IsShowingMessageWindow();
}

// The colours set on the components are kept here so that OnTextChanged can return to them after a
// page in the read colour. Clear then removes whatever placeholder text the scene holds.
void AdvMessageWindowView::Start()
{
    defaultTextColor = text->get_color();
    if (ToolKit::Exists(nameText))
        defaultNameColor = nameText->get_color();
    Clear();
}

// Clear hides rootChildren, so activating the window has to show them again; activating the view's
// own object alone would leave it blank.
void AdvMessageWindowView::OnChangeActive(bool isActive)
{
    get_gameObject()->SetActive(isActive);
    if (!isActive)
        Clear();
    else
        rootChildren->SetActive(true);
}

// Hides rootChildren and leaves the view's own object as it is, so that Update can keep running
// and bring the window back. The name text and both icons are optional, while text and
// rootChildren must be assigned.
void AdvMessageWindowView::Clear()
{
    text->set_text(StringEmpty());
    text->set_LengthOfView(0);
    if (ToolKit::Exists(nameText))
        nameText->set_text(StringEmpty());
    if (ToolKit::Exists(iconWaitInput))
        iconWaitInput->SetActive(false);
    if (ToolKit::Exists(iconBrPage))
        iconBrPage->SetActive(false);
    rootChildren->SetActive(false);
}

void AdvMessageWindowView::OnTextChanged(AdvMessageWindow* window)
{
    // Emptied first, so that the component always rebuilds, even for the same text.
    text->set_text(StringEmpty());
    // A window without text data is shown empty; the view length is set after the text it applies
    // to.
    TextData* data = window->get_Text();
    text->set_text(data != nullptr ? OrEmpty(data->get_SourceText()) : StringEmpty());
    text->set_LengthOfView(window->get_TextLength());
    if (ToolKit::Exists(nameText))
    {
        nameText->set_text(StringEmpty());
        nameText->set_text(OrEmpty(window->get_NameText()));
    }
    // Only mode 1 recolours. In it both branches write a colour, since the same component shows
    // read and unread pages in turn; in other modes the colours stay untouched.
    if (readColorMode == 1)
    {
        const bool isRead = get_Engine()->get_PageController()->IsReadPage();
        text->set_color(isRead ? readColor : defaultTextColor);
        if (ToolKit::Exists(nameText))
            nameText->set_color(isRead ? readColor : defaultNameColor);
    }
    UpdateIcons();
}

// Follows the UI manager in the Default status alone. In the other statuses rootChildren and the
// alpha stay as they are, and the view manager decides what is open.
void AdvMessageWindowView::Update()
{
    AdvUiManager* ui = Ui();
    if (ui != nullptr && ui->get_Status() == AdvUiStatus::Default)
    {
        const bool shown = ui->get_IsShowingMessageWindow();
        SetActiveIfChanged(rootChildren, shown);
        if (shown)
            canvasGroup->set_alpha(get_Engine()->get_Config()->get_MessageWindowAlpha());
    }
    UpdateCurrentText();
}

// Only the current window follows the page controller; the others keep the text length they were
// last given. The icons are refreshed even when the window isn't shown, because that is how they
// get hidden.
void AdvMessageWindowView::UpdateCurrentText()
{
    AdvUiManager* ui = Ui();
    if (!isCurrent || ui == nullptr || ui->get_Status() != AdvUiStatus::Default)
        return;
    if (IsWindowShown())
        text->set_LengthOfView(get_Engine()->get_PageController()->get_CurrentTextLength());
    UpdateIcons();
}

// With both icons, a wait within the page shows iconWaitInput, a wait at the page end shows
// iconBrPage, and any other status hides both. Without iconWaitInput, iconBrPage appears for
// either wait.
void AdvMessageWindowView::UpdateIcons()
{
    const AdvPageStatus status = get_Engine()->get_PageController()->get_Status();
    if (!ToolKit::Exists(iconWaitInput))
    {
        // The page-end icon serves for both waits.
        if (status == AdvPageStatus::WaitInputInPage)
        {
            SetIconActive(iconBrPage, true);
            // Without this return the last line of the method would switch the same icon off
            // again, as the status is not the page end.
            return;
        }
    }
    else
        SetIconActive(iconWaitInput, status == AdvPageStatus::WaitInputInPage);
    SetIconActive(iconBrPage, status == AdvPageStatus::WaitInputPageEnd);
}

// A missing icon is ignored, and a hidden window hides the icon whatever show says.
void AdvMessageWindowView::SetIconActive(GameObject* icon, bool show)
{
    if (!ToolKit::Exists(icon))
        return;
    if (!IsWindowShown())
    {
        SetActiveIfChanged(icon, false);
        return;
    }
    SetActiveIfChanged(icon, show);
    // Placed again at each call while visible, so the icon follows the end of the text as more of
    // it appears. The position is local, that is, relative to the icon's parent.
    if (show && linkIconToTextEnd)
        icon->get_transform()->set_localPosition(text->get_CurrentEndPosition());
}

// Hides nothing itself: the status goes to the UI manager, which is shared by the views, so they
// change together. Without a manager the tap does nothing.
void AdvMessageWindowView::OnTapCloseWindow()
{
    if (AdvUiManager* ui = Ui())
        ui->set_Status(AdvUiStatus::HideMessageWindow);
}

void AdvMessageWindowView::OnTapBacklog()
{
    if (AdvUiManager* ui = Ui())
        ui->set_Status(AdvUiStatus::Backlog);
}

void AdvMessageWindowView::Describe(ClassBuilder<AdvMessageWindowView>& c)
{
    using Self = AdvMessageWindowView;
    // The default colours and isCurrent are runtime state and not stored. The other fields keep
    // their former names as attributes, so that scenes saved under those names still load.
    c.Name("Zurad", "AdvMessageWindowView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiMessageWindow")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<IAdvMessageWindow>()
        .RI2VAR_FIELD(engine, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_engine")
        .RI2VAR_FIELD(readColorMode, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_readColorMode")
        .RI2VAR_FIELD(readColor, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_readColor")
        .RI2VAR_FIELD(defaultTextColor, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(defaultNameColor, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(text, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_text")
        .RI2VAR_FIELD(nameText, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_nameText")
        .RI2VAR_FIELD(rootChildren, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_rootChildren")
        .RI2VAR_FIELD(canvasGroup, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_canvasGroup")
        .RI2VAR_FIELD(iconWaitInput, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_iconWaitInput")
        .RI2VAR_FIELD(iconBrPage, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_iconBrPage")
        .RI2VAR_FIELD(linkIconToTextEnd, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_linkIconToTextEnd")
        .RI2VAR_FIELD(isCurrent, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_METHOD(OnInit)
        .RI2VAR_METHOD(OnReset)
        .RI2VAR_METHOD(OnChangeCurrent)
        .RI2VAR_METHOD(OnChangeActive)
        .RI2VAR_METHOD(OnTextChanged)
        .RI2VAR_METHOD(OnTapCloseWindow)
        .RI2VAR_METHOD(OnTapBacklog)
        .RI2VAR_METHOD(get_IsCurrent);
}

// ---- AdvUiViewManager ----

AdvMessageWindowViewManager* AdvUiViewManager::get_MessageWindowViewManager()
{
    // Three steps, from cheap to costly: the kept result, a search among the children including
    // inactive ones, and last a newly built root. Each outcome is kept, so the root is built at
    // most once for this manager.
    if (messageWindowViewManager != nullptr)
        return messageWindowViewManager;
    auto found = get_gameObject()->GetComponentInChildren<AdvMessageWindowViewManager>(true);
    if (found.Get() != nullptr)
        return messageWindowViewManager = found.Get();
    // Made under this object, over it whole and behind the other views, with
    // every message window view moved under it.
    GameObject* root = ToolKit::AddChildGameObject(get_transform(), Str(kWindowRootName));
    auto* rect = root->AddComponent<RectTransform>();
    // Anchors at 0,0 and 1,1 with a size delta of zero stretch the rectangle to exactly its
    // parent's size.
    rect->set_anchorMin(Vector2{0, 0});
    rect->set_anchorMax(Vector2{1, 1});
    rect->set_sizeDelta(Vector2{0, 0});
    rect->SetAsFirstSibling();
    messageWindowViewManager = root->AddComponent<AdvMessageWindowViewManager>();
    // Inactive windows are included, or a window that is hidden at this moment would stay behind.
    // The loop runs over a finished array, so moving the objects doesn't disturb it.
    for (AdvMessageWindowView* view : *get_gameObject()->GetComponentsInChildren<AdvMessageWindowView>(true))
    {
        RovedEngine::Transform* transform = view->get_transform();
        // Keeping the world position makes the local scale be worked out anew against the new
        // parent. If that leaves a scale of zero, the window would be invisible, so it is set to
        // one.
        transform->SetParent(rect, true);
        if (Vector3::op_Equality(transform->get_localScale(), Vector3{0, 0, 0}))
            transform->set_localScale(Vector3{1, 1, 1});
    }
    return messageWindowViewManager;
}

// Calls ChangeStatus directly, which opens the Default views even when the status is Default
// already, as it may be after Close.
void AdvUiViewManager::Open()
{
    get_gameObject()->SetActive(true);
    CallVirtual<&AdvUiManager::ChangeStatus>(this, AdvUiStatus::Default);
}

// Closes the views but leaves the status field alone; Open sets it to Default. The selection and
// backlog views are optional.
void AdvUiViewManager::Close()
{
    get_gameObject()->SetActive(false);
    get_MessageWindowViewManager()->Close();
    if (ToolKit::Exists(selectionView))
        selectionView->Close();
    if (ToolKit::Exists(backlogView))
        backlogView->Close();
}

void AdvUiViewManager::SetSkip(bool on)
{
    if (AdvEngine* engine = get_Engine())
        engine->get_Config()->set_IsSkip(on);
}

// Switches the views first and stores the status last, so code that runs inside their Open and
// Close still reads the old status.
void AdvUiViewManager::ChangeStatus(AdvUiStatus status)
{
    const bool hasSelection = ToolKit::Exists(selectionView);
    const bool hasBacklog = ToolKit::Exists(backlogView);
    switch (status)
    {
    case AdvUiStatus::Default:
        get_MessageWindowViewManager()->Open();
        if (hasSelection)
            selectionView->Open();
        if (hasBacklog)
            backlogView->Close();
        break;
    case AdvUiStatus::Backlog:
        // Without a backlog view the request is dropped before anything changes: the window stays
        // open and the status keeps its value.
        if (!hasBacklog)
            return;
        get_MessageWindowViewManager()->Close();
        if (hasSelection)
            selectionView->Close();
        backlogView->Open();
        // Skipping ends here, or pages would go on passing while the backlog covers them. The same
        // holds for the hidden window below.
        SetSkip(false);
        break;
    case AdvUiStatus::HideMessageWindow:
        get_MessageWindowViewManager()->Close();
        if (hasSelection)
            selectionView->Close();
        if (hasBacklog)
            backlogView->Close();
        SetSkip(false);
        break;
    // A status not listed above moves no view but is still stored.
    default:
        break;
    }
    this->status = status;
}

// The wheel counts only when the config allows it, which needs an engine. The keys work without
// one.
bool AdvUiViewManager::IsAdvanceInput()
{
    AdvEngine* engine = get_Engine();
    if (engine != nullptr && engine->get_Config()->get_IsWheelAdvance() && UiInputHelper::IsWheelDown())
        return true;
    // Space as well as Return: the key a reader's thumb rests on.
    return UiInputHelper::IsEnterKeyDown() || UiInputHelper::IsSpaceKeyDown();
}

// Handles at most one action a frame, in a fixed order: right click, then wheel up, then advance.
// The Backlog status isn't handled here, as the backlog view reads its own input while it is open.
void AdvUiViewManager::Update()
{
    AdvEngine* engine = get_Engine();
    if (engine == nullptr)
        return;
    const bool advance = IsAdvanceInput();
    switch (this->status)
    {
    // A hidden window comes back on a right click, or gives way to the backlog on wheel up.
    // Advance input is ignored, so the reader can't pass a page unseen.
    case AdvUiStatus::HideMessageWindow:
        if (UiInputHelper::IsRightClick())
            set_Status(AdvUiStatus::Default);
        else if (!disableWheelBacklog && UiInputHelper::IsWheelUp())
            set_Status(AdvUiStatus::Backlog);
        break;
    case AdvUiStatus::Default:
    {
        if (isShowingMessageWindow)
            engine->get_PageController()->UpdateStatus();
        // With no window shown and no selection waiting there is nothing to advance or hide, so
        // right click and wheel are ignored, and an advance input merely clears isInputTrig.
        if (!isShowingMessageWindow && !engine->get_SelectionManager()->get_IsWaitInput())
        {
            if (advance)
                isInputTrig = false;
            break;
        }
        if (UiInputHelper::IsRightClick())
            set_Status(AdvUiStatus::HideMessageWindow);
        else if (!disableWheelBacklog && UiInputHelper::IsWheelUp())
            set_Status(AdvUiStatus::Backlog);
        else if (advance)
        {
            // The request tells the page controller to go on, and isInputTrig records the same
            // input on the manager.
            engine->get_PageController()->SetInputRequested();
            isInputTrig = true;
        }
        break;
    }
    default:
        break;
    }
}

// A press serves one purpose: it shows a hidden window, ends skipping, or advances, and the first
// that applies uses it up. The base class therefore sees only presses that got through to the end.
void AdvUiViewManager::OnPointerDown(RovedEngine::UI::PointerEventData* eventData)
{
    // Missing event data is treated like a left press; other buttons are ignored here, and Update
    // deals with the right click.
    if (eventData != nullptr && eventData->button != RovedEngine::UI::PointerEventData::InputButton::Left)
        return;
    switch (this->status)
    {
    case AdvUiStatus::HideMessageWindow:
        set_Status(AdvUiStatus::Default);
        return;
    case AdvUiStatus::Backlog:
        return;
    default:
        break;
    }
    AdvEngine* engine = get_Engine();
    if (engine == nullptr)
        return;
    AdvConfig* config = engine->get_Config().Get();
    // The press that stops skipping must not also advance the page, hence the return.
    if (config->get_IsSkip())
    {
        config->ToggleSkip();
        return;
    }
    if (isShowingMessageWindow)
        engine->get_PageController()->SetInputRequested();
    AdvUiManager::OnPointerDown(eventData);
}

void AdvUiViewManager::Describe(ClassBuilder<AdvUiViewManager>& c)
{
    using Self = AdvUiViewManager;
    // Open, Close, ChangeStatus and OnPointerDown are registered as overrides, so calls through
    // the AdvUiManager base reach this class. The pointer handler interface is what lets the event
    // system deliver presses.
    c.Name("Zurad", "AdvUiViewManager")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiManager")
        .Parent<AdvUiManager>()
        .Implements<RovedEngine::UI::IPointerDownHandler>()
        .RI2VAR_FIELD(messageWindowViewManager, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(selectionView, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_selectionView")
        .RI2VAR_FIELD(backlogView, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_backlogView")
        .RI2VAR_FIELD(disableWheelBacklog, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_disableWheelBacklog")
        .RI2VAR_METHOD(get_MessageWindowViewManager)
        .RI2VAR_OVERRIDE(Open)
        .RI2VAR_OVERRIDE(Close)
        .RI2VAR_OVERRIDE(ChangeStatus)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_OVERRIDE(OnPointerDown)
        .RI2VAR_METHOD(OnTapHide);
}

// ---- AdvBacklogItemView ----

RovedEngine::UI::Button* AdvBacklogItemView::get_Button()
{
    if (button == nullptr)
        button = get_gameObject()->GetComponent<RovedEngine::UI::Button>();
    return button;
}

// Fills the item from one backlog entry and wires its voice playback. It belongs to a fresh item:
// the listeners are added and not replaced, so a second call would play a voice twice.
void AdvBacklogItemView::Init(AdvBacklogEntry* data)
{
    this->data = data;
    if (fitToText)
    {
        RectTransform* textRect = text->get_rectTransform();
        // The old height is read before the text is resized, and the preferred height after the
        // text is set, since it depends on the content.
        const float before = textRect->get_rect().height;
        text->set_text(data->get_Text());
        const float height = text->get_preferredHeight();
        textRect->SetSizeWithCurrentAnchors(1, height);
        auto* itemRect = Cast<RectTransform>(get_transform());
        // Converts a height in the text's units into the item's, as the two may be scaled
        // differently. With a text height of 40 before and 100 after, and a ratio of 0.5, an item
        // of 80 grows by 30 to 110. Shorter text gives a negative difference and shrinks the item.
        // The item's vertical scale must not be zero.
        const float scale = textRect->get_lossyScale().y / itemRect->get_lossyScale().y;
        itemRect->SetSizeWithCurrentAnchors(1, itemRect->get_rect().height + (height - before) * scale);
    }
    else
        text->set_text(data->get_Text());
    characterName->set_text(OrEmpty(data->get_MainCharacterNameText()));
    // No voice: the icon is hidden and the button takes no input. Several voices, or an item
    // fitted to its text: clicks are taken on spans of the text, each with its own voice. Exactly
    // one voice on a plain item: the whole button plays it.
    const int32_t voices = data->get_CountVoice();
    if (voices == 0)
    {
        soundIcon->SetActive(false);
        get_Button()->set_interactable(false);
    }
    else if (voices > 1 || fitToText)
    {
        auto* trigger = ToolKit::GetComponentCreateIfMissing<NovelTextEventTrigger>(text->get_gameObject());
        trigger->get_OnClick()->AddListener(
            MakeDelegate<RovedEngine::EventCallbackN<NovelTextClickArea*>, &AdvBacklogItemView::OnClickSpan>(this));
    }
    else
        get_Button()->get_onClick()->AddListener(
            MakeDelegate<RovedEngine::EventCallback, &AdvBacklogItemView::OnClickButton>(this));
}

void AdvBacklogItemView::OnClickButton()
{
    PlayVoice(this->data->get_MainVoiceFileName());
}

// Spans can carry other events too; only a sound span has a voice file name as its argument.
void AdvBacklogItemView::OnClickSpan(NovelTextClickArea* area)
{
    if (area->get_EventType() == int32_t(TextEventType::Sound))
        PlayVoice(area->get_EventArg());
}

// An empty name is ignored. The character is looked up by voice file, as the voices of one entry
// may belong to different characters.
void AdvBacklogItemView::PlayVoice(String* voiceFileName)
{
    if (String::IsNullOrEmpty(voiceFileName))
        return;
    StartCoroutine(CoPlayVoice(voiceFileName, this->data->FindCharacterLabel(voiceFileName)));
}

// Loads the file in the item's name, waits over frames until it is ready, plays it and gives it up
// again. LoadByPath and Unuse form a pair with the same holder, so a new exit after a successful
// load needs its own Unuse.
Coroutine AdvBacklogItemView::CoPlayVoice(String* voiceFileName, String* characterLabel)
{
    AssetFile* file = AssetFileManager::LoadByPath(voiceFileName, this);
    // Nothing was obtained in this case, so there is nothing to give up before leaving.
    if (file == nullptr)
    {
        RovedEngine::Debug::LogError(Concat({Str(kMissingVoiceMessage), voiceFileName}));
        co_return;
    }
    while (!file->get_IsLoadEnd())
        co_yield nullptr;
    if (SoundManager* sound = SoundManager::GetInstance())
        sound->PlayVoice(characterLabel, file);
    // Reached without a sound manager as well, so the file is given up even when nothing was
    // played. It comes after PlayVoice, which still needs the file.
    file->Unuse(this);
}

void AdvBacklogItemView::Describe(ClassBuilder<AdvBacklogItemView>& c)
{
    using Self = AdvBacklogItemView;
    // fitToText was stored under a quite different name, so its attribute is the one link to older
    // prefabs.
    c.Name("Zurad", "AdvBacklogItemView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiBacklog")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(text, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_text")
        .RI2VAR_FIELD(characterName, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_characterName")
        .RI2VAR_FIELD(soundIcon, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_soundIcon")
        .RI2VAR_FIELD(button, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(fitToText, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_isMultiTextInPage")
        .RI2VAR_FIELD(data, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(PlayVoice)
        .RI2VAR_METHOD(OnClickButton)
        .RI2VAR_METHOD(OnClickSpan)
        .RI2VAR_METHOD(CoPlayVoice, kMethodPrivate)
        .RI2VAR_METHOD(get_Data);
}

// ---- AdvBacklogView ----

ri2var::Ref<AdvEngine> AdvBacklogView::get_Engine()
{
    if (this->engine == nullptr)
        this->engine = FindEngine(this);
    return engine;
}

// The items are built anew at each opening, so they match the entries of that moment. The list
// view calls OnCreateItem to fill each one.
void AdvBacklogView::Open()
{
    get_gameObject()->SetActive(true);
    AdvBacklogEntryList* entries = get_Engine()->get_BacklogManager()->get_Backlogs();
    listView->CreateItems(entries->get_Count(), MakeDelegate<ItemCallback, &AdvBacklogView::OnCreateItem>(this));
}

// Runs through the entries backwards. With 5 entries, item 0 shows entry 4 and item 4 shows entry
// 0. The index must lie below the count that Open passed on, and an item without an item view is
// left as it is.
void AdvBacklogView::OnCreateItem(GameObject* item, int32_t index)
{
    AdvBacklogEntryList* entries = get_Engine()->get_BacklogManager()->get_Backlogs();
    auto view = item->GetComponent<AdvBacklogItemView>();
    if (view.Get() != nullptr)
        view->Init(entries->get_Item(entries->get_Count() - 1 - index));
}

// May run twice in a row, as when Back closes the view and the change to Default closes it again:
// the second run finds an empty list and an inactive object.
void AdvBacklogView::Close()
{
    listView->ClearItems();
    if (ToolKit::Exists(infoText))
        infoText->set_text(StringEmpty());
    get_gameObject()->SetActive(false);
}

// Closes itself before turning to the UI manager, so the view goes away even if the engine has
// none.
void AdvBacklogView::Back()
{
    Close();
    if (AdvUiManager* ui = get_Engine()->get_UiManager().Get())
        ui->set_Status(AdvUiStatus::Default);
}

void AdvBacklogView::Update()
{
    if (UiInputHelper::IsRightClick())
    {
        Back();
        return;
    }
    // Wheel down normally scrolls the list. It closes the view only if that option is on and the
    // list is already at its end.
    if (!closeOnWheelDownAtBottom || !UiInputHelper::IsWheelDown())
        return;
    RovedEngine::UI::Scrollbar* bar = listView->get_ScrollRect()->get_verticalScrollbar();
    // A vertical scrollbar reads 0 at the bottom. Without a scrollbar the position is unknown and
    // the wheel never closes the view.
    if (ToolKit::Exists(bar) && bar->get_value() <= 0.0f)
        Back();
}

void AdvBacklogView::Describe(ClassBuilder<AdvBacklogView>& c)
{
    using Self = AdvBacklogView;
    c.Name("Zurad", "AdvBacklogView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiBacklogManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(listMode, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_listMode")
        .RI2VAR_FIELD(engine, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_engine")
        .RI2VAR_FIELD(listView, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_listView")
        .RI2VAR_FIELD(infoText, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_infoText")
        .RI2VAR_FIELD(closeOnWheelDownAtBottom, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_closeOnWheelDownAtBottom")
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(Close)
        .RI2VAR_METHOD(get_IsOpen)
        .RI2VAR_METHOD(Back)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnCreateItem);
}

// ---- AdvSelectionItemView ----

void AdvSelectionItemView::Init(AdvSelection* data, AdvSelectionItemCallback* onClicked)
{
    // Kept for the click: OnClick needs the callback, and its receiver reads the selection back
    // from this item. The button is optional, and without one the item shows its text but can't be
    // clicked.
    this->data = data;
    this->onClicked = onClicked;
    text->set_text(OrEmpty(data->get_Text()));
    auto button = get_gameObject()->GetComponent<RovedEngine::UI::Button>();
    if (button.Get() != nullptr)
        button->get_onClick()->AddListener(
            MakeDelegate<RovedEngine::EventCallback, &AdvSelectionItemView::OnClick>(this));
}

// Passes the item itself and not its selection; the receiver gets that from get_Data.
void AdvSelectionItemView::OnClick()
{
    if (this->onClicked != nullptr)
        this->onClicked->Invoke(this);
}

// Marks a choice the reader has taken before. CreateItems triggers this by message with the read
// colour as argument, so another component on the prefab can take its place.
void AdvSelectionItemView::OnInitSelected(Color color)
{
    text->set_color(color);
}

void AdvSelectionItemView::Describe(ClassBuilder<AdvSelectionItemView>& c)
{
    using Self = AdvSelectionItemView;
    c.Name("Zurad", "AdvSelectionItemView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiSelection")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(text, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_text")
        .RI2VAR_FIELD(data, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(onClicked, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(OnInitSelected)
        .RI2VAR_METHOD(OnClick)
        .RI2VAR_METHOD(get_Data);
}

// ---- AdvSelectionView ----

void AdvSelectionView::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    readColor = Color{0.7f, 0.7f, 0.7f, 1.0f};
    // Both lists exist from the start, because GetPrefab and ClearAll walk them without a null
    // check.
    prefabList = New<GameObjectList>();
    items = New<GameObjectList>();
}

ri2var::Ref<AdvEngine> AdvSelectionView::get_Engine()
{
    if (this->engine == nullptr)
        this->engine = FindEngine(this);
    return engine;
}

// Inactive children are searched too. The result may be null, which ClearAll and CreateItems allow
// for; GetPrefab relies on a list view when prefabList is empty.
ListView* AdvSelectionView::get_ListView()
{
    if (listView == nullptr)
        listView = get_gameObject()->GetComponentInChildren<ListView>(true).Get();
    return listView;
}

// Creates the group if the object has none, so callers can use the result unchecked.
RovedEngine::CanvasGroup* AdvSelectionView::get_CanvasGroup()
{
    if (canvasGroup == nullptr)
        canvasGroup = ToolKit::GetComponentCreateIfMissing<RovedEngine::CanvasGroup>(get_gameObject());
    return canvasGroup;
}

// From here on the selection manager drives the view through its three events: clear, begin show
// and begin wait for input. The final ClearAll removes items the scene may hold as samples.
void AdvSelectionView::Start()
{
    using Callback = RovedEngine::EventCallbackN<AdvSelectionManager*>;
    ri2var::Ref<AdvSelectionManager> manager = get_Engine()->get_SelectionManager();
    manager->get_OnClear()->AddListener(MakeDelegate<Callback, &AdvSelectionView::OnClear>(this));
    manager->get_OnBeginShow()->AddListener(MakeDelegate<Callback, &AdvSelectionView::OnBeginShow>(this));
    manager->get_OnBeginWaitInput()->AddListener(MakeDelegate<Callback, &AdvSelectionView::OnBeginWaitInput>(this));
    ClearAll();
}

// items holds the listed and the freely placed choices alike, so the loop also reaches those that
// the list view doesn't know. Emptying it afterwards keeps the next call from meeting destroyed
// objects.
void AdvSelectionView::ClearAll()
{
    if (ListView* list = get_ListView())
        list->ClearItems();
    for (GameObject* item : *items)
        ToolKit::Destroy(item);
    items->Clear();
}

// The choices become visible but take no taps yet; that has to wait until the group is made
// interactable again.
void AdvSelectionView::OnBeginShow(AdvSelectionManager*)
{
    CreateItems();
    get_CanvasGroup()->set_interactable(false);
}

// With prefabs A and B, the name B gives B, an empty name gives A, and an unknown name logs an
// error and also gives A. When prefabList is empty, the list view's own item prefab serves
// instead.
GameObject* AdvSelectionView::GetPrefab(AdvSelection* selection)
{
    String* name = selection->get_PrefabName();
    if (!String::IsNullOrEmpty(name))
    {
        for (GameObject* prefab : *prefabList)
            if (TextEquals(prefab->get_name(), name))
                return prefab;
        RovedEngine::Debug::LogError(Concat({Str(kUnknownPrefabMessage), name}));
    }
    if (prefabList->get_Count() == 0)
        return get_ListView()->get_ItemPrefab();
    return prefabList->get_Item(0);
}

void AdvSelectionView::CreateItems()
{
    // Clearing first means that a second call replaces the choices instead of doubling them.
    ClearAll();
    auto* listed = New<GameObjectList>();
    AdvEngine* engine = get_Engine();
    auto* onTap = MakeDelegate<AdvSelectionItemCallback, &AdvSelectionView::OnTap>(this);
    AdvSystemSaveData* systemSave = engine->get_SystemSaveData();
    for (AdvSelection* selection : *engine->get_SelectionManager()->get_Selections())
    {
        GameObject* item = RovedEngine::Object::Instantiate(GetPrefab(selection));
        auto view = item->GetComponentInChildren<AdvSelectionItemView>(true);
        if (view.Get() != nullptr)
            view->Init(selection, onTap);
        // The colour goes out after Init, and only in mode 1 for a choice found in the saved
        // history. The message goes to the item's root object and demands a receiver there, while
        // the item view itself may sit on a child.
        if (readColorMode == 1 && systemSave != nullptr && systemSave->get_SelectedHistory()->Check(selection))
            item->SendMessage(Key<AdvSelectionItemView::kInitSelectedMessage>(), ValueBox(ClassOf<Color>(), &readColor),
                              RovedEngine::SendMessageOptions::RequireReceiver);
        items->Add(item);
        System::Nullable<float> x = selection->get_X();
        System::Nullable<float> y = selection->get_Y();
        // Free placement needs both coordinates. A selection with only x, or only y, goes into the
        // list like one with neither.
        if (x.hasValue && y.hasValue)
            ToolKit::AddChild(get_transform(), item, Vector3{x.value, y.value, 0}, Vector3{1, 1, 1});
        else
            listed->Add(item);
    }
    if (ListView* list = get_ListView())
    {
        list->AddItems(listed);
        // Laid out once, after the whole batch has been added, not once per item.
        list->Reposition();
    }
}

// The selection is read from the item and handed over before ClearAll destroys that item. Clearing
// also takes the other choices away, so no second one can be tapped.
void AdvSelectionView::OnTap(AdvSelectionItemView* item)
{
    get_Engine()->get_SelectionManager()->Select(item->get_Data());
    ClearAll();
}

void AdvSelectionView::Describe(ClassBuilder<AdvSelectionView>& c)
{
    using Self = AdvSelectionView;
    // items is runtime state and not stored, unlike prefabList; a stored list would bring back
    // objects from an earlier run.
    c.Name("Zurad", "AdvSelectionView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiSelectionManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(engine, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_engine")
        .RI2VAR_FIELD(readColorMode, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_readColorMode")
        .RI2VAR_FIELD(readColor, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_readColor")
        .RI2VAR_FIELD(prefabList, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_prefabList")
        .RI2VAR_FIELD(listView, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_listView")
        .RI2VAR_FIELD(canvasGroup, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(items, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Open)
        .RI2VAR_METHOD(Close)
        .RI2VAR_METHOD(ClearAll)
        .RI2VAR_METHOD(CreateItems)
        .RI2VAR_METHOD(GetPrefab)
        .RI2VAR_METHOD(OnTap)
        .RI2VAR_METHOD(OnClear)
        .RI2VAR_METHOD(OnBeginShow)
        .RI2VAR_METHOD(OnBeginWaitInput)
        .RI2VAR_METHOD(get_Items);
}
} // namespace Zurad
