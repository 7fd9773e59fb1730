#include "Game/ADV/Screens/UiTitle.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/Screens/UiLoadWait.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/Screens/UiSaveLoad.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/Attributes.h"

using namespace ri2var;
using RovedEngine::SerializeField;

namespace Zurad
{

AdvEngineLauncher* UiTitle::get_Launcher()
{
    if (_launcher == nullptr)
        _launcher = RovedEngine::Object::FindObjectOfType<AdvEngineLauncher>();
    return _launcher;
}

void UiTitle::Start()
{
    AdvEngineLauncher* launcher = get_Launcher();
    if (ToolKit::Exists(launcher) && launcher->get_ScenarioDataLoadType() != AdvEngineLauncher::kServerScenarioData &&
        ToolKit::Exists(_downloadButton))
        _downloadButton->SetActive(false);
}

// ---- Menu ----

void UiTitle::OnTapStart()
{
    CallVirtual<&UiView::Close>(this);
    if (UiMainGame* main = MainGame())
        main->OpenStartGame();
}

void UiTitle::OnTapLoad()
{
    CallVirtual<&UiView::Close>(this);
    if (!ToolKit::Exists(_saveLoad))
    {
        RovedEngine::Debug::LogErrorWithContext(Str("UiTitle: no save and load screen is set"), this);
        return;
    }
    _saveLoad->OpenLoad(this);
}

void UiTitle::OnTapConfig()
{
    CallVirtual<&UiView::Close>(this);
    CallVirtual<&UiView::OpenFrom>(Ref<UiView>(_config), this);
}

void UiTitle::OnTapGallery()
{
    CallVirtual<&UiView::Close>(this);
    CallVirtual<&UiView::OpenFrom>(Ref<UiView>(_gallery), this);
}

void UiTitle::OnTapDownload()
{
    CallVirtual<&UiView::Close>(this);
    CallVirtual<&UiView::OpenFrom>(Ref<UiView>(_downloadWait), this);
}

void UiTitle::OnTapStartLabel(String* label)
{
    CallVirtual<&UiView::Close>(this);
    if (UiMainGame* main = MainGame())
        main->OpenStartLabel(label);
}

void UiTitle::OnTapStartChapter(String* url, String* label)
{
    UiLoadWait* wait = Ref<UiLoadWait>(_downloadWait);
    CallVirtual<&UiView::Open>(wait);
    wait->get_onClose()->AddListener(
        MakeDelegate<RovedEngine::EventCallback, &UiTitleChapterStart::OnClosed>(New<UiTitleChapterStart>(this, label)));
    wait->OpenChapter(url);
    CallVirtual<&UiView::Close>(this);
}

void UiTitle::OnChapterLoaded(String* label)
{
    // A later close of the wait screen must not start the label again.
    Ref<UiLoadWait>(_downloadWait)->get_onClose()->ClearRuntimeListeners();
    CallVirtual<&UiView::Close>(this);
    if (UiMainGame* main = MainGame())
        main->OpenStartLabel(label);
}

UiMainGame* UiTitle::MainGame()
{
    if (ToolKit::Exists(_mainGame))
        return _mainGame;
    RovedEngine::Debug::LogErrorWithContext(Str("UiTitle: no main game screen is set"), this);
    return nullptr;
}

void UiTitle::Describe(ClassBuilder<UiTitle>& c)
{
    using Self = UiTitle;
    c.Name("Zurad", "UiTitle")
        .Parent<UiView>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/Title")
        .RI2VAR_FIELD(_launcher, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_mainGame, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_config, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_saveLoad, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_gallery, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_downloadWait, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_downloadButton, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_METHOD(get_Launcher)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnTapStart)
        .RI2VAR_METHOD(OnTapLoad)
        .RI2VAR_METHOD(OnTapConfig)
        .RI2VAR_METHOD(OnTapGallery)
        .RI2VAR_METHOD(OnTapDownload)
        .RI2VAR_METHOD(OnTapStartLabel)
        .RI2VAR_METHOD(OnTapStartChapter)
        .RI2VAR_METHOD(OnChapterLoaded)
        .RI2VAR_METHOD(MainGame, kMethodPrivate);
}

void UiTitleChapterStart::Describe(ClassBuilder<UiTitleChapterStart>& c)
{
    using Self = UiTitleChapterStart;
    c.Name("Zurad", "UiTitleChapterStart")
        .RI2VAR_FIELD(_title, kFieldPrivate)
        .RI2VAR_FIELD(_label, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(OnClosed);
}

// ---- UiStartChapter ----

void UiStartChapter::OnClick()
{
    Ref<UiTitle>(_title)->OnTapStartChapter(_url, _startLabel);
}

void UiStartChapter::Describe(ClassBuilder<UiStartChapter>& c)
{
    using Self = UiStartChapter;
    c.Name("Zurad", "UiStartChapter")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/TemplateUI/StartChapter")
        .RI2VAR_FIELD(_title, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_url, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_FIELD(_startLabel, kFieldPrivate)
        .Attribute<SerializeField>()
        .RI2VAR_METHOD(set_Title)
        .RI2VAR_METHOD(set_Url)
        .RI2VAR_METHOD(set_StartLabel)
        .RI2VAR_METHOD(OnClick);
}
} // namespace Zurad
