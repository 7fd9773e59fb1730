#pragma once

// What a draw request carries to the graphic layers, and how a graphic named in
// a save buffer is found again. A draw argument is built once per command from
// its row: the graphic, the fade time, whether a shown graphic is kept, and the
// second to fifth argument cells (the fourth and fifth also as an optional x and
// y position in scenario pixels, the fifth also as a motion play type by name).

#include "Game/ADV/File/StringGrid.h"

#include <optional>

namespace Zurad
{
struct AdvCommand;
struct AdvEngine;
struct GraphicInfoList;

// How a character model goes on after a motion: stop, loop, a random motion of
// the default group, stop without restarting the same motion, a random motion of
// the same group. Scenario cells give it by name.
enum class MotionPlayType : int32_t
{
    Default = 0,
    Loop = 1,
    Random = 2,
    NoReplay = 3,
    RandomSameGroup = 4,
};
std::span<const System::EnumMember> EnumMembers(MotionPlayType);
void Describe(ri2var::ClassBuilder<MotionPlayType>& c);

struct AdvGraphicDrawArg : System::Object
{
    float _fadeTime;
    bool _keepGraphic;
    StringGridRow* _row;
    GraphicInfoList* _graphic;
    String* _arg2;
    String* _arg3;
    String* _arg4;
    String* _arg5;
    bool _hasX;
    float _x;
    bool _hasY;
    float _y;
    int32_t _arg5Value;

    void Ctor(AdvCommand* command, GraphicInfoList* graphic, bool keepGraphic, float fadeTime);

    float get_FadeTime() { return _fadeTime; }
    void set_FadeTime(float value) { _fadeTime = value; }
    bool get_KeepGraphic() { return _keepGraphic; }
    void set_KeepGraphic(bool value) { _keepGraphic = value; }
    StringGridRow* get_Row() { return _row; }
    void set_Row(StringGridRow* value) { _row = value; }
    GraphicInfoList* get_Graphic() { return _graphic; }
    void set_Graphic(GraphicInfoList* value) { _graphic = value; }
    String* get_Arg2() { return _arg2; }
    void set_Arg2(String* value) { _arg2 = value; }
    String* get_Arg3() { return _arg3; }
    void set_Arg3(String* value) { _arg3 = value; }
    String* get_Arg4() { return _arg4; }
    void set_Arg4(String* value) { _arg4 = value; }
    String* get_Arg5() { return _arg5; }
    void set_Arg5(String* value) { _arg5 = value; }
    std::optional<float> get_X() { return _hasX ? std::optional<float>(_x) : std::nullopt; }
    void set_X(std::optional<float> value);
    std::optional<float> get_Y() { return _hasY ? std::optional<float>(_y) : std::nullopt; }
    void set_Y(std::optional<float> value);
    int32_t get_Arg5Value() { return _arg5Value; }
    void set_Arg5Value(int32_t value) { _arg5Value = value; }
    bool get_HasPosition() { return _hasX || _hasY; }

    static void Describe(ri2var::ClassBuilder<AdvGraphicDrawArg>& c);
};

// The graphics a save buffer names, found again in the setting tables.
struct AdvGraphicResolver : System::Object
{
    // The setting-type names a graphic list carries: a bare file path, the
    // character table, the texture table.
    static constexpr const char* kFilePathType = "Label";
    static constexpr const char* kCharacterType = "Character";
    static constexpr const char* kTextureType = "Texture";

    // By setting type and key; an unknown type reads as the texture table.
    static GraphicInfoList* ResolveSavedGraphic(AdvEngine* engine, String* settingType, String* key);
    // The first list of the character table, then of the texture table, that has
    // a picture of the file; else a list of the file as a path.
    static GraphicInfoList* ResolveFileName(AdvEngine* engine, String* fileName);

    static void Describe(ri2var::ClassBuilder<AdvGraphicResolver>& c);
};
} // namespace Zurad
