#include "Game/ADV/Data/ToolKit.h"

#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/EngineApiWrapper.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/Screen.h"
#include "Managed/Engine/Time.h"

#include <cstdio>

namespace Zurad
{
bool ToolKit::IsDesktopPlatform()
{
    int32_t platform = AdvPlatform::get_platform();
    return platform == 1 || platform == 2 || platform == 13;
}

bool ToolKit::IsDesktopPlatformOrEditor()
{
    return AdvPlatform::get_isEditor() || IsDesktopPlatform();
}

String* ToolKit::DateToString(System::DateTime date)
{
    // Civil date from days since 0001-01-01 (proleptic Gregorian).
    constexpr int64_t kTicksPerSecond = 10'000'000;
    int64_t totalSeconds = date.get_Ticks() / kTicksPerSecond;
    int64_t days = totalSeconds / 86400;
    int64_t secondsOfDay = totalSeconds % 86400;
    // Shift to days since 0000-03-01 for the usual civil-from-days algorithm.
    int64_t z = days + 306;
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
    char text[96];
    std::snprintf(text, sizeof text, "%02lld/%02lld/%04lld %02lld:%02lld:%02lld", (long long)m, (long long)d,
                  (long long)y, (long long)(secondsOfDay / 3600), (long long)(secondsOfDay / 60 % 60),
                  (long long)(secondsOfDay % 60));
    return Str(text);
}

// ---- Children ----

RovedEngine::GameObject* ToolKit::AddChildPrefab(RovedEngine::Transform* parent, RovedEngine::GameObject* prefab,
                                                 RovedEngine::Vector3 localPosition, RovedEngine::Vector3 localScale)
{
    RovedEngine::GameObject* copy = RovedEngine::Object::Instantiate(prefab);
    if (Exists(copy) && Exists(parent))
    {
        AddChild(parent, copy, localPosition, localScale);
        ChangeLayerAllChildren(copy->get_transform(), parent->get_gameObject()->get_layer());
    }
    return copy;
}

void ToolKit::DestroyChildren(RovedEngine::Transform* transform)
{
    const int32_t count = transform->get_childCount();
    if (count == 0)
        return;
    auto* children = ri2var::New<System::Collections::Generic::List<RovedEngine::GameObject*>>();
    for (int32_t i = 0; i < count; ++i)
    {
        RovedEngine::GameObject* child = transform->GetChild(i)->get_gameObject();
        child->SetActive(false);
        children->Add(child);
    }
    transform->DetachChildren();
    for (RovedEngine::GameObject* child : *children)
        RovedEngine::Object::Destroy(child);
}

RovedEngine::Texture2D* ToolKit::CaptureScreenRect(RovedEngine::TextureFormat format, RovedEngine::Rect rect)
{
    auto* texture = ri2var::New<RovedEngine::Texture2D>(int32_t(rect.width), int32_t(rect.height), format, false);
    try
    {
        texture->ReadPixels(rect, 0, 0);
        texture->Apply();
    }
    catch (const ri2var::Ri2VarExceptionWrapper& failure)
    {
        if (!ri2var::IsInstance<System::ArgumentException>(failure.GetException()))
            throw;
    }
    return texture;
}

RovedEngine::Texture2D* ToolKit::CaptureScreen()
{
    return CaptureScreenRect(RovedEngine::Rect{0, 0, float(RovedEngine::Screen::get_width()),
                                               float(RovedEngine::Screen::get_height())});
}

RovedEngine::Texture2D* ToolKit::CreateResizedTexture(RovedEngine::Texture2D* texture, int32_t width, int32_t height,
                                                      RovedEngine::TextureFormat format, bool mipmap)
{
    if (texture == nullptr)
        return nullptr;
    if (width < 2 || height < 2)
    {
        RovedEngine::Debug::LogError(Concat({Str("Cannot resize a texture to "), ToText(width), Str(" x "),
                                             ToText(height), Str(": both sizes must be at least 2")}));
        return nullptr;
    }
    const RovedEngine::TextureWrapMode wrapMode = texture->get_wrapMode();
    texture->set_wrapMode(RovedEngine::TextureWrapMode::Clamp);
    auto* colors = ri2var::NewArray<RovedEngine::Color>(uintptr_t(width) * uintptr_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            colors->Data()[y * width + x] =
                texture->GetPixelBilinear(float(x) / float(width - 1), float(y) / float(height - 1));
    texture->set_wrapMode(wrapMode);
    auto* resized = ri2var::New<RovedEngine::Texture2D>(width, height, format, mipmap);
    resized->SetPixels(colors);
    resized->Apply();
    return resized;
}

RovedEngine::Sprite* ToolKit::CreateSprite(RovedEngine::Texture2D* texture, float pixelsPerUnit,
                                           RovedEngine::Vector2 pivot)
{
    if (!RovedEngine::Object::op_Implicit(texture))
    {
        RovedEngine::Debug::LogError(Str("A sprite was asked of no texture: it shows the white texture"));
        texture = RovedEngine::Texture2D::get_whiteTexture();
        if (!RovedEngine::Object::op_Implicit(texture))
            return nullptr; // before the engine's built-in textures exist
    }
    if (texture->get_mipmapCount() > 1)
        RovedEngine::Debug::LogWarning(
            LanguageErrorMessages::Format(LanguageErrorMessage::SpriteHasMipmaps, {texture->get_name()}));
    RovedEngine::Rect rect{0, 0, float(texture->get_width()), float(texture->get_height())};
    return RovedEngine::Sprite::Create(texture, rect, pivot, pixelsPerUnit);
}

void ToolKit::AddEventTriggerEntry(RovedEngine::UI::EventTrigger* trigger,
                                   RovedEngine::EventCallbackN<RovedEngine::UI::BaseEventData*>* callback,
                                   RovedEngine::UI::EventTriggerType type)
{
    auto* entry = ri2var::New<RovedEngine::UI::EventTrigger::Entry>();
    entry->eventID = type;
    entry->callback = ri2var::New<RovedEngine::UI::EventTrigger::TriggerEvent>();
    entry->callback->AddListener(callback);
    EngineApiWrapper::AddEntryToEventTrigger(trigger, entry);
}

RovedEngine::GameObject* ToolKit::InstantiateChild(RovedEngine::GameObject* parent, RovedEngine::GameObject* prefab)
{
    return AddChildPrefab(parent->get_transform(), prefab);
}

void ToolKit::ChangeLayerAllChildren(RovedEngine::Transform* transform, int32_t layer)
{
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        RovedEngine::Transform* child = transform->GetChild(i);
        child->get_gameObject()->set_layer(layer);
        ChangeLayerAllChildren(child, layer);
    }
}

void ToolKit::Describe(ri2var::ClassBuilder<ToolKit>& c)
{
    using Self = ToolKit;
    c.Name("Zurad", "ToolKit")
        .RI2VAR_OVERLOAD(AddChildPrefab, RovedEngine::GameObject*(RovedEngine::Transform*, RovedEngine::GameObject*))
        .RI2VAR_OVERLOAD(AddChild, RovedEngine::GameObject*(RovedEngine::Transform*, RovedEngine::GameObject*))
        .RI2VAR_METHOD(DestroyChildren)
        .RI2VAR_OVERLOAD(CaptureScreenRect, RovedEngine::Texture2D*(RovedEngine::Rect))
        .RI2VAR_METHOD(CaptureScreen)
        .RI2VAR_METHOD(ChangeLayerAllChildren)
        .RI2VAR_OVERLOAD(CreateResizedTexture, RovedEngine::Texture2D*(RovedEngine::Texture2D*, int32_t, int32_t))
        .RI2VAR_OVERLOAD(CreateSprite, RovedEngine::Sprite*(RovedEngine::Texture2D*, float, RovedEngine::Vector2))
        .RI2VAR_OVERLOAD(CreateSprite, RovedEngine::Sprite*(RovedEngine::Texture2D*, float))
        .RI2VAR_METHOD(AddEventTriggerEntry);
}

// ---- TimeUtil ----

float TimeUtil::GetTime(bool unscaled)
{
    return unscaled ? RovedEngine::Time::get_unscaledTime() : RovedEngine::Time::get_time();
}

float TimeUtil::GetDeltaTime(bool unscaled)
{
    return unscaled ? RovedEngine::Time::get_unscaledDeltaTime() : RovedEngine::Time::get_deltaTime();
}

void TimeUtil::Describe(ri2var::ClassBuilder<TimeUtil>& c)
{
    using Self = TimeUtil;
    c.Name("Zurad", "TimeUtil").RI2VAR_METHOD(GetTime).RI2VAR_METHOD(GetDeltaTime);
}
} // namespace Zurad
