/*
 * Builds one Image on a GameObject, a texture and a VertexHelper once in LLVMFuzzerInitialize,
 * then reuses them for each input. LLVMFuzzerTestOneInput wraps the bytes in a Reader, and
 * Populate draws values from it in a fixed order, so adding or moving a read changes what the
 * later bytes mean. Populate makes a sprite, sets it and the other properties on the image, fills
 * the mesh and aborts when the vertex count reaches the limit. Managed exceptions end a run
 * quietly; an abort is what the fuzzer reports.
 */
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Player/Player.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// libFuzzer target over image mesh population: random sprite rectangles, borders,
// pixels per unit, image types, fill settings and rect sizes. Every population must
// end (no endless tiling) and stay under the vertex limit of one mesh.

using namespace RovedEngine;
using namespace RovedEngine::UI;

namespace
{
Image* gImage = nullptr;              // static storage: seen by the collector
Texture2D* gTexture = nullptr;
VertexHelper* gHelper = nullptr;

bool SilenceConsole(int, const char*, va_list)
{
    return false;
}

// Reads the input as a sequence of values; past its end every value is 0.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    float Float()
    {
        uint32_t bits = 0;
        // The low byte comes first, so the input 00 00 80 3F gives the bits 0x3F800000, which is
        // 1.0.
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(Byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Mostly small readable values, sometimes raw bits (NaN, infinities, huge).
    float Value(float scale)
    {
        const uint8_t kind = Byte();
        // Kinds 0 to 199 give a multiple of scale / 16: with scale 4 a byte of 32 gives 8 and the
        // largest, 255, gives 63.75. The other 56 kinds take four raw bytes.
        if (kind < 200)
            return float(Byte()) * scale / 16.0f;
        return Float();
    }
};

void Populate(Reader& in)
{
    // The corner is rounded down to whole numbers, the size below is not. floor keeps NaN and
    // infinities, so these still reach the sprite.
    const float x = std::floor(in.Value(4)), y = std::floor(in.Value(4));
    const float width = in.Value(16), height = in.Value(16);
    Vector4 border{in.Value(4), in.Value(4), in.Value(4), in.Value(4)};
    Rect rect{x, y, width, height};
    Vector2 pivot{0.5f, 0.5f};
    Sprite* sprite =
        Sprite::INTERNAL_CALL_Create(gTexture, &rect, &pivot, in.Value(64), 0, 0, &border); // refuses bad rectangles
    gImage->set_sprite(sprite);
    gImage->set_type(Image::Type(in.Byte() % 5));
    gImage->set_fillMethod(Image::FillMethod(in.Byte() % 6));
    // A scale of 0.1 puts the usual amounts between 0 and about 1.59, so values past 1 are tried
    // too; a byte of 160 gives 1.
    gImage->set_fillAmount(in.Value(0.1f));
    // The cast through int8_t gives origins from -128 to 127, so negative ones are tried as well.
    gImage->set_fillOrigin(int32_t(int8_t(in.Byte())));
    gImage->set_fillClockwise((in.Byte() & 1) != 0);
    gImage->set_fillCenter((in.Byte() & 1) != 0);
    gImage->set_preserveAspect((in.Byte() & 1) != 0);
    gImage->get_rectTransform()->set_sizeDelta(Vector2{in.Value(256), in.Value(256)});
    gImage->OnPopulateMesh(gHelper);
    if (gHelper->get_currentVertCount() >= VertexHelper::kVertexLimit)
    {
        std::fprintf(stderr, "an image mesh of %d vertices\n", gHelper->get_currentVertCount());
        std::abort();
    }
    // Each input makes its own sprite, so it is destroyed here; otherwise they would pile up over
    // a long run.
    if (sprite != nullptr)
        RovedEngine::Object::DestroyImmediate(sprite);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char* arguments[] = {"UIGraphicsFuzzer", "-batchmode"};
    RuntimeInitialize(2, arguments);
    SetConsoleOutputHook(&SilenceConsole);
    ri2var::RegisterAssembly(kUIAssembly);
    CreatePathNamePersistentManager();
    if (!StartScriptingRuntime("Managed", "Managed", 1, arguments) || !InitializeEngineNoGraphics())
    {
        std::fprintf(stderr, "UIGraphicsFuzzer: the engine did not start\n");
        std::exit(1);
    }
    // The script manager is put in its slot and given the UI assembly's name before the first
    // component is added below.
    auto* scripts =
        static_cast<MonoManager*>(::Object::CreateByClassID(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerBySlot(kMonoManagerSlot, scripts);
    scripts->SetAssemblyNames({EngineString(kUIAssemblyName)});
    scripts->AwakeAfterLoad(kAwakeFromCode);

    auto* gameObject = ri2var::New<GameObject>(ri2var::StringNew("Image"));
    gameObject->AddComponent<RectTransform>();
    gameObject->AddComponent<CanvasRenderer>();
    gImage = gameObject->AddComponent<Image>();
    // Small on purpose of range: the usual rectangles are up to 255 wide, so many of them do not
    // fit in 64 by 64.
    gTexture = ri2var::New<Texture2D>(64, 64);
    gHelper = ri2var::New<VertexHelper>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    try
    {
        Populate(in);
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        // A managed exception (a refused sprite, say) is a clean failure.
    }
    return 0;
}
