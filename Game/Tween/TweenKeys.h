#pragma once

// The tween vocabulary: every argument key, kind and mode text of the tween
// library, in lower case. The scenario's tween cells use the same texts (the
// time, delay, axis, speed, local, colour, channel, amount and ease keys are the
// scenario's), and docs/scenario-reference.md lists them for scenario authors. A kind or mode that
// names the same thing as a key (colour, scale, position, rotation, to) is that
// key's text.

#include <array>
#include <string_view>

namespace Zurad::TweenKeys
{
// ---- Argument keys ----
inline constexpr const char kSeconds[] = "time";
inline constexpr const char kStartDelay[] = "delay";
inline constexpr const char kUnitsPerSec[] = "speed";
inline constexpr const char kEasing[] = "ease";
inline constexpr const char kRepeatMode[] = "repeat";
inline constexpr const char kLabel[] = "label";
inline constexpr const char kUid[] = "uid";
inline constexpr const char kSubject[] = "subject";
inline constexpr const char kPayload[] = "arg";
inline constexpr const char kKind[] = "kind";
inline constexpr const char kMode[] = "mode";
inline constexpr const char kOnBegin[] = "onbegin";
inline constexpr const char kOnStep[] = "onstep";
inline constexpr const char kOnEnd[] = "onend";
inline constexpr const char kOnBeginSubject[] = "onbeginsubject";
inline constexpr const char kOnStepSubject[] = "onstepsubject";
inline constexpr const char kOnEndSubject[] = "onendsubject";
inline constexpr const char kOnBeginPayload[] = "onbeginarg";
inline constexpr const char kOnStepPayload[] = "onsteparg";
inline constexpr const char kOnEndPayload[] = "onendarg";
inline constexpr const char kUnscaledClock[] = "realtime";
inline constexpr const char kUseLocal[] = "local";
inline constexpr const char kCoordSpace[] = "space";
inline constexpr const char kLocation[] = "position";
inline constexpr const char kAngles[] = "rotation";
inline constexpr const char kScaling[] = "scale";
inline constexpr const char kXPart[] = "x";
inline constexpr const char kYPart[] = "y";
inline constexpr const char kZPart[] = "z";
inline constexpr const char kDelta[] = "amount";
inline constexpr const char kWaypoints[] = "path";
inline constexpr const char kEnterPath[] = "enterpath";
inline constexpr const char kFaceAlong[] = "facepath";
inline constexpr const char kAimAt[] = "lookat";
inline constexpr const char kUpward[] = "up";
inline constexpr const char kOnlyAxis[] = "axis";
inline constexpr const char kAimAhead[] = "lookahead";
inline constexpr const char kAimSeconds[] = "looktime";
inline constexpr const char kWithChildren[] = "children";
inline constexpr const char kChildCopy[] = "childcopy";
inline constexpr const char kTint[] = "color";
inline constexpr const char kRedPart[] = "r";
inline constexpr const char kGreenPart[] = "g";
inline constexpr const char kBluePart[] = "b";
inline constexpr const char kAlphaPart[] = "a";
inline constexpr const char kOpacity[] = "alpha";
inline constexpr const char kColorSlot[] = "colorproperty";
inline constexpr const char kSoundSource[] = "source";
inline constexpr const char kSoundClip[] = "clip";
inline constexpr const char kLoudness[] = "volume";
inline constexpr const char kTone[] = "pitch";
inline constexpr const char kOutset[] = "from";
inline constexpr const char kToward[] = "to";

// ---- Kinds ----
inline constexpr const char kKindAnyValue[] = "value";
inline constexpr const char* kKindTint = kTint;
inline constexpr const char kKindSoundLevel[] = "sound";
inline constexpr const char kKindTravel[] = "move";
inline constexpr const char* kKindScaling = kScaling;
inline constexpr const char kKindSpin[] = "rotate";
inline constexpr const char kKindTremor[] = "shake";
inline constexpr const char kKindJolt[] = "punch";
inline constexpr const char kKindAim[] = "look";
inline constexpr const char kKindClipShot[] = "oneshot";

// ---- Modes ----
inline constexpr const char* kModeToward = kToward;
inline constexpr const char kModeRelative[] = "by";
inline constexpr const char kModeOffset[] = "add";
inline constexpr const char kModeFloatValue[] = "float";
inline constexpr const char kModeVector2Value[] = "vector2";
inline constexpr const char kModeVector3Value[] = "vector3";
inline constexpr const char kModeRectValue[] = "rect";
inline constexpr const char* kModeTint = kTint;
inline constexpr const char* kModeLocation = kLocation;
inline constexpr const char* kModeAngles = kAngles;
inline constexpr const char* kModeScaling = kScaling;

// One key of the author's reference: its text, what it holds, its default.
struct KeyWord
{
    std::string_view text;
    std::string_view meaning;
};

inline constexpr std::array<KeyWord, 53> kKeyReference{{
    {kSeconds, "duration in seconds (default 1)"},
    {kStartDelay, "seconds to wait before the tween begins (default 0)"},
    {kUnitsPerSec, "speed instead of a duration: units (or degrees) per second"},
    {kEasing, "ease curve: one of the 32 ease names, or its number"},
    {kRepeatMode, "None, Restart or BackAndForth (default None)"},
    {kLabel, "a name to stop the tween by"},
    {kUid, "the tween's identity (made when absent)"},
    {kSubject, "the object the tween runs on (set at launch)"},
    {kPayload, "suffix of a callback's argument key"},
    {kKind, "the kind of tween (set by the call)"},
    {kMode, "the mode within the kind (set by the call)"},
    {kOnBegin, "message sent when the tween begins"},
    {kOnStep, "message sent on every step (value tweens pass their value)"},
    {kOnEnd, "message sent when the tween ends"},
    {kOnBeginSubject, "receiver of the begin message (default: the tween's object)"},
    {kOnStepSubject, "receiver of the step message"},
    {kOnEndSubject, "receiver of the end message"},
    {kOnBeginPayload, "argument of the begin message"},
    {kOnStepPayload, "argument of the step message"},
    {kOnEndPayload, "argument of the end message"},
    {kUnscaledClock, "true: run on real time, not scaled game time"},
    {kUseLocal, "true: positions and angles in parent space"},
    {kCoordSpace, "World or Self: space of relative moves and turns (default Self)"},
    {kLocation, "position (a point or an object)"},
    {kAngles, "rotation as Euler angles in degrees (or an object)"},
    {kScaling, "local scale (or an object)"},
    {kXPart, "x of the position, angles, scale or amount"},
    {kYPart, "y of the position, angles, scale or amount"},
    {kZPart, "z of the position, angles, scale or amount"},
    {kDelta, "amount: offset, factor, turns or amplitude; alpha in colour tweens"},
    {kWaypoints, "points (or objects) of a path to move along"},
    {kEnterPath, "false: start on the path's first point (default true)"},
    {kFaceAlong, "true: turn toward where the object moves"},
    {kAimAt, "point or object to look at"},
    {kUpward, "up direction of look rotations (default 0,1,0)"},
    {kOnlyAxis, "x, y or z: turn about that axis only"},
    {kAimAhead, "look-ahead along a path, fraction of the path (default 0.05)"},
    {kAimSeconds, "smoothing time of a look follow"},
    {kWithChildren, "false: colour tweens leave the children alone (default true)"},
    {kChildCopy, "marks the copy a child runs (set by the call)"},
    {kTint, "colour"},
    {kRedPart, "red channel"},
    {kGreenPart, "green channel"},
    {kBluePart, "blue channel"},
    {kAlphaPart, "alpha channel"},
    {kOpacity, "alpha of a fade"},
    {kColorSlot, "material colour property a renderer tint writes (default _Color)"},
    {kSoundSource, "audio source to work on (default: the object's)"},
    {kSoundClip, "clip of a one-shot"},
    {kLoudness, "volume"},
    {kTone, "pitch"},
    {kOutset, "start value of a value tween (number, vector, rect or colour)"},
    {kToward, "end value of a value tween"},
}};
} // namespace Zurad::TweenKeys
