#pragma once

// A tween request written in four scenario cells: the tween type, an argument
// text of key/value pairs ("x=1 y=2", "x 1 y 2"), an ease name and a loop text.
// Keys are checked against the type's allowed keys and converted by kind
// (number, flag, colour); values may come through the engine's value callback
// (scenario parameters), which makes the request parse again before each play.
// Every failure becomes a line of the error text the command reports.

#include "Game/ADV/File/ColorUtil.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/Tween/TweenKeys.h"

#include <array>
#include <span>

namespace Zurad
{
enum class TweenType : int32_t
{
    ColorFrom = 0,
    ColorTo = 1,
    MoveAdd = 2,
    MoveBy = 3,
    MoveFrom = 4,
    MoveTo = 5,
    PunchPosition = 6,
    PunchRotation = 7,
    PunchScale = 8,
    RotateAdd = 9,
    RotateBy = 10,
    RotateFrom = 11,
    RotateTo = 12,
    ScaleAdd = 13,
    ScaleBy = 14,
    ScaleFrom = 15,
    ScaleTo = 16,
    ShakePosition = 17,
    ShakeRotation = 18,
    ShakeScale = 19,
    Stop = 20,
};
std::span<const System::EnumMember> EnumMembers(TweenType);
void Describe(ri2var::ClassBuilder<TweenType>& c);

enum class TweenLoopType : int32_t
{
    None = 0,
    Loop = 1,
    PingPong = 2,
};
std::span<const System::EnumMember> EnumMembers(TweenLoopType);
void Describe(ri2var::ClassBuilder<TweenLoopType>& c);

using TweenValueCallback = System::Func<System::Object*, String*>;
using ObjectList = System::Collections::Generic::List<System::Object*>;

struct TweenerData : System::Object
{
    TweenType _type;
    TweenLoopType _loopType;
    int32_t _loopCount;
    ObjectList* _hashObjects;
    String* _errorMsg;
    String* _strType;
    String* _strArg;
    String* _strEaseType;
    String* _strLoopType;
    bool _isDynamic;

    // Installed by the engine at start: a value text resolved (scenario parameters).
    static inline TweenValueCallback* CallbackGetValue = nullptr; // static storage: seen by the collector

    enum class ArgKind : int32_t
    {
        Float = 0,
        Bool = 1,
        Color = 2,
    };
    struct ArgKey
    {
        const char* text;
        ArgKind kind;
    };
    // The thirteen argument keys of the scenario's tween cells: the tween library's texts.
    static constexpr ArgKey kTime{TweenKeys::kSeconds, ArgKind::Float};
    static constexpr ArgKey kDelay{TweenKeys::kStartDelay, ArgKind::Float};
    static constexpr ArgKey kX{TweenKeys::kXPart, ArgKind::Float};
    static constexpr ArgKey kY{TweenKeys::kYPart, ArgKind::Float};
    static constexpr ArgKey kZ{TweenKeys::kZPart, ArgKind::Float};
    static constexpr ArgKey kSpeed{TweenKeys::kUnitsPerSec, ArgKind::Float};
    static constexpr ArgKey kLocal{TweenKeys::kUseLocal, ArgKind::Bool};
    static constexpr ArgKey kColor{TweenKeys::kTint, ArgKind::Color};
    static constexpr ArgKey kRed{TweenKeys::kRedPart, ArgKind::Float};
    static constexpr ArgKey kGreen{TweenKeys::kGreenPart, ArgKind::Float};
    static constexpr ArgKey kBlue{TweenKeys::kBluePart, ArgKind::Float};
    static constexpr ArgKey kAlpha{TweenKeys::kAlphaPart, ArgKind::Float};
    static constexpr ArgKey kAmount{TweenKeys::kDelta, ArgKind::Float};
    static constexpr std::array<ArgKey, 13> kArgKeys{kTime,  kDelay, kX,   kY,     kZ,    kSpeed, kLocal,
                                                     kColor, kRed,   kGreen, kBlue, kAlpha, kAmount};
    // Appended to the argument list with the ease text and the loop type.
    static constexpr const char* kEaseKey = TweenKeys::kEasing;
    static constexpr const char* kLoopTypeKey = "loop";
    static constexpr const char* kArgErrorText = " : the tween arguments are not key and value pairs";
    static constexpr const char* kLoopErrorText = " : the loop is not a loop type and a count";

    void Ctor(String* type, String* arg, String* easeType, String* loopType);
    void Ctor(BinaryReader* reader);

    TweenType get_Type() { return _type; }
    TweenLoopType get_LoopType() { return _loopType; }
    int32_t get_LoopCount() { return _loopCount; }
    ObjectList* get_HashObjects() { return _hashObjects; }
    String* get_ErrorMessage() { return _errorMsg; }
    bool get_IsDynamic() { return _isDynamic; }
    bool IsEndlessLoop() { return _loopType != TweenLoopType::None && _loopCount <= 0; }

    // Save data keeps endless loops only: another request is logged, then written.
    void Write(BinaryWriter* writer);
    // A request whose values came through the callback parses its texts again.
    void ReParse();
    static bool IsTimeScaledType(TweenType type);
    static constexpr size_t kTweenTypeCount = 21;
    // The keys each tween type accepts, by type.
    static const std::array<std::span<const ArgKey>, kTweenTypeCount> ArgKeysTable;
    static std::span<const ArgKey> ArgKeysOf(TweenType type)
    {
        return size_t(type) < kTweenTypeCount ? ArgKeysTable[size_t(type)] : std::span<const ArgKey>{};
    }
    static bool IsValidKey(TweenType type, String* key);

    static TweenValueCallback* get_CallbackGetValue() { return CallbackGetValue; }
    static void set_CallbackGetValue(TweenValueCallback* callback) { CallbackGetValue = callback; }

    static void Describe(ri2var::ClassBuilder<TweenerData>& c);

private:
    void Init(String* type, String* arg, String* easeType, String* loopType);
    // The value as the type's key wants it (null for a key it does not take);
    // false with the failure's text when the value does not convert.
    bool ParseValue(String* key, String* text, System::Object*& value, String*& failure);
    bool ParseLoopType(String* text, String*& failure);
    void AddErrorMsg(String* message);
};
} // namespace Zurad
