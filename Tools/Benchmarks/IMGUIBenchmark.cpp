/*
 * A fixed grid of labels and buttons is run through the GUI code, and the same texts and button
 * backgrounds are handled by direct calls for comparison. main brings up the classes, font
 * library, device, textures and text module in dependency order, then fills one Scene that both
 * benchmarks reach through a global pointer. GUIPass handles one event over all controls, and a
 * GUI frame is two such passes. After the timings, further frames are run to count heap
 * allocations.
 */
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Utility/ToolStartup.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tools/Benchmarks/Support/BaselineReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// 100 labels and 100 buttons at fixed rectangles, drawn through the GUI's native
// label and button (with their styles' backgrounds and text), a repaint and an
// unused key event a frame, beside plain code drawing the same: each text's layout
// looked up through ITextRendering and drawn, each nine-slice drawn directly.
namespace
{
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kControls = 100;

// The recording device keeping no record (its records are heap texts).
class QuietDevice : public RecordingGfxDevice
{
public:
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int32_t) override {}
    void SetViewport(const RectInt&) override {}
    void SetShaderPropertiesCopied(const ShaderPropertySheet&) override {}
    void SetShadersMainThread(const Shading::SubProgram* const*, const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
    }
};

// Kept across passes: the display state and the ID list are reused, so repeated frames run on
// storage that has already grown.
struct Scene
{
    GUIStyle label;
    GUIStyle button;
    std::vector<std::u16string> texts;
    std::vector<Rectf> labelRects, buttonRects;
    GUIDisplayState state{0};
    ControlIDList ids;
    Texture2D* background = nullptr;
};
Scene* gScene = nullptr;

// The content points into the string and does not own it, so the string must outlive it unchanged.
// The length counts UTF-16 units, not bytes.
GUIContent Content(const std::u16string& text)
{
    GUIContent content;
    content.text = reinterpret_cast<const uint16_t*>(text.data());
    content.textLength = int32_t(text.size());
    return content;
}

// Needs gScene set and filled with kControls texts and rectangles.
void GUIPass(int64_t type)
{
    Scene& scene = *gScene;
    // The type is written first because Begin and the controls are given this same event.
    scene.state.Event().type = type;
    scene.state.clipStack.Begin(scene.state.Event());
    // The GUI call is nested inside the clip stack's Begin and End, and the two close in reverse
    // order.
    scene.state.BeginOnGUICall(&scene.ids);
    for (int32_t i = 0; i < kControls; ++i)
    {
        DoLabel(scene.state, scene.labelRects[size_t(i)], Content(scene.texts[size_t(i)]), scene.label);
        DoButton(scene.state, scene.buttonRects[size_t(i)], Content(scene.texts[size_t(i)]), scene.button);
    }
    scene.state.EndOnGUICall();
    scene.state.clipStack.End(scene.state.Event());
}

void BM_GUIFrame(benchmark::State& state)
{
    // One iteration is one frame: 200 controls for the repaint and the same 200 again for the key
    // event.
    for (auto _ : state)
    {
        GUIPass(kGUIEventRepaint);
        GUIPass(kGUIEventKeyDown);
    }
}

// Each iteration asks for 200 text layouts and draws 100 nine-slices, one for each button; labels
// have no background in this scene.
void BM_PlainFrame(benchmark::State& state)
{
    Scene& scene = *gScene;
    TextRendering::ITextRendering* text = GetITextRendering();
    const ColorRGBA8 white(255, 255, 255, 255);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kControls; ++i)
        {
            const std::u16string& s = scene.texts[size_t(i)];
            // Label and button show the same string, so each text is looked up twice, once for
            // each rectangle, as the two controls would do.
            for (const Rectf* rect : {&scene.labelRects[size_t(i)], &scene.buttonRects[size_t(i)]})
            {
                TextMeshGenerator* generator =
                    text->GetTextMeshGenerator(reinterpret_cast<const uint16_t*>(s.data()), s.size(),
                                               scene.label.GetCurrentFont(), 0, 3, true, true, white, 0, 0, 0.0f,
                                               16.0f, 1.0f, 1.0f);
                // The offset is worked out from the generator and the rectangle; keeping it stops
                // the compiler from removing the work.
                benchmark::DoNotOptimize(GetTextOffset(*generator, *rect));
            }
            // The four 4s repeat the button style's border set in main, so both forms cut the
            // texture alike.
            DrawGUITexture(scene.buttonRects[size_t(i)], scene.background, 4, 4, 4, 4, white, GetGUIClipMaterial());
        }
    }
}

