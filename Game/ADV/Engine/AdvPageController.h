#pragma once

// Shows the text of the current page. Each text command reveals a further
// stretch of the page's text character by character, then, by its page-control
// type, waits for input inside the page, goes on at once, or waits at the page
// end. Keeps the status the text commands wait on; advances by itself in auto
// mode or after a wait time written in the scenario; honours skip.

#include "External/ManagedRuntime/Text.h"
#include "Game/ADV/Text/TextData.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Mono/PersistentEvent.h"

#include <span>

namespace Zurad
{
struct AdvEngine;
struct AdvPageController;
struct AdvScenarioPageData;
struct AdvScenarioTextDataInPage;

enum class AdvPageStatus : int32_t
{
    None = 0,
    SendChar = 1,
    WaitInputInPage = 2,
    TextDone = 3,
    WaitEffect = 4,
    WaitInputPageEnd = 5,
};
std::span<const System::EnumMember> EnumMembers(AdvPageStatus);
void Describe(ri2var::ClassBuilder<AdvPageStatus>& c);

struct AdvPageEvent : RovedEngine::PersistentEvent1<AdvPageController*>
{
    void Ctor() { RovedEngine::PersistentEvent1<AdvPageController*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<AdvPageEvent>& c);
};

// What the current text's page-control type asks for.
struct AdvPageTextControl : System::Object
{
    bool _isInPage;
    bool _isWaitInput;
    bool _isLineBreak;

    void Set(int32_t type)
    {
        _isInPage = type != 0;
        _isWaitInput = IsWaitInputType(type);
        _isLineBreak = IsLineBreakType(type);
    }
    void Clear() { _isInPage = _isWaitInput = _isLineBreak = false; }
    bool get_IsInPage() { return _isInPage; }
    bool get_IsWaitInput() { return _isWaitInput; }
    bool get_IsLineBreak() { return _isLineBreak; }
    static bool IsPageEndType(int32_t type) { return type == 0; }
    static bool IsWaitInputType(int32_t type) { return type == 0 || type == 3 || type == 5; }
    static bool IsLineBreakType(int32_t type) { return type == 4 || type == 5; }
    static void Describe(ri2var::ClassBuilder<AdvPageTextControl>& c);
};

struct AdvPageController : RovedEngine::MonoBehaviour
{
    AdvPageEvent* _onBeginPage;
    AdvPageEvent* _onBeginText;
    AdvPageEvent* _onShowText;
    AdvPageEvent* _onUpdateSendChar;
    AdvPageEvent* _onEndSendChar;
    AdvPageEvent* _onEndPage;
    AdvPageEvent* _onChangeStatus;
    AdvPageEvent* _onWaitInputInPage;
    AdvPageEvent* _onWaitInputPageEnd;
    AdvPageStatus _status;
    AdvPageTextControl* _textControl;
    AdvEngine* _engine;
    bool _isInputRequested;
    float _sendCharTimer;
    float _autoPageTimer;
    AdvScenarioPageData* _currentPage;
    TextData* _textData;
    String* _nameText;
    String* _characterLabel;
    AdvScenarioTextDataInPage* _currentTextDataInPage;
    String* _saveText;
    int32_t _currentTextLength;
    int32_t _currentTextLengthMax;

    void Ctor();
    AdvEngine* get_Engine();

    // ---- Pages and texts ----
    void BeginPage(AdvScenarioPageData* page);
    void EndPage();
    void SetTextCommand(AdvScenarioTextDataInPage* record);
    bool IsWaitPage();
    void UpdateStatus();
    void SetInputRequested() { _isInputRequested = true; }
    void SetStatus(AdvPageStatus status);
    void Clear();
    void RefreshText();

    // ---- Skip and read state ----
    bool IsReadPage();
    bool CheckSkip();
    bool IsSkippablePage();
    bool IsInputOrSkip() { return _isInputRequested || CheckSkip(); }

    // ---- State ----
    AdvPageStatus get_Status() { return _status; }
    AdvScenarioPageData* get_CurrentPage() { return _currentPage; }
    TextData* get_TextData() { return _textData; }
    void set_TextData(TextData* data) { _textData = data; }
    String* get_NameText() { return _nameText; }
    void set_NameText(String* text) { _nameText = text; }
    String* get_CharacterLabel() { return _characterLabel; }
    void set_CharacterLabel(String* label) { _characterLabel = label; }
    AdvScenarioTextDataInPage* get_CurrentTextDataInPage() { return _currentTextDataInPage; }
    String* get_SaveText() { return _saveText; }
    void set_SaveText(String* text) { _saveText = text; }
    int32_t get_CurrentTextLength() { return _currentTextLength; }
    void set_CurrentTextLength(int32_t length) { _currentTextLength = length; }
    int32_t get_CurrentTextLengthMax() { return _currentTextLengthMax; }
    void set_CurrentTextLengthMax(int32_t length) { _currentTextLengthMax = length; }
    AdvPageTextControl* get_TextControl() { return _textControl; }
    String* get_ScenarioLabel();
    int32_t get_CurrentPageNo();
    bool get_IsSendChar() { return _status == AdvPageStatus::SendChar; }
    bool get_IsWaitInputInPage() { return _status == AdvPageStatus::WaitInputInPage; }
    bool get_IsWaitInputPageEnd() { return _status == AdvPageStatus::WaitInputPageEnd; }
    bool get_IsTextActive();
    bool get_IsTextActiveOrSelection();
    bool get_IsFirstPageOfTypeOneLabel();
    // The character about to be shown (clamped to the text), or null for an empty text.
    TextCharData* get_CurrentChar();
    char16_t get_CurrentCharCode();
    AdvPageEvent* get_OnBeginPage() { return _onBeginPage; }
    AdvPageEvent* get_OnBeginText() { return _onBeginText; }
    AdvPageEvent* get_OnShowText() { return _onShowText; }
    AdvPageEvent* get_OnUpdateSendChar() { return _onUpdateSendChar; }
    AdvPageEvent* get_OnEndSendChar() { return _onEndSendChar; }
    AdvPageEvent* get_OnEndPage() { return _onEndPage; }
    AdvPageEvent* get_OnChangeStatus() { return _onChangeStatus; }
    AdvPageEvent* get_OnWaitInputInPage() { return _onWaitInputInPage; }
    AdvPageEvent* get_OnWaitInputPageEnd() { return _onWaitInputPageEnd; }

    static void Describe(ri2var::ClassBuilder<AdvPageController>& c);

private:
    void ShowText();
    void UpdateSendChar();
    void SendChars(float timePerChar);
    void EndSendChar();
    void UpdateWaitEffect();
    void UpdateAutoPage();
    void NextText();
    void StopVoiceIfConfigured();
    void UpdateAutoSave();
    // The text a save of this page keeps for the save screens.
    void UpdateSaveText();
    bool IsCurrentRecordPageEnd();
};
} // namespace Zurad
