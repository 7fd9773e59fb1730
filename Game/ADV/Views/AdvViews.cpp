#include "Game/ADV/Views/AdvViews.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Managed/Engine/Attributes.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/File/AssetFileManager.h"
#include "Game/ADV/Presentation/SoundManager.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvHistorySaveData.h"
#include "Game/ADV/Text/TextData.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"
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
    auto own = view->get_gameObject()->GetComponent<AdvEngine>();
    if (own.Get() != nullptr)
        return own.Get();
    return RovedEngine::Object::FindObjectOfType<AdvEngine>().Get();
}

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
    _readColor = Color{0.7f, 0.7f, 0.7f, 1.0f};
    _defaultTextColor = _defaultNameColor = Color{1, 1, 1, 1};
    _linkIconToTextEnd = true;
}

ri2var::Ref<AdvEngine> AdvMessageWindowView::get_Engine()
{
    if (_engine == nullptr)
        _engine = FindEngine(this);
    return _engine;
}

AdvUiManager* AdvMessageWindowView::Ui()
{
    return get_Engine()->get_UiManager().Get();
}

bool AdvMessageWindowView::IsWindowShown()
{
    AdvUiManager* ui = Ui();
    return ui != nullptr && ui->get_IsShowingMessageWindow();
}

void AdvMessageWindowView::Start()
{
    _defaultTextColor = _text->get_color();
    if (ToolKit::Exists(_nameText))
        _defaultNameColor = _nameText->get_color();
    Clear();
}

void AdvMessageWindowView::OnChangeActive(bool isActive)
{
    get_gameObject()->SetActive(isActive);
    if (!isActive)
        Clear();
    else
        _rootChildren->SetActive(true);
}

void AdvMessageWindowView::Clear()
{
    _text->set_text(StringEmpty());
    _text->set_LengthOfView(0);
    if (ToolKit::Exists(_nameText))
        _nameText->set_text(StringEmpty());
    if (ToolKit::Exists(_iconWaitInput))
        _iconWaitInput->SetActive(false);
    if (ToolKit::Exists(_iconBrPage))
        _iconBrPage->SetActive(false);
    _rootChildren->SetActive(false);
}

void AdvMessageWindowView::OnTextChanged(AdvMessageWindow* window)
{
    // Emptied first, so that the component always rebuilds, even for the same text.
    _text->set_text(StringEmpty());
    TextData* data = window->get_Text();
    _text->set_text(data != nullptr ? OrEmpty(data->get_SourceText()) : StringEmpty());
    _text->set_LengthOfView(window->get_TextLength());
    if (ToolKit::Exists(_nameText))
    {
        _nameText->set_text(StringEmpty());
        _nameText->set_text(OrEmpty(window->get_NameText()));
    }
    if (_readColorMode == 1)
    {
        const bool isRead = get_Engine()->get_PageController()->IsReadPage();
        _text->set_color(isRead ? _readColor : _defaultTextColor);
        if (ToolKit::Exists(_nameText))
            _nameText->set_color(isRead ? _readColor : _defaultNameColor);
    }
    UpdateIcons();
}

void AdvMessageWindowView::Update()
{
    AdvUiManager* ui = Ui();
    if (ui != nullptr && ui->get_Status() == AdvUiStatus::Default)
    {
        const bool shown = ui->get_IsShowingMessageWindow();
        SetActiveIfChanged(_rootChildren, shown);
        if (shown)
            _canvasGroup->set_alpha(get_Engine()->get_Config()->get_MessageWindowAlpha());
    }
    UpdateCurrentText();
}

void AdvMessageWindowView::UpdateCurrentText()
{
    AdvUiManager* ui = Ui();
    if (!_isCurrent || ui == nullptr || ui->get_Status() != AdvUiStatus::Default)
        return;
    if (IsWindowShown())
        _text->set_LengthOfView(get_Engine()->get_PageController()->get_CurrentTextLength());
    UpdateIcons();
}

