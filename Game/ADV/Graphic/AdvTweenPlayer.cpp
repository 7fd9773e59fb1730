/*
 * Plays one tween on a game object through a component of its own. Init turns the tween data into
 * the library's argument table and must come before Play, which hands that table to the library
 * call for the type. The library reports back by message: colour steps go to the graphic object's
 * tint, and finished passes are counted until the last one cancels the player. Cancelling destroys
 * the component, and its destruction also removes the players it superseded and invokes the
 * callback. Save records hold the tween data alone, so a loaded player goes through Init and Play
 * afresh.
 */
#include "Game/ADV/Graphic/AdvTweenPlayer.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Graphic/AdvGraphicObject.h"
#include "Game/Tween/Tweener.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"

using namespace ri2var;

namespace Zurad
{
namespace
{
namespace TweenArgs
{
String* Key(const char* text)
{
    return Str(text);
}

bool Has(TweenArgTable* table, const char* key)
{
    return table->ContainsKey(Key(key));
}

float ReadFloat(TweenArgTable* table, const char* key)
{
    // The value must be boxed as a float, and callers test Has first.
    return Unbox<float>(table->get_Item(Key(key)));
}

void SetFloat(TweenArgTable* table, const char* key, float value)
{
    table->set_Item(Key(key), Box(value));
}

// The types whose x, y and z are positions in scenario pixels.
bool IsPixelType(TweenType type)
{
    // Types not listed, such as RotateAdd and ScaleAdd, keep their x, y and z unscaled.
    switch (type)
    {
    case TweenType::MoveAdd:
    case TweenType::MoveBy:
    case TweenType::MoveFrom:
    case TweenType::MoveTo:
    case TweenType::PunchPosition:
    case TweenType::ShakePosition:
        return true;
    default:
        return false;
    }
}

using Entry = void (*)(RovedEngine::GameObject*, TweenArgTable*);

// The library's call for tween types 0 to 19, in type order.
constexpr Entry kEntries[] = {
    &Tweener::TintBack,       &Tweener::TintToward,     &Tweener::TravelOffset,    &Tweener::TravelRelative,
    &Tweener::TravelBack,     &Tweener::TravelToward,   &Tweener::JoltLocation,    &Tweener::JoltAngles,
    &Tweener::JoltScaling,    &Tweener::SpinOffset,     &Tweener::SpinRelative,    &Tweener::SpinBack,
    &Tweener::SpinToward,     &Tweener::ResizeOffset,   &Tweener::ResizeRelative,  &Tweener::ResizeBack,
    &Tweener::ResizeToward,   &Tweener::TremorLocation, &Tweener::TremorAngles,    &Tweener::TremorScaling,
};
} // namespace TweenArgs
} // namespace

// ---- Set-up ----

void AdvTweenPlayer::Init(TweenerData* data, AdvTweenPlayerCallback* callback, float pixelsToUnits, float skipSpeed)
{
    _data = data;
    _superseded = New<AdvTweenPlayerList>();
    // A Stop needs no arguments, so its table and label stay unset; Cancel tests the label for
    // that reason.
    if (data->get_Type() == TweenType::Stop)
        return;
    _callbackComplete = callback;
    data->ReParse();
    _arguments = Tweener::Hash(data->get_HashObjects()->ToArray());
    if (_arguments == nullptr)
        _arguments = New<TweenArgTable>();
    // The scenario's loop cell arrives as a loop type: the library reads a repeat mode.
    String* loopKey = Str(TweenerData::kLoopTypeKey);
    if (_arguments->ContainsKey(loopKey))
    {
        _arguments->Remove(loopKey);
        // The cast keeps the number, so TweenLoopType and TweenRepeat must give the same number to
        // the same mode.
        _arguments->set_Item(TweenArgs::Key(TweenKeys::kRepeatMode), Box(TweenRepeat(int32_t(data->get_LoopType()))));
    }
    ScaleArguments(pixelsToUnits, skipSpeed);
    if (data->get_Type() == TweenType::ColorFrom || data->get_Type() == TweenType::ColorTo)
        SetUpColorValueTween();
    _arguments->set_Item(TweenArgs::Key(TweenKeys::kOnEnd), Str(kCompleteMessage));
    _arguments->set_Item(TweenArgs::Key(TweenKeys::kOnEndSubject), get_gameObject());
    // The library hands this payload back with the end message, and OnTweenComplete uses it to
    // tell its own tween from those of other players on the object.
    _arguments->set_Item(TweenArgs::Key(TweenKeys::kOnEndPayload), this);
    // The label is the player's own hash code, so Cancel can stop this tween by name and leave
    // others running.
    _tweenName = ToText(CallVirtual<&System::Object::GetHashCode>(this));
    _arguments->set_Item(TweenArgs::Key(TweenKeys::kLabel), _tweenName);
}

void AdvTweenPlayer::ScaleArguments(float pixelsToUnits, float skipSpeed)
{
    using namespace TweenArgs;
    // With 100 pixels to a unit, an x of 200 becomes 2. Absent axes stay absent.
    if (IsPixelType(_data->get_Type()))
        for (const char* axis : {TweenKeys::kXPart, TweenKeys::kYPart, TweenKeys::kZPart})
            if (Has(_arguments, axis))
                SetFloat(_arguments, axis, ReadFloat(_arguments, axis) / pixelsToUnits);
    if (skipSpeed <= 0)
        return;
    // Skipping shortens the tween: at skip speed 4 a speed of 3 becomes 12 and a time of 2 becomes
    // 0.5. With neither given, the duration counts as one second, so 0.25 is written.
    bool hasSpeed = Has(_arguments, TweenKeys::kUnitsPerSec);
    bool hasTime = Has(_arguments, TweenKeys::kSeconds);
    if (hasSpeed)
        SetFloat(_arguments, TweenKeys::kUnitsPerSec, ReadFloat(_arguments, TweenKeys::kUnitsPerSec) * skipSpeed);
    if (hasTime)
        SetFloat(_arguments, TweenKeys::kSeconds, ReadFloat(_arguments, TweenKeys::kSeconds) / skipSpeed);
    if (!hasSpeed && !hasTime)
        SetFloat(_arguments, TweenKeys::kSeconds, 1.0f / skipSpeed);
}

void AdvTweenPlayer::SetUpColorValueTween()
{
    _graphicObject = GetComponent<AdvGraphicObject>();
    // Without a graphic object _isColorValueTween stays false, and Play falls back to the
    // library's own call for the type.
    if (!ToolKit::Exists(_graphicObject))
    {
        _graphicObject = nullptr;
        return;
    }
    // Taken during Init, so a colour change between Init and Play does not move the tween's start
    // or end.
    RovedEngine::Color current = _graphicObject->get_TintColors()->GetColor(0);
    RovedEngine::Color target = GetTargetColor(_arguments, current);
    bool to = _data->get_Type() == TweenType::ColorTo;
    // ColorTo runs from the current colour to the target, ColorFrom the other way. With a current
    // alpha of 1 and an opacity of 0, ColorTo fades out and ColorFrom fades in.
    _arguments->set_Item(TweenArgs::Key(TweenKeys::kOutset), Box(to ? current : target));
    _arguments->set_Item(TweenArgs::Key(TweenKeys::kToward), Box(to ? target : current));
    _arguments->set_Item(TweenArgs::Key(TweenKeys::kOnStep), Str(kColorUpdateMessage));
    _isColorValueTween = true;
}

RovedEngine::Color AdvTweenPlayer::GetTargetColor(TweenArgTable* arguments, RovedEngine::Color current)
{
    using namespace TweenArgs;
    // Channels the arguments leave out keep their current value. A whole colour wins over single
    // channels, and opacity wins over the alpha from either: white with red 0.5, alpha 0.8 and
    // opacity 0.2 gives (0.5, 1, 1, 0.2).
    RovedEngine::Color color = current;
    if (Has(arguments, TweenKeys::kTint))
        color = Unbox<RovedEngine::Color>(arguments->get_Item(Key(TweenKeys::kTint)));
    else
    {
        if (Has(arguments, TweenKeys::kRedPart))
            color.r = ReadFloat(arguments, TweenKeys::kRedPart);
        if (Has(arguments, TweenKeys::kGreenPart))
            color.g = ReadFloat(arguments, TweenKeys::kGreenPart);
        if (Has(arguments, TweenKeys::kBluePart))
            color.b = ReadFloat(arguments, TweenKeys::kBluePart);
        if (Has(arguments, TweenKeys::kAlphaPart))
            color.a = ReadFloat(arguments, TweenKeys::kAlphaPart);
    }
    if (Has(arguments, TweenKeys::kOpacity))
        color.a = ReadFloat(arguments, TweenKeys::kOpacity);
    return color;
}

bool AdvTweenPlayer::get_IsAddType()
{
    // Without data the type counts as Stop, so the answer is false.
    TweenType type = _data != nullptr ? _data->get_Type() : TweenType::Stop;
    return type == TweenType::MoveAdd || type == TweenType::RotateAdd || type == TweenType::ScaleAdd;
}

// ---- Playing ----

void AdvTweenPlayer::Play()
{
    if (_superseded == nullptr)
        _superseded = New<AdvTweenPlayerList>();
    // Collects the players already running on this object, together with those they had superseded
    // themselves. The loop stops nothing: the collected players stay until OnDestroy of this one
    // removes them.
    for (AdvTweenPlayer* other : *get_gameObject()->GetComponents<AdvTweenPlayer>())
    {
        if (other == this || !other->get_IsPlaying())
            continue;
        _superseded->Add(other);
        for (AdvTweenPlayer* before : *other->get_Superseded())
            _superseded->Add(before);
    }
    _isPlaying = true;
    int32_t type = int32_t(_data->get_Type());
    if (_data->get_Type() == TweenType::Stop)
    {
        Tweener::Stop(get_gameObject());
        return;
    }
    // Must come before the table lookup, which would otherwise start the library's own colour
    // tween instead of sending steps to OnColorUpdate.
    if (_isColorValueTween)
    {
        Tweener::SweepValue(get_gameObject(), _arguments);
        return;
    }
    if (type >= 0 && type < int32_t(std::size(TweenArgs::kEntries)))
    {
        // The type is used directly as the index, so the table must keep the order of the
        // TweenType values.
        TweenArgs::kEntries[type](get_gameObject(), _arguments);
        return;
    }
    _isPlaying = false;
    RovedEngine::Debug::LogError(
        LanguageErrorMessages::Format(LanguageErrorMessage::InvalidArgument, {ToText(type)}));
}

void AdvTweenPlayer::OnTweenComplete(AdvTweenPlayer* player)
{
    // The library sends its message to every component of the object.
    if (player != this)
        return;
    ++_loopsDone;
    // With a loop count of 3, the first two messages return here and the third goes on to Cancel.
    // Without a loop type the first message is enough.
    if (_data->get_LoopType() != TweenLoopType::None && _loopsDone < _data->get_LoopCount())
        return;
    // An endless loop does not cancel itself, whatever the count; it has to be ended from outside.
    if (IsEndlessLoop())
        return;
    Cancel();
}

void AdvTweenPlayer::Cancel()
{
    if (_tweenName != nullptr)
        Tweener::StopByLabel(get_gameObject(), _tweenName);
    // From here on, another player's Play no longer collects this one, even if the component is
    // still on the object.
    _isPlaying = false;
    RovedEngine::Object::Destroy(this);
}

void AdvTweenPlayer::OnColorUpdate(RovedEngine::Color color)
{
    // The graphic object can go away while the tween runs. The write goes to entry 0, the one
    // SetUpColorValueTween read as the current colour.
    if (ToolKit::Exists(_graphicObject))
        _graphicObject->get_TintColors()->SetColor(0, color);
}

void AdvTweenPlayer::OnDestroy()
{
    if (_superseded != nullptr)
        for (AdvTweenPlayer* player : *_superseded)
            ToolKit::Destroy(player);
    AdvTweenPlayerCallback* callback = _callbackComplete;
    // Cleared before the call, so the callback runs at most once even if it leads back here. It
    // also runs when the component is destroyed without Cancel.
    _callbackComplete = nullptr;
    if (callback != nullptr)
        callback->Invoke(this);
}

// ---- Save records ----

void AdvTweenPlayer::Write(BinaryWriter* writer)
{
    // Finished loops and elapsed time are not written, so a loaded tween starts from its
    // beginning. AdvGraphicSaveDump reads each tween record as four texts and has to follow any
    // change to this format.
    _data->Write(writer);
}

void AdvTweenPlayer::Read(BinaryReader* reader, float pixelsToUnits)
{
    // No callback is attached, and a skip speed of 1 leaves given times and speeds as they are.
    Init(New<TweenerData>(reader), nullptr, pixelsToUnits, 1.0f);
    Play();
}

void AdvTweenPlayer::Describe(ClassBuilder<AdvTweenPlayer>& c)
{
    using Self = AdvTweenPlayer;
    // OnTweenComplete and OnColorUpdate have no direct caller in this file; Init gives the library
    // their messages as text.
    c.Name("Zurad", "AdvTweenPlayer")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/TweenPlayer")
        .RI2VAR_FIELD(_data, kFieldPrivate)
        .RI2VAR_FIELD(_arguments, kFieldPrivate)
        .RI2VAR_FIELD(_callbackComplete, kFieldPrivate)
        .RI2VAR_FIELD(_isColorValueTween, kFieldPrivate)
        .RI2VAR_FIELD(_loopsDone, kFieldPrivate)
        .RI2VAR_FIELD(_tweenName, kFieldPrivate)
        .RI2VAR_FIELD(_isPlaying, kFieldPrivate)
        .RI2VAR_FIELD(_graphicObject, kFieldPrivate)
        .RI2VAR_FIELD(_superseded, kFieldPrivate)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(Play)
        .RI2VAR_METHOD(IsEndlessLoop)
        .RI2VAR_METHOD(get_IsPlaying)
        .RI2VAR_METHOD(get_IsAddType)
        .RI2VAR_METHOD(Cancel)
        .RI2VAR_METHOD(OnTweenComplete)
        .RI2VAR_METHOD(OnColorUpdate)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate);
}
} // namespace Zurad
