/*
 * Turns clip text into ClipText values, line by line. ReadClipTexts cuts the comment off, splits
 * the rest at white space and passes the words to ParseHeader, which fills a newly added clip, or
 * to ParseCurve, which adds to the latest one. An empty string means success; any other result is
 * a message, which ReadClipTexts prefixes with path and line number. The first error ends the
 * reading and leaves the clips made so far in the list.
 */
#include "Tools/Animation/ClipText.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace vuzezuz;

// Succeeds only if strtof consumes the whole text: "1.5" passes, "1.5s" stops at the s and fails.
// An empty text ends where it starts, hence the separate test.
bool ParseClipFloat(const std::string& text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

namespace
{

// time:value or time:value:in:out.
bool ParseKey(const std::string& token, Keyframe& key)
{
    std::vector<float> parts;
    std::stringstream stream(token);
    std::string part;
    while (std::getline(stream, part, ':'))
    {
        float value;
        if (!ParseClipFloat(part, value))
            return false;
        parts.push_back(value);
    }
    // Slopes come as a pair or not at all, so 0:1:2 is refused.
    if (parts.size() != 2 && parts.size() != 4)
        return false;
    key = Keyframe(parts[0], parts[1]);
    if (parts.size() == 4)
    {
        key.inSlope = parts[2];
        key.outSlope = parts[3];
    }
    return true;
}

std::string ParseHeader(const std::vector<std::string>& words, ClipText& clip)
{
    if (words.size() < 4 || words[0] != "clip" || words[2] != "length")
        return "the first line must read: clip <name> length <seconds> [loop] ...";
    clip.name = words[1];
    // The negated comparison also refuses NaN, which strtof reads from "nan".
    if (!ParseClipFloat(words[3], clip.settings.stopTime) || !(clip.settings.stopTime > 0.0f))
        return "the length must be a number above 0";
    for (size_t i = 4; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        // A last word "level" has no value to take, so it ends up in the error branch below.
        const bool hasValue = i + 1 < words.size();
        if (word == "loop")
            clip.settings.cyclic = true;
        else if (word == "bake-rotation")
            clip.settings.bakeRotation = true;
        else if (word == "bake-y")
            clip.settings.bakePositionY = true;
        else if (word == "bake-xz")
            clip.settings.bakePositionXZ = true;
        else if (word == "level" && hasValue && ParseClipFloat(words[i + 1], clip.settings.level))
            ++i;
        else if (word == "orientation" && hasValue && ParseClipFloat(words[i + 1], clip.settings.orientationOffsetY))
            ++i;
        else
            return "unknown header word \"" + word + "\"";
    }
    return std::string();
}

// A curve line: the name (which may hold spaces) runs up to the first key.
std::string ParseCurve(const std::vector<std::string>& words, ClipText& clip)
{
    std::string name;
    std::vector<Keyframe> keys;
    // The words Left Arm 0:0 1:2 give the name "Left Arm" and two keys. The first word goes to the
    // name even if it looks like a key; after the first key, every word must be one.
    for (const std::string& word : words)
    {
        Keyframe key;
        if (!name.empty() && ParseKey(word, key))
            keys.push_back(key);
        else if (keys.empty())
            name += (name.empty() ? "" : " ") + word;
        else
            return "\"" + word + "\" is not a key time:value[:in:out]";
    }
    if (keys.empty())
        return "the curve \"" + name + "\" has no keys";
    for (size_t i = 1; i < keys.size(); ++i)
    {
        // Equal times are refused too.
        if (!(keys[i].time > keys[i - 1].time))
            return "the keys of \"" + name + "\" are not in ascending time";
    }
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    // Names and curves are paired by index, so both lists must grow together.
    clip.curveNames.push_back(name);
    clip.curves.push_back(curve);
    return std::string();
}

} // namespace

std::string ReadClipTexts(const char* path, std::vector<ClipText>& clips)
{
    std::ifstream file(path);
    if (!file)
        return std::string("cannot read ") + path;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number)
    {
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words;
        std::stringstream stream(line);
        for (std::string word; stream >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        // Without a clip there is no back() to add a curve to, so the first line with words is
        // parsed as a header whatever it says.
        const bool header = words[0] == "clip" || clips.empty();
        if (header)
            clips.emplace_back();
        const std::string error = header ? ParseHeader(words, clips.back()) : ParseCurve(words, clips.back());
        if (!error.empty())
            return std::string(path) + ":" + std::to_string(number) + ": " + error;
    }
    if (clips.empty())
        return std::string(path) + ": no clip header";
    return std::string();
}
