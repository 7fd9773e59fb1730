#pragma once

#include "Runtime/Animation/vuzezuz/clip/ClipCompiler.h"

#include <string>
#include <vector>

// Clips written as text: a header line "clip <name> length <seconds> [options]",
// then one curve a line (name, then keys time:value[:in:out]); '#' starts a
// comment. A file may hold several clips, each from its header on.
struct ClipText
{
    std::string name;
    vuzezuz::ClipCompileSettings settings;
    std::vector<std::string> curveNames;
    std::vector<AnimationCurve> curves;
};

bool ParseClipFloat(const std::string& text, float& value);
// Every clip of the file; an error names the file and line.
std::string ReadClipTexts(const char* path, std::vector<ClipText>& clips);
