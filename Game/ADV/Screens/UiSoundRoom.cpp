#include "Game/ADV/Screens/UiSoundRoom.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/UiInputHelper.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Screens/UiGallery.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/ADV/UILib/SystemUi.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/UI/Controls/Button.h"

using namespace ri2var;
using RovedEngine::SerializeField;

namespace Zurad
{
// ---- UiSoundRoomItem ----

void UiSoundRoomItem::Init(AdvSoundSettingData* data, UiSoundRoomItemCallback* onTap)
{
    _data = data;
    _onTap = onTap;
    if (ToolKit::Exists(_title))
        _title->set_text(data->get_Title());
    auto button = get_gameObject()->GetComponent<RovedEngine::UI::Button>();
    if (button.Get() != nullptr)
        button->get_onClick()->AddListener(MakeDelegate<RovedEngine::EventCallback, &UiSoundRoomItem::OnClick>(this));
}

void UiSoundRoomItem::OnClick()
{
    if (_onTap != nullptr)
        _onTap->Invoke(this);
}

void UiSoundRoomItem::Describe(ClassBuilder<UiSoundRoomItem>& c)
{
    using Self = UiSoundRoomItem;
    c.Name("Zurad", "UiSoundRoomItem")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/SoundRoomItem")
        .RI2VAR_FIELD(_title, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_data, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_onTap, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_Data)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(OnClick);
}

// ---- UiSoundRoom ----

AdvEngine* UiSoundRoom::get_Engine()
{
    if (!ToolKit::Exists(_engine))
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>().Get();
    return _engine;
}

UiGallery* UiSoundRoom::get_Gallery()
{
    return FindGallery(_gallery);
}

void UiSoundRoom::OnOpen()
{
    _isInit = false;
    _listView->ClearItems();
    StartCoroutine(CoWaitOpen());
}

void UiSoundRoom::OnClose()
{
    _isInit = false;
    _listView->ClearItems();
    // Only what the room itself played is faded: the title's music stays otherwise.
    if (_isChangedBgm)
    {
        if (SoundManager* sound = SoundManager::GetInstance())
            sound->StopAll(kLeaveFadeTime);
    }
    _isChangedBgm = false;
}

void UiSoundRoom::Update()
{
    if (_isInit && UiInputHelper::IsRightClick())
    {
        if (UiGallery* gallery = get_Gallery())
            CallVirtual<&UiView::Back>(gallery);
    }
}

Coroutine UiSoundRoom::CoWaitOpen()
{
    while (get_Engine()->get_IsBooting())
        co_yield nullptr;
    _itemDataList = get_Engine()->get_DataManager()->get_SettingDataManager()->get_SoundSetting()->GetSoundRoomList();
    _listView->CreateItems(_itemDataList->get_Count(), MakeDelegate<ItemCallback, &UiSoundRoom::CreateItem>(this));
    _isInit = true;
}

void UiSoundRoom::CreateItem(RovedEngine::GameObject* item, int32_t index)
{
    auto component = item->GetComponent<UiSoundRoomItem>();
    if (component.Get() == nullptr)
        return;
    component->Init(_itemDataList->get_Item(index),
                    MakeDelegate<UiSoundRoomItemCallback, &UiSoundRoom::OnTapItem>(this));
}

void UiSoundRoom::OnTapItem(UiSoundRoomItem* item)
{
    String* path = get_Engine()->get_DataManager()->get_SettingDataManager()->get_SoundSetting()->LabelToFilePath(
        item->get_Data()->get_Key());
    StartCoroutine(CoPlaySound(path));
}

Coroutine UiSoundRoom::CoPlaySound(String* path)
{
    _isChangedBgm = true;
    AssetFile* file = AssetFileManager::LoadByPath(path, this);
    while (!file->get_IsLoadEnd())
        co_yield nullptr;
    if (SoundManager* sound = SoundManager::GetInstance())
        sound->PlayBgm(file);
    file->Unuse(this);
}

void UiSoundRoom::Describe(ClassBuilder<UiSoundRoom>& c)
{
    using Self = UiSoundRoom;
    c.Name("Zurad", "UiSoundRoom")
        .Parent<UiView>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/SoundRoom")
        .RI2VAR_FIELD(_gallery, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_listView, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_itemDataList, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_isInit, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_isChangedBgm, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(get_Gallery)
        .RI2VAR_METHOD(get_ItemDataList)
        .RI2VAR_METHOD(OnOpen, kMethodPrivate)
        .RI2VAR_METHOD(OnClose, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(CoWaitOpen, kMethodPrivate)
        .RI2VAR_METHOD(CreateItem)
        .RI2VAR_METHOD(OnTapItem)
        .RI2VAR_METHOD(CoPlaySound, kMethodPrivate);
}
} // namespace Zurad
