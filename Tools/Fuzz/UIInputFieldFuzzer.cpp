/*
 * Keeps one InputField with a child Text label alive for the whole process and gives each input a
 * new value, either through set_text or through a Keyboard object that stands in for the
 * platform's. Run takes four leading bytes as settings and the rest as UTF-16 code units, then
 * hands the resulting value to Check, which aborts on a broken rule. The field is shared by all
 * runs, so Run first empties it and sets it up anew. LLVMFuzzerInitialize installs the keyboard
 * before it creates the field.
 */
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/Controls/InputField.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Graphics/Text.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Runtime/Player/Player.h"
#include "Runtime/TextRendering/Font.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// libFuzzer target over the input field's value: random UTF-16 set as its text and
// typed on its touch keyboard, under every content type, line type and character
// limit. The value may never hold half of a surrogate pair nor exceed the limit.

using namespace RovedEngine;
using namespace RovedEngine::UI;

namespace
{
InputField* gField = nullptr; // static storage: seen by the collector

bool SilenceConsole(int, const char*, va_list)
{
    return false;
}

// The platform's keyboard: the text typed on it, as the shell's delegate keeps it.
class Keyboard : public IPlatformServices
{
public:
    void ShowKeyboard(const TouchScreenKeyboardRecord& options) override
    {
        // Showing the keyboard replaces whatever text it held, so Run must not store its typed
        // text before the field is activated.
        text = options.text;
        active = true;
    }
    std::string GetKeyboardText() override { return text; }
    void SetKeyboardText(const std::string& value) override { text = value; }
    bool IsKeyboardActive() override { return active; }
    void SetKeyboardActive(bool value) override { active = value; }

    // Public because Run writes it directly, as if the user had typed.
    std::string text;
    bool active = false;
};
Keyboard gKeyboard;

void Check(System::String* value, int32_t limit)
{
    const std::u16string units = TextUnits::UnitsOf(value);
    // A limit of 0 means that no length is checked. The length counts UTF-16 code units, so a
    // surrogate pair takes two of them: a pair and two letters just fit a limit of 4.
    if (limit > 0 && units.size() > size_t(limit))
    {
        std::fprintf(stderr, "a value of %zu code units over the limit %d\n", units.size(), limit);
        std::abort();
    }
    // Removing lone halves must change nothing; any difference proves that the value held one.
    if (TextUnits::WithoutLoneSurrogates(units) != units)
    {
        std::fprintf(stderr, "a value holding half of a surrogate pair\n");
        std::abort();
    }
}

void Run(const uint8_t* data, size_t size)
{
    // The four settings bytes must be present; with exactly four the text is empty.
    if (size < 4)
        return;
    // Emptied before the settings change, so that the value of the previous run is not carried
    // into the new content type and limit.
    gField->set_text(ri2var::StringNew(""));
    gField->set_contentType(InputField::ContentType(data[0] % 10));
    gField->set_lineType(InputField::LineType(data[1] % 3));
    // Limits run from 0 to 11, short enough for small inputs to go over them and to cut between
    // the halves of a pair.
    const int32_t limit = data[2] % 12;
    gField->set_characterLimit(limit);
    const bool typed = (data[3] & 1) != 0;
    std::u16string units;
    // Each unit is two bytes, low byte first: 3D D8 gives 0xD83D, the first half of a pair. An odd
    // last byte is dropped.
    for (size_t i = 4; i + 1 < size; i += 2)
        units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    System::String* text = TextUnits::StringOf(units);
    if (!typed)
    {
        gField->set_text(text);
        Check(gField->get_text(), limit);
        return;
    }
    // Focused through the keyboard, which then holds the text (as UTF-8: lone halves cannot be typed).
    gField->ActivateInputField();
    // One update runs with the keyboard as the field opened it, then the text is replaced, and the
    // second update lets the field take it over.
    gField->LateUpdate();
    gKeyboard.text = ri2var::StringToUTF8(text);
    gField->LateUpdate();
    Check(gField->get_text(), limit);
    // The value is checked again after the field loses its focus, since the rules must hold past
    // the end of the edit too.
    gField->DeactivateInputField();
    Check(gField->get_text(), limit);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char* arguments[] = {"UIInputFieldFuzzer", "-batchmode"};
    RuntimeInitialize(2, arguments);
    SetConsoleOutputHook(&SilenceConsole);
    ri2var::RegisterAssembly(kUIAssembly);
    CreatePathNamePersistentManager();
    if (!StartScriptingRuntime("Managed", "Managed", 1, arguments) || !InitializeEngineNoGraphics())
    {
        std::fprintf(stderr, "UIInputFieldFuzzer: the engine did not start\n");
        std::exit(1);
    }
    auto* scripts =
        static_cast<MonoManager*>(::Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kMonoManagerSlot, scripts);
    scripts->SetAssemblyNames({EngineString(kUIAssemblyName)});
    scripts->AwakeAfterLoad(kAwakeFromCode);
    SetPlatformServices(&gKeyboard);

    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // A file that cannot be opened leaves the vector empty. The extra parentheses keep this from
    // being parsed as a function declaration.
    std::vector<uint8_t> fontData((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TextRenderingPrivate::Font* font = TextRenderingPrivate::CreateDynamicFont(std::move(fontData), 16);

    auto* events = ri2var::New<GameObject>(ri2var::StringNew("EventSystem"));
    EventSystem::set_current(events->AddComponent<EventSystem>());
    auto* root = ri2var::New<GameObject>(ri2var::StringNew("Field"));
    root->AddComponent<RectTransform>();
    auto* label = ri2var::New<GameObject>(ri2var::StringNew("Text"));
    label->AddComponent<RectTransform>();
    label->get_transform()->SetParent(root->get_transform(), false);
    Text* text = label->AddComponent<Text>();
    // Without a font the label is used as it is, so the fuzzer does not depend on the font being
    // installed.
    if (font != nullptr)
        text->set_font(reinterpret_cast<Font*>(GetOrCreateScriptingWrapper(font)));
    gField = root->AddComponent<InputField>();
    gField->set_textComponent(text);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        Run(data, size);
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        // A managed exception is a clean failure.
    }
    return 0;
}
