// roved-tween: runs one tween headless on an object at the origin and prints the
// tweened property frame by frame as CSV.

#include "Game/Tween/TweenArgs.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/IMGUI/GUIElement.h"
#include "Tools/Tween/TweenToolEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Zurad;
using RovedEngine::Color;

namespace
{
constexpr const char kUsage[] = "usage: roved-tween ENTRYPOINT key=value... [--fps N]\n"
                                "\n"
                                "Runs one tween headless on an object at the origin (looking along +z, scale 1,\n"
                                "white; with an audio source at volume 1, pitch 1 for sound tweens and clip\n"
                                "shots) and prints\n"
                                "CSV: a header, then one row per frame until the tween ends.\n"
                                "Row 0 is the object right after the launch.\n"
                                "\n"
                                "ENTRYPOINT: TravelToward TravelBack TravelOffset TravelRelative ResizeToward\n"
                                "  ResizeBack ResizeOffset ResizeRelative SpinToward SpinBack SpinOffset\n"
                                "  SpinRelative AimToward AimBack JoltLocation JoltAngles JoltScaling\n"
                                "  TremorLocation TremorAngles TremorScaling TintToward TintBack FadeToward\n"
                                "  FadeBack SweepValue SoundToward SoundBack PlayClipShot\n"
                                "key=value: the tween's arguments (the keys of the scenario author's reference\n"
                                "  in docs/scenario-reference.md). A value of 2, 3 or 4 numbers separated by commas is a\n"
                                "  vector2, a vector3 or a colour; a number is a float; true and false are\n"
                                "  flags; anything else is text (ease names, repeat modes, spaces).\n"
                                "  PlayClipShot takes clip=SECONDS: a silent clip of that length is made.\n"
                                "--fps N: frames per second of the run (default 50).\n"
                                "\n"
                                "Columns: frame,time,x,y,z of the position (moves, position punches and\n"
                                "shakes), the Euler angles (turns, looks) or the scale (resizes); r,g,b,a of\n"
                                "the colour for tints and fades; the step payload for SweepValue; volume,pitch\n"
                                "of the audio source for sound tweens; playing (1 or 0) of the audio source\n"
                                "for a clip shot.\n"
                                "\n"
                                "example: roved-tween TravelToward position=0,5,0 time=1 ease=SineInOut --fps 10\n";

using TableForm = void (*)(RovedEngine::GameObject*, ArgTable*);

// What a run prints: the property the entry point animates.
enum class Watch
{
    Position,
    Angles,
    Scale,
    Colour,
    // Read from the tween's argument table rather than from the object, so its type and number of
    // columns depend on the arguments.
    Payload,
    Sound,
    Playing,
};

// An entry point's function and the property it changes. watch also decides what main adds to the
// object before the launch: an audio source for Sound and Playing.
struct Entry
{
    TableForm form;
    Watch watch;
};

const std::map<std::string, Entry>& Entries()
{
    // Names match exactly, case included. A new entry point needs a row here with the property it
    // changes; the list of names in kUsage is separate text and has to be extended as well.
    static const std::map<std::string, Entry> entries{
        {"TravelToward", {&Tweener::TravelToward, Watch::Position}},
        {"TravelBack", {&Tweener::TravelBack, Watch::Position}},
        {"TravelOffset", {&Tweener::TravelOffset, Watch::Position}},
        {"TravelRelative", {&Tweener::TravelRelative, Watch::Position}},
        {"ResizeToward", {&Tweener::ResizeToward, Watch::Scale}},
        {"ResizeBack", {&Tweener::ResizeBack, Watch::Scale}},
        {"ResizeOffset", {&Tweener::ResizeOffset, Watch::Scale}},
        {"ResizeRelative", {&Tweener::ResizeRelative, Watch::Scale}},
        {"SpinToward", {&Tweener::SpinToward, Watch::Angles}},
        {"SpinBack", {&Tweener::SpinBack, Watch::Angles}},
        {"SpinOffset", {&Tweener::SpinOffset, Watch::Angles}},
        {"SpinRelative", {&Tweener::SpinRelative, Watch::Angles}},
        {"AimToward", {&Tweener::AimToward, Watch::Angles}},
        {"AimBack", {&Tweener::AimBack, Watch::Angles}},
        {"JoltLocation", {&Tweener::JoltLocation, Watch::Position}},
        {"JoltAngles", {&Tweener::JoltAngles, Watch::Angles}},
        {"JoltScaling", {&Tweener::JoltScaling, Watch::Scale}},
        {"TremorLocation", {&Tweener::TremorLocation, Watch::Position}},
        {"TremorAngles", {&Tweener::TremorAngles, Watch::Angles}},
        {"TremorScaling", {&Tweener::TremorScaling, Watch::Scale}},
        {"TintToward", {&Tweener::TintToward, Watch::Colour}},
        {"TintBack", {&Tweener::TintBack, Watch::Colour}},
        {"FadeToward", {&Tweener::FadeToward, Watch::Colour}},
        {"FadeBack", {&Tweener::FadeBack, Watch::Colour}},
        {"SweepValue", {&Tweener::SweepValue, Watch::Payload}},
        {"SoundToward", {&Tweener::SoundToward, Watch::Sound}},
        {"SoundBack", {&Tweener::SoundBack, Watch::Sound}},
        {"PlayClipShot", {&Tweener::PlayClipShot, Watch::Playing}},
    };
    return entries;
}

// ---- Arguments ----

System::Object* ParseValue(const std::string& text)
{
    // Flags are tried first, then numbers split at commas: "2" becomes a float, "0,5,0" a Vector3
    // and "1,0,0,1" a Color.
    if (text == "true" || text == "false")
        return ri2var::Box(text == "true");
    std::vector<float> numbers;
    std::stringstream pieces(text);
    std::string piece;
    while (std::getline(pieces, piece, ','))
    {
        char* end = nullptr;
        float number = std::strtof(piece.c_str(), &end);
        // One piece that is not wholly a number makes the entire text a string, not just that
        // piece: "SineInOut" and "1,x" are both kept as they were given.
        if (piece.empty() || end != piece.c_str() + piece.size())
            return reinterpret_cast<System::Object*>(ri2var::StringNew(text.c_str()));
        numbers.push_back(number);
    }
    switch (numbers.size())
    {
    case 1:
        return ri2var::Box(numbers[0]);
    case 2:
        return ri2var::Box(RovedEngine::Vector2{numbers[0], numbers[1]});
    case 3:
        return ri2var::Box(Vector3{numbers[0], numbers[1], numbers[2]});
    case 4:
        return ri2var::Box(Color{numbers[0], numbers[1], numbers[2], numbers[3]});
    // Reached with no number at all (an empty value) or with more than four: the text itself is
    // the value.
    default:
        return reinterpret_cast<System::Object*>(ri2var::StringNew(text.c_str()));
    }
}

// ---- Output ----

std::vector<float> Reading(RovedEngine::GameObject* target, Watch watch, ArgTable* table)
{
    RovedEngine::Transform* transform = target->get_transform();
    switch (watch)
    {
    // Three watches share this case because each of them yields one Vector3; the inner choice
    // picks which.
    case Watch::Position:
    case Watch::Angles:
    case Watch::Scale:
    {
        Vector3 v = watch == Watch::Position ? transform->get_position()
                    : watch == Watch::Angles ? transform->get_eulerAngles()
                                             : transform->get_localScale();
        return {v.x, v.y, v.z};
    }
    case Watch::Colour:
    {
        // main puts a GUITexture on the object in every run, so the component can be used without
        // a check.
        Color c = target->GetComponent<RovedEngine::GUITexture>()->get_color();
        return {c.r, c.g, c.b, c.a};
    }
    case Watch::Sound:
    {
        // main adds the audio source for this watch before the launch.
        RovedEngine::AudioSource* source = target->GetComponent<RovedEngine::AudioSource>().Get();
        return {source->get_volume(), source->get_pitch()};
    }
    case Watch::Playing:
    {
        RovedEngine::AudioSource* source = target->GetComponent<RovedEngine::AudioSource>().Get();
        return {source != nullptr && source->get_isPlaying() ? 1.0f : 0.0f};
    }
    case Watch::Payload:
    default:
    {
        // The payload's type is known only at run time, so each boxed type is tried in turn. The
        // number of floats returned is the number of columns the row gets after its time.
        System::Object* value = TweenArgs::Get(table, Key<TweenKeys::kOnStepPayload>());
        if (TweenArgs::IsBoxed<float>(value))
            return {ri2var::Unbox<float>(value)};
        if (TweenArgs::IsBoxed<RovedEngine::Vector2>(value))
            return {ri2var::Unbox<RovedEngine::Vector2>(value).x, ri2var::Unbox<RovedEngine::Vector2>(value).y};
        if (TweenArgs::IsBoxed<Vector3>(value))
        {
            Vector3 v = ri2var::Unbox<Vector3>(value);
            return {v.x, v.y, v.z};
        }
        if (TweenArgs::IsBoxed<Color>(value))
        {
            Color c = ri2var::Unbox<Color>(value);
            return {c.r, c.g, c.b, c.a};
        }
        // With no payload of these four types the row ends after the time.
        return {};
    }
    }
}

std::string Header(Watch watch, ArgTable* table)
{
    if (watch == Watch::Colour)
        return "frame,time,r,g,b,a";
    if (watch == Watch::Sound)
        return "frame,time,volume,pitch";
    if (watch == Watch::Playing)
        return "frame,time,playing";
    if (watch != Watch::Payload)
        return "frame,time,x,y,z";
    // For a sweep the column names follow the type of its start value: a Vector2 gives x,y and a
    // Color r,g,b,a. They have to stay in step with what Reading returns for a payload of the same
    // type.
    System::Object* from = TweenArgs::Get(table, Key<TweenKeys::kOutset>());
    if (TweenArgs::IsBoxed<Color>(from))
        return "frame,time,r,g,b,a";
    if (TweenArgs::IsBoxed<RovedEngine::Vector2>(from))
        return "frame,time,x,y";
    if (TweenArgs::IsBoxed<Vector3>(from))
        return "frame,time,x,y,z";
    return "frame,time,value";
}

// Frame 3 at 0.06 s with the values 0, 5 and 0 prints as 3,0.0600,0.0000,5.0000,0.0000.
void PrintRow(int frame, float time, const std::vector<float>& values)
{
    std::printf("%d,%.4f", frame, double(time));
    // Negative zero compares equal to 0.0, so it is printed as 0.0000 and not as -0.0000.
    for (float value : values)
        std::printf(",%.4f", double(value) == 0.0 ? 0.0 : double(value));
    std::printf("\n");
}

// format goes to fprintf as it is and has to hold exactly one %s, for detail. The result is the
// exit code for bad arguments, so main can return the call directly.
int Fail(const char* format, const char* detail)
{
    std::fprintf(stderr, format, detail);
    std::fprintf(stderr, "\n%s", kUsage);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    auto entry = Entries().find(argv[1]);
    if (entry == Entries().end())
        return Fail("roved-tween: unknown entry point \"%s\"", argv[1]);
    double fps = 50.0;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 2; i < argc; ++i)
    {
        std::string argument = argv[i];
        // A --fps at the very end has no number after it; it falls through to the key=value test
        // and is refused there.
        if (argument == "--fps" && i + 1 < argc)
        {
            fps = std::atof(argv[++i]);
            // atof gives 0 for a text that is no number, which this test refuses; written in the
            // negated form, it refuses a NaN too.
            if (!(fps > 0.0 && fps <= 10000.0))
                return Fail("roved-tween: --fps needs a number of frames per second, not \"%s\"", argv[i]);
            continue;
        }
        // The first = divides the argument, so a value may hold more of them: "a=b=c" is the key a
        // with the value "b=c". An empty key is refused, an empty value is not.
        size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0)
            return Fail("roved-tween: \"%s\" is not key=value", argv[i]);
        pairs.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
    }

    const Watch watch = entry->second.watch;
    // Stays 0 when no clip key is given, so a missing length is refused by the same test as a
    // wrong one. The length is checked here, before the engine starts, because a bad one is a
    // mistake in the arguments.
    float clipSeconds = 0.0f;
    if (watch == Watch::Playing)
    {
        for (const auto& [key, value] : pairs)
            if (key == TweenKeys::kSoundClip)
                clipSeconds = std::strtof(value.c_str(), nullptr);
        if (!(clipSeconds > 0.0f && clipSeconds <= 3600.0f))
            return Fail("roved-tween: PlayClipShot needs %s=SECONDS, a length above 0 and up to 3600",
                        TweenKeys::kSoundClip);
    }

    // The default of 50 frames per second makes a frame of 0.02 seconds.
    StartTweenEngine(argv[0], 1.0 / fps);

    auto* target = ri2var::New<RovedEngine::GameObject>(ri2var::StringNew("Tweened"));
    // Tints and fades work on a colour, and Reading takes it from this component; white is the
    // starting value that the usage text promises.
    target->AddComponent<RovedEngine::GUITexture>()->set_color(Color{1.0f, 1.0f, 1.0f, 1.0f});
    if (watch == Watch::Sound || watch == Watch::Playing)
    {
        // Added while the object is inactive, so that it does not play on awake.
        target->SetActive(false);
        auto* source = target->AddComponent<RovedEngine::AudioSource>();
        source->set_playOnAwake(false);
        source->set_volume(1.0f);
        source->set_pitch(1.0f);
        // Active again before the launch, with the source already set up.
        target->SetActive(true);
    }
    ArgTable* table = ri2var::New<ArgTable>();
    for (const auto& [key, value] : pairs)
        TweenArgs::Set(table, ri2var::StringNew(key.c_str()), ParseValue(value));
    if (watch == Watch::Playing)
    {
        // The clip's length in seconds becomes a silent clip of that length.
        constexpr int32_t kRate = 8000;
        // Half a second gives 4000 samples. A length shorter than one sample is raised to 1 below,
        // and the longest one, 3600 seconds, gives 28,800,000, which fits an int32_t.
        const auto samples = int32_t(clipSeconds * float(kRate));
        auto* clip =
            RovedEngine::AudioClip::Create(ri2var::StringNew("silence"), samples < 1 ? 1 : samples, 1, kRate, false);
        // Comes after the loop that fills the table, because that loop stored the plain number of
        // seconds under the same key.
        TweenArgs::Set(table, Key<TweenKeys::kSoundClip>(), reinterpret_cast<System::Object*>(clip));
    }
    // A sweep whose arguments name no step callback gets this one; a callback given by the user is
    // kept.
    if (watch == Watch::Payload && !TweenArgs::Has(table, Key<TweenKeys::kOnStep>()))
        TweenArgs::Set(table, Key<TweenKeys::kOnStep>(), reinterpret_cast<System::Object*>(ri2var::StringNew("OnTweenStep")));

    std::string failure;
    // Whatever the launch throws ends here as a message. Exit code 1 then sets a launch that
    // failed apart from arguments that could not be read, which give 2.
    try
    {
        entry->second.form(target, table);
    }
    catch (...)
    {
        failure = "the arguments do not fit the entry point (a key holds a value of the wrong kind)";
    }
    // The launch can also end without an exception and without a running tween; a missing
    // component or one without arguments is treated as nothing started.
    Tweener* tween = target->GetComponent<Tweener>().Get();
    if (!failure.empty() || tween == nullptr || tween->args == nullptr)
    {
        std::fprintf(stderr, "roved-tween: nothing was started%s%s\n", failure.empty() ? "" : ": ", failure.c_str());
        return 1;
    }
    // The header and the rows read the table held by the tween itself, not the one filled above.
    // The local pointer lets the last row be read without going through the tween again.
    ArgTable* running = tween->args;
    std::printf("%s\n", Header(watch, running).c_str());
    // StartTweenEngine has already run frames, so the engine's time is not 0 here; the rows print
    // the time since the launch.
    const float startTime = RovedEngine::Time::get_time();
    PrintRow(0, 0.0f, Reading(target, watch, running));
    // A repeating tween may not end by itself. The limit stops the output after a million frames,
    // which is 20,000 seconds of tween time at 50 frames per second.
    constexpr int kMaximumFrames = 1000000;
    // Tally is asked before each frame, so the frame in which the tween ends still prints its row,
    // with the final values.
    for (int frame = 1; frame <= kMaximumFrames && Tweener::Tally(target) > 0; ++frame)
    {
        RunTweenFrame();
        PrintRow(frame, RovedEngine::Time::get_time() - startTime, Reading(target, watch, running));
    }
    return 0;
}