void AdvMessageWindowView::UpdateIcons()
{
    const AdvPageStatus status = get_Engine()->get_PageController()->get_Status();
    if (!ToolKit::Exists(_iconWaitInput))
    {
        // The page-end icon serves for both waits.
        if (status == AdvPageStatus::WaitInputInPage)
        {
            SetIconActive(_iconBrPage, true);
            return;
        }
    }
    else
        SetIconActive(_iconWaitInput, status == AdvPageStatus::WaitInputInPage);
    SetIconActive(_iconBrPage, status == AdvPageStatus::WaitInputPageEnd);
}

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
    if (show && _linkIconToTextEnd)
        icon->get_transform()->set_localPosition(_text->get_CurrentEndPosition());
}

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
    c.Name("Zurad", "AdvMessageWindowView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiMessageWindow")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<IAdvMessageWindow>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_readColorMode, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_readColor, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_defaultTextColor, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_defaultNameColor, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_nameText, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_rootChildren, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_canvasGroup, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_iconWaitInput, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_iconBrPage, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_linkIconToTextEnd, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isCurrent, kFieldPrivate | kFieldNotSerialized)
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
    if (_messageWindowViewManager != nullptr)
        return _messageWindowViewManager;
    auto found = get_gameObject()->GetComponentInChildren<AdvMessageWindowViewManager>(true);
    if (found.Get() != nullptr)
        return _messageWindowViewManager = found.Get();
    // Made under this object, over it whole and behind the other views, with
    // every message window view moved under it.
    GameObject* root = ToolKit::AddChildGameObject(get_transform(), Str(kWindowRootName));
    auto* rect = root->AddComponent<RectTransform>();
    rect->set_anchorMin(Vector2{0, 0});
    rect->set_anchorMax(Vector2{1, 1});
    rect->set_sizeDelta(Vector2{0, 0});
    rect->SetAsFirstSibling();
    _messageWindowViewManager = root->AddComponent<AdvMessageWindowViewManager>();
    for (AdvMessageWindowView* view : *get_gameObject()->GetComponentsInChildren<AdvMessageWindowView>(true))
    {
        RovedEngine::Transform* transform = view->get_transform();
        transform->SetParent(rect, true);
        if (Vector3::op_Equality(transform->get_localScale(), Vector3{0, 0, 0}))
            transform->set_localScale(Vector3{1, 1, 1});
    }
    return _messageWindowViewManager;
}

void AdvUiViewManager::Open()
{
    get_gameObject()->SetActive(true);
    CallVirtual<&AdvUiManager::ChangeStatus>(this, AdvUiStatus::Default);
}

void AdvUiViewManager::Close()
{
    get_gameObject()->SetActive(false);
    get_MessageWindowViewManager()->Close();
    if (ToolKit::Exists(_selectionView))
        _selectionView->Close();
    if (ToolKit::Exists(_backlogView))
        _backlogView->Close();
}

void AdvUiViewManager::SetSkip(bool on)
{
    if (AdvEngine* engine = get_Engine())
        engine->get_Config()->set_IsSkip(on);
}

void AdvUiViewManager::ChangeStatus(AdvUiStatus status)
{
    const bool hasSelection = ToolKit::Exists(_selectionView);
    const bool hasBacklog = ToolKit::Exists(_backlogView);
    switch (status)
    {
    case AdvUiStatus::Default:
        get_MessageWindowViewManager()->Open();
        if (hasSelection)
            _selectionView->Open();
        if (hasBacklog)
            _backlogView->Close();
        break;
    case AdvUiStatus::Backlog:
        if (!hasBacklog)
            return;
        get_MessageWindowViewManager()->Close();
        if (hasSelection)
            _selectionView->Close();
        _backlogView->Open();
        SetSkip(false);
        break;
    case AdvUiStatus::HideMessageWindow:
        get_MessageWindowViewManager()->Close();
        if (hasSelection)
            _selectionView->Close();
        if (hasBacklog)
            _backlogView->Close();
        SetSkip(false);
        break;
    default:
        break;
    }
    _status = status;
}

bool AdvUiViewManager::IsAdvanceInput()
{
    AdvEngine* engine = get_Engine();
    if (engine != nullptr && engine->get_Config()->get_IsMouseWheelSendMessage() && UiInputHelper::IsWheelDown())
        return true;
    return UiInputHelper::IsEnterKeyDown();
}

