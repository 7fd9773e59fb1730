#include "Game/ADV/Screens/UiSaveLoad.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/UiInputHelper.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/UILib/ListView.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"

#include <algorithm>

using namespace ri2var;

namespace Zurad
{
// ---- UiSaveLoad ----

void UiSaveLoad::Ctor()
{
    UiView::Ctor();
    _saveDataList = New<AdvSaveDataList>();
}

AdvEngine* UiSaveLoad::get_Engine()
{
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

void UiSaveLoad::SetMode(bool isSave)
{
    _isSave = isSave;
    Ref<RovedEngine::GameObject>(_saveRoot)->SetActive(isSave);
    Ref<RovedEngine::GameObject>(_loadRoot)->SetActive(!isSave);
}

void UiSaveLoad::OpenSave(UiView* previous)
{
    SetMode(true);
    CallVirtual<&UiView::OpenFrom>(this, previous);
}

void UiSaveLoad::OpenLoad(UiView* previous)
{
    SetMode(false);
    CallVirtual<&UiView::OpenFrom>(this, previous);
}

void UiSaveLoad::OnOpen()
{
    _isInit = false;
    Ref<GridPages>(_gridPage)->ClearItems();
    StartCoroutine(CoWaitOpen());
}

void UiSaveLoad::OnClose()
{
    Ref<GridPages> grid = _gridPage;
    _lastPage = grid->get_CurrentPage();
    grid->ClearItems();
}

void UiSaveLoad::Update()
{
    if (_isInit && UiInputHelper::IsRightClick())
        CallVirtual<&UiView::Back>(this);
}

void UiSaveLoad::CollectSlots()
{
    AdvSaveManager* saves = Ref<AdvEngine>(get_Engine())->get_SaveManager();
    _saveDataList->Clear();
    if (saves->get_IsAutoSave())
        _saveDataList->Add(saves->get_AutoSaveData());
    for (AdvSaveData* slot : *saves->get_SaveDataList())
        _saveDataList->Add(slot);
}

Coroutine UiSaveLoad::CoWaitOpen()
{
    Ref<AdvEngine> engine = get_Engine();
    while (engine->get_IsBooting())
        co_yield nullptr;
    engine->get_SaveManager()->ReadAllSaveData();
    CollectSlots();
    Ref<GridPages> grid = _gridPage;
    grid->Init(_saveDataList->get_Count(), MakeDelegate<ItemCallback, &UiSaveLoad::CreateItem>(this));
    // Slots may have gone since the page was remembered (fewer slots, automatic
    // saving turned off): the page shown is the last one that still exists.
    _lastPage = std::clamp(_lastPage, 0, grid->get_MaxPage());
    grid->CreateItems(_lastPage);
    _isInit = true;
}

void UiSaveLoad::CreateItem(RovedEngine::GameObject* item, int32_t index)
{
    Ref<UiSaveLoadItem> view = item->GetComponent<UiSaveLoadItem>();
    view->Init(_saveDataList->get_Item(index), MakeDelegate<UiSaveLoadItemCallback, &UiSaveLoad::OnTapItem>(this),
               index, _isSave);
}

void UiSaveLoad::OnTapItem(UiSaveLoadItem* item)
{
    if (_isSave)
    {
        Ref<AdvEngine>(get_Engine())->WriteSaveData(item->get_Data());
        item->Refresh(true);
        return;
    }
    if (!item->get_Data()->get_IsSaved())
        return;
    CallVirtual<&UiView::Close>(this);
    Ref<UiMainGame>(_mainGame)->OpenLoadGame(item->get_Data());
}

void UiSaveLoad::Describe(ClassBuilder<UiSaveLoad>& c)
{
    using Self = UiSaveLoad;
    c.Name("Zurad", "UiSaveLoad")
        .Parent<UiView>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/SaveLoad")
        .RI2VAR_FIELD(_gridPage, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_saveDataList, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_mainGame, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_saveRoot, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_loadRoot, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isSave, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isInit, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_lastPage, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(OpenSave)
        .RI2VAR_METHOD(OpenLoad)
        .RI2VAR_METHOD(OnOpen, kMethodPrivate)
        .RI2VAR_METHOD(OnClose, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(CreateItem)
        .RI2VAR_METHOD(OnTapItem)
        .RI2VAR_METHOD(CoWaitOpen)
        .RI2VAR_METHOD(get_IsSave)
        .RI2VAR_METHOD(get_LastPage);
}

// ---- UiSaveLoadItem ----

void UiSaveLoadItem::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _textEmpty = Str(kDefaultNoDataText);
}

void UiSaveLoadItem::Init(AdvSaveData* data, UiSaveLoadItemCallback* onTap, int32_t index, bool isSave)
{
    _data = data;
    _index = index;
    _onTap = onTap;
    _button = get_gameObject()->GetComponent<RovedEngine::UI::Button>();
    Ref<RovedEngine::UI::Button>(_button)->get_onClick()->AddListener(
        MakeDelegate<RovedEngine::EventCallback, &UiSaveLoadItem::OnClick>(this));
    Refresh(isSave);
}

void UiSaveLoadItem::OnClick()
{
    if (_onTap != nullptr)
        _onTap->Invoke(this);
}

void UiSaveLoadItem::Refresh(bool isSave)
{
    Ref<AdvSaveData> data = _data;
    auto* arguments = NewArray<System::Object*>(1);
    arguments->Data()[0] = reinterpret_cast<System::Object*>(ToText(int64_t(_index)));
    Ref<RovedEngine::UI::Text>(_no)->set_text(String::Format(Str(kNumberFormat), arguments));
    const bool isAuto = data->get_Type() == AdvSaveDataType::Auto;
    Ref<RovedEngine::UI::RawImage> thumbnail = _icon;
    Ref<RovedEngine::UI::Button> button = _button;
    if (data->get_IsSaved())
    {
        RovedEngine::Texture* texture = isAuto ? nullptr : data->get_Texture();
        if (texture == nullptr && isAuto && ToolKit::Exists(_autoSaveIcon))
            texture = _autoSaveIcon;
        thumbnail->set_texture(texture);
        thumbnail->set_color(texture != nullptr ? RovedEngine::Color{1, 1, 1, 1} : RovedEngine::Color{0, 0, 0, 1});
        Ref<RovedEngine::UI::Text>(_text)->set_text(data->get_Title());
        Ref<RovedEngine::UI::Text>(_date)->set_text(ToolKit::DateToString(data->get_Date()));
        button->set_interactable(true);
    }
    else
    {
        Ref<RovedEngine::UI::Text>(_text)->set_text(_textEmpty);
        Ref<RovedEngine::UI::Text>(_date)->set_text(StringEmpty());
        button->set_interactable(isSave);
    }
    if (isAuto)
    {
        _no->set_text(Str(kAutoSaveLabel));
        // The automatic slot is the engine's own: it can be loaded, never written by hand.
        if (isSave)
            button->set_interactable(false);
    }
}

void UiSaveLoadItem::OnDestroy()
{
    if (ToolKit::Exists(_icon) && _icon->get_texture() != nullptr)
        _icon->set_texture(nullptr);
}

void UiSaveLoadItem::Describe(ClassBuilder<UiSaveLoadItem>& c)
{
    using Self = UiSaveLoadItem;
    c.Name("Zurad", "UiSaveLoadItem")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/SaveLoadItem")
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_no, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_date, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_icon, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_autoSaveIcon, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_textEmpty, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_button, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_data, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_index, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_onTap, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(Refresh)
        .RI2VAR_METHOD(OnClick)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate)
        .RI2VAR_METHOD(get_Data)
        .RI2VAR_METHOD(get_Index);
}
} // namespace Zurad
