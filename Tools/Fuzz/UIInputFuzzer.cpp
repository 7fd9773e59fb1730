#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/UI/UIDemoScene.h"
#include "Tools/UI/UIDemoScripts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// libFuzzer target over touch sequences: frames of touches (any finger ID, phase,
// kind and position, NaN and huge ones among them) handed to the standalone input
// module of an event system over a small canvas of raw images (a masked one with a
// child, one that lets taps through), frame by frame. Once the input is used up
// every finger still down is lifted; the module must then keep data for no pointer.
//
// Input: per frame a byte (touch count in its low 3 bits, up to 5), then per touch
// ten bytes: finger ID (signed), phase and kind (low nibble, high nibble), X and Y
// as raw little-endian floats.

namespace
{
constexpr int32_t kMaxFrames = 64;
constexpr int32_t kPhaseEnded = 3;
constexpr int32_t kPhaseCancelled = 4;

bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

UIDemoScene* gScene = nullptr;

const char* const kLayout = "canvas C overlay\n"
                            "rawimage Panel 10 10 80 60 #0000FFFF mask\n"
                            "rawimage Child 40 20 80 20 #FF0000FF in Panel\n"
                            "rawimage Pane 0 0 160 90 #00000000 raycast off\n"
                            "rawimage Corner 120 60 40 30 #00FF00FF\n";

float ReadFloat(const uint8_t* bytes)
{
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void AppendTouch(std::vector<uint8_t>& bytes, int8_t id, uint8_t phaseAndKind, float x, float y)
{
    bytes.push_back(uint8_t(id));
    bytes.push_back(phaseAndKind);
    const size_t at = bytes.size();
    bytes.resize(at + 8);
    std::memcpy(&bytes[at], &x, 4);
    std::memcpy(&bytes[at + 4], &y, 4);
}

// A tap on the child, a two-finger drag across the canvas, and a touch at NaN.
void WriteSeeds(const std::string& folder)
{
    std::vector<uint8_t> tap;
    tap.push_back(1);
    AppendTouch(tap, 0, 0, 55, 35);
    tap.push_back(1);
    AppendTouch(tap, 0, kPhaseEnded, 55, 35);
    WriteSeed(folder + "/tap", tap);

    std::vector<uint8_t> drag;
    for (int32_t frame = 0; frame < 6; ++frame)
    {
        drag.push_back(2);
        const uint8_t phase = frame == 0 ? 0 : frame == 5 ? kPhaseEnded : 1;
        AppendTouch(drag, 1, phase, 20.0f + frame * 10.0f, 20);
        AppendTouch(drag, -3, phase, 140, 80.0f - frame * 10.0f);
    }
    WriteSeed(folder + "/drag", drag);

    std::vector<uint8_t> odd;
    odd.push_back(2);
    AppendTouch(odd, 7, 0x10, 30, 30); // indirect
    AppendTouch(odd, 2, 1, __builtin_nanf(""), 3.0e38f);
    WriteSeed(folder + "/odd", odd);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartEngineForTool("UIInputFuzzer");
    SetConsoleOutputHook(&SwallowConsole);
    if (const char* seeds = std::getenv("ROVED_UI_INPUT_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    PrepareUIDemoEngine(160, 90);
    SetGfxDevice(new RecordingGfxDevice());
    StartUIDemoGraphics();
    StartUIDemoScripts();
    std::vector<UIDemoElement> elements;
    std::string error;
    gScene = new UIDemoScene();
    if (!ParseUIDemoLayout(kLayout, elements, error) || !gScene->Build(elements, error))
    {
        std::fprintf(stderr, "UIInputFuzzer: %s\n", error.c_str());
        std::abort();
    }
    gScene->StartEventSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::map<int32_t, int32_t> lastPhase; // finger ID -> phase of its last direct touch
    size_t at = 0;
    for (int32_t frame = 0; frame < kMaxFrames && at < size; ++frame)
    {
        const int32_t count = std::min<int32_t>(data[at++] & 7, 5);
        std::vector<RovedEngine::Touch> touches;
        for (int32_t i = 0; i < count && at + 10 <= size; ++i, at += 10)
        {
            RovedEngine::Touch touch =
                UIDemoTouch(int8_t(data[at]), ReadFloat(data + at + 2), ReadFloat(data + at + 6), data[at + 1] & 0x0F);
            touch.m_Kind = (data[at + 1] >> 4) % 3;
            if (touch.m_Kind != 1)
                lastPhase[touch.m_TouchId] = touch.m_Phase;
            touches.push_back(touch);
        }
        gScene->RunTouchFrame(std::move(touches));
    }
    // Every finger still down is lifted.
    std::vector<RovedEngine::Touch> lifts;
    for (const auto& [id, phase] : lastPhase)
        if (phase != kPhaseEnded && phase != kPhaseCancelled)
            lifts.push_back(UIDemoTouch(id, 0, 0, kPhaseEnded));
    gScene->RunTouchFrame(std::move(lifts));
    gScene->RunTouchFrame({});
    if (gScene->TrackedPointerCount() != 0)
    {
        std::fprintf(stderr, "UIInputFuzzer: %d pointers still tracked after every touch ended\n",
                     gScene->TrackedPointerCount());
        std::abort();
    }
    UIDemoEventLog().clear();
    return 0;
}
