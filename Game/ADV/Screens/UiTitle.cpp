#include "Game/ADV/Screens/UiTitle.h"

#include "External/ManagedRuntime/Runtime.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/Screens/UiLoadWait.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"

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
    if (ToolKit::Exists(launcher) && launcher->get_ScenarioDataLoadType() != UiLoadWait::kServerScenarioData &&
        ToolKit::Exists(_downloadButton))
        _downloadButton->SetActive(false);
}

// ---- Menu ----

void UiTitle::OnTapStart()
{
    CallVirtual<&UiView::Close>(this);
    CallScreen(_mainGame, kOpenStartGame, nullptr, nullptr);
}

void UiTitle::OnTapLoad()
{
    CallVirtual<&UiView::Close>(this);
    CallScreen(_saveLoad, kOpenLoad, this, ClassOf<UiView>());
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
    CallScreen(_mainGame, kOpenStartLabel, label, ClassOf<System::String>());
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
    CallScreen(_mainGame, kOpenStartLabel, label, ClassOf<System::String>());
}

void UiTitle::CallScreen(UiView* screen, const char* operation, System::Object* argument, Class* argumentClass)
{
    if (!ToolKit::Exists(screen))
    {
        RovedEngine::Debug::LogErrorWithContext(
            Concat({Str("UiTitle: no screen is set for "), Str(operation)}), this);
        return;
    }
    System::Reflection::MethodInfo* info = RovedEngine::PersistentEventBase::FindListenerMethod(
        screen, Str(operation),
        argumentClass != nullptr ? RovedEngine::EventParameterTypes({argumentClass})
                                 : RovedEngine::EventParameterTypes({}));
    if (info == nullptr)
    {
        RovedEngine::Debug::LogErrorWithContext(
            Concat({Str("UiTitle: "), Str(ClassGetFullName(ObjectGetClass(screen))), Str(" has no "), Str(operation)}),
            this);
        return;
    }
    void* arguments[] = {argument};
    RuntimeInvoke(static_cast<const Method*>(info->_method), screen, arguments, nullptr);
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
        .RI2VAR_METHOD(CallScreen, kMethodPrivate);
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
