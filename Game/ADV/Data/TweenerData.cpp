#include "Game/ADV/Data/TweenerData.h"

#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Color.h"
#include "Managed/Engine/Debug.h"

#include <algorithm>
#include <vector>

using namespace ri2var;

namespace Zurad
{
namespace TweenerDetail
{
using Key = TweenerData::ArgKey;
constexpr std::array<System::EnumMember, 21> kTweenTypes{{
    {u"ColorFrom", 0},      {u"ColorTo", 1},        {u"MoveAdd", 2},        {u"MoveBy", 3},
    {u"MoveFrom", 4},       {u"MoveTo", 5},         {u"PunchPosition", 6},  {u"PunchRotation", 7},
    {u"PunchScale", 8},     {u"RotateAdd", 9},      {u"RotateBy", 10},      {u"RotateFrom", 11},
    {u"RotateTo", 12},      {u"ScaleAdd", 13},      {u"ScaleBy", 14},       {u"ScaleFrom", 15},
    {u"ScaleTo", 16},       {u"ShakePosition", 17}, {u"ShakeRotation", 18}, {u"ShakeScale", 19},
    {u"Stop", 20},
}};
constexpr std::array<System::EnumMember, 3> kLoopTypes{{{u"None", 0}, {u"Loop", 1}, {u"PingPong", 2}}};

// The keys each kind of tween takes.
constexpr Key kColorKeys[] = {TweenerData::kTime, TweenerData::kDelay, TweenerData::kColor, TweenerData::kRed,
                              TweenerData::kGreen, TweenerData::kBlue, TweenerData::kAlpha, TweenerData::kAmount};
constexpr Key kSpeedKeys[] = {TweenerData::kTime, TweenerData::kDelay, TweenerData::kX,
                              TweenerData::kY,    TweenerData::kZ,     TweenerData::kSpeed};
constexpr Key kSpeedLocalKeys[] = {TweenerData::kTime, TweenerData::kDelay, TweenerData::kX,    TweenerData::kY,
                                   TweenerData::kZ,    TweenerData::kSpeed, TweenerData::kLocal};
constexpr Key kAxisKeys[] = {TweenerData::kTime, TweenerData::kDelay, TweenerData::kX, TweenerData::kY,
                             TweenerData::kZ};
constexpr Key kAxisLocalKeys[] = {TweenerData::kTime, TweenerData::kDelay, TweenerData::kX,
                                  TweenerData::kY,    TweenerData::kZ,     TweenerData::kLocal};

// Pieces of the text between blanks and '=' signs, empty pieces dropped.
std::vector<String*> SplitPieces(String* text)
{
    std::vector<String*> pieces;
    std::u16string_view rest = View(OrEmpty(text));
    while (!rest.empty())
    {
        size_t cut = rest.find_first_of(u" =");
        std::u16string_view piece = rest.substr(0, cut);
        if (!piece.empty())
            pieces.push_back(Str(piece));
        if (cut == std::u16string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    return pieces;
}

const Key* FindKey(String* key)
{
    std::string text = Utf8(key);
    for (const Key& known : TweenerData::kArgKeys)
        if (text == known.text)
            return &known;
    return nullptr;
}

String* NotOfTypeText(System::Object* value, const char* wanted)
{
    return Concat({Str("The value "), value != nullptr ? CallVirtual<&System::Object::ToString>(value) : Str("null"), Str(" is not a "),
                   Str(wanted), Str(".")});
}
} // namespace TweenerDetail

std::span<const System::EnumMember> EnumMembers(TweenType)
{
    return TweenerDetail::kTweenTypes;
}

void Describe(ClassBuilder<TweenType>& c)
{
    c.Name("Zurad", "TweenType");
}

std::span<const System::EnumMember> EnumMembers(TweenLoopType)
{
    return TweenerDetail::kLoopTypes;
}

void Describe(ClassBuilder<TweenLoopType>& c)
{
    c.Name("Zurad", "TweenLoopType");
}

// ---- Construction and save data ----

void TweenerData::Ctor(String* type, String* arg, String* easeType, String* loopType)
{
    _hashObjects = New<ObjectList>();
    _errorMsg = StringEmpty();
    Init(type, arg, easeType, loopType);
}

void TweenerData::Ctor(BinaryReader* reader)
{
    String* type = reader->ReadString();
    String* arg = reader->ReadString();
    String* easeType = reader->ReadString();
    String* loopType = reader->ReadString();
    Ctor(type, arg, easeType, loopType);
}

void TweenerData::Write(BinaryWriter* writer)
{
    if (!IsEndlessLoop())
        RovedEngine::Debug::LogError(LanguageErrorMessages::Format(LanguageErrorMessage::TweenNotEndlessLoop, {}));
    writer->Write(OrEmpty(_strType));
    writer->Write(OrEmpty(_strArg));
    writer->Write(OrEmpty(_strEaseType));
    writer->Write(OrEmpty(_strLoopType));
}

void TweenerData::ReParse()
{
    if (!_isDynamic)
        return;
    _hashObjects->Clear();
    Init(_strType, _strArg, _strEaseType, _strLoopType);
}

// ---- Parsing ----

void TweenerData::Init(String* type, String* arg, String* easeType, String* loopType)
{
    _strType = type;
    _strArg = arg;
    _strEaseType = easeType;
    _strLoopType = loopType;
    String* failure = nullptr;
    if (!System::EnumTryParse(OrEmpty(type), false, _type))
        failure = Concat({Str("Unknown tween type "), type, Str(".")});
    else if (_type == TweenType::Stop)
        return;
    else
    {
        std::vector<String*> pieces = TweenerDetail::SplitPieces(arg);
        if (pieces.empty() || pieces.size() % 2 != 0)
            AddErrorMsg(Concat({arg, Str(kArgErrorText)}));
        else
            for (size_t i = 0; i < pieces.size() && failure == nullptr; i += 2)
            {
                System::Object* value = nullptr;
                if (ParseValue(pieces[i], pieces[i + 1], value, failure))
                {
                    _hashObjects->Add(pieces[i]);
                    _hashObjects->Add(value);
                }
            }
    }
    if (failure != nullptr)
    {
        AddErrorMsg(Concat({arg, Str(kArgErrorText)}));
        AddErrorMsg(failure);
    }
    if (!String::IsNullOrEmpty(easeType))
    {
        _hashObjects->Add(Str(kEaseKey));
        _hashObjects->Add(easeType);
    }
    if (!String::IsNullOrEmpty(loopType))
    {
        String* loopFailure = nullptr;
        if (ParseLoopType(loopType, loopFailure))
        {
            _hashObjects->Add(Str(kLoopTypeKey));
            _hashObjects->Add(Box(_loopType));
        }
        else
        {
            AddErrorMsg(Concat({loopType, Str(kLoopErrorText)}));
            AddErrorMsg(OrEmpty(loopFailure));
        }
    }
}

bool TweenerData::ParseValue(String* key, String* text, System::Object*& value, String*& failure)
{
    value = nullptr;
    System::Object* resolved = nullptr;
    bool hasResolved = CallbackGetValue != nullptr;
    if (hasResolved)
    {
        resolved = CallbackGetValue->Invoke(text);
        _isDynamic = true;
    }
    const ArgKey* known = TweenerDetail::FindKey(key);
    if (known == nullptr || !IsValidKey(_type, key))
        return true;
    switch (known->kind)
    {
    case ArgKind::Color:
    {
        // A colour that does not parse is a line of the request's error text, as
        // any other value: the scenario row reports it and the rest still boots.
        RovedEngine::Color color{};
        if (!ColorUtil::TryParseColor(text, color))
            return failure = LanguageErrorMessages::Format(LanguageErrorMessage::ColorParseError, {OrEmpty(text)}),
                   false;
        value = Box(color);
        return true;
    }
    case ArgKind::Bool:
    {
        if (hasResolved)
        {
            if (resolved == nullptr || ObjectGetClass(resolved) != ClassOf<bool>())
                return failure = TweenerDetail::NotOfTypeText(resolved, "flag"), false;
            value = resolved;
            return true;
        }
        bool flag = false;
        if (!System::Boolean::TryParse(text, flag))
            return failure = Concat({Str("'"), text, Str("' is not true or false.")}), false;
        value = Box(flag);
        return true;
    }
    case ArgKind::Float:
    default:
    {
        if (hasResolved)
        {
            if (resolved == nullptr || ObjectGetClass(resolved) != ClassOf<float>())
                return failure = TweenerDetail::NotOfTypeText(resolved, "number"), false;
            value = resolved;
            return true;
        }
        float number = 0;
        if (!System::Single::TryParse(text, number))
            return failure = Concat({Str("'"), text, Str("' is not a number.")}), false;
        value = Box(number);
        return true;
    }
    }
}

bool TweenerData::ParseLoopType(String* text, String*& failure)
{
    _loopType = TweenLoopType::None;
    _loopCount = 0;
    std::vector<String*> pieces = TweenerDetail::SplitPieces(text);
    if (pieces.size() != 2)
        return false;
    if (!System::EnumTryParse(pieces[0], false, _loopType))
        return failure = Concat({Str("Unknown loop type "), pieces[0], Str(".")}), false;
    if (!System::Int32::TryParse(pieces[1], _loopCount))
        return failure = Concat({Str("'"), pieces[1], Str("' is not a whole number.")}), false;
    return true;
}

void TweenerData::AddErrorMsg(String* message)
{
    _errorMsg = String::IsNullOrEmpty(_errorMsg) ? message : Concat({_errorMsg, Str("\n"), message});
}

// ---- Keys by type ----

bool TweenerData::IsTimeScaledType(TweenType type)
{
    return (type >= TweenType::MoveAdd && type <= TweenType::PunchPosition) || type == TweenType::ShakePosition;
}

namespace
{
std::span<const TweenerData::ArgKey> KeysOfType(TweenType type)
{
    switch (type)
    {
    case TweenType::ColorFrom:
    case TweenType::ColorTo:
        return TweenerDetail::kColorKeys;
    case TweenType::MoveAdd:
    case TweenType::MoveBy:
    case TweenType::RotateAdd:
    case TweenType::RotateBy:
    case TweenType::ScaleAdd:
    case TweenType::ScaleBy:
    case TweenType::ScaleFrom:
    case TweenType::ScaleTo:
        return TweenerDetail::kSpeedKeys;
    case TweenType::MoveFrom:
    case TweenType::MoveTo:
    case TweenType::RotateFrom:
    case TweenType::RotateTo:
        return TweenerDetail::kSpeedLocalKeys;
    case TweenType::PunchPosition:
    case TweenType::PunchRotation:
    case TweenType::PunchScale:
    case TweenType::ShakeRotation:
    case TweenType::ShakeScale:
        return TweenerDetail::kAxisKeys;
    case TweenType::ShakePosition:
        return TweenerDetail::kAxisLocalKeys;
    default:
        return {};
    }
}
} // namespace

const std::array<std::span<const TweenerData::ArgKey>, TweenerData::kTweenTypeCount> TweenerData::ArgKeysTable = []
{
    std::array<std::span<const ArgKey>, kTweenTypeCount> table{};
    for (size_t type = 0; type < kTweenTypeCount; ++type)
        table[type] = KeysOfType(TweenType(type));
    return table;
}();

bool TweenerData::IsValidKey(TweenType type, String* key)
{
    std::string text = Utf8(key);
    std::span<const ArgKey> keys = ArgKeysOf(type);
    return std::any_of(keys.begin(), keys.end(), [&](const ArgKey& known) { return text == known.text; });
}

void TweenerData::Describe(ClassBuilder<TweenerData>& c)
{
    using Self = TweenerData;
    c.Name("Zurad", "TweenerData")
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_loopType, kFieldPrivate)
        .RI2VAR_FIELD(_loopCount, kFieldPrivate)
        .RI2VAR_FIELD(_hashObjects, kFieldPrivate)
        .RI2VAR_FIELD(_errorMsg, kFieldPrivate)
        .RI2VAR_FIELD(_strType, kFieldPrivate)
        .RI2VAR_FIELD(_strArg, kFieldPrivate)
        .RI2VAR_FIELD(_strEaseType, kFieldPrivate)
        .RI2VAR_FIELD(_strLoopType, kFieldPrivate)
        .RI2VAR_FIELD(_isDynamic, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(CallbackGetValue, kFieldPrivate)
        .Constructor<Overload<Self, void(String*, String*, String*, String*)>(&Self::Ctor)>()
        .Constructor<Overload<Self, void(BinaryReader*)>(&Self::Ctor)>()
        .RI2VAR_METHOD(get_Type)
        .RI2VAR_METHOD(get_LoopType)
        .RI2VAR_METHOD(get_LoopCount)
        .RI2VAR_METHOD(get_HashObjects)
        .RI2VAR_METHOD(get_ErrorMessage)
        .RI2VAR_METHOD(get_IsDynamic)
        .RI2VAR_METHOD(IsEndlessLoop)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(ReParse)
        .RI2VAR_METHOD(IsTimeScaledType)
        .RI2VAR_METHOD(get_CallbackGetValue)
        .RI2VAR_METHOD(set_CallbackGetValue);
}
} // namespace Zurad
