#include "Game/ADV/Data/ParserUtil.h"

using namespace ri2var;

namespace Zurad
{
namespace
{
constexpr System::EnumMember kPivotMembers[] = {
    {u"TopLeft", 0},  {u"Top", 1},   {u"TopRight", 2},   {u"Left", 3},        {u"Center", 4},
    {u"Right", 5},    {u"BottomLeft", 6}, {u"Bottom", 7}, {u"BottomRight", 8},
};

std::vector<std::u16string_view> SplitDroppingEmpty(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string_view> pieces;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::u16string_view::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

bool TryParseLenientFloat(std::u16string_view text, float& value)
{
    return System::Single::TryParse(Str(text), System::Globalization::NumberStyles::Any, value);
}
} // namespace

std::span<const System::EnumMember> EnumMembers(PivotAlignment)
{
    return kPivotMembers;
}

void Describe(ClassBuilder<PivotAlignment>& c)
{
    c.Name("Zurad", "PivotAlignment");
}

bool ParserUtil::SplitTag(String* text, int32_t index, String*& name, String*& value, int32_t& close)
{
    std::u16string_view v = View(text);
    if (index < 0 || size_t(index) >= v.size() || v[size_t(index)] != u'<')
        return false;
    size_t end = v.find(u'>', size_t(index) + 1);
    if (end == std::u16string_view::npos)
        return false;
    std::vector<std::u16string_view> pieces = SplitDroppingEmpty(v.substr(size_t(index) + 1, end - size_t(index) - 1), u'=');
    if (pieces.size() == 1)
    {
        name = Str(pieces[0]);
        value = StringEmpty();
    }
    else if (pieces.size() == 2)
    {
        name = Str(pieces[0]);
        value = Str(pieces[1]);
    }
    else
        return false;
    close = int32_t(end);
    return true;
}

RovedEngine::Vector2 ParserUtil::GetPivotVector(PivotAlignment alignment)
{
    switch (alignment)
    {
    case PivotAlignment::TopLeft:
        return {0, 1};
    case PivotAlignment::Top:
        return {0.5f, 1};
    case PivotAlignment::TopRight:
        return {1, 1};
    case PivotAlignment::Left:
        return {0, 0.5f};
    case PivotAlignment::Right:
        return {1, 0.5f};
    case PivotAlignment::BottomLeft:
        return {0, 0};
    case PivotAlignment::Bottom:
        return {0.5f, 0};
    case PivotAlignment::BottomRight:
        return {1, 0};
    default:
        return {0.5f, 0.5f};
    }
}

bool ParserUtil::TryParseVector2(String* text, RovedEngine::Vector2& vector, float defaultX, float defaultY)
{
    vector = RovedEngine::Vector2{defaultX, defaultY};
    std::vector<std::u16string_view> pieces = SplitDroppingEmpty(View(text), u' ');
    if (pieces.empty())
        return false;
    for (std::u16string_view piece : pieces)
    {
        std::vector<std::u16string_view> parts = SplitDroppingEmpty(piece, u'=');
        if (parts.size() != 2)
            return false;
        float value = 0;
        if (!TryParseLenientFloat(parts[1], value))
            return false;
        if (parts[0] == u"x")
            vector.x = value;
        else if (parts[0] == u"y")
            vector.y = value;
        else
            return false;
    }
    return true;
}

RovedEngine::Vector2 ParserUtil::ParsePivot(String* text, RovedEngine::Vector2 defaultValue)
{
    if (String::IsNullOrEmpty(text))
        return defaultValue;
    PivotAlignment alignment{};
    if (System::EnumTryParse(text, false, alignment))
        return GetPivotVector(alignment);
    RovedEngine::Vector2 vector{};
    if (TryParseVector2(text, vector, 0.5f, 0.5f))
        return vector;
    String* message = LanguageErrorMessages::Format(LanguageErrorMessage::PivotParseError, {text});
    Throw<System::FormatException>(Utf8(message).c_str());
}

RovedEngine::Vector2 ParserUtil::ParseScale(String* text, RovedEngine::Vector2 defaultValue)
{
    if (String::IsNullOrEmpty(text))
        return defaultValue;
    float uniform = 0;
    if (TryParseLenientFloat(View(text), uniform))
        return RovedEngine::Vector2{uniform, uniform};
    RovedEngine::Vector2 vector{};
    if (TryParseVector2(text, vector, defaultValue.x, defaultValue.y))
        return vector;
    Throw<System::FormatException>(("Not a scale: " + Utf8(text)).c_str());
}

void ParserUtil::Describe(ClassBuilder<ParserUtil>& c)
{
    c.Name("Zurad", "ParserUtil");
}
} // namespace Zurad
