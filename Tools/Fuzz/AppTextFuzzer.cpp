#include "External/ManagedRuntime/DateTime.h"
#include "External/ManagedRuntime/IO.h"
#include "External/ManagedRuntime/Utf8Check.h"
#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIInputScript.h"
#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/App/AppAssembly.h"
#include "Game/App/AppText.h"
#include "Game/App/Picker/NativePickerBridge.h"
#include "Game/App/Schedule/DateTimeFields.h"
#include "Game/App/Story/ScenarioHooks.h"
#include "Game/App/Web/WebViewBridge.h"
#include "Game/Tween/TweenAssembly.h"
#include "Libraries/NativePicker/NativePicker.h"
#include "Libraries/WebViewOverlay/WebViewOverlay.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/UI/Graphics/Text.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/Player.h"
#include "Runtime/iPhone/NativeMessageQueue.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// libFuzzer target over the text the app's scripts take from outside: the native
// picker's answers (its input statements and the answer texts as the bridge and a
// date field take them), date texts and patterns through the class library's
// parsing and formatting, the web view's page messages ("CallFromJS", raw and as a
// page's escaped address or input statement carries them) and the flag record the
// story's hook keeps in each save slot (alone and inside a slot's custom data).
// The first byte chooses.

using namespace RovedEngine;

namespace
{
// Static storage: seen by the collector.
App::NativePickerBridge* gPicker = nullptr;
App::DateTimeField* gField = nullptr;
UI::Text* gFieldLabel = nullptr;
App::WebViewBridge* gWeb = nullptr;
App::SendMessageByName* gHooks = nullptr;
Zurad::AdvSaveDataComponentList* gSaveParts = nullptr;
std::vector<std::string> gHeard;

bool SilenceConsole(int, const char*, va_list)
{
    return false;
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "AppTextFuzzer: %s\n", what.c_str());
    std::abort();
}

void HeardPick(int64_t value)
{
    gHeard.push_back(std::to_string(value));
}
void HeardCancel()
{
    gHeard.push_back("canceled");
}
void HeardMessage(System::String* text)
{
    gHeard.push_back(App::Utf8(text));
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint64_t Word()
    {
        uint64_t value = 0;
        for (int32_t i = 0; i < 8; ++i)
            value = value << 8 | Byte();
        return value;
    }
    std::string Rest()
    {
        const std::string rest(reinterpret_cast<const char*>(data) + std::min(at, size), size - std::min(at, size));
        at = size;
        return rest;
    }
};

// Text as a page or the platform hands it over: up to the first NUL.
std::string CText(const std::string& text)
{
    return text.substr(0, text.find('\0'));
}

template <typename F> bool Runs(F&& run)
{
    try
    {
        run();
        return true;
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        return false; // a managed exception is a clean refusal
    }
}

void RunStatement(const std::string& line)
{
    UIInputScript script;
    std::string error;
    if (!script.Add("0 " + line, error))
        return;
    for (const UIInputScript::Event& event : script.Events())
        if (event.accessory != nullptr)
            event.accessory->deliver(event.url);
}

// The picker: a show (items, or the date field opening at a label), then lines of
// the person's statements ("pick", "pick-row", "picker-outside") and of answers
// handed straight to the bridge ("!" picked, "?" canceled), then the queue.
void FuzzPicker(Reader& in)
{
    ResetNativePicker();
    GetNativeMessageQueue().TakeQueued();
    UIDevice::CurrentDevice().SetUserInterfaceIdiom((in.Byte() & 1) != 0 ? UIUserInterfaceIdiomPad
                                                                          : UIUserInterfaceIdiomPhone);
    const uint8_t show = in.Byte();
    std::string rest = in.Rest();
    const size_t firstBreak = rest.find('\n');
    const std::string first = CText(rest.substr(0, firstBreak));
    rest = firstBreak == std::string::npos ? std::string() : rest.substr(firstBreak + 1);

    gHeard.clear();
    gField->pickerShown = false;
    int32_t itemCount = -1;
    std::string labelBefore;
    if ((show & 1) != 0)
    {
        itemCount = show >> 5;
        auto* items = ri2var::NewArray<System::String*>(itemCount);
        for (int32_t i = 0; i < itemCount; ++i)
            items->Data()[i] = App::Str(first + std::to_string(i));
        Runs([&] {
            gPicker->ShowItemPicker(items, int32_t(int8_t(show)) >> 1, Rect{}, 
                                    ri2var::MakeDelegate<App::NativePickerBridge::PickedCallback, &HeardPick>(),
                                    ri2var::MakeDelegate<App::NativePickerBridge::CanceledCallback, &HeardCancel>());
        });
    }
    else
    {
        gFieldLabel->set_text(App::Str(first));
        labelBefore = App::Utf8(gFieldLabel->get_text());
        Runs([] { gField->TogglePicker(); });
    }

    size_t at = 0;
    for (int32_t lines = 0; at < rest.size() && lines < 16; ++lines)
    {
        const size_t end = std::min(rest.find('\n', at), rest.size());
        const std::string line = CText(rest.substr(at, end - at));
        at = end + 1;
        if (!line.empty() && line[0] == '!')
            Runs([&] { gPicker->ItemPicked(App::Str(line.substr(1))); });
        else if (!line.empty() && line[0] == '?')
            Runs([&] { gPicker->PickerCanceled(App::Str(line.substr(1))); });
        else
            RunStatement(line);
        DeliverQueuedMessages(GetNativeMessageQueue());
    }

    if (itemCount < 0)
    {
        // Whatever was picked, the label reads back in the one display pattern.
        const std::string label = App::Utf8(gFieldLabel->get_text());
        if (label != labelBefore &&
            !Runs([] { (void)App::ParseDisplayedDateTime(gFieldLabel->get_text()); }))
            Fail("the field shows '" + label + "', which its own pattern does not read");
    }
}

