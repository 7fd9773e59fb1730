#include "Runtime/Animation/vuzezuz/clip/ClipCompiler.h"
#include "Runtime/Animation/vuzezuz/motion/RootMotion.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// roved-anim: compiles a clip written as text into the animation runtime's clip
// constant, shows how its curves are stored and what they evaluate to at given
// times (with the root motion between them), and prints the hashes by which
// curve names are bound.

namespace
{
using namespace vuzezuz;

const char* const kUsage =
    "usage: roved-anim clip <file> [--times T1,T2,...] [--motion] [--sample HZ] [--write-constant out.bin]\n"
    "       roved-anim hash <curve name>...\n"
    "clip: compiles the clip in <file> and prints its storages (streamed, sampled and constant curves,\n"
    "      key frames, bytes) and, for each time (seconds of playback; default 0), every curve's value.\n"
    "  --times T,...           playback times; a looping clip wraps them into the clip\n"
    "  --motion                also the root motion from each time to the next\n"
    "  --sample HZ             store the curves that vary as samples at HZ instead of streamed cubics\n"
    "  --write-constant PATH   writes the compiled constant (native byte order)\n"
    "The file: a header line, then one curve a line (name, then keys time:value[:in:out]; tangents\n"
    "are 0 when left out; # starts a comment):\n"
    "    clip Bob length 2 loop\n"
    "    Quad/localPosition.y 0:0 0.5:0.3 1:0 1.5:-0.3 2:0\n"
    "    MotionT.x 0:0:1:1 2:2:1:1\n"
    "  header words after the length: loop, bake-rotation, bake-y, bake-xz, level V, orientation DEGREES\n"
    "  motion is taken from MotionT/MotionQ curves, else from RootT/RootQ curves.\n"
    "hash: each name's CRC-32 and, for the motion-curve names (RootQ.w, LeftFootT.x, Spine Front-Back,\n"
    "      LeftHand.Thumb.1 Stretched, SpineTDOF.x, ...), its motion-curve index.\n";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "roved-anim: %s\n", message.c_str());
    return 1;
}

struct ClipText
{
    std::string name;
    ClipCompileSettings settings;
    std::vector<std::string> curveNames;
    std::vector<AnimationCurve> curves;
};