BENCHMARK(BM_GUIFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    StartEngineForTool("IMGUIBenchmark");
    RegisterAllClasses();
    RunClassRegistrations();
    TextRenderingPrivate::InitializeFreeType();
    QuietDevice device;
    // The device must be set before the built-in textures are created. It is a local declared
    // ahead of the scene, so it outlives it.
    SetGfxDevice(&device);
    CreateBuiltinTextures();
    // Registered before the modules are initialised and their create callback is invoked, so that
    // the text module is there for both.
    RegisterTextRenderingModule();
    EngineModuleCallbacks block;
    InitializeEngineModules(block);
    block.moduleCreate.Invoke();

    std::ifstream file(kFontFile, std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "IMGUIBenchmark: %s is missing (fonts-dejavu-core)\n", kFontFile);
        return EXIT_FAILURE;
    }
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TextRenderingPrivate::Font* font = TextRenderingPrivate::CreateDynamicFont(bytes, 16, {"DejaVu Sans"});
    // Neither style is given a font of its own, so the default has to be in place before anything
    // is drawn.
    GUIStyle::SetDefaultFont(font->GetInstanceID());

    Scene scene;
    gScene = &scene;
    scene.background = GetWhiteTexture();
    scene.button.states[0].background = scene.background->GetInstanceID();
    scene.button.border = RectOffset{4, 4, 4, 4};
    scene.button.alignment = 4;
    for (int32_t i = 0; i < kControls; ++i)
    {
        const std::string text = "Control " + std::to_string(i);
        // Copying char by char into UTF-16 is correct here because the text is plain ASCII.
        scene.texts.emplace_back(text.begin(), text.end());
        // Four columns of 25 rows. Control 30 is in row 5 of column 1: y = 120, x = 240, with its
        // button at 355. A pair is 225 wide in a 240 step, so nothing overlaps.
        const float y = float(i % 25) * 24.0f, x = float(i / 25) * 240.0f;
        scene.labelRects.push_back(Rectf{x, y, 110.0f, 22.0f});
        scene.buttonRects.push_back(Rectf{x + 115.0f, y, 110.0f, 22.0f});
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    BaselineReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintComparisons({{"BM_GUIFrame", "BM_PlainFrame"}}, "GUI frame within 2x of the plain drawing",
                              "the same texts' layouts looked up through ITextRendering and drawn and the same "
                              "nine-slices drawn directly, the drawing the GUI's label and button also do");

    // One repaint before the count fills whatever is still cold, even if a filter skipped the
    // benchmarks.
    GUIPass(kGUIEventRepaint);
    // The process-wide counter also includes blocks taken on other threads.
    const uint64_t before = MemoryManager::GetProcessAllocationCount();
    for (int32_t frame = 0; frame < 100; ++frame)
    {
        GUIPass(kGUIEventRepaint);
        GUIPass(kGUIEventKeyDown);
    }
    const uint64_t allocations = MemoryManager::GetProcessAllocationCount() - before;
    std::printf("100 steady GUI frames: %llu heap allocations (goal: 0)\n",
                static_cast<unsigned long long>(allocations));
    // Detached before main returns, since the device is a local and the global pointer would
    // outlive it.
    SetGfxDevice(nullptr);
    return EXIT_SUCCESS;
}
