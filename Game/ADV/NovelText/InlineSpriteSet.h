#pragma once

// Small images drawn in place of characters: a data asset of sprites found by
// name, or by the character code a hexadecimal name spells.

#include "Game/ADV/Text/TextData.h"
#include "Managed/Engine/Mono/ScriptableObject.h"
#include "Managed/Engine/Sprites/Sprite.h"

namespace Zurad
{
struct InlineSpriteSet : RovedEngine::ScriptableObject
{
    using SpriteList = System::Collections::Generic::List<RovedEngine::Sprite*>;
    using SpritesByChar = System::Collections::Generic::Dictionary<char16_t, RovedEngine::Sprite*>;
    using SpritesByName = System::Collections::Generic::Dictionary<String*, RovedEngine::Sprite*>;

    int32_t referenceSize;
    SpriteList* sprites;
    SpritesByChar* spritesByChar;
    SpritesByName* spritesByName;

    static constexpr int32_t kFallbackReferenceSize = 8;

    void Ctor() { sprites = ri2var::New<SpriteList>(); }
    // A size of 0 or less is reported and 8 is used (a negative one would give negative widths).
    int32_t get_ReferenceSize();
    void set_ReferenceSize(int32_t value) { referenceSize = value; }
    SpriteList* get_Sprites() { return sprites; }

    void MakeDictionary();
    bool Contains(char16_t code);
    RovedEngine::Sprite* GetSprite(char16_t code);
    RovedEngine::Sprite* GetSprite(String* name);

    static void Describe(ri2var::ClassBuilder<InlineSpriteSet>& c);

private:
    void EnsureDictionary();
};
} // namespace Zurad
