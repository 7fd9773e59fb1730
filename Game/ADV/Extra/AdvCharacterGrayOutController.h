#pragma once

// An optional component that tints the displayed characters while a text is
// shown: those who count as speaking keep the main colour, the others take the
// sub colour (gray), with a short fade. It listens to the page controller and
// writes the tint into colour slot 1 of each character object's effect colour,
// leaving the other slots to whoever else colours the object.

#include "External/ManagedRuntime/Text.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

#include <span>

namespace Zurad
{
struct AdvEngine;
struct AdvPageController;

// The bits of the controller's mask; a mask of 0 turns the tinting off.
enum class AdvCharacterGrayOutMask : int32_t
{
    Talking = 1,            // the character whose name is the speaker's label keeps the main colour
    NewCharacterInPage = 2, // characters brought in after the page began keep the main colour
    NoChangeIfTextOnly = 4, // a text without speaker changes nothing
};
std::span<const System::EnumMember> EnumMembers(AdvCharacterGrayOutMask);
void Describe(ri2var::ClassBuilder<AdvCharacterGrayOutMask>& c);

struct AdvCharacterGrayOutController : RovedEngine::MonoBehaviour
{
    AdvEngine* _engine;
    int32_t _mask;
    RovedEngine::Color _mainColor;
    RovedEngine::Color _subColor;
    float _fadeTime;
    bool isChanged;
    AdvGraphicObjectList* pageBeginCharacters;

    // The effect-colour slot the tint goes into.
    static constexpr int32_t kColorSlot = 1;

    void Ctor();
    AdvEngine* get_Engine();
    int32_t get_Mask() { return _mask; }
    void set_Mask(int32_t mask) { _mask = mask; }
    RovedEngine::Color get_MainColor() { return _mainColor; }
    void set_MainColor(RovedEngine::Color color) { _mainColor = color; }
    RovedEngine::Color get_SubColor() { return _subColor; }
    void set_SubColor(RovedEngine::Color color) { _subColor = color; }
    float get_FadeTime() { return _fadeTime; }
    void set_FadeTime(float seconds) { _fadeTime = seconds; }

    // Listens to the page controller.
    void Start();
    void OnBeginPage(AdvPageController* page);
    void OnShowText(AdvPageController* page);

    static void Describe(ri2var::ClassBuilder<AdvCharacterGrayOutController>& c);

private:
    bool HasFlag(AdvCharacterGrayOutMask flag) { return (_mask & int32_t(flag)) != 0; }
    // Every object shown on the character layers now.
    AdvGraphicObjectList* GetCharacters();
    bool IsSpeaking(AdvGraphicObject* character, String* speakerLabel);
    bool WasShownAtPageBegin(String* name);
    void SetColor(AdvGraphicObject* character, RovedEngine::Color color);
    ri2var::Coroutine FadeColor(AdvGraphicObject* character, RovedEngine::Color from, RovedEngine::Color to);
};
} // namespace Zurad
