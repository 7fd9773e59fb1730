/*
 * Finds small images for characters and turns them into UI objects within a text. The set builds
 * two tables from its sprite list on the first lookup, one by name and one by character code;
 * later changes to the list show only after MakeDictionary runs again. A character's layout asks
 * the set for its sprite, first in InitSprite to get its width, then in CreateSpriteObject, which
 * does nothing unless isSprite is set. Both scale by font size over reference size, so the space
 * reserved and the image drawn agree.
 */
#include "Game/ADV/NovelText/InlineSpriteSet.h"

#include "Game/ADV/AdvText.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/NovelText/NovelTextGenerator.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/UI/Graphics/Image.h"

#include <charconv>

namespace Zurad
{
using namespace ri2var;
using RovedEngine::Debug;
using RovedEngine::RectTransform;
using RovedEngine::Sprite;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

// ---- InlineSpriteSet ----

int32_t InlineSpriteSet::get_ReferenceSize()
{
    // Callers divide by this, so only a positive number may leave here. The error is logged on
    // each call while the size is wrong.
    if (referenceSize > 0)
        return referenceSize;
    Debug::LogErrorWithContext(Str("Inline sprite set: the reference size must be positive, " +
                                   std::to_string(referenceSize) + " given; 8 is used"),
                               this);
    return kFallbackReferenceSize;
}

// A sprite named by a hexadecimal number within the code-unit range is also found by that code.
void InlineSpriteSet::MakeDictionary()
{
    // Both tables are made before the list is tested, so lookups have tables to read even when
    // there is no list.
    spritesByChar = New<SpritesByChar>();
    spritesByName = New<SpritesByName>();
    if (sprites == nullptr)
        return;
    for (int32_t i = 0; i < sprites->get_Count(); ++i)
    {
        Sprite* sprite = sprites->get_Item(i);
        // Empty slots and destroyed sprites are skipped.
        if (!RovedEngine::Object::op_Implicit(sprite))
            continue;
        String* name = sprite->get_name();
        // Adding a key twice would throw, so of sprites sharing a name the first in the list wins.
        if (!spritesByName->ContainsKey(name))
            spritesByName->Add(name, sprite);
        const std::string text = StringToUTF8(name);
        uint32_t code = 0;
        // The whole name must be hexadecimal digits without a prefix: "266A" gives U+266A and
        // "face" counts as U+FACE, while "0x41" stops at the x and is left out. "1F600" exceeds
        // one code unit, so it is found by name only.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code, 16);
        if (error != std::errc() || end != text.data() + text.size() || text.empty() || code > 0xFFFF)
            continue;
        // Different names can spell one code, such as "41" and "0041"; again the first wins.
        if (!spritesByChar->ContainsKey(char16_t(code)))
            spritesByChar->Add(char16_t(code), sprite);
    }
}

// The tables are not serialized, so a loaded asset starts without them and the first lookup builds
// them.
void InlineSpriteSet::EnsureDictionary()
{
    if (spritesByChar == nullptr || spritesByName == nullptr)
        MakeDictionary();
}

bool InlineSpriteSet::Contains(char16_t code)
{
    EnsureDictionary();
    return spritesByChar->ContainsKey(code);
}

Sprite* InlineSpriteSet::GetSprite(char16_t code)
{
    EnsureDictionary();
    // Stays null when the code has no sprite; callers test for that.
    Sprite* sprite = nullptr;
    spritesByChar->TryGetValue(code, sprite);
    return sprite;
}

Sprite* InlineSpriteSet::GetSprite(String* name)
{
    EnsureDictionary();
    Sprite* sprite = nullptr;
    // A dictionary throws on a null key, so a null name simply finds nothing.
    if (name != nullptr)
        spritesByName->TryGetValue(name, sprite);
    return sprite;
}

void InlineSpriteSet::Describe(ClassBuilder<InlineSpriteSet>& c)
{
    using Self = InlineSpriteSet;
    c.Name("Zurad", "InlineSpriteSet")
        .Parent<RovedEngine::ScriptableObject>()
        .RI2VAR_FIELD(referenceSize, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_referenceSize")
        .RI2VAR_FIELD(sprites, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_sprites")
        .RI2VAR_FIELD(spritesByChar, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(spritesByName, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_ReferenceSize)
        .RI2VAR_METHOD(set_ReferenceSize)
        .RI2VAR_METHOD(get_Sprites)
        .RI2VAR_METHOD(MakeDictionary)
        .RI2VAR_METHOD(Contains)
        .RI2VAR_OVERLOAD(GetSprite, Sprite*(char16_t))
        .RI2VAR_OVERLOAD(GetSprite, Sprite*(String*));
}

// ---- Sprite characters ----

Sprite* NovelTextCharLayout::GetSprite(NovelTextGenerator* generator)
{
    InlineSpriteSet* set = generator->get_InlineSprites();
    if (set == nullptr)
        return nullptr;
    // The character's own code goes first; the emoji key, a name, serves only when that finds
    // nothing. This is how an emoji beyond one code unit gets its sprite.
    if (Sprite* sprite = set->GetSprite(get_Char()))
        return sprite;
    return Attributes().isEmoji ? set->GetSprite(Attributes().emojiKey) : nullptr;
}

void NovelTextCharLayout::InitSprite(NovelTextGenerator* generator)
{
    // Set even when no sprite is found: the width then keeps its earlier value and
    // CreateSpriteObject returns null for this character.
    isSprite = true;
    Sprite* sprite = GetSprite(generator);
    if (sprite == nullptr)
    {
        const char16_t code = get_Char();
        Debug::LogError(Str("Novel text: no inline sprite for the character '" + StringToUTF8(Str(std::u16string_view(&code, 1))) +
                            "' (" + std::to_string(int32_t(code)) + ")"));
        return;
    }
    // A sprite 16 pixels wide with reference size 8 at font size 24 is 16 / 8 * 24 = 48 wide. The
    // set cannot be null here, since a sprite was found in it.
    width = sprite->get_rect().width / float(generator->get_InlineSprites()->get_ReferenceSize()) * float(fontSize);
}

// Reads x and y, so the character must have been placed by then. Null means there is no image to
// show.
RectTransform* NovelTextCharLayout::CreateSpriteObject(RectTransform* parent, NovelTextGenerator* generator)
{
    if (!isSprite)
        return nullptr;
    Sprite* sprite = GetSprite(generator);
    if (sprite == nullptr)
        return nullptr;
    RovedEngine::GameObject* child =
        ToolKit::AddChildGameObject(parent, sprite->get_name(), Vector3{0, 0, 0}, Vector3{1, 1, 1});
    // Not saved in the editor or a build, kept when unreferenced assets are unloaded.
    child->set_hideFlags(RovedEngine::HideFlags(52));
    // A UI object: its rectangle and canvas renderer before the image.
    RectTransform* rectTransform = child->AddComponent<RectTransform>();
    child->AddComponent<RovedEngine::CanvasRenderer>();
    auto* image = child->AddComponent<RovedEngine::UI::Image>();
    image->set_sprite(sprite);
    // The same ratio as in InitSprite, applied to both sides so that the sprite keeps its
    // proportions.
    const float k = float(fontSize) / float(generator->get_InlineSprites()->get_ReferenceSize());
    const RovedEngine::Rect rect = sprite->get_rect();
    const float w = k * rect.width, h = k * rect.height;
    rectTransform->set_sizeDelta(Vector2{w, h});
    // A new rectangle's pivot is its centre, while x and y are the lower left corner, hence the
    // half sizes: a 48 x 36 image at (10, 20) is centred on (34, 38).
    rectTransform->set_localPosition(Vector3{x + w * 0.5f, y + h * 0.5f, 0});
    return rectTransform;
}
} // namespace Zurad