void AdvUiViewManager::Update()
{
    AdvEngine* engine = get_Engine();
    if (engine == nullptr)
        return;
    const bool advance = IsAdvanceInput();
    switch (_status)
    {
    case AdvUiStatus::HideMessageWindow:
        if (UiInputHelper::IsRightClick())
            set_Status(AdvUiStatus::Default);
        else if (!_disableWheelBacklog && UiInputHelper::IsWheelUp())
            set_Status(AdvUiStatus::Backlog);
        break;
    case AdvUiStatus::Default:
    {
        if (_isShowingMessageWindow)
            engine->get_PageController()->UpdateStatus();
        if (!_isShowingMessageWindow && !engine->get_SelectionManager()->get_IsWaitInput())
        {
            if (advance)
                _isInputPressed = false;
            break;
        }
        if (UiInputHelper::IsRightClick())
            set_Status(AdvUiStatus::HideMessageWindow);
        else if (!_disableWheelBacklog && UiInputHelper::IsWheelUp())
            set_Status(AdvUiStatus::Backlog);
        else if (advance)
        {
            engine->get_PageController()->SetInputRequested();
            _isInputPressed = true;
        }
        break;
    }
    default:
        break;
    }
}

void AdvUiViewManager::OnPointerDown(RovedEngine::UI::PointerEventData* eventData)
{
    if (eventData != nullptr && eventData->button != RovedEngine::UI::PointerEventData::InputButton::Left)
        return;
    switch (_status)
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
    if (config->get_IsSkip())
    {
        config->ToggleSkip();
        return;
    }
    if (_isShowingMessageWindow)
        engine->get_PageController()->SetInputRequested();
    AdvUiManager::OnPointerDown(eventData);
}

void AdvUiViewManager::Describe(ClassBuilder<AdvUiViewManager>& c)
{
    using Self = AdvUiViewManager;
    c.Name("Zurad", "AdvUiViewManager")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiManager")
        .Parent<AdvUiManager>()
        .Implements<RovedEngine::UI::IPointerDownHandler>()
        .RI2VAR_FIELD(_messageWindowViewManager, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_selectionView, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_backlogView, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_disableWheelBacklog, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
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
    if (_button == nullptr)
        _button = get_gameObject()->GetComponent<RovedEngine::UI::Button>();
    return _button;
}

void AdvBacklogItemView::Init(AdvBacklogEntry* data)
{
    _data = data;
    if (_isMultiTextInPage)
    {
        RectTransform* textRect = _text->get_rectTransform();
        const float before = textRect->get_rect().height;
        _text->set_text(data->get_Text());
        const float height = _text->get_preferredHeight();
        textRect->SetSizeWithCurrentAnchors(1, height);
        auto* itemRect = Cast<RectTransform>(get_transform());
        const float scale = textRect->get_lossyScale().y / itemRect->get_lossyScale().y;
        itemRect->SetSizeWithCurrentAnchors(1, itemRect->get_rect().height + (height - before) * scale);
    }
    else
        _text->set_text(data->get_Text());
    _characterName->set_text(OrEmpty(data->get_MainCharacterNameText()));
    const int32_t voices = data->get_CountVoice();
    if (voices == 0)
    {
        _soundIcon->SetActive(false);
        get_Button()->set_interactable(false);
    }
    else if (voices > 1 || _isMultiTextInPage)
    {
        auto* trigger = ToolKit::GetComponentCreateIfMissing<NovelTextEventTrigger>(_text->get_gameObject());
        trigger->get_OnClick()->AddListener(
            MakeDelegate<RovedEngine::EventCallbackN<NovelTextClickArea*>, &AdvBacklogItemView::OnClickSpan>(this));
    }
    else
        get_Button()->get_onClick()->AddListener(
            MakeDelegate<RovedEngine::EventCallback, &AdvBacklogItemView::OnClickButton>(this));
}

void AdvBacklogItemView::OnClickButton()
{
    PlayVoice(_data->get_MainVoiceFileName());
}

void AdvBacklogItemView::OnClickSpan(NovelTextClickArea* area)
{
    if (area->get_EventType() == int32_t(TextEventType::Sound))
        PlayVoice(area->get_EventArg());
}

void AdvBacklogItemView::PlayVoice(String* voiceFileName)
{
    if (String::IsNullOrEmpty(voiceFileName))
        return;
    StartCoroutine(CoPlayVoice(voiceFileName, _data->FindCharacterLabel(voiceFileName)));
}

Coroutine AdvBacklogItemView::CoPlayVoice(String* voiceFileName, String* characterLabel)
{
    AssetFile* file = AssetFileManager::LoadByPath(voiceFileName, this);
    if (file == nullptr)
    {
        RovedEngine::Debug::LogError(Concat({Str(kMissingVoiceMessage), voiceFileName}));
        co_return;
    }
    while (!file->get_IsLoadEnd())
        co_yield nullptr;
    if (SoundManager* sound = SoundManager::GetInstance())
        sound->PlayVoice(characterLabel, file);
    file->Unuse(this);
}

void AdvBacklogItemView::Describe(ClassBuilder<AdvBacklogItemView>& c)
{
    using Self = AdvBacklogItemView;
    c.Name("Zurad", "AdvBacklogItemView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiBacklog")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_characterName, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_soundIcon, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_button, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isMultiTextInPage, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_data, kFieldPrivate | kFieldNotSerialized)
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
    if (_engine == nullptr)
        _engine = FindEngine(this);
    return _engine;
}

