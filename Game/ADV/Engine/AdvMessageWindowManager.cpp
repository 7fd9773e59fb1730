/*
 * Keeps the text of the message windows and decides which windows are active and which one is
 * current. Init finds the windows among the child components and makes one record per name; the
 * methods that look a window up by name run it themselves. Page text goes from the page controller
 * into the current window's record, which then tells the window object. Changes made through the
 * manager end in an event that passes the manager itself, raised after the state is updated, so
 * listeners can read the new state from it. Save data covers the active windows and the name of
 * the current one.
 */
#include "Game/ADV/Engine/AdvMessageWindowManager.h"

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace Zurad
{
// ---- IAdvMessageWindow ----

RovedEngine::GameObject* IAdvMessageWindow::get_gameObject()
{
    // This and the functions below are plain C++ functions that pass the call on to the method of
    // the object's actual class.
    return CallVirtual<&IAdvMessageWindow::get_gameObject>(this);
}
void IAdvMessageWindow::OnInit(AdvMessageWindowManager* manager)
{
    CallVirtual<&IAdvMessageWindow::OnInit>(this, manager);
}
void IAdvMessageWindow::OnReset()
{
    CallVirtual<&IAdvMessageWindow::OnReset>(this);
}
void IAdvMessageWindow::OnChangeCurrent(bool isCurrent)
{
    CallVirtual<&IAdvMessageWindow::OnChangeCurrent>(this, isCurrent);
}
void IAdvMessageWindow::OnChangeActive(bool isActive)
{
    CallVirtual<&IAdvMessageWindow::OnChangeActive>(this, isActive);
}
void IAdvMessageWindow::OnTextChanged(AdvMessageWindow* window)
{
    CallVirtual<&IAdvMessageWindow::OnTextChanged>(this, window);
}
void IAdvMessageWindow::Describe(ClassBuilder<IAdvMessageWindow>& c)
{
    using Self = IAdvMessageWindow;
    c.Name("Zurad", "IAdvMessageWindow")
        .Interface()
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_METHOD(OnInit)
        .RI2VAR_METHOD(OnReset)
        .RI2VAR_METHOD(OnChangeCurrent)
        .RI2VAR_METHOD(OnChangeActive)
        .RI2VAR_METHOD(OnTextChanged);
}

// ---- AdvMessageWindow ----

void AdvMessageWindow::Ctor(IAdvMessageWindow* window)
{
    _window = window;
    // The name is taken once and serves as the key in the manager's tables, so renaming the game
    // object later does not change how the window is found.
    _name = window->get_gameObject()->get_name();
    Clear();
}

void AdvMessageWindow::Clear()
{
    // An empty text object, not null, because Write asks _text for its source text without a
    // check.
    _text = New<TextData>(StringEmpty());
    _nameText = StringEmpty();
    _characterLabel = StringEmpty();
    _textLength = -1;
}

void AdvMessageWindow::ChangeActive(bool isActive)
{
    // A window that goes inactive loses its text, name and character label before it is told, so
    // it comes back empty when activated again.
    if (!isActive)
        Clear();
    _window->OnChangeActive(isActive);
}

void AdvMessageWindow::Reset()
{
    Clear();
    _window->OnReset();
}

void AdvMessageWindow::SetPageText(AdvPageController* controller)
{
    // The record takes over the controller's current values first and notifies the window last,
    // because the window gets this record and reads the new text from it.
    _text = controller->get_TextData();
    _nameText = controller->get_NameText();
    _characterLabel = controller->get_CharacterLabel();
    _textLength = controller->get_CurrentTextLength();
    _window->OnTextChanged(this);
}

void AdvMessageWindow::Write(BinaryWriter* writer)
{
    // The text length is not written; Read sets it to -1, the same value Clear uses.
    writer->Write(OrEmpty(_text->get_SourceText()));
    writer->Write(OrEmpty(_nameText));
    writer->Write(OrEmpty(_characterLabel));
}

void AdvMessageWindow::Read(BinaryReader* reader)
{
    _text = New<TextData>(reader->ReadString());
    _nameText = reader->ReadString();
    _characterLabel = reader->ReadString();
    _textLength = -1;
    _window->OnTextChanged(this);
}

void AdvMessageWindow::Describe(ClassBuilder<AdvMessageWindow>& c)
{
    using Self = AdvMessageWindow;
    c.Name("Zurad", "AdvMessageWindow")
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .RI2VAR_FIELD(_nameText, kFieldPrivate)
        .RI2VAR_FIELD(_characterLabel, kFieldPrivate)
        .RI2VAR_FIELD(_textLength, kFieldPrivate)
        .RI2VAR_FIELD(_window, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_Text)
        .RI2VAR_METHOD(get_NameText)
        .RI2VAR_METHOD(get_TextLength);
}

void AdvMessageWindowEvent::Describe(ClassBuilder<AdvMessageWindowEvent>& c)
{
    using Self = AdvMessageWindowEvent;
    c.Name("Zurad", "AdvMessageWindowEvent")
        .Parent<RovedEngine::PersistentEvent1<AdvMessageWindowManager*>>()
        .Serializable();
    c.Constructor<&Self::Ctor>();
}

// ---- AdvMessageWindowManager ----

void AdvMessageWindowManager::Ctor()
{
    MonoBehaviour::Ctor();
    _onReset = New<AdvMessageWindowEvent>();
    _onChangeActiveWindows = New<AdvMessageWindowEvent>();
    _onChangeCurrentWindow = New<AdvMessageWindowEvent>();
    _onTextChange = New<AdvMessageWindowEvent>();
    _allWindows = New<AdvMessageWindowTable>();
    _defaultActiveWindowNames = New<StringList>();
    _activeWindows = New<AdvMessageWindowTable>();
}

AdvEngine* AdvMessageWindowManager::get_Engine()
{
    // Looked up on first use, on the same game object as the manager, and looked up again on later
    // calls for as long as none is found.
    if (_engine == nullptr)
        _engine = GetComponent<AdvEngine>();
    return _engine;
}

void AdvMessageWindowManager::Init()
{
    if (_isInit)
        return;
    // Set before the work starts, so a window whose OnInit calls back into FindWindow or another
    // method that runs Init does not start it a second time.
    _isInit = true;
    auto* windows = New<System::Collections::Generic::List<IAdvMessageWindow*>>();
    // The argument true includes inactive children; windows hidden at start-up must be known too,
    // so that they can be activated by name later.
    auto* behaviours = GetComponentsInChildren<RovedEngine::MonoBehaviour>(true);
    for (uintptr_t i = 0; i < behaviours->Length(); ++i)
        if (auto* window = As<IAdvMessageWindow>((*behaviours)[i]))
            windows->Add(window);
    for (IAdvMessageWindow* window : *windows)
    {
        auto* record = New<AdvMessageWindow>(window);
        // The first window of a name keeps the record; adding the same key again would raise.
        if (_allWindows->ContainsKey(record->get_Name()))
        {
            RovedEngine::Debug::LogError(
                Concat({record->get_Name(), Str(": a second message window of this name is ignored.")}));
            continue;
        }
        _allWindows->Add(record->get_Name(), record);
        // The object's own active flag counts, not that of its parents. The order of this list
        // matters: its first name is the current window after a reset and the fallback for an
        // unknown name.
        if (window->get_gameObject()->get_activeSelf())
            _defaultActiveWindowNames->Add(record->get_Name());
    }
    // A second pass, so that every record is in the table by the time a window's OnInit uses the
    // manager.
    for (IAdvMessageWindow* window : *windows)
        window->OnInit(this);
}

void AdvMessageWindowManager::ChangeActiveWindows(StringList* names)
{
    Init();
    _activeWindows->Clear();
    for (String* name : *names)
    {
        AdvMessageWindow* window = nullptr;
        if (!_allWindows->TryGetValue(name, window))
        {
            RovedEngine::Debug::LogError(Concat({name, Str(": no message window of this name.")}));
            continue;
        }
        // Setting the item, not adding it, lets a name occur twice in the list without raising.
        _activeWindows->set_Item(name, window);
    }
    RefreshActiveWindows();
}

void AdvMessageWindowManager::RefreshActiveWindows()
{
    // Every window is told its state, changed or not, and the ones outside the active set have
    // their text cleared by ChangeActive.
    _allWindows->ForEach([this](String* name, AdvMessageWindow* window)
                         { window->ChangeActive(_activeWindows->ContainsKey(name)); });
    _onChangeActiveWindows->Invoke(this);
}

void AdvMessageWindowManager::ChangeCurrentWindow(String* name)
{
    Init();
    if (String::IsNullOrEmpty(name) || (_currentWindow != nullptr && TextEquals(_currentWindow->get_Name(), name)))
        return;
    AdvMessageWindow* window = nullptr;
    if (!_activeWindows->TryGetValue(name, window))
    {
        // The window exists but is not active, so it takes the place of the current one. With A
        // and B active and A current, a change to C leaves B and C active, and A is cleared.
        if (_allWindows->TryGetValue(name, window))
        {
            if (_currentWindow != nullptr)
                _activeWindows->Remove(_currentWindow->get_Name());
            _activeWindows->Add(name, window);
            RefreshActiveWindows();
        }
        else
        {
            RovedEngine::Debug::LogWarning(
                Concat({name, Str(": no message window of this name; the first one is used.")}));
            if (_defaultActiveWindowNames->get_Count() == 0)
                return; // no window to fall back on: the current one stays
            // Init puts the default names into the table of all windows as well, so the nested
            // call finds this one there and goes no deeper.
            String* fallback = _defaultActiveWindowNames->get_Item(0);
            if (TextEquals(fallback, name))
                return;
            ChangeCurrentWindow(fallback);
            return;
        }
    }
    // Both fields are updated before anyone is told, so a callback already sees the new current
    // window. The old window is told first, then the new one; on the first change there is no old
    // one.
    _lastWindow = _currentWindow;
    _currentWindow = window;
    if (_lastWindow != nullptr)
        _lastWindow->ChangeCurrent(false);
    _currentWindow->ChangeCurrent(true);
    _onChangeCurrentWindow->Invoke(this);
}

AdvMessageWindow* AdvMessageWindowManager::FindWindow(String* name)
{
    Init();
    // An empty name stands for the current window, so the result can be null here without a
    // message.
    if (String::IsNullOrEmpty(name))
        return _currentWindow;
    AdvMessageWindow* window = nullptr;
    if (_allWindows->TryGetValue(name, window))
        return window;
    RovedEngine::Debug::LogError(Concat({name, Str(": no message window of this name.")}));
    return nullptr;
}

void AdvMessageWindowManager::OnTextChanged(AdvPageController* controller)
{
    if (_currentWindow == nullptr)
    {
        RovedEngine::Debug::LogError(Str("Page text arrived with no current message window; it is not shown."));
        return;
    }
    _currentWindow->SetPageText(controller);
    _onTextChange->Invoke(this);
}

void AdvMessageWindowManager::ResetWindows()
{
    Init();
    if (_defaultActiveWindowNames->get_Count() == 0)
    {
        RovedEngine::Debug::LogWarning(
            Str("No message window is active at start-up; the windows are left as they are."));
        return;
    }
    // The order matters: with the default set active first, the change of current window finds its
    // target there and displaces no other. The windows are reset once both are settled, and
    // listeners hear of it last.
    ChangeActiveWindows(_defaultActiveWindowNames);
    ChangeCurrentWindow(_defaultActiveWindowNames->get_Item(0));
    _allWindows->ForEach([](String*, AdvMessageWindow* window) { window->Reset(); });
    _onReset->Invoke(this);
}

void AdvMessageWindowManager::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    writer->Write(_activeWindows->get_Count());
    _activeWindows->ForEach(
        [writer](String* name, AdvMessageWindow* window)
        {
            writer->Write(name);
            // Each record is built in its own buffer and written behind its length, so Read can
            // step over a window it does not find.
            ByteArray* buffer = BinaryBufferUtil::ToBuffer([window](BinaryWriter* inner) { window->Write(inner); });
            writer->Write(int32_t(buffer->Length()));
            writer->Write(buffer);
        });
    // With no current window an empty name is written, which ChangeCurrentWindow ignores on
    // loading.
    writer->Write(_currentWindow != nullptr ? _currentWindow->get_Name() : StringEmpty());
}

