#pragma once

// The scene's message windows by name: which are active (shown) and which one is
// current (receives the page text); written to and read from save data.

#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Text/TextData.h"
#include "Managed/Engine/GameObject.h"
#include "Managed/Engine/MonoBehaviour.h"
#include "Managed/Engine/PersistentEvent.h"

namespace Zurad
{
struct AdvEngine;
struct AdvMessageWindow;
struct AdvMessageWindowManager;
struct AdvPageController;

// A message-window view.
struct IAdvMessageWindow : System::Object
{
    RovedEngine::GameObject* get_gameObject();
    void OnInit(AdvMessageWindowManager* manager);
    void OnReset();
    void OnChangeCurrent(bool isCurrent);
    void OnChangeActive(bool isActive);
    void OnTextChanged(AdvMessageWindow* window);
    static void Describe(ri2var::ClassBuilder<IAdvMessageWindow>& c);
};

struct AdvMessageWindow : System::Object
{
    String* _name;
    TextData* _text;
    String* _nameText;
    String* _characterLabel;
    int32_t _textLength;
    IAdvMessageWindow* _window;

    void Ctor(IAdvMessageWindow* window);
    void Clear();
    void ChangeActive(bool isActive);
    void Reset();
    void ChangeCurrent(bool isCurrent) { _window->OnChangeCurrent(isCurrent); }
    void SetPageText(AdvPageController* controller);
    void Write(BinaryWriter* writer);
    void Read(BinaryReader* reader);

    String* get_Name() { return _name; }
    TextData* get_Text() { return _text; }
    void set_Text(TextData* text) { _text = text; }
    String* get_NameText() { return _nameText; }
    void set_NameText(String* text) { _nameText = text; }
    String* get_CharacterLabel() { return _characterLabel; }
    void set_CharacterLabel(String* label) { _characterLabel = label; }
    int32_t get_TextLength() { return _textLength; }
    void set_TextLength(int32_t length) { _textLength = length; }
    IAdvMessageWindow* get_Window() { return _window; }
    void set_Window(IAdvMessageWindow* window) { _window = window; }

    static void Describe(ri2var::ClassBuilder<AdvMessageWindow>& c);
};

struct AdvMessageWindowEvent : RovedEngine::PersistentEvent1<AdvMessageWindowManager*>
{
    void Ctor() { RovedEngine::PersistentEvent1<AdvMessageWindowManager*>::Ctor(); }
    static void Describe(ri2var::ClassBuilder<AdvMessageWindowEvent>& c);
};

using AdvMessageWindowTable = System::Collections::Generic::Dictionary<String*, AdvMessageWindow*>;

struct AdvMessageWindowManager : RovedEngine::MonoBehaviour
{
    AdvMessageWindowEvent* _onReset;
    AdvMessageWindowEvent* _onChangeActiveWindows;
    AdvMessageWindowEvent* _onChangeCurrentWindow;
    AdvMessageWindowEvent* _onTextChange;
    AdvEngine* _engine;
    AdvMessageWindowTable* _allWindows;
    StringList* _defaultActiveWindowNames;
    AdvMessageWindowTable* _activeWindows;
    AdvMessageWindow* _currentWindow;
    AdvMessageWindow* _lastWindow;
    bool _isInit;

    static constexpr int32_t kVersion = 0;

    void Ctor();
    AdvEngine* get_Engine();
    // Registers the windows below the manager; runs once, before any page.
    void Init();
    void Start() { Init(); }
    void ChangeActiveWindows(StringList* names);
    void RefreshActiveWindows();
    void ChangeCurrentWindow(String* name);
    AdvMessageWindow* FindWindow(String* name);
    void OnTextChanged(AdvPageController* controller);
    bool IsCurrent(String* name) { return _currentWindow != nullptr && TextEquals(_currentWindow->get_Name(), name); }
    bool IsActive(String* name) { return _activeWindows->ContainsKey(name); }
    void ResetWindows();

    // ---- Save data ----
    String* get_SaveKey() { return Str("AdvMessageWindowManager"); }
    void OnClear() { ResetWindows(); }
    void OnWrite(BinaryWriter* writer) { Write(writer); }
    void OnRead(BinaryReader* reader) { Read(reader); }
    void Write(BinaryWriter* writer);
    void Read(BinaryReader* reader);

    AdvMessageWindowEvent* get_OnReset() { return _onReset; }
    AdvMessageWindowEvent* get_OnChangeActiveWindows() { return _onChangeActiveWindows; }
    AdvMessageWindowEvent* get_OnChangeCurrentWindow() { return _onChangeCurrentWindow; }
    AdvMessageWindowEvent* get_OnTextChange() { return _onTextChange; }
    AdvMessageWindowTable* get_AllWindows() { return _allWindows; }
    AdvMessageWindowTable* get_ActiveWindows() { return _activeWindows; }
    StringList* get_DefaultActiveWindowNames() { return _defaultActiveWindowNames; }
    AdvMessageWindow* get_CurrentWindow() { return _currentWindow; }
    void set_CurrentWindow(AdvMessageWindow* window) { _currentWindow = window; }
    AdvMessageWindow* get_LastWindow() { return _lastWindow; }
    void set_LastWindow(AdvMessageWindow* window) { _lastWindow = window; }

    static void Describe(ri2var::ClassBuilder<AdvMessageWindowManager>& c);
};
} // namespace Zurad