bool ParseFloat(const std::string& text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// time:value or time:value:in:out.
bool ParseKey(const std::string& token, Keyframe& key)
{
    std::vector<float> parts;
    std::stringstream stream(token);
    std::string part;
    while (std::getline(stream, part, ':'))
    {
        float value;
        if (!ParseFloat(part, value))
            return false;
        parts.push_back(value);
    }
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
    if (!ParseFloat(words[3], clip.settings.stopTime) || !(clip.settings.stopTime > 0.0f))
        return "the length must be a number above 0";
    for (size_t i = 4; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        const bool hasValue = i + 1 < words.size();
        if (word == "loop")
            clip.settings.cyclic = true;
        else if (word == "bake-rotation")
            clip.settings.bakeRotation = true;
        else if (word == "bake-y")
            clip.settings.bakePositionY = true;
        else if (word == "bake-xz")
            clip.settings.bakePositionXZ = true;
        else if (word == "level" && hasValue && ParseFloat(words[i + 1], clip.settings.level))
            ++i;
        else if (word == "orientation" && hasValue && ParseFloat(words[i + 1], clip.settings.orientationOffsetY))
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
        if (!(keys[i].time > keys[i - 1].time))
            return "the keys of \"" + name + "\" are not in ascending time";
    }
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    clip.curveNames.push_back(name);
    clip.curves.push_back(curve);
    return std::string();
}

std::string ReadClipText(const char* path, ClipText& clip)
{
    std::ifstream file(path);
    if (!file)
        return std::string("cannot read ") + path;
    std::string line;
    bool header = true;
    for (int number = 1; std::getline(file, line); ++number)
    {
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words;
        std::stringstream stream(line);
        for (std::string word; stream >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        const std::string error = header ? ParseHeader(words, clip) : ParseCurve(words, clip);
        if (!error.empty())
            return std::string(path) + ":" + std::to_string(number) + ": " + error;
        header = false;
    }
    if (header)
        return std::string(path) + ": no clip header";
    return std::string();
}

bool ParseTimes(const std::string& text, std::vector<float>& times)
{
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
    {
        float value;
        if (!ParseFloat(part, value) || !std::isfinite(value))
            return false;
        times.push_back(value);
    }
    return !times.empty();
}

uint32_t CountKeyFrames(const ClipCurveData& data)
{
    // Every frame but the closing one.
    uint32_t frames = 0;
    for (uint32_t cursor = 0; cursor + kKeyFrameHeaderWords <= data.keyStream.count; ++frames)
        cursor += kKeyFrameHeaderWords + kStreamedKeyWords * data.keyStream[cursor + 1];
    return frames > 0 ? frames - 1 : 0;
}

void PrintMotion(const ClipConstant& constant, ClipSampleCache& cache, float length, float from, float to)
{
    ClipInput input;
    input.previousNormalized = from / length;
    input.currentNormalized = to / length;
    MotionState state;
    ExtractGenericRootMotion(constant, input, state, cache);
    const float4 position = GetMotionDeltaPosition(state);
    const float4 rotation = GetMotionDeltaRotation(state);
    std::printf("motion %g -> %g: over %g s, position (%g, %g, %g), rotation (%g, %g, %g, %g)\n", from, to,
                state.deltaTime, position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w);
}

int RunClip(int argc, char** argv)
{
    const char* path = nullptr;
    std::vector<float> times;
    bool motion = false;
    float sampleRate = 0.0f;
    const char* constantPath = nullptr;
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--times" && hasValue)
        {
            if (!ParseTimes(argv[++i], times))
                return Fail("--times takes numbers separated by commas");
        }
        else if (argument == "--motion")
            motion = true;
        else if (argument == "--sample" && hasValue)
        {
            if (!ParseFloat(argv[++i], sampleRate) || !(sampleRate > 0.0f))
                return Fail("--sample takes a rate above 0");
        }
        else if (argument == "--write-constant" && hasValue)
            constantPath = argv[++i];
        else if (path == nullptr && argument[0] != '-')
            path = argv[i];
        else
            return Fail("unexpected argument " + argument + " (see --help)");
    }
    if (path == nullptr)
        return Fail("clip needs a file (see --help)");
    if (times.empty())
        times.push_back(0.0f);

    ClipText text;
    const std::string error = ReadClipText(path, text);
    if (!error.empty())
        return Fail(error);
    text.settings.sampleRate = sampleRate;
    std::vector<ClipCurveSource> sources;
    for (size_t i = 0; i < text.curves.size(); ++i)
        sources.push_back({text.curveNames[i].c_str(), &text.curves[i]});
    memory::VuzezuzAllocator allocator(kMemAnimation);
    uint64_t size = 0;
    std::vector<int32_t> globalIndex(sources.size(), -1);
    ClipConstant* constant = CompileClip(text.name.c_str(), sources.data(), uint32_t(sources.size()), text.settings,
                                         allocator, &size, globalIndex.data());
    if (constant == nullptr)
        return Fail("the clip cannot be compiled");
    const ClipCurveData& data = *constant->curveData;
    std::printf("clip %s: %g s%s, %zu curves\n", text.name.c_str(), text.settings.stopTime,
                constant->cyclic ? ", looping" : "", sources.size());
    std::printf("storage: %u streamed, %u sampled (%d frames at %g Hz), %u constant; %u key frames; %llu bytes\n",
                data.streamedCount, data.sampledCount, data.frameCount, data.sampleRate, data.constants.count,
                CountKeyFrames(data), static_cast<unsigned long long>(size));

    ClipSampleCache* cache = CreateClipSampleCache(data, GetClipCurveCount(*constant), allocator);
    ClipValueBuffer* buffer = CreateClipValueBuffer(data, allocator);
    const float length = text.settings.stopTime;
    for (size_t t = 0; t < times.size(); ++t)
    {
        float normalized, whole;
        const float clipTime = ComputeClipTime(constant->cyclic != 0, normalized, whole, times[t] < 0.0f,
                                               times[t] / length, constant->startTime, constant->stopTime,
                                               constant->cycleOffset, 1.0f)
                                   .clipTime;
        EvaluateClip(data, clipTime, *cache, *buffer);
        std::printf("%g (clip %g):", times[t], clipTime);
        for (size_t i = 0; i < sources.size(); ++i)
            std::printf("  %s=%g", sources[i].name, buffer->values[globalIndex[i]]);
        std::printf("\n");
        if (motion && t + 1 < times.size())
            PrintMotion(*constant, *cache, length, times[t], times[t + 1]);
    }
    if (motion && !HasMotionCurves(*constant) && !HasRootCurves(*constant))
        std::printf("no motion: the clip has neither MotionT/MotionQ nor RootT/RootQ curves\n");

    int status = 0;
    if (constantPath != nullptr)
    {
        std::ofstream out(constantPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(constant), std::streamsize(size));
        status = out ? 0 : Fail(std::string("cannot write ") + constantPath);
        if (status == 0)
            std::printf("wrote %s\n", constantPath);
    }
    DestroyClipValueBuffer(buffer, allocator);
    DestroyClipSampleCache(cache, allocator);
    DestroyClipConstant(constant, allocator);
    return status;
}

int RunHash(int argc, char** argv)
{
    if (argc < 3)
        return Fail("hash needs at least one name (see --help)");
    for (int i = 2; i < argc; ++i)
    {
        const uint32_t hash = CRCDone(CRCFeed(CRCBegin(), argv[i], std::strlen(argv[i])));
        const int32_t index = FindMotionCurveIndex(hash);
        if (index == -1)
            std::printf("%s: %u, not a motion curve\n", argv[i], hash);
        else
            std::printf("%s: %u, motion curve %d\n", argv[i], hash, index);
    }
    return 0;
}

void StartEngine()
{
    StartEngineForTool("roved-anim");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2 || (std::strcmp(argv[1], "clip") != 0 && std::strcmp(argv[1], "hash") != 0))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    StartEngine();
    return std::strcmp(argv[1], "clip") == 0 ? RunClip(argc, argv) : RunHash(argc, argv);
}