System::DateTime DateOf(uint64_t word)
{
    return System::DateTime::FromTicks(int64_t(word % uint64_t(System::DateTime::kMaxTicks + 1)));
}

// Dates: a pattern and a text (split at the first NUL) read exactly and freely,
// formats of a date, the picker's seconds both ways and month arithmetic.
void FuzzDates(Reader& in)
{
    const System::DateTime date = DateOf(in.Word());
    const auto seconds = int64_t(in.Word());
    const auto months = int32_t(in.Word());
    const std::string rest = in.Rest();
    const size_t split = rest.find('\0');
    const std::string pattern = rest.substr(0, split);
    const std::string text = split == std::string::npos ? std::string() : CText(rest.substr(split + 1));
    auto* invariant = System::Globalization::CultureInfo::get_InvariantCulture();

    System::DateTime read{};
    if (Runs([&] { read = System::DateTime::ParseExact(App::Str(text), App::Str(pattern), invariant); }))
        Runs([&] { (void)read.ToString(App::Str(pattern), invariant); });
    Runs([&] { (void)System::DateTime::TryParseExact(App::Str(text), App::Str(pattern), invariant, read); });
    Runs([&] { (void)System::DateTime::Parse(App::Str(text)); });
    Runs([&] { (void)System::DateTime::TryParse(App::Str(text), read); });
    Runs([&] { (void)App::ParseDisplayedDateTime(App::Str(text)); });
    Runs([&] { (void)date.ToString(App::Str(pattern), invariant); });
    Runs([&] { (void)date.AddMonths(months); });
    Runs([&] { (void)App::NativePickerBridge::FromUnixSeconds(seconds); });

    // The display pattern reads back what it wrote, to the minute.
    System::DateTime back{};
    if (!Runs([&] { back = App::ParseDisplayedDateTime(App::FormatDateTime(date)); }))
        Fail("the display pattern does not read its own text of " + std::to_string(date.get_Ticks()));
    const int64_t minute = System::TimeSpan::kTicksPerMinute;
    if (back.get_Ticks() != date.get_Ticks() / minute * minute)
        Fail("the display pattern moved " + std::to_string(date.get_Ticks()) + " to " +
             std::to_string(back.get_Ticks()));
    // The picker's whole seconds come back within a second of the date.
    System::DateTime again{};
    if (Runs([&] { again = App::NativePickerBridge::FromUnixSeconds(App::NativePickerBridge::ToUnixSeconds(date)); }))
    {
        const int64_t apart = again.get_Ticks() - date.get_Ticks();
        if (apart <= -System::TimeSpan::kTicksPerSecond || apart >= System::TimeSpan::kTicksPerSecond)
            Fail("whole seconds moved " + std::to_string(date.get_Ticks()) + " by " + std::to_string(apart) + " ticks");
    }
}

// A page's messages: raw to the bridge, then as the overlay carries them (a
// navigation to the app's scheme with the escaped text, the input statement);
// the escaped forms arrive as they were sent.
void FuzzPageMessage(Reader& in)
{
    GetNativeMessageQueue().TakeQueued();
    const std::string text = CText(in.Rest());
    gHeard.clear();
    Runs([&] { gWeb->CallFromJS(App::Str(text)); });
    if (System::Text::FindInvalidUtf8(text) != std::string_view::npos)
        return;
    gHeard.clear();
    Runs([&] { gWeb->LoadUrl(App::Str("roved-app:" + EscapeWebViewMessage(text))); });
    DeliverQueuedMessages(GetNativeMessageQueue());
    if (gHeard.size() != 1 || gHeard[0] != text)
        Fail("the page's escaped message '" + text + "' arrived as '" + (gHeard.empty() ? "" : gHeard[0]) + "'");
    if (text.find_first_of("\r\n") != std::string::npos)
        return;
    UIInputScript script;
    std::string error;
    if (!script.Add("0 web-message " + text, error))
        return;
    for (const UIInputScript::Event& event : script.Events())
        if (event.accessory != nullptr)
        {
            gHeard.clear();
            event.accessory->deliver(event.url);
            DeliverQueuedMessages(GetNativeMessageQueue());
            if (gHeard.size() != 1 || gHeard[0] != event.url)
                Fail("the statement's message '" + event.url + "' arrived as '" +
                     (gHeard.empty() ? "" : gHeard[0]) + "'");
        }
}

