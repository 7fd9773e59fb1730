// The sample's line of rich text: a dynamic font of DejaVu Sans stored in the
// scene with its glyph texture and material, and Sample.TextDrawer, which lays
// the line out with a TextGenerator and draws it with the font's material.

#include "Tools/SampleData/BuiltinResources.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SamplePictures.h"

#include "Game/Sample/TextDrawer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

namespace sample_text_line
{
constexpr int64_t kTextObjectID = 70;
constexpr int64_t kTextTransformID = 71;
constexpr int64_t kTextDrawerID = 72;
constexpr DynamicFontIDs kFontIDs{73, 74, 75, 76};
} // namespace sample_text_line

bool AddSampleTextLine(FixtureFileBuilder& level, MonoScript& textDrawerScript)
{
    using namespace sample_text_line;
    TextRenderingPrivate::Font* font = AddDejaVuSansFont(level, kFontIDs, "Sample Text", kSampleFontSize);
    if (font == nullptr)
        return false;

    auto* gameObject = level.Add<GameObject>(kTextObjectID);
    gameObject->SetName("Text");
    gameObject->AttachComponentNoAwake(level.Add<Transform>(kTextTransformID));
    auto* behaviour = level.Add<MonoBehaviour>(kTextDrawerID);
    behaviour->SetScript(PPtr<MonoScript>(&textDrawerScript));
    gameObject->AttachComponentNoAwake(behaviour);
    gameObject->Activate();

    // The stored fields, set on the behaviour's managed instance.
    SetScriptingClassForClassID(ClassID::Font, ri2var::ClassOf<RovedEngine::Font>());
    behaviour->RebuildScriptInstance(ri2var::ClassOf<Sample::TextDrawer>(), nullptr, nullptr);
    auto* drawer = reinterpret_cast<Sample::TextDrawer*>(behaviour->GetInstance());
    if (drawer == nullptr)
        return false;
    drawer->m_Font = reinterpret_cast<RovedEngine::Font*>(GetOrCreateScriptingWrapper(font));
    drawer->m_Text = ri2var::StringNew(SampleTextMarkup().c_str());
    drawer->m_FontSize = kSampleFontSize;
    drawer->m_Extents = RovedEngine::Vector2{300.0f, 60.0f};
    drawer->m_PixelOffset = RovedEngine::Vector2{0.0f, kSampleTextRaise};
    return true;
}