void AdvBacklogView::Open()
{
    get_gameObject()->SetActive(true);
    AdvBacklogEntryList* entries = get_Engine()->get_BacklogManager()->get_Backlogs();
    _listView->CreateItems(entries->get_Count(), MakeDelegate<ItemCallback, &AdvBacklogView::OnCreateItem>(this));
}

void AdvBacklogView::OnCreateItem(GameObject* item, int32_t index)
{
    AdvBacklogEntryList* entries = get_Engine()->get_BacklogManager()->get_Backlogs();
    auto view = item->GetComponent<AdvBacklogItemView>();
    if (view.Get() != nullptr)
        view->Init(entries->get_Item(entries->get_Count() - 1 - index));
}

void AdvBacklogView::Close()
{
    _listView->ClearItems();
    if (ToolKit::Exists(_infoText))
        _infoText->set_text(StringEmpty());
    get_gameObject()->SetActive(false);
}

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
    if (!_closeOnWheelDownAtBottom || !UiInputHelper::IsWheelDown())
        return;
    RovedEngine::UI::Scrollbar* bar = _listView->get_ScrollRect()->get_verticalScrollbar();
    if (ToolKit::Exists(bar) && bar->get_value() <= 0.0f)
        Back();
}

void AdvBacklogView::Describe(ClassBuilder<AdvBacklogView>& c)
{
    using Self = AdvBacklogView;
    c.Name("Zurad", "AdvBacklogView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiBacklogManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_listMode, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_listView, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_infoText, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_closeOnWheelDownAtBottom, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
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
    _data = data;
    _onClicked = onClicked;
    _text->set_text(OrEmpty(data->get_Text()));
    auto button = get_gameObject()->GetComponent<RovedEngine::UI::Button>();
    if (button.Get() != nullptr)
        button->get_onClick()->AddListener(MakeDelegate<RovedEngine::EventCallback, &AdvSelectionItemView::OnClick>(this));
}

void AdvSelectionItemView::OnClick()
{
    if (_onClicked != nullptr)
        _onClicked->Invoke(this);
}

void AdvSelectionItemView::OnInitSelected(Color color)
{
    _text->set_color(color);
}

void AdvSelectionItemView::Describe(ClassBuilder<AdvSelectionItemView>& c)
{
    using Self = AdvSelectionItemView;
    c.Name("Zurad", "AdvSelectionItemView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiSelection")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_data, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_onClicked, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(OnInitSelected)
        .RI2VAR_METHOD(OnClick)
        .RI2VAR_METHOD(get_Data);
}

// ---- AdvSelectionView ----

void AdvSelectionView::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _readColor = Color{0.7f, 0.7f, 0.7f, 1.0f};
    _prefabList = New<GameObjectList>();
    _items = New<GameObjectList>();
}