ri2var::Array<uint8_t>* Bytes(const std::string& bytes)
{
    auto* array = ri2var::NewArray<uint8_t>(int32_t(bytes.size()));
    std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

// The flag record alone (a good one writes back byte for byte), then inside a
// slot's custom data read for the hook.
void FuzzFlagRecord(Reader& in)
{
    const std::string rest = in.Rest();
    const size_t split = std::min<size_t>(rest.empty() ? 0 : uint8_t(rest[0]), rest.size());
    const std::string record = rest.substr(std::min<size_t>(1, rest.size()), split > 0 ? split - 1 : 0);
    const std::string slot = rest.substr(std::min(split, rest.size()));

    gHooks->OnClear();
    const bool read = Runs([&] {
        gHooks->OnRead(ri2var::New<System::IO::BinaryReader>(ri2var::New<System::IO::MemoryStream>(Bytes(record))));
    });
    if (read && record.size() >= 5 && std::memcmp(record.data(), "\0\0\0\0", 4) == 0)
    {
        auto* stream = ri2var::New<System::IO::MemoryStream>();
        gHooks->OnWrite(ri2var::New<System::IO::BinaryWriter>(stream));
        ri2var::Array<uint8_t>* written = stream->ToArray();
        const std::string expected{'\0', '\0', '\0', '\0', char(record[4] != 0 ? 1 : 0)};
        if (std::string(reinterpret_cast<const char*>(written->Data()), size_t(written->get_Length())) != expected)
            Fail("the flag record does not write back as it was read");
    }

    auto* custom = ri2var::New<Zurad::AdvCustomSaveData>();
    if (Runs([&] {
            custom->Read(ri2var::New<System::IO::BinaryReader>(ri2var::New<System::IO::MemoryStream>(Bytes(slot))));
        }))
        Runs([&] { custom->ReadCustomData(gSaveParts); });
}

GameObject* MakeObject(const char* name)
{
    auto* gameObject = ri2var::New<GameObject>(App::Str(name));
    gameObject->AddComponent<RectTransform>();
    return gameObject;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char* arguments[] = {"AppTextFuzzer", "-batchmode"};
    RuntimeInitialize(2, arguments);
    SetConsoleOutputHook(&SilenceConsole);
    ri2var::RegisterAssembly(UI::kUIAssembly);
    ri2var::RegisterAssembly(Zurad::kAdvAssembly);
    ri2var::RegisterAssembly(Zurad::kTweenAssembly);
    ri2var::RegisterAssembly(App::kAppAssembly);
    RegisterNativePickerPlugin();
    RegisterWebViewOverlayPlugin();
    CreatePathNamePersistentManager();
    if (!StartScriptingRuntime("Managed", "Managed", 1, arguments) || !InitializeEngineNoGraphics())
    {
        std::fprintf(stderr, "AppTextFuzzer: the engine did not start\n");
        std::exit(1);
    }
    auto* scripts = static_cast<MonoManager*>(
        ::Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kMonoManagerSlot, scripts);
    scripts->SetAssemblyNames({EngineString(UI::kUIAssemblyName), EngineString(Zurad::kAdvAssemblyName),
                               EngineString(Zurad::kTweenAssemblyName), EngineString(App::kAppAssemblyName)});
    scripts->AwakeAfterLoad(kAwakeFromCode);

    gPicker = MakeObject(App::kNativePickerReceiverName)->AddComponent<App::NativePickerBridge>();
    GameObject* label = MakeObject("FieldLabel");
    gFieldLabel = label->AddComponent<UI::Text>();
    gField = MakeObject("Field")->AddComponent<App::DateTimeField>();
    gField->label = label;

    gWeb = MakeObject("WebView")->AddComponent<App::WebViewBridge>();
    using TextCallback = App::WebViewBridge::TextCallback;
    gWeb->Init(ri2var::MakeDelegate<TextCallback, &HeardMessage>(), false, nullptr,
               ri2var::MakeDelegate<TextCallback, &HeardMessage>(), ri2var::MakeDelegate<TextCallback, &HeardMessage>(),
               false);
    gWeb->SetVisibility(true);

    gHooks = MakeObject("Story")->AddComponent<App::SendMessageByName>();
    gSaveParts = ri2var::New<Zurad::AdvSaveDataComponentList>();
    gSaveParts->Add(ri2var::As<Zurad::IAdvSaveData>(gHooks));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    switch (in.Byte() % 4)
    {
        case 0: FuzzPicker(in); break;
        case 1: FuzzDates(in); break;
        case 2: FuzzPageMessage(in); break;
        default: FuzzFlagRecord(in); break;
    }
    return 0;
}