void AdvMessageWindowManager::Read(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    if (version != kVersion)
    {
        RovedEngine::Debug::LogError(
            LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
        return;
    }
    auto* names = New<StringList>();
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        String* name = reader->ReadString();
        // Taken from the stream before the window is looked up, so that skipping an unknown window
        // still leaves the reader at the next record.
        ByteArray* buffer = reader->ReadBytes(reader->ReadInt32());
        AdvMessageWindow* window = FindWindow(name);
        if (window == nullptr)
            continue; // a window the scene no longer has: its text is dropped
        names->Add(name);
        BinaryBufferUtil::ReadBuffer(buffer, [window](BinaryReader* inner) { window->Read(inner); });
    }
    String* current = reader->ReadString();
    // Text already read into the listed windows survives this, because only windows outside the
    // list are cleared. The current window is chosen after it, so that it is sought in the loaded
    // active set and not in the earlier one.
    ChangeActiveWindows(names);
    ChangeCurrentWindow(current);
}

void AdvMessageWindowManager::Describe(ClassBuilder<AdvMessageWindowManager>& c)
{
    using Self = AdvMessageWindowManager;
    c.Name("Zurad", "AdvMessageWindowManager")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/MessageWindowManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<IAdvSaveData>()
        .RI2VAR_FIELD(_onReset, kFieldPrivate)
        .RI2VAR_FIELD(_onChangeActiveWindows, kFieldPrivate)
        .RI2VAR_FIELD(_onChangeCurrentWindow, kFieldPrivate)
        .RI2VAR_FIELD(_onTextChange, kFieldPrivate)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_allWindows, kFieldPrivate)
        .RI2VAR_FIELD(_defaultActiveWindowNames, kFieldPrivate)
        .RI2VAR_FIELD(_activeWindows, kFieldPrivate)
        .RI2VAR_FIELD(_currentWindow, kFieldPrivate)
        .RI2VAR_FIELD(_lastWindow, kFieldPrivate)
        .RI2VAR_FIELD(_isInit, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(ChangeActiveWindows)
        .RI2VAR_METHOD(ChangeCurrentWindow)
        .RI2VAR_METHOD(FindWindow)
        .RI2VAR_METHOD(OnTextChanged)
        .RI2VAR_METHOD(ResetWindows)
        .RI2VAR_METHOD(get_SaveKey)
        .RI2VAR_METHOD(OnClear)
        .RI2VAR_METHOD(OnWrite)
        .RI2VAR_METHOD(OnRead)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(Read);
}
} // namespace Zurad