ri2var::Ref<AdvEngine> AdvSelectionView::get_Engine()
{
    if (_engine == nullptr)
        _engine = FindEngine(this);
    return _engine;
}

ListView* AdvSelectionView::get_ListView()
{
    if (_listView == nullptr)
        _listView = get_gameObject()->GetComponentInChildren<ListView>(true).Get();
    return _listView;
}

RovedEngine::CanvasGroup* AdvSelectionView::get_CanvasGroup()
{
    if (_canvasGroup == nullptr)
        _canvasGroup = ToolKit::GetComponentCreateIfMissing<RovedEngine::CanvasGroup>(get_gameObject());
    return _canvasGroup;
}

void AdvSelectionView::Start()
{
    using Callback = RovedEngine::EventCallbackN<AdvSelectionManager*>;
    ri2var::Ref<AdvSelectionManager> manager = get_Engine()->get_SelectionManager();
    manager->get_OnClear()->AddListener(MakeDelegate<Callback, &AdvSelectionView::OnClear>(this));
    manager->get_OnBeginShow()->AddListener(MakeDelegate<Callback, &AdvSelectionView::OnBeginShow>(this));
    manager->get_OnBeginWaitInput()->AddListener(MakeDelegate<Callback, &AdvSelectionView::OnBeginWaitInput>(this));
    ClearAll();
}

void AdvSelectionView::ClearAll()
{
    if (ListView* list = get_ListView())
        list->ClearItems();
    for (GameObject* item : *_items)
        ToolKit::Destroy(item);
    _items->Clear();
}

void AdvSelectionView::OnBeginShow(AdvSelectionManager*)
{
    CreateItems();
    get_CanvasGroup()->set_interactable(false);
}

GameObject* AdvSelectionView::GetPrefab(AdvSelection* selection)
{
    String* name = selection->get_PrefabName();
    if (!String::IsNullOrEmpty(name))
    {
        for (GameObject* prefab : *_prefabList)
            if (TextEquals(prefab->get_name(), name))
                return prefab;
        RovedEngine::Debug::LogError(Concat({Str(kUnknownPrefabMessage), name}));
    }
    if (_prefabList->get_Count() == 0)
        return get_ListView()->get_ItemPrefab();
    return _prefabList->get_Item(0);
}

void AdvSelectionView::CreateItems()
{
    ClearAll();
    auto* listed = New<GameObjectList>();
    AdvEngine* engine = get_Engine();
    auto* onTap = MakeDelegate<AdvSelectionItemCallback, &AdvSelectionView::OnTap>(this);
    for (AdvSelection* selection : *engine->get_SelectionManager()->get_Selections())
    {
        GameObject* item = RovedEngine::Object::Instantiate(GetPrefab(selection));
        auto view = item->GetComponentInChildren<AdvSelectionItemView>(true);
        if (view.Get() != nullptr)
            view->Init(selection, onTap);
        if (_readColorMode == 1 && engine->get_SelectedHistory()->Check(selection))
            item->SendMessage(Key<AdvSelectionItemView::kInitSelectedMessage>(), ValueBox(ClassOf<Color>(), &_readColor),
                              RovedEngine::SendMessageOptions::RequireReceiver);
        _items->Add(item);
        System::Nullable<float> x = selection->get_X();
        System::Nullable<float> y = selection->get_Y();
        if (x.hasValue && y.hasValue)
            ToolKit::AddChild(get_transform(), item, Vector3{x.value, y.value, 0}, Vector3{1, 1, 1});
        else
            listed->Add(item);
    }
    if (ListView* list = get_ListView())
    {
        list->AddItems(listed);
        list->Reposition();
    }
}

void AdvSelectionView::OnTap(AdvSelectionItemView* item)
{
    get_Engine()->get_SelectionManager()->Select(item->get_Data());
    ClearAll();
}

void AdvSelectionView::Describe(ClassBuilder<AdvSelectionView>& c)
{
    using Self = AdvSelectionView;
    c.Name("Zurad", "AdvSelectionView")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/UiSelectionManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_readColorMode, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_readColor, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_prefabList, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_listView, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_canvasGroup, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_items, kFieldPrivate | kFieldNotSerialized)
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
