/*
 * Plays a short sound effect while the text of a page is being revealed. Start hooks two page
 * controller events: a page begin resets _lastTime and _lastLength, and a text update asks
 * CheckPlay whether a sound is due, then GetSound which one, before SoundManager plays it. Those
 * two fields move on only after a sound was started, so within a page both kinds of interval are
 * measured from the last sound, not from the last update.
 */
#include "Game/ADV/Engine/AdvTextSound.h"

#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Time.h"

#include <array>

using namespace ri2var;

namespace Zurad
{
namespace TextSoundDetail
{
constexpr std::array<System::EnumMember, 2> kPlayTypes{{{u"Time", 0}, {u"Count", 1}}};
using PageCallback = RovedEngine::EventCallbackN<AdvPageController*>;
} // namespace TextSoundDetail

std::span<const System::EnumMember> EnumMembers(AdvTextSoundPlayType)
{
    return TextSoundDetail::kPlayTypes;
}

void Describe(ClassBuilder<AdvTextSoundPlayType>& c)
{
    c.Name("Zurad", "AdvTextSound/PlayType");
}

void AdvTextSoundInfo::Describe(ClassBuilder<AdvTextSoundInfo>& c)
{
    using Self = AdvTextSoundInfo;
    c.Name("Zurad", "AdvTextSoundInfo")
        .Serializable()
        .RI2VAR_FIELD(_key)
        .RI2VAR_FIELD(_sound)
        .Constructor<&Self::Ctor>();
}

void AdvTextSound::Ctor()
{
    MonoBehaviour::Ctor();
    // GetSound walks this list without a null check, so it has to exist from construction on, even
    // while it is empty.
    _soundInfoList = New<AdvTextSoundInfoList>();
    _intervalCount = 3;
    _intervalTime = 0.1f;
}

AdvEngine* AdvTextSound::get_Engine()
{
    // A search that finds nothing leaves the field null, so the next call searches again; once
    // found, the engine is kept.
    if (_engine == nullptr)
        _engine = RovedEngine::Object::FindObjectOfType<AdvEngine>();
    return _engine;
}

void AdvTextSound::Start()
{
    AdvEngine* engine = get_Engine();
    AdvPageController* page = engine != nullptr ? engine->get_PageController() : nullptr;
    if (page == nullptr)
        return;
    page->get_OnBeginPage()->AddListener(
        MakeDelegate<TextSoundDetail::PageCallback, &AdvTextSound::OnBeginPage>(this));
    page->get_OnUpdateSendChar()->AddListener(
        MakeDelegate<TextSoundDetail::PageCallback, &AdvTextSound::OnUpdatePageText>(this));
}

void AdvTextSound::OnBeginPage(AdvPageController*)
{
    // The first shown character of a page always sounds.
    _lastTime = 0;
    // With a count of 3 this gives -3, so length 1 passes as 1 >= -3 + 3, and the next sound then
    // comes at length 4.
    _lastLength = -_intervalCount;
}

bool AdvTextSound::CheckPlay(AdvPageController* page)
{
    if (_disable)
        return false;
    int32_t length = page->get_CurrentTextLength();
    // An update that shows no further character stays silent, even if the time interval has run
    // out meanwhile.
    if (length == _lastLength)
        return false;
    switch (_type)
    {
    case AdvTextSoundPlayType::Count:
        return length >= _lastLength + _intervalCount;
    case AdvTextSoundPlayType::Time:
        // With an interval of 0.1 and a last sound at 5.0, an update at 5.05 is silent and one at
        // 5.15 sounds.
        return _intervalTime < RovedEngine::Time::get_time() - _lastTime;
    default:
        return false;
    }
}

IAdvAudioClip* AdvTextSound::GetSound(AdvPageController* page)
{
    // The first entry whose key equals the speaker's label wins, even if its sound is null: that
    // character is then silent, since the default sound serves only labels without an entry.
    for (AdvTextSoundInfo* info : *_soundInfoList)
        if (TextEquals(info->get_Key(), page->get_CharacterLabel()))
            return info->get_Sound();
    return _defaultSound;
}

void AdvTextSound::OnUpdatePageText(AdvPageController* page)
{
    if (!CheckPlay(page))
        return;
    IAdvAudioClip* sound = GetSound(page);
    SoundManager* manager = SoundManager::GetInstance();
    if (sound == nullptr || manager == nullptr)
        return;
    manager->PlaySe(sound, StringEmpty(), 0);
    _lastLength = page->get_CurrentTextLength();
    _lastTime = RovedEngine::Time::get_time();
}

void AdvTextSound::Describe(ClassBuilder<AdvTextSound>& c)
{
    using Self = AdvTextSound;
    c.Name("Zurad", "AdvTextSound")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Extra/TextSound")
        .Nested<AdvTextSoundPlayType>()
        .RI2VAR_FIELD(_disable, kFieldPrivate)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_defaultSound, kFieldPrivate)
        .RI2VAR_FIELD(_soundInfoList, kFieldPrivate)
        .RI2VAR_FIELD(_intervalCount, kFieldPrivate)
        .RI2VAR_FIELD(_intervalTime, kFieldPrivate)
        .RI2VAR_FIELD(_lastTime, kFieldPrivate)
        .RI2VAR_FIELD(_lastLength, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Disable)
        .RI2VAR_METHOD(set_Disable)
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnBeginPage)
        .RI2VAR_METHOD(OnUpdatePageText)
        .RI2VAR_METHOD(CheckPlay)
        .RI2VAR_METHOD(GetSound);
}
} // namespace Zurad
