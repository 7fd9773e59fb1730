/*
 * Runs clips and controllers written as text through the animation runtime and prints the results.
 * main checks the command word, starts the engine and hands over to one of three commands. RunClip
 * compiles one clip and evaluates it at each time; RunController builds clip objects and a
 * controller, then steps it frame by frame with the events due; RunHash needs no file. Bad
 * arguments and unreadable input go through Fail, which gives exit code 1, while an unknown
 * command gives 2.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Controller/DescribedAnimatorController.h"
#include "Runtime/Animation/vuzezuz/clip/ClipCompiler.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerMemory.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerParameters.h"
#include "Runtime/Animation/vuzezuz/motion/RootMotion.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/Utilities/Hash/CRC32.h"
#include "Tools/Animation/ClipText.h"
#include "Tools/Animation/ControllerRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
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
    "       roved-anim controller <file> --clips <file> [--frames N] [--events \"F kind name [value]; ...\"]\n"
    "                  [--memory]\n"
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
    "controller: runs the controller described in <file> over the clips of --clips (a file of clips as\n"
    "      above, one header each) at 1/60 s a frame and prints a line per frame: per layer the current\n"
    "      state and its normalized time, in a transition '-> next time w progress', then each value\n"
    "      as an Animator binds them: per transform path its m_LocalPosition, m_LocalRotation\n"
    "      (a quaternion, Euler curves turned) and m_LocalScale, then a float per other curve name.\n"
    "  --frames N              frames to run (default 180)\n"
    "  --events \"...\"          before frame F: F trigger NAME, F reset NAME, F float NAME V, F int NAME V,\n"
    "                          F bool NAME 0|1, F goto STATE [fade seconds]; separated by ';'\n"
    "  --memory                after the last frame, the controller's memory: every field by its stored\n"
    "                          name (state machines, layer weights, parameter values)\n"
    "  The controller text: see Runtime/Animation/Controller/ControllerDescription.h, e.g.\n"
    "    parameter trigger Spin\n"
    "    state Bob clip Bob default\n"
    "    state Spin clip Spin\n"
    "    transition Bob -> Spin duration 0.25 when Spin\n"
    "    transition Spin -> Bob exit 2 duration 0.25\n"
    "hash: each name's CRC-32 and, for the motion-curve names (RootQ.w, LeftFootT.x, Spine Front-Back,\n"
    "      LeftHand.Thumb.1 Stretched, SpineTDOF.x, ...), its motion-curve index.\n";

// Returns the exit code so that a caller can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "roved-anim: %s\n", message.c_str());
    return 1;
}

// Appends to times, so a repeated --times adds to the list. "0,0.5,1" gives three values; a text
// without any value is refused. On false, the values before the bad one stay in the list, which
// does not matter to RunClip, as it stops there.
bool ParseTimes(const std::string& text, std::vector<float>& times)
{
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ','))
    {
        float value;
        // Infinities and NaN are refused because the times are later divided by the clip length
        // and turned into a place in the clip.
        if (!ParseClipFloat(part, value) || !std::isfinite(value))
            return false;
        times.push_back(value);
    }
    return !times.empty();
}

uint32_t CountKeyFrames(const ClipCurveData& data)
{
    // Every frame but the closing one.
    uint32_t frames = 0;
    // The stream is a run of frames of differing length: a header whose second word is the number
    // of keys, then that many keys. A frame with 3 keys therefore moves the cursor by the header
    // plus 3 times kStreamedKeyWords. The walk ends when no full header is left.
    for (uint32_t cursor = 0; cursor + kKeyFrameHeaderWords <= data.keyStream.words.count; ++frames)
        cursor += kKeyFrameHeaderWords + kStreamedKeyWords * data.keyStream.words[cursor + 1];
    // Four frames walked are reported as 3. The test keeps an empty stream at 0, where the
    // unsigned subtraction would wrap round.
    return frames > 0 ? frames - 1 : 0;
}

void PrintMotion(const ClipConstant& constant, ClipSampleCache& cache, float length, float from, float to)
{
    ClipInput input;
    // The runtime takes times as fractions of the clip: with a length of 2, going from 0.5 to 1.5
    // seconds becomes 0.25 to 0.75. They are not wrapped here, so 3 seconds is passed as 1.5.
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
        // An option that needs a value but stands last matches none of the branches below and ends
        // up as an unexpected argument.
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
            // Written as a negated comparison so that NaN is refused too, since it compares false
            // with everything.
            if (!ParseClipFloat(argv[++i], sampleRate) || !(sampleRate > 0.0f))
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
    // Without --times the clip is evaluated once, at its start.
    if (times.empty())
        times.push_back(0.0f);

    std::vector<ClipText> texts;
    const std::string error = ReadClipTexts(path, texts);
    if (!error.empty())
        return Fail(error);
    if (texts.size() != 1)
        return Fail(std::string(path) + " holds more than one clip");
    ClipText& text = texts[0];
    // Stays 0 without --sample, which leaves the varying curves streamed.
    text.settings.sampleRate = sampleRate;
    // The sources point into text, at its names and curves, so text must stay alive and unchanged
    // while they are used; the names are read again when the values are printed.
    std::vector<ClipCurveSource> sources;
    for (size_t i = 0; i < text.curves.size(); ++i)
        sources.push_back({text.curveNames[i].c_str(), &text.curves[i]});
    memory::VuzezuzAllocator allocator(kMemAnimation);
    uint64_t size = 0;
    // CompileClip fills in, for each source, where its value lies in the value buffer. Curves are
    // stored by kind (streamed, sampled, constant), so the order of the file cannot be used as the
    // index there.
    std::vector<int32_t> globalIndex(sources.size(), -1);
    ClipConstant* constant = CompileClip(text.name.c_str(), sources.data(), uint32_t(sources.size()), text.settings,
                                         allocator, &size, globalIndex.data());
    if (constant == nullptr)
        return Fail("the clip cannot be compiled");
    const ClipCurveData& data = *constant->curveData;
    std::printf("clip %s: %g s%s, %zu curves\n", text.name.c_str(), text.settings.stopTime,
                constant->cyclic ? ", looping" : "", sources.size());
    std::printf("storage: %u streamed, %u sampled (%d frames at %g Hz), %u constant; %u key frames; %llu bytes\n",
                data.keyStream.curveCount, data.sampled.curveCount, data.sampled.frameCount, data.sampled.sampleRate, data.constants.values.count,
                CountKeyFrames(data), static_cast<unsigned long long>(size));

    // One cache and one buffer serve all the times; each evaluation overwrites the buffer, so its
    // values are printed before the next.
    ClipSampleCache* cache = CreateClipSampleCache(data, GetClipCurveCount(*constant), allocator);
    ClipValueBuffer* buffer = CreateClipValueBuffer(data, allocator);
    const float length = text.settings.stopTime;
    for (size_t t = 0; t < times.size(); ++t)
    {
        float normalized, whole;
        // Turns a playback time into a time within the clip. For a looping clip of length 2 that
        // starts at 0 with no cycle offset, 5 seconds is 2.5 cycles and lands at 1. The normalized
        // and whole results are not needed here.
        const float clipTime = ComputeClipTime(constant->cyclic != 0, normalized, whole, times[t] < 0.0f,
                                               times[t] / length, constant->startTime, constant->stopTime,
                                               constant->cycleOffset, 1.0f)
                                   .clipTime;
        EvaluateClip(data, clipTime, *cache, *buffer);
        std::printf("%g (clip %g):", times[t], clipTime);
        for (size_t i = 0; i < sources.size(); ++i)
            std::printf("  %s=%g", sources[i].name, buffer->values[globalIndex[i]]);
        std::printf("\n");
        // Motion is printed between neighbouring times, so three times give two lines and a single
        // time gives none.
        if (motion && t + 1 < times.size())
            PrintMotion(*constant, *cache, length, times[t], times[t + 1]);
    }
    if (motion && !HasMotionCurves(*constant) && !HasRootCurves(*constant))
        std::printf("no motion: the clip has neither MotionT/MotionQ nor RootT/RootQ curves\n");

    // From here on a failure is kept in status instead of returned at once, so that the buffer,
    // the cache and the constant are still destroyed below.
    int status = 0;
    if (constantPath != nullptr)
    {
        std::ofstream out(constantPath, std::ios::binary);
        // Writes the constant as it lies in memory, for the size CompileClip reported.
        out.write(reinterpret_cast<const char*>(constant), std::streamsize(size));
        status = out ? 0 : Fail(std::string("cannot write ") + constantPath);
        if (status == 0)
            std::printf("wrote %s\n", constantPath);
    }
    // The buffer and the cache were made from the constant's curve data, so they go before it,
    // each through the allocator that made it.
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
        // Hashes the bytes of the name without the closing zero, so letter case and every
        // character count.
        const uint32_t hash = CRCDone(CRCFeed(CRCBegin(), argv[i], std::strlen(argv[i])));
        const int32_t index = FindMotionCurveIndex(hash);
        if (index == -1)
            std::printf("%s: %u, not a motion curve\n", argv[i], hash);
        else
            std::printf("%s: %u, motion curve %d\n", argv[i], hash, index);
    }
    return 0;
}

// ---- controller ----

struct FrameEvent
{
    // Counted from 1, like the loop in RunController.
    int32_t frame = 0;
    std::string kind, name;
    // Stays 0 when the event names no value: a goto then has no fade time, and a bool is set to
    // false.
    float value = 0.0f;
};

// Reads events such as "10 trigger Spin; 20 goto Bob 0.5", which gives two entries. Returns an
// empty string on success, else the message to show. Events read before the bad one stay in the
// list, and the caller stops in that case.
std::string ParseEvents(const std::string& text, std::vector<FrameEvent>& events)
{
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ';'))
    {
        std::stringstream words(item);
        FrameEvent event;
        std::string frame, value;
        // Blank items are skipped, so a closing semicolon does no harm.
        if (!(words >> frame))
            continue;
        float number = 0.0f;
        if (!ParseClipFloat(frame, number) || number < 1.0f || !(words >> event.kind >> event.name))
            return "an event reads: FRAME KIND NAME [VALUE], not \"" + item + "\"";
        // The number is read as a float and cut to a whole frame: 10.9 means frame 10. Values
        // below 1 were refused above.
        event.frame = int32_t(number);
        // The value is optional: when no word is left, the number is not parsed and the default
        // stays. Whether a kind needs a value is not checked.
        if (words >> value && !ParseClipFloat(value, event.value))
            return "\"" + value + "\" is not a number";
        // The kind is checked here because ApplyEvent takes whatever is none of the first five for
        // a goto.
        static const char* const kKinds[] = {"trigger", "reset", "float", "int", "bool", "goto"};
        if (std::find(std::begin(kKinds), std::end(kKinds), event.kind) == std::end(kKinds))
            return "unknown event kind \"" + event.kind + "\"";
        events.push_back(event);
    }
    return std::string();
}

// Sends one event to the playable, with the name turned into the id by which parameters and states
// are found. A refusal is only reported on stderr; the run goes on and its exit code does not
// change. An int value is cut towards zero, so 2.9 sets 2, and a bool is true for any value but 0.
void ApplyEvent(AnimatorControllerPlayable& playable, const FrameEvent& event)
{
    const uint32_t id = HashControllerName(event.name);
    uint32_t status = kParameterDone;
    if (event.kind == "trigger")
        status = playable.SetTrigger(id);
    else if (event.kind == "reset")
        status = playable.ResetTrigger(id);
    else if (event.kind == "float")
        status = playable.SetFloat(id, event.value);
    else if (event.kind == "int")
        status = playable.SetInteger(id, int32_t(event.value));
    else if (event.kind == "bool")
        status = playable.SetBool(id, event.value != 0.0f);
    else if (!playable.GotoState(-1, id, -std::numeric_limits<float>::infinity(), event.value, 0.0f))
        status = 0;
    if (status != kParameterDone)
        std::fprintf(stderr, "roved-anim: frame %d: %s %s was refused (status %u)\n", event.frame, event.kind.c_str(),
                     event.name.c_str(), status);
}

std::string ReadWholeFile(const char* path, bool& ok)
{
    std::ifstream file(path);
    // Whether the file opened is told apart from its text, so an empty file still counts as
    // readable.
    ok = bool(file);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int RunController(int argc, char** argv)
{
    const char* path = nullptr;
    const char* clipsPath = nullptr;
    // A float because ParseClipFloat reads one; the loop cuts it to a whole number, so 2.5 runs
    // two frames. The upper limit checked below keeps that cast within range.
    float frames = 180.0f;
    std::vector<FrameEvent> events;
    bool printMemory = false;
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--clips" && hasValue)
            clipsPath = argv[++i];
        else if (argument == "--frames" && hasValue)
        {
            if (!ParseClipFloat(argv[++i], frames) || frames < 0.0f || frames > 1e7f)
                return Fail("--frames takes a count");
        }
        else if (argument == "--memory")
            printMemory = true;
        else if (argument == "--events" && hasValue)
        {
            const std::string error = ParseEvents(argv[++i], events);
            if (!error.empty())
                return Fail(error);
        }
        else if (path == nullptr && argument[0] != '-')
            path = argv[i];
        else
            return Fail("unexpected argument " + argument + " (see --help)");
    }
    if (path == nullptr || clipsPath == nullptr)
        return Fail("controller needs a file and --clips (see --help)");
    bool readable = false;
    const std::string description = ReadWholeFile(path, readable);
    if (!readable)
        return Fail(std::string("cannot read ") + path);
    std::vector<ClipText> texts;
    const std::string error = ReadClipTexts(clipsPath, texts);
    if (!error.empty())
        return Fail(error);

    // The classes are registered before the controller is created by its class id.
    RegisterControllerRunClasses();
    // Declared outside the run's block, so the clips last until the function returns, after the
    // controller that refers to them has been deleted.
    ClipObjects clips(texts);
    auto* controller = static_cast<DescribedAnimatorController*>(Object::CreateByClassID(
        ClassID::DescribedAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    controller->SetName(path);
    std::vector<PPtr<AnimationClip>> references(clips.clips.begin(), clips.clips.end());
    controller->SetAnimationClips(references);
    controller->SetDescription(description);
    int status = 0;
    {
        // The block ends the run before the controller it was built on is deleted. An invalid run
        // sets status, which skips both the frames and the memory print but still reaches the
        // deletion.
        ControllerRun run(*controller);
        if (!run.IsValid())
            status = 1;
        for (int32_t frame = 1; status == 0 && frame <= int32_t(frames); ++frame)
        {
            for (const FrameEvent& event : events)
                if (event.frame == frame)
                    ApplyEvent(run.Playable(), event);
            // The step is fixed, not taken from a clock, so the default 180 frames always cover 3
            // seconds of playback.
            run.Frame(frame, 1.0 / 60.0);
            std::printf("%s\n", run.Describe(frame).c_str());
        }
        if (status == 0 && printMemory && run.Playable().GetMemory() != nullptr)
            std::printf("%s\n", PrintControllerMemoryFields(*run.Playable().GetMemory()).c_str());
    }
    DeleteObject(controller);
    return status;
}

void StartEngine()
{
    StartEngineForTool("roved-anim");
}
} // namespace

int main(int argc, char** argv)
{
    // Help is answered before the engine starts and goes to stdout with code 0; the same text goes
    // to stderr with code 2 for a missing or unknown command.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command != "clip" && command != "hash" && command != "controller")
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // All three commands run with the engine up, so this comes before any of them; their own
    // arguments are checked only afterwards.
    StartEngine();
    if (command == "controller")
        return RunController(argc, argv);
    return command == "clip" ? RunClip(argc, argv) : RunHash(argc, argv);
}
