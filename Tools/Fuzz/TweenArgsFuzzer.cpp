#include "Game/ADV/Data/TweenerData.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Tools/Tween/TweenToolEngine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// libFuzzer target over scenario tween cells: the text split at line feeds into the
// four cells of a tween request (type, arguments, ease, loop), parsed as the
// scenario reads it; a request without errors goes as an argument table to the
// entry point of its type on an object with a colour, and runs a few frames. Every
// step must fail cleanly (a logged error, or a managed exception).

using namespace Zurad;

namespace
{
using TableForm = void (*)(RovedEngine::GameObject*, ArgTable*);

// The entry point of each request type 0 to 19 (20 stops the object's tweens).
constexpr std::array<TableForm, 20> kForms{
    &Tweener::TintBack,       &Tweener::TintToward,     &Tweener::TravelOffset,  &Tweener::TravelRelative,
    &Tweener::TravelBack,     &Tweener::TravelToward,   &Tweener::JoltLocation,  &Tweener::JoltAngles,
    &Tweener::JoltScaling,    &Tweener::SpinOffset,     &Tweener::SpinRelative,  &Tweener::SpinBack,
    &Tweener::SpinToward,     &Tweener::ResizeOffset,   &Tweener::ResizeRelative, &Tweener::ResizeBack,
    &Tweener::ResizeToward,   &Tweener::TremorLocation, &Tweener::TremorAngles,  &Tweener::TremorScaling,
};

RovedEngine::GameObject* gTarget = nullptr; // static storage: seen by the collector

void RunRequest(String* text)
{
    ri2var::Array<String*>* cells = text->Split(u'\n');
    auto cell = [&](uintptr_t index) -> String* {
        return index < cells->Length() ? cells->Data()[index] : ri2var::StringNew("");
    };
    auto* request = ri2var::New<TweenerData>(cell(0), cell(1), cell(2), cell(3));
    if (!String::IsNullOrEmpty(request->get_ErrorMessage()))
        return;
    if (request->get_Type() == TweenType::Stop)
    {
        Tweener::Stop(gTarget);
        return;
    }
    const auto type = size_t(request->get_Type());
    if (type >= kForms.size())
        return;
    ObjectList* pairs = request->get_HashObjects();
    auto* items = ri2var::NewArray<System::Object*>(uintptr_t(pairs->get_Count()));
    for (int32_t i = 0; i < pairs->get_Count(); ++i)
        items->Data()[i] = pairs->get_Item(i);
    ArgTable* table = Tweener::Hash(items);
    if (table != nullptr)
        kForms[type](gTarget, table);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartTweenEngine("TweenArgsFuzzer", 0.05);
    gTarget = ri2var::New<RovedEngine::GameObject>(Str("Fuzzed"));
    gTarget->AddComponent<RovedEngine::GUITexture>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* bytes = ri2var::NewArray<uint8_t>(size);
    if (size > 0)
        std::memcpy(bytes->Data(), data, size);
    try
    {
        RunRequest(System::Text::Encoding::get_UTF8()->GetString(bytes));
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        // A managed exception is a clean failure.
    }
    // A few frames of whatever was started, then nothing left for the next input.
    for (int frame = 0; frame < 8; ++frame)
        RunTweenFrame();
    Tweener::Stop();
    RunTweenFrame();
    return 0;
}
