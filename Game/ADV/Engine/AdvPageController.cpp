#include "Game/ADV/Engine/AdvPageController.h"

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvHistorySaveData.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Player/Application.h"

#include <algorithm>

using namespace ri2var;

namespace Zurad
{
constexpr System::EnumMember kPageStatusMembers[] = {
    {u"None", 0},     {u"SendChar", 1},   {u"WaitInputInPage", 2},
    {u"TextDone", 3}, {u"WaitEffect", 4}, {u"WaitInputPageEnd", 5},
};

std::span<const System::EnumMember> EnumMembers(AdvPageStatus)
{
    return kPageStatusMembers;
}

void Describe(ClassBuilder<AdvPageStatus>& c)
{
    c.Name("Zurad", "AdvPageStatus");
}

void AdvPageEvent::Describe(ClassBuilder<AdvPageEvent>& c)
{
    using Self = AdvPageEvent;
    c.Name("Zurad", "AdvPageEvent").Parent<RovedEngine::PersistentEvent1<AdvPageController*>>().Serializable();
    c.Constructor<&Self::Ctor>();
}

void AdvPageTextControl::Describe(ClassBuilder<AdvPageTextControl>& c)
{
    using Self = AdvPageTextControl;
    c.Name("Zurad", "AdvPageTextControl")
        .RI2VAR_FIELD(_isInPage, kFieldPrivate)
        .RI2VAR_FIELD(_isWaitInput, kFieldPrivate)
        .RI2VAR_FIELD(_isLineBreak, kFieldPrivate)
        .RI2VAR_METHOD(Set)
        .RI2VAR_METHOD(Clear);
}

void AdvPageController::Ctor()
{
    MonoBehaviour::Ctor();
    _onBeginPage = New<AdvPageEvent>();
    _onBeginText = New<AdvPageEvent>();
    _onShowText = New<AdvPageEvent>();
    _onUpdateSendChar = New<AdvPageEvent>();
    _onEndSendChar = New<AdvPageEvent>();
    _onEndPage = New<AdvPageEvent>();
    _onChangeStatus = New<AdvPageEvent>();
    _onWaitInputInPage = New<AdvPageEvent>();
    _onWaitInputPageEnd = New<AdvPageEvent>();
    _textControl = New<AdvPageTextControl>();
    _textData = New<TextData>(StringEmpty());
    _nameText = StringEmpty();
    _characterLabel = StringEmpty();
    _saveText = StringEmpty();
}

AdvEngine* AdvPageController::get_Engine()
{
    if (_engine == nullptr)
        _engine = GetComponent<AdvEngine>();
    return _engine;
}

// ---- Pages ----

void AdvPageController::BeginPage(AdvScenarioPageData* page)
{
    _currentPage = page;
    _currentTextLength = _currentTextLengthMax = 0;
    _sendCharTimer = 0;
    _textControl->Clear();
    _textData = New<TextData>(page->MakePageText());
    UpdateSaveText();
    UpdateStatus();
    _onBeginPage->Invoke(this);
    AdvEngine* engine = get_Engine();
    auto ui = engine->get_UiManager();
    if (RovedEngine::Object::op_Implicit(ui))
        ui->HideMessageWindow();
    engine->get_MessageWindowManager()->ChangeCurrentWindow(page->get_MessageWindowName());
    if (!page->IsNoTextPage() && engine->get_BacklogManager() != nullptr)
        engine->get_BacklogManager()->AddPage();
    UpdateAutoSave();
    AdvParamManager* param = engine->get_Param();
    if (param->get_HasChangedSystemParam())
    {
        param->set_HasChangedSystemParam(false);
        engine->WriteSystemData();
    }
}

void AdvPageController::EndPage()
{
    SetStatus(AdvPageStatus::None);
    StopVoiceIfConfigured();
    AdvEngine* engine = get_Engine();
    if (AdvSystemSaveData* systemSave = engine->get_SystemSaveData())
        systemSave->get_ReadHistory()->AddReadPage(get_ScenarioLabel(), get_CurrentPageNo());
    UpdateAutoSave();
    auto ui = engine->get_UiManager();
    if (RovedEngine::Object::op_Implicit(ui))
        ui->HideMessageWindow();
    _onEndPage->Invoke(this);
    _currentPage = nullptr;
    _currentTextLength = _currentTextLengthMax = 0;
    _sendCharTimer = 0;
    _textControl->Clear();
}

void AdvPageController::UpdateSaveText()
{
    // As the reader sees the page: the texts that showed have their entities
    // expanded already, and those to come read the parameters as they are now
    // (the rows they were parsed from hold the parameters' first values).
    _saveText = New<TextData>(_currentPage->MakePageTextNow(get_Engine()))->get_PlainText();
}

void AdvPageController::UpdateAutoSave()
{
    AdvEngine* engine = get_Engine();
    auto saveManager = engine->get_SaveManager();
    if (saveManager != nullptr)
        saveManager->UpdateAutoSave(engine->get_SaveEngine());
}

void AdvPageController::SetTextCommand(AdvScenarioTextDataInPage* record)
{
    if (record->get_IsEmpty())
        return;
    bool hadLineBreak = _textControl->get_IsLineBreak();
    _currentTextDataInPage = record;
    _textControl->Set(int32_t(record->get_PageCtrlType()));
    _isInputRequested = false;
    if (hadLineBreak)
        ++_currentTextLengthMax;
    AdvEngine* engine = get_Engine();
    if (record->get_IsNoText())
    {
        if (engine->get_SelectionManager() != nullptr)
            engine->get_SelectionManager()->TryStartWaitInputIfShowing();
        return;
    }
    ShowText();
    auto ui = engine->get_UiManager();
    if (RovedEngine::Object::op_Implicit(ui))
        ui->ShowMessageWindow();
    if (engine->get_BacklogManager() != nullptr)
        engine->get_BacklogManager()->AddData(record);
}

void AdvPageController::ShowText()
{
    if (_currentPage == nullptr)
        return;
    AdvCharacterInfo* character =
        _currentTextDataInPage != nullptr ? _currentTextDataInPage->get_CharacterInfo() : nullptr;
    if (character != nullptr)
    {
        _characterLabel = character->get_Label();
        String* name = TextParser::ExpandParameters(character->get_NameText());
        String* localized = nullptr;
        LanguageManager* language = LanguageManager::get_Instance();
        _nameText = language != nullptr && language->TryLocalizeText(name, localized) ? localized : name;
    }
    else
    {
        _characterLabel = StringEmpty();
        _nameText = StringEmpty();
    }
    _textData = New<TextData>(_currentPage->MakePageText());
    _currentTextLengthMax = New<TextData>(_currentPage->MakePageTextUpTo(_currentTextDataInPage))->get_Length();
    UpdateSaveText();
    SetStatus(AdvPageStatus::SendChar);
    if (_currentTextLength == 0)
        _onBeginText->Invoke(this);
    AdvEngine* engine = get_Engine();
    bool showAtOnce = _textData->get_IsNoWaitAll() ||
                      (!_textData->get_ContainsSpeedTag() && engine->get_Config()->get_TimeSendChar() <= 0);
    if (showAtOnce || CheckSkip())
        EndSendChar();
    _onShowText->Invoke(this);
    engine->get_MessageWindowManager()->OnTextChanged(this);
    engine->get_OnPageTextChange()->Invoke(engine);
}

void AdvPageController::RefreshText()
{
    if (RovedEngine::Application::get_isPlaying())
        ShowText();
}

bool AdvPageController::IsWaitPage()
{
    auto selection = get_Engine()->get_SelectionManager();
    if (selection != nullptr && selection->get_IsWaitInput())
        return true;
    switch (_status)
    {
    case AdvPageStatus::SendChar:
    case AdvPageStatus::WaitInputInPage:
    case AdvPageStatus::WaitEffect:
    case AdvPageStatus::WaitInputPageEnd:
        return true;
    default:
        return false;
    }
}

void AdvPageController::SetStatus(AdvPageStatus status)
{
    if (status == _status)
        return;
    _status = status;
    _onChangeStatus->Invoke(this);
    if (status == AdvPageStatus::WaitInputInPage)
        _onWaitInputInPage->Invoke(this);
    else if (status == AdvPageStatus::WaitInputPageEnd)
        _onWaitInputPageEnd->Invoke(this);
}

void AdvPageController::Clear()
{
    SetStatus(AdvPageStatus::None);
    _currentPage = nullptr;
    _currentTextLength = _currentTextLengthMax = 0;
    _sendCharTimer = 0;
    _textControl->Clear();
}

// ---- Per-frame steps ----

void AdvPageController::UpdateStatus()
{
    switch (_status)
    {
    case AdvPageStatus::SendChar:
        UpdateSendChar();
        break;
    case AdvPageStatus::WaitInputInPage:
    case AdvPageStatus::WaitInputPageEnd:
        UpdateAutoPage();
        break;
    case AdvPageStatus::WaitEffect:
        UpdateWaitEffect();
        break;
    default:
        break;
    }
    _isInputRequested = false;
}

void AdvPageController::UpdateSendChar()
{
    _onUpdateSendChar->Invoke(this);
    TextCharData* current = get_CurrentChar();
    TextCharAttributes attributes = current != nullptr ? current->get_CustomInfo() : TextCharAttributes{};
    if (IsInputOrSkip() && !attributes.isSpeed)
    {
        EndSendChar();
        return;
    }
    float timePerChar = get_Engine()->get_Config()->get_TimeSendChar();
    if (attributes.isSpeed && attributes.speed >= 0)
        timePerChar = attributes.speed;
    if (attributes.isInterval)
        timePerChar = attributes.interval;
    SendChars(timePerChar);
    if (_currentTextLength >= _currentTextLengthMax)
        EndSendChar();
}

void AdvPageController::SendChars(float timePerChar)
{
    if (timePerChar <= 0)
    {
        _currentTextLength = _currentTextLengthMax;
        return;
    }
    _sendCharTimer += RovedEngine::Time::get_deltaTime();
    while (_sendCharTimer >= 0)
    {
        int32_t shown = _currentTextLength;
        _currentTextLength = shown + 1;
        _sendCharTimer -= timePerChar;
        if (shown >= _currentTextLengthMax)
        {
            _currentTextLength = _currentTextLengthMax;
            return;
        }
        // The next character's own step is used from the next frame on.
        TextCharData* next = get_CurrentChar();
        if (next != nullptr && (next->attributes.isInterval || next->attributes.isSpeed))
            return;
    }
}

bool AdvPageController::IsCurrentRecordPageEnd()
{
    return _currentTextDataInPage != nullptr && _currentTextDataInPage->get_IsPageEnd();
}

void AdvPageController::EndSendChar()
{
    _onEndSendChar->Invoke(this);
    _currentTextLength = _currentTextLengthMax;
    AdvEngine* engine = get_Engine();
    auto selection = engine->get_SelectionManager();
    if (IsCurrentRecordPageEnd() && selection != nullptr && selection->TryStartWaitInputIfShowing())
    {
        NextText();
        return;
    }
    if (!_textControl->get_IsWaitInput())
    {
        NextText();
        return;
    }
    AdvPageStatus status = AdvPageStatus::WaitInputInPage;
    if (IsCurrentRecordPageEnd())
        status = AdvManagerCalls::IsEffectPageWaiting(engine->get_EffectManager()) ? AdvPageStatus::WaitEffect
                                                                                   : AdvPageStatus::WaitInputPageEnd;
    SetStatus(status);
    _autoPageTimer = 0;
}

void AdvPageController::UpdateWaitEffect()
{
    if (!AdvManagerCalls::IsEffectPageWaiting(get_Engine()->get_EffectManager()))
        SetStatus(AdvPageStatus::WaitInputPageEnd);
}

void AdvPageController::UpdateAutoPage()
{
    AdvEngine* engine = get_Engine();
    auto config = engine->get_Config();
    if (config->get_IsAuto())
    {
        auto sound = engine->get_SoundManager();
        bool isVoicePlaying = RovedEngine::Object::op_Implicit(sound) && sound->IsPlayingVoice();
        if (!isVoicePlaying && _autoPageTimer >= config->get_AutoPageWaitTime())
        {
            NextText();
            return;
        }
    }
    float waitTime = _currentTextDataInPage != nullptr ? _currentTextDataInPage->get_WaitTime() : 0;
    if (waitTime > 0 && _autoPageTimer >= waitTime)
    {
        NextText();
        return;
    }
    if (!_isInputRequested && !CheckSkip())
    {
        _autoPageTimer += RovedEngine::Time::get_deltaTime();
        return;
    }
    StopVoiceIfConfigured();
    NextText();
}

void AdvPageController::NextText()
{
    _currentTextLength = _currentTextLengthMax;
    SetStatus(IsCurrentRecordPageEnd() ? AdvPageStatus::None : AdvPageStatus::TextDone);
}

void AdvPageController::StopVoiceIfConfigured()
{
    AdvEngine* engine = get_Engine();
    if (engine->get_Config()->get_VoiceStopType() != 1)
        return;
    auto sound = engine->get_SoundManager();
    if (RovedEngine::Object::op_Implicit(sound))
        sound->StopVoice();
}

// ---- Skip and read state ----

bool AdvPageController::IsReadPage()
{
    AdvSystemSaveData* systemSave = get_Engine()->get_SystemSaveData();
    return systemSave != nullptr &&
           systemSave->get_ReadHistory()->CheckReadPage(get_ScenarioLabel(), get_CurrentPageNo());
}

bool AdvPageController::CheckSkip()
{
    return get_Engine()->get_Config()->CheckSkip(IsReadPage());
}

bool AdvPageController::IsSkippablePage()
{
    return get_Engine()->get_Config()->get_IsSkipUnread() || IsReadPage();
}

// ---- State ----

String* AdvPageController::get_ScenarioLabel()
{
    if (_currentPage == nullptr || _currentPage->get_ScenarioLabelData() == nullptr)
        return StringEmpty();
    return _currentPage->get_ScenarioLabelData()->get_ScenarioLabel();
}

int32_t AdvPageController::get_CurrentPageNo()
{
    return _currentPage == nullptr ? 0 : _currentPage->get_PageNo();
}

bool AdvPageController::get_IsTextActive()
{
    auto ui = get_Engine()->get_UiManager();
    return RovedEngine::Object::op_Implicit(ui) && ui->get_IsPageTextActive();
}

bool AdvPageController::get_IsTextActiveOrSelection()
{
    auto selection = get_Engine()->get_SelectionManager();
    return get_IsTextActive() || (selection != nullptr && selection->get_IsWaitInput());
}

bool AdvPageController::get_IsFirstPageOfTypeOneLabel()
{
    return _currentPage != nullptr && _currentPage->get_PageNo() == 0 &&
           _currentPage->get_ScenarioLabelData()->get_IsTypeOne();
}

TextCharData* AdvPageController::get_CurrentChar()
{
    int32_t count = _textData->get_Length();
    if (count == 0)
        return nullptr;
    return _textData->get_CharList()->get_Item(std::clamp(_currentTextLength, 0, count - 1));
}

char16_t AdvPageController::get_CurrentCharCode()
{
    TextCharData* current = get_CurrentChar();
    return current == nullptr ? u'\0' : current->get_Char();
}

void AdvPageController::Describe(ClassBuilder<AdvPageController>& c)
{
    using Self = AdvPageController;
    c.Name("Zurad", "AdvPageController")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_onBeginPage, kFieldPrivate)
        .RI2VAR_FIELD(_onBeginText, kFieldPrivate)
        .RI2VAR_FIELD(_onShowText, kFieldPrivate)
        .RI2VAR_FIELD(_onUpdateSendChar, kFieldPrivate)
        .RI2VAR_FIELD(_onEndSendChar, kFieldPrivate)
        .RI2VAR_FIELD(_onEndPage, kFieldPrivate)
        .RI2VAR_FIELD(_onChangeStatus, kFieldPrivate)
        .RI2VAR_FIELD(_onWaitInputInPage, kFieldPrivate)
        .RI2VAR_FIELD(_onWaitInputPageEnd, kFieldPrivate)
        .RI2VAR_FIELD(_status, kFieldPrivate)
        .RI2VAR_FIELD(_textControl, kFieldPrivate)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_isInputRequested, kFieldPrivate)
        .RI2VAR_FIELD(_sendCharTimer, kFieldPrivate)
        .RI2VAR_FIELD(_autoPageTimer, kFieldPrivate)
        .RI2VAR_FIELD(_currentPage, kFieldPrivate)
        .RI2VAR_FIELD(_textData, kFieldPrivate)
        .RI2VAR_FIELD(_nameText, kFieldPrivate)
        .RI2VAR_FIELD(_characterLabel, kFieldPrivate)
        .RI2VAR_FIELD(_currentTextDataInPage, kFieldPrivate)
        .RI2VAR_FIELD(_saveText, kFieldPrivate)
        .RI2VAR_FIELD(_currentTextLength, kFieldPrivate)
        .RI2VAR_FIELD(_currentTextLengthMax, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(BeginPage)
        .RI2VAR_METHOD(EndPage)
        .RI2VAR_METHOD(SetTextCommand)
        .RI2VAR_METHOD(IsWaitPage)
        .RI2VAR_METHOD(UpdateStatus)
        .RI2VAR_METHOD(SetInputRequested)
        .RI2VAR_METHOD(Clear)
        .RI2VAR_METHOD(RefreshText)
        .RI2VAR_METHOD(get_CurrentTextLength)
        .RI2VAR_METHOD(get_CurrentTextLengthMax);
}
} // namespace Zurad
