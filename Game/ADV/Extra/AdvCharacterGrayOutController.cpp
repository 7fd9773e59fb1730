/*
 * Dims the characters who are not speaking each time a text is shown. Start hooks two page
 * controller events, and their order matters: the page begin stores the characters present, and
 * the later text event compares the current ones with that list to tell who is new. Each character
 * then gets the main or the sub colour through SetColor, which either sets it at once or starts a
 * FadeColor coroutine. isChanged remembers that tinting has been at work, so that turning the mask
 * to 0 can be undone at the next page begin.
 */
#include "Game/ADV/Extra/AdvCharacterGrayOutController.h"

#include "Game/ADV/AdvText.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Mono/Coroutine.h"

#include <algorithm>
#include <array>

using namespace ri2var;

namespace Zurad
{
namespace GrayOutDetail
{
// The values are single bits and can be combined: a mask of 5 means Talking together with
// NoChangeIfTextOnly.
constexpr std::array<System::EnumMember, 3> kMaskBits{
    {{u"Talking", 1}, {u"NewCharacterInPage", 2}, {u"NoChangeIfTextOnly", 4}}};

using PageCallback = RovedEngine::EventCallbackN<AdvPageController*>;
} // namespace GrayOutDetail

std::span<const System::EnumMember> EnumMembers(AdvCharacterGrayOutMask)
{
    return GrayOutDetail::kMaskBits;
}

void Describe(ClassBuilder<AdvCharacterGrayOutMask>& c)
{
    c.Name("Zurad", "MaskType");
}

void AdvCharacterGrayOutController::Ctor()
{
    MonoBehaviour::Ctor();
    // The mask is kept as a plain integer because it may hold several bits at once, or none.
    _mask = int32_t(AdvCharacterGrayOutMask::Talking);
    _mainColor = RovedEngine::Color::get_white();
    _subColor = RovedEngine::Color{0.5f, 0.5f, 0.5f, 1.0f};
    _fadeTime = 0.2f;
}

AdvEngine* AdvCharacterGrayOutController::get_Engine()
{
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

void AdvCharacterGrayOutController::Start()
{
    using namespace GrayOutDetail;
    AdvEngine* engine = get_Engine();
    // Without an engine no listener is added, so the handlers, which reach the characters through
    // the engine, are not called by page events.
    if (engine == nullptr)
        return;
    auto page = engine->get_PageController();
    page->get_OnBeginPage()->AddListener(MakeDelegate<PageCallback, &AdvCharacterGrayOutController::OnBeginPage>(this));
    page->get_OnShowText()->AddListener(MakeDelegate<PageCallback, &AdvCharacterGrayOutController::OnShowText>(this));
}

// ---- Page events ----

void AdvCharacterGrayOutController::OnBeginPage(AdvPageController*)
{
    // Stored even while the mask is 0, so that a mask switched on in the middle of a page already
    // has a list to compare with.
    pageBeginCharacters = GetCharacters();
    if (_mask != 0 || !isChanged)
        return;
    // Tinting was turned off while characters were tinted: they get their colour back once.
    for (AdvGraphicObject* character : *pageBeginCharacters)
        SetColor(character, _mainColor);
    // Cleared so that later pages with a mask of 0 don't start the same fades again.
    isChanged = false;
}

void AdvCharacterGrayOutController::OnShowText(AdvPageController* page)
{
    if (_mask == 0)
        return;
    isChanged = true;
    String* speaker = page->get_CharacterLabel();
    // Narration without a speaker leaves the colours of the previous text in place. Without this
    // bit it goes on to the loop, where Talking matches no named character and they take the sub
    // colour, unless they count as new in the page.
    if (String::IsNullOrEmpty(speaker) && HasFlag(AdvCharacterGrayOutMask::NoChangeIfTextOnly))
        return;
    // With a mask of 1, A and B on screen and A speaking, A goes to the main colour and B to the
    // sub colour. A mask of 4 alone picks out nobody, so a text with a speaker tints both.
    for (AdvGraphicObject* character : *GetCharacters())
        SetColor(character, IsSpeaking(character, speaker) ? _mainColor : _subColor);
}

// ---- Characters ----

AdvGraphicObjectList* AdvCharacterGrayOutController::GetCharacters()
{
    return get_Engine()->get_GraphicManager()->get_CharacterManager()->GetAllObjects();
}

bool AdvCharacterGrayOutController::IsSpeaking(AdvGraphicObject* character, String* speakerLabel)
{
    if (HasFlag(AdvCharacterGrayOutMask::Talking) && TextEquals(character->get_Name(), speakerLabel))
        return true;
    // Either bit is enough: with a mask of 3, a character who entered during this page keeps the
    // main colour even while someone else speaks.
    return HasFlag(AdvCharacterGrayOutMask::NewCharacterInPage) && !WasShownAtPageBegin(character->get_Name());
}

bool AdvCharacterGrayOutController::WasShownAtPageBegin(String* name)
{
    // Before the first page began nobody was there yet.
    if (pageBeginCharacters == nullptr)
        return false;
    // Compared by name, not by object, so a character whose object was replaced during the page
    // still counts as present from its start.
    return std::any_of(pageBeginCharacters->begin(), pageBeginCharacters->end(),
                       [name](AdvGraphicObject* shown) { return TextEquals(shown->get_Name(), name); });
}

// ---- Colours ----

void AdvCharacterGrayOutController::SetColor(AdvGraphicObject* character, RovedEngine::Color color)
{
    EffectColor* effect = character->get_EffectColor();
    // A fade time of 0 or less sets the colour at once, so FadeColor starts with a duration above
    // 0 to divide by.
    if (_fadeTime > 0)
        StartCoroutine(FadeColor(character, effect->GetColor(kColorSlot), color));
    else
        effect->SetColor(kColorSlot, color);
}

// A fade already running on the object goes on to its own end; the later fade
// started from the colour it had reached and ends last, so its colour stays.
// The duration is the fade time at the start: a fade time changed meanwhile (to
// 0, say) must not turn the running fade's ratio into a division by zero.
Coroutine AdvCharacterGrayOutController::FadeColor(AdvGraphicObject* character, RovedEngine::Color from,
                                                   RovedEngine::Color to)
{
    const float duration = _fadeTime;
    float elapsed = 0;
    co_yield New<RovedEngine::WaitForEndOfFrame>();
    while (elapsed < duration)
    {
        // The clamp makes the last ratio exactly 1, so the fade ends on the target colour. For 0.2
        // seconds in frames of 0.15, the ratios are 0.75 and then 1 instead of 1.5.
        elapsed = std::min(elapsed + RovedEngine::Time::get_deltaTime(), duration);
        character->get_EffectColor()->SetColor(kColorSlot, RovedEngine::Color::Lerp(from, to, elapsed / duration));
        // No wait follows the final step; the coroutine ends in the frame that set the target
        // colour.
        if (elapsed < duration)
            co_yield New<RovedEngine::WaitForEndOfFrame>();
    }
}

void AdvCharacterGrayOutController::Describe(ClassBuilder<AdvCharacterGrayOutController>& c)
{
    using Self = AdvCharacterGrayOutController;
    c.Name("Zurad", "AdvCharacterGrayOutController")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Extra/CharacterGrayOutContoller")
        .Parent<RovedEngine::MonoBehaviour>()
        .Nested<AdvCharacterGrayOutMask>()
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_mask, kFieldPrivate)
        .RI2VAR_FIELD(_mainColor, kFieldPrivate)
        .RI2VAR_FIELD(_subColor, kFieldPrivate)
        .RI2VAR_FIELD(_fadeTime, kFieldPrivate)
        .RI2VAR_FIELD(isChanged, kFieldPrivate)
        .RI2VAR_FIELD(pageBeginCharacters, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Mask)
        .RI2VAR_METHOD(set_Mask)
        .RI2VAR_METHOD(get_MainColor)
        .RI2VAR_METHOD(set_MainColor)
        .RI2VAR_METHOD(get_SubColor)
        .RI2VAR_METHOD(set_SubColor)
        .RI2VAR_METHOD(get_FadeTime)
        .RI2VAR_METHOD(set_FadeTime)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnBeginPage)
        .RI2VAR_METHOD(OnShowText);
}
} // namespace Zurad
