/*
 * Adds one chat item for each finished story page that has text and a backlog entry, and lets an
 * item replay its voices. ChatLog listens to the page controller from Start on, copies the item
 * prefab and hands the entry over by sending the message Init. ChatLogItem keeps that entry, fills
 * its labels and adds click listeners; the button and the text links both end in PlayVoice, which
 * loads the file in a coroutine before playing it. Init therefore has to run before a click can be
 * handled.
 */
#include "Game/App/Story/ChatLog.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/App/AppText.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Transform/RectTransform.h"

using namespace ri2var;

namespace App
{
namespace
{
// Set by the constructor as the starting value of maxItems, which is a registered field and can
// hold another number.
constexpr int32_t kDefaultMaxItems = 10;
constexpr int32_t kVerticalAxis = 1;
constexpr int32_t kPlayableAreaKind = 0;
// The highest voice count for which a fixed-height item offers its button alone.
constexpr int32_t kButtonVoicesOnly = 2;
constexpr const char kMissingPartsError[] = "ChatLog: the item prefab or the item parent is not set.";
constexpr const char kMissingVoiceError[] = "ChatLogItem: the voice file cannot be provided.";
} // namespace

// ---- ChatLog ----

void ChatLog::Ctor()
{
    maxItems = kDefaultMaxItems;
    items = New<System::Collections::Generic::List<RovedEngine::GameObject*>>();
}

Zurad::AdvEngine* ChatLog::get_Engine()
{
    // The implicit conversion is false for a destroyed object as well as for null, so an engine
    // lost with its scene is searched for again, while a live one is found only once.
    if (!RovedEngine::Object::op_Implicit(engine))
        engine = RovedEngine::Object::FindObjectOfType<Zurad::AdvEngine>();
    return engine;
}

void ChatLog::Start()
{
    Zurad::AdvEngine* found = get_Engine();
    if (found == nullptr)
        RaiseNullReference();
    found->get_PageController()->get_OnEndPage()->AddListener(
        MakeDelegate<RovedEngine::EventCallbackN<Zurad::AdvPageController*>, &ChatLog::OnEndPage>(this));
}

void ChatLog::OnEndPage(Zurad::AdvPageController* pageController)
{
    Zurad::AdvScenarioPageData* page = pageController->get_CurrentPage();
    // Pages without text leave the list as it is; going on would take the backlog's last entry for
    // a page that added nothing to read.
    if (page == nullptr || page->IsNoTextPage())
        return;
    Zurad::AdvBacklogEntry* entry = pageController->get_Engine()->get_BacklogManager()->get_LastLog();
    if (entry == nullptr)
        return;
    if (!RovedEngine::Object::op_Implicit(itemPrefab) || !RovedEngine::Object::op_Implicit(itemParent))
    {
        LogError(kMissingPartsError);
        return;
    }
    // The first test protects get_Item(0) when maxItems is zero or negative and the list is empty.
    // With maxItems 10 the eleventh page removes the oldest item and the count stays at 10; with 0
    // one item is still shown.
    if (items->get_Count() > 0 && items->get_Count() >= maxItems)
    {
        RovedEngine::Object::Destroy(items->get_Item(0));
        items->RemoveAt(0);
    }
    RovedEngine::GameObject* item = Zurad::ToolKit::InstantiateChild(itemParent, itemPrefab);
    // The call goes by name, so ChatLogItem must keep Init registered in Describe. RequireReceiver
    // makes a prefab without such a method report an error.
    item->SendMessage(Str(kInitMessage), reinterpret_cast<System::Object*>(entry),
                      RovedEngine::SendMessageOptions::RequireReceiver);
    // Index 1 leaves the parent's first child in place and moves the children from there on down
    // by one. The items list runs the other way: new items go to its end, so index 0 is the
    // oldest.
    item->get_transform()->SetSiblingIndex(1);
    items->Add(item);
}

void ChatLog::Describe(ClassBuilder<ChatLog>& c)
{
    using Self = ChatLog;
    c.Name(kAppNamespace, "ChatLog")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Examples/ChatLog")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(engine, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(itemPrefab)
        .RI2VAR_FIELD(itemParent)
        .RI2VAR_FIELD(maxItems)
        .RI2VAR_FIELD(items, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnEndPage);
}

// ---- ChatLogItem ----

RovedEngine::UI::Button* ChatLogItem::get_Button()
{
    if (!RovedEngine::Object::op_Implicit(button))
        button = get_gameObject()->GetComponent<RovedEngine::UI::Button>();
    return button;
}

// Gives the text the height it prefers and grows or shrinks the whole item by the same difference,
// so the space around the text is kept.
void ChatLogItem::FitHeightToText(System::String* entryText)
{
    RovedEngine::RectTransform* textRect = text->get_rectTransform();
    // Read before the text's rectangle is resized below; read later, it would equal the new height
    // and the item would not change.
    const float before = textRect->get_rect().height;
    CallVirtual<&RovedEngine::UI::Text::set_text>(text, entryText);
    const float after = CallVirtual<&RovedEngine::UI::Text::get_preferredHeight>(text);
    textRect->SetSizeWithCurrentAnchors(kVerticalAxis, after);
    auto* own = get_gameObject()->GetComponent<RovedEngine::RectTransform>().Get();
    // Converts the difference from the text's units to the item's. If the text goes from 40 to 100
    // at half the item's scale, an item 80 high becomes 80 + 60 * 0.5 = 110.
    const float scale = textRect->get_lossyScale().y / own->get_lossyScale().y;
    own->SetSizeWithCurrentAnchors(kVerticalAxis, own->get_rect().height + (after - before) * scale);
}

void ChatLogItem::Init(Zurad::AdvBacklogEntry* entry)
{
    data = entry;
    if (!autoHeight)
        CallVirtual<&RovedEngine::UI::Text::set_text>(text, entry->get_Text());
    else
        FitHeightToText(entry->get_Text());
    nameText->set_text(entry->get_MainCharacterNameText());
    const int32_t voices = entry->get_CountVoice();
    if (voices <= 0)
    {
        // Without a voice the item returns before any listener is added, so neither button nor
        // text reacts.
        voiceIcon->SetActive(false);
        get_Button()->set_interactable(false);
        return;
    }
    get_Button()->get_onClick()->AddListener(MakeDelegate<RovedEngine::EventCallback, &ChatLogItem::OnButtonClicked>(this));
    // One or two voices at fixed height get the button only; a third voice, or automatic height
    // with at least one voice, also makes the text clickable.
    if (voices > kButtonVoicesOnly || autoHeight)
    {
        auto* trigger = Zurad::ToolKit::GetComponentCreateIfMissing<Zurad::NovelTextEventTrigger>(text->get_gameObject());
        trigger->get_OnClick()->AddListener(
            MakeDelegate<RovedEngine::EventCallbackN<Zurad::NovelTextClickArea*>, &ChatLogItem::OnTextClicked>(this));
    }
}

void ChatLogItem::OnButtonClicked()
{
    PlayVoice(data->get_MainVoiceFileName());
}

void ChatLogItem::OnTextClicked(Zurad::NovelTextClickArea* area)
{
    HandleTextClick(area, MakeDelegate<System::Action<System::String*>, &ChatLogItem::PlayVoice>(this));
}

// Passes a link's argument on as the voice file only for the playable kind of area; clicks on
// other kinds do nothing. Being static, it leaves the playing to the delegate it is given.
void ChatLogItem::HandleTextClick(Zurad::NovelTextClickArea* area, System::Action<System::String*>* play)
{
    if (area->get_EventType() == kPlayableAreaKind)
        play->Invoke(area->get_EventArg());
}

void ChatLogItem::PlayVoice(System::String* voiceFile)
{
    if (System::String::IsNullOrEmpty(voiceFile))
        return;
    StartCoroutine(PlayVoiceRoutine(voiceFile, data->FindCharacterLabel(voiceFile)));
}

Coroutine ChatLogItem::PlayVoiceRoutine(System::String* voiceFile, System::String* characterLabel)
{
    // The item names itself as the file's user here and again in Unuse at the end, so both calls
    // must pass the same object.
    Zurad::AssetFile* file = Zurad::AssetFileManager::LoadByPath(voiceFile, this);
    if (file == nullptr)
    {
        LogError(kMissingVoiceError);
        co_return;
    }
    // Gives control back once per frame until loading ends; the sound is started only after that.
    while (!file->get_IsLoadEnd())
        co_yield nullptr;
    if (Zurad::SoundManager* sound = Zurad::SoundManager::GetInstance())
        sound->PlayVoice(characterLabel, file);
    // Outside the test for a sound manager, so the file is released even when there is none to
    // play it.
    file->Unuse(this);
}

void ChatLogItem::Describe(ClassBuilder<ChatLogItem>& c)
{
    using Self = ChatLogItem;
    c.Name(kAppNamespace, "ChatLogItem")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Examples/ChatLogItem")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(text)
        .RI2VAR_FIELD(nameText)
        .RI2VAR_FIELD(voiceIcon)
        .RI2VAR_FIELD(button, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(autoHeight)
        .RI2VAR_FIELD(data, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_Data)
        .RI2VAR_METHOD(get_Button)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(PlayVoice)
        .RI2VAR_METHOD(PlayVoiceRoutine, kMethodPrivate)
        .RI2VAR_METHOD(HandleTextClick)
        .RI2VAR_METHOD(OnButtonClicked)
        .RI2VAR_METHOD(OnTextClicked);
}
} // namespace App
