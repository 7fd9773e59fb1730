// roved-marot2d: the Marot2D runtime as a person sees it. write-sample writes the
// sample character; dump prints what the runtime reads from a model file;
// render draws one frame of a model headless with the OpenGL ES device, or runs
// a whole character from its description, frame by frame, with its voice.

#include "Game/Marot2DCore/ClipManager.h"
#include "Game/Marot2DCore/Motion.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/Marot2D/CharacterRig.h"
#include "Tools/Marot2D/Marot2DEngine.h"
#include "Tools/Marot2D/Marot2DShaders.h"
#include "Tools/Marot2D/SampleCharacter.h"
#include "Tools/Textures/TextureToolSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Marot2D;

namespace
{
const char* const kUsage =
    "Usage: roved-marot2d write-sample <folder> [--version N]\n"
    "       roved-marot2d dump <model>\n"
    "       roved-marot2d render <model> --texture N=<png>... [--param ID=V]... [--motion <file> --at <ms>]\n"
    "                            [--size WxH] --out <png>\n"
    "       roved-marot2d render <description> --frames N [--voice <wav>] [--size WxH] --out <png>\n"
    "\n"
    "write-sample  writes the sample character into the folder: the model file, its two textures,\n"
    "              the idle and greeting motions, the smile expression, the pose of its arms, the\n"
    "              hair physics, the model description naming them all and a voice (WAV), printing\n"
    "              each as \"<role> <path>\" (roles model, texture0, texture1, motion0, motion1,\n"
    "              expression, pose, physics, description, voice); the model in format version N\n"
    "              (7 to 11, default 11).\n"
    "dump          prints what the runtime reads from a model file: the format version, the canvas,\n"
    "              each parameter as \"param <ID> <min> <max> <default>\", the parts with their\n"
    "              deformers and drawables (targets, pivots, draw orders, clip lists).\n"
    "render        draws one frame of the model without a window on the OpenGL ES device and writes it\n"
    "              as a PNG file, printing the drawables drawn and the batches that drew them.\n"
    "              --texture N=<png>  texture number N of the model (repeatable)\n"
    "              --param ID=V       sets a parameter after the motion (repeatable)\n"
    "              --motion <file>    plays a motion file from 0 ms, a step every 33 ms, up to --at <ms>\n"
    "              --size WxH         the frame (default: the model's canvas)\n"
    "              --out <png>        the frame's file\n"
    "              Given a model description (.model.json) instead, render runs the whole character\n"
    "              as the story does, frame by frame at 30 a second: its idle motion, eye blink,\n"
    "              lip-sync on the voice, idle sway, pose and physics, printing each frame as\n"
    "              \"frame F level L mouth M eyes E\" (the voice's level, the mouth's and the eyes'\n"
    "              opening), and writes the last frame.\n"
    "              --frames N         frames to run (1-10000)\n"
    "              --voice <wav>      the character's voice, played from the first frame\n"
    "\n"
    "Try:  roved-marot2d write-sample /tmp/m2d\n"
    "      roved-marot2d render /tmp/m2d/character.moc --texture 0=/tmp/m2d/texture0.png \\\n"
    "          --texture 1=/tmp/m2d/texture1.png --param MouthOpen=1 --out /tmp/m2d/frame.png\n"
    "      roved-marot2d render /tmp/m2d/character.model.json --frames 60 --voice /tmp/m2d/voice.wav \\\n"
    "          --out /tmp/m2d/speaking.png\n";

// Returns 1, the exit status for a failure. The functions that give a bool write Fail(...) == 0,
// which prints the reason and yields false.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "roved-marot2d: %s\n", message.c_str());
    return 1;
}

// ---- write-sample ----

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    // The error code keeps this call from throwing; a folder that could not be made shows up as a
    // failed write on the next line.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return texture_tools::WriteWholeFile(path, bytes.data(), bytes.size());
}

int WriteSample(const std::string& folder, int32_t version)
{
    // atoi turns a word that is not a number into 0, so this range check refuses that too.
    if (version < 7 || version > 11)
        return Fail("--version is 7 to 11");
    std::vector<marot2d::SampleFile> files = marot2d::SampleCharacterFiles(version);
    const std::vector<marot2d::SampleTexture> textures = marot2d::SampleCharacterTextures();
    // The model is files[0], so texture 0 is inserted at index 1 and texture 1 at index 2, each
    // pushing the motions one place back.
    for (size_t i = 0; i < textures.size(); ++i)
    {
        Image image(textures[i].width, textures[i].height, kTexFormatRGBA32);
        // The painted rows run from the top; the image's from the bottom.
        for (int32_t y = 0; y < image.height; ++y)
            std::memcpy(image.GetRow(image.height - 1 - y), &textures[i].rgba[size_t(y) * image.width * 4],
                        size_t(image.width) * 4);
        dynamic_array<uint8_t> png(kMemTempAlloc);
        if (!EncodeImageToPNG(image, png))
            return Fail("cannot encode texture " + std::to_string(i));
        // After the model, before the motions: the order the description names them.
        files.insert(files.begin() + 1 + ptrdiff_t(i),
                     {"texture" + std::to_string(i), marot2d::kSampleTextureFiles[i],
                      std::vector<uint8_t>(png.begin(), png.end())});
    }
    for (const marot2d::SampleFile& file : files)
    {
        const std::string path = folder + "/" + file.path;
        if (!WriteFile(path, file.bytes))
            return Fail("cannot write " + path);
        // Printed only once the file is written, so the lines on standard output name files that
        // exist even when a later one fails.
        std::printf("%s %s\n", file.role.c_str(), path.c_str());
    }
    return 0;
}

// ---- Engine ----

ri2var::Array<uint8_t>* ManagedBytes(const std::vector<uint8_t>& bytes)
{
    return ri2var::NewArrayCopy(bytes.data(), bytes.size());
}

// The model, or null after saying why it could not be read.
Marot2DRovedModel* LoadModel(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!texture_tools::ReadWholeFile(path, bytes))
    {
        Fail("cannot read " + path);
        return nullptr;
    }
    // A bad file can show itself in two ways: the runtime returns a model with error flags set, or
    // it throws a managed exception. Both are reported here and become null, so callers test one
    // thing.
    try
    {
        Marot2DRovedModel* model = Marot2DRovedModel::LoadModel(ManagedBytes(bytes));
        if (model->get_ErrorFlags() == 0)
            return model;
        Fail(path + ": refused, error flags " + std::to_string(model->get_ErrorFlags()));
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        Fail(path + ": " + ri2var::ExceptionGetMessage(wrapper.GetException()));
    }
    return nullptr;
}

// An object without a target identifier hangs directly on the canvas, hence the word for null.
std::string Text(System::Object* id)
{
    return id == nullptr ? "(canvas)" : Utf8(ri2var::CallVirtual<&System::Object::ToString>(id));
}

// ---- dump ----

void DumpPivots(PivotManager* pivots)
{
    for (ParamPivots* pivot : *pivots->_paramPivots)
    {
        std::printf("      pivots %s:", Text(pivot->_paramId).c_str());
        // Goes by _pivotCount, not by the length of the value array.
        for (int32_t k = 0; k < pivot->_pivotCount; ++k)
            std::printf(" %g", double(pivot->_pivotValues->Data()[k]));
        std::printf("\n");
    }
}

void DumpDeformer(DeformerBase* deformer)
{
    // Whatever is not a rotation deformer is labelled warp, but the grid is printed only when the
    // cast to WarpDeformer succeeds.
    const bool rotation = ri2var::IsInstance<RotationDeformer>(reinterpret_cast<System::Object*>(deformer));
    std::printf("    deformer %s %s -> %s", rotation ? "rotation" : "warp", Text(deformer->_id).c_str(),
                Text(deformer->_targetId).c_str());
    if (auto* warp = ri2var::As<WarpDeformer>(reinterpret_cast<System::Object*>(deformer)))
        std::printf(" grid %dx%d", warp->_col, warp->_row);
    std::printf(" keyforms %d\n", deformer->_pivotManager->_keyformCount);
    DumpPivots(deformer->_pivotManager);
}

void DumpDrawable(IDrawData* drawable)
{
    // Drawables that are not meshes are passed over without a line, so the dump can list fewer
    // drawables than the part holds.
    auto* mesh = ri2var::As<MeshDrawData>(reinterpret_cast<System::Object*>(drawable));
    if (mesh == nullptr)
        return;
    std::printf("    mesh %s -> %s texture %d points %d triangles %d draw orders", Text(mesh->_id).c_str(),
                Text(mesh->_targetId).c_str(), mesh->_textureNo, mesh->_pointCount, mesh->_polygonCount);
    for (int32_t order : *mesh->_pivotDrawOrders)
        std::printf(" %d", order);
    // A mesh that nothing clips has no list at all, not an empty one, so null must be tested
    // before the loop.
    if (mesh->_clipIds != nullptr)
    {
        std::printf(" clipped by");
        for (DrawDataID* id : *mesh->_clipIds)
            std::printf(" %s", Text(id).c_str());
    }
    std::printf("\n");
    DumpPivots(mesh->_pivotManager);
}

int Dump(const char* name, const std::string& path)
{
    StartMarot2DEngine(name, true);
    // Without a device render textures cannot be made; nothing is drawn here.
    ClipManager::s_CheckRenderTextureSupport = false;
    std::vector<uint8_t> bytes;
    // The version is the file's fourth byte, read here apart from the loader, so it is printed
    // even for a model that is then refused. A file that cannot be read is passed over here and
    // reported by LoadModel.
    if (texture_tools::ReadWholeFile(path, bytes) && bytes.size() >= 4)
        std::printf("format version %d\n", bytes[3]);
    Marot2DRovedModel* model = LoadModel(path);
    if (model == nullptr)
        return 1;
    ModelRoot* root = model->get_ModelRoot();
    std::printf("canvas %d x %d\n", root->_canvasWidth, root->_canvasHeight);
    for (ParamDef* param : *root->_paramDefSet->_paramDefs)
        std::printf("param %s %g %g %g\n", Text(param->_paramId).c_str(), double(param->_minValue),
                    double(param->_maxValue), double(param->_defaultValue));
    for (PartsData* part : *root->_parts)
    {
        std::printf("part %s%s%s\n", Text(part->_partsId).c_str(), part->_visible ? "" : " hidden",
                    part->_locked ? " locked" : "");
        for (DeformerBase* deformer : *part->_deformers)
            DumpDeformer(deformer);
        for (IDrawData* drawable : *part->_drawData)
            DumpDrawable(drawable);
    }
    std::printf("draw-order range %d..%d\n", DrawDataBase::GetTotalMinOrder(), DrawDataBase::GetTotalMaxOrder());
    return 0;
}

// ---- render ----

struct RenderOptions
{
    std::string model; // a model file, or a model description
    // 0 means not given: ParseRender accepts only 1 to 10000, so the two cannot be confused.
    int32_t frames = 0;
    std::string voice;
    // Textures and parameters are kept in command-line order and applied in that order, so when a
    // number or identifier is repeated the later one is set last.
    std::vector<std::pair<int32_t, std::string>> textures;
    std::vector<std::pair<std::string, float>> params;
    std::string motion;
    int32_t atMilliseconds = 0;
    // 0 by 0 means no --size; the model's canvas, or the rig's own default for a description, then
    // decides.
    int32_t width = 0;
    int32_t height = 0;
    std::string out;
};

// 0 when parsed; otherwise the exit status.
int ParseRender(int argc, char** argv, RenderOptions& options)
{
    // Starts after the program's name and the command. An option uses up two words: with --out at
    // i = 3 its value is argv[4], the increment at the foot of the loop gives 4 and the loop's own
    // gives 5.
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        // An empty string stands in for a missing value, so strchr has something valid to search;
        // the branches still test hasValue.
        const char* value = hasValue ? argv[i + 1] : "";
        const char* equals = std::strchr(value, '=');
        // The split is at the first '=': "0=a=b.png" gives texture 0 and the path "a=b.png", since
        // atoi stops at the sign. A value with no '=' matches no branch and ends as an unknown
        // option.
        if (option == "--texture" && hasValue && equals != nullptr)
            options.textures.emplace_back(std::atoi(value), equals + 1);
        else if (option == "--param" && hasValue && equals != nullptr)
            options.params.emplace_back(std::string(value, equals), std::strtof(equals + 1, nullptr));
        else if (option == "--motion" && hasValue)
            options.motion = value;
        else if (option == "--at" && hasValue)
            options.atMilliseconds = std::atoi(value);
        else if (option == "--size" && hasValue)
        {
            // Both numbers must be converted: "640x480" gives 2, while "640" gives 1 and is
            // refused.
            if (std::sscanf(value, "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                options.height <= 0 || options.width > 4096 || options.height > 4096)
                return Fail("--size is WxH, each 1-4096");
        }
        else if (option == "--out" && hasValue)
            options.out = value;
        else if (option == "--frames" && hasValue)
        {
            // A word that is not a number becomes 0 here and fails the range check.
            options.frames = std::atoi(value);
            if (options.frames < 1 || options.frames > 10000)
                return Fail("--frames is 1-10000");
        }
        else if (option == "--voice" && hasValue)
            options.voice = value;
        else if (option.rfind("--", 0) != 0 && options.model.empty())
        {
            // Only the first bare word is taken as the model; a second one falls through to the
            // error below.
            options.model = option;
            // A bare word has no value after it, so the extra increment at the foot of the loop
            // must be skipped, or the next option would be lost.
            continue;
        }
        else
        {
            std::fprintf(stderr, "roved-marot2d: unknown option or missing value: %s\n%s", option.c_str(), kUsage);
            return 2;
        }
        ++i;
    }
    if (options.model.empty() || options.out.empty())
        return Fail(std::string("render needs a model and --out\n") + kUsage);
    return 0;
}

// The time the runtime is told while a motion plays. PlayMotion moves it by hand, so the pose
// reached depends on --at and not on how fast the program runs. It is global because the time
// source takes no argument.
int64_t gMotionTime = 0;
int64_t MotionTime()
{
    return gMotionTime;
}

bool SetTextures(Marot2DRovedModel* model, const RenderOptions& options)
{
    for (const auto& [number, path] : options.textures)
    {
        std::vector<uint8_t> bytes;
        if (!texture_tools::ReadWholeFile(path, bytes))
            return Fail("cannot read " + path) == 0;
        // The 2 by 2 size is only a start: LoadImage gives the texture the size of the decoded
        // image.
        auto* texture = ri2var::New<RovedEngine::Texture2D>(2, 2);
        if (!texture->LoadImage(ManagedBytes(bytes)))
            return Fail(path + " is not a PNG or JPEG image") == 0;
        model->SetTexture(number, texture);
    }
    return true;
}

// The motion played from 0 ms, a step every 33 ms (a frame at 30 fps), up to the time asked.
bool PlayMotion(Marot2DRovedModel* model, const RenderOptions& options)
{
    if (options.motion.empty())
        return true;
    std::vector<uint8_t> bytes;
    if (!texture_tools::ReadWholeFile(options.motion, bytes))
        return Fail("cannot read " + options.motion) == 0;
    // The time source must be in place before the motion starts, so that its start and its steps
    // are measured on the same clock.
    Marot2DClock::SetTimeSource(ri2var::MakeDelegate<Marot2DTimeSource, &MotionTime>());
    auto* queue = ri2var::New<Marot2DMotionQueue>();
    queue->StartMotion(Marot2DMotionFile::Load(ManagedBytes(bytes)));
    // The last step is cut short to land exactly on the time asked: --at 100 updates at 0, 33, 66,
    // 99 and 100. The update comes before the test, so --at 0 still applies the motion once.
    for (gMotionTime = 0;; gMotionTime = std::min<int64_t>(gMotionTime + 33, options.atMilliseconds))
    {
        queue->UpdateParam(model);
        if (gMotionTime >= options.atMilliseconds)
            break;
    }
    return true;
}

// A parameter the model does not have is made by the runtime and moves nothing:
// said, since it is most often a misspelt identifier.
void SetParameters(Marot2DRovedModel* model, const RenderOptions& options)
{
    Marot2DModelContext* context = model->get_ModelContext();
    for (const auto& [id, value] : options.params)
    {
        // The count must be read before the lookup, which adds an unknown identifier at the end.
        // In a model with 20 parameters a known one has an index from 0 to 19, while a new one
        // gets 20 and is reported. It is read again for each option because the list may have
        // grown.
        const int32_t known = context->_paramCount;
        if (model->GetParameterIndex(Str(id.c_str())) >= known)
            std::fprintf(stderr, "roved-marot2d: the model has no parameter %s; it moves nothing\n", id.c_str());
        model->SetParameter(Str(id.c_str()), value);
    }
}

// Drawables whose texture was not given (--texture) are left out of the frame.
bool HasTexture(Marot2DRovedModel* model, int32_t textureNo)
{
    // The number comes from the model file, so it is checked against the texture list before it is
    // used as an index.
    RovedDrawParam* param = model->GetDrawParam();
    return textureNo >= 0 && textureNo < param->GetTextureCount() && param->GetTexture(textureNo) != nullptr;
}

// Called after the frame is drawn: the orders, opacities and batches it prints are what the update
// and the drawing left in the model.
void PrintFrame(Marot2DRovedModel* model)
{
    Marot2DModelContext* context = model->get_ModelContext();
    for (int32_t i = 0; i < context->_drawDataList->get_Count(); ++i)
    {
        DrawDataContext* drawContext = context->GetDrawContext(i);
        IDrawData* drawData = context->GetDrawData(i);
        auto* mesh = ri2var::As<MeshDrawData>(reinterpret_cast<System::Object*>(drawData));
        // Only a mesh can lack a texture; other kinds of drawable get no remark.
        const std::string missing = mesh == nullptr || HasTexture(model, mesh->GetTextureNo())
                                        ? ""
                                        : " (no texture " + std::to_string(mesh->GetTextureNo()) + ")";
        // The opacity shown is the drawable's own times its part's: 0.5 in a part at 0.5 prints as
        // 0.250.
        std::printf("drawable %s order %d opacity %.3f%s%s\n", Text(drawData->GetDrawDataID()).c_str(),
                    drawContext->_drawOrder, double(drawContext->_opacity * drawContext->_partsOpacity),
                    drawContext->IsAvailable() ? "" : " (not drawn)", missing.c_str());
    }
    RovedDrawParam* param = model->GetDrawParam();
    int32_t number = 0;
    for (DrawBatch* batch : *param->_batches)
    {
        // Batches without meshes stay in the list, so they are skipped; the number rises only for
        // a printed batch, leaving no gaps.
        if (batch->_entries->get_Count() == 0)
            continue;
        std::printf("batch %d texture %d composition %d%s meshes %d\n", number++, batch->_textureNo,
                    batch->_colorComposition, batch->_clipContext != nullptr ? " clipped" : "",
                    batch->_entries->get_Count());
    }
}

bool DrawAndWrite(Marot2DRovedModel* model, int32_t width, int32_t height, const std::string& out)
{
    // The update and the drawing share one device frame, and that frame is ended before
    // WriteMarot2DTarget, which begins its own to read the pixels.
    RenderTexture* target = MakeMarot2DTarget(width, height);
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    model->SetMatrix(RovedEngine::Matrix4x4::get_identity());
    // The masks are drawn by the update, into their own texture.
    model->Update();
    // The result is kept instead of returned at once, so the frame is ended and the target
    // released on failure as well.
    const bool drawn = DrawMarot2DFrame(model, target);
    device.EndFrame();
    RenderTexture::SetActive(nullptr);
    return drawn && WriteMarot2DTarget(target, out);
}

// ---- render <description> ----

bool IsDescription(const std::string& path)
{
    const std::string suffix = marot2d::kSampleDescriptionSuffix;
    // The size test comes first because the subtraction is unsigned and would wrap for a path
    // shorter than the suffix. It also demands something before the suffix, so the bare suffix is
    // not a description.
    return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int RenderCharacter(const char* name, const RenderOptions& options)
{
    // Wrong combinations of options are refused here, before the costly start of the engine.
    if (options.frames == 0)
        return Fail("render of a description needs --frames N");
    if (!options.textures.empty() || !options.params.empty() || !options.motion.empty())
        return Fail("--texture, --param and --motion are for a model file; a description names its own");
    Marot2DCharacterRig::StartEngine(name, true);
    Marot2DCharacterRig rig;
    std::string error;
    // The size is set before the rig starts and loads; without --size it is left for the rig to
    // decide.
    if (options.width > 0)
        rig.SetFrameSize(options.width, options.height);
    // The order matters: the device and audio module first, then the character, then its voice,
    // which is thus playing when the first frame runs. The chain stops at the first failure, so
    // error holds that step's reason.
    if (!rig.Start(error) || !rig.LoadDescription(options.model, error) ||
        (!options.voice.empty() && !rig.PlayVoiceFile(options.voice, error)))
        return Fail(error);
    for (int32_t frame = 1; frame <= options.frames; ++frame)
    {
        // The values printed below are read after the step, so each line describes the frame just
        // drawn. Each frame replaces the one before, and only the last is written to a file.
        rig.Frame();
        std::printf("frame %d level %.2f mouth %.2f eyes %.2f\n", frame, double(rig.VoiceLevel()),
                    double(rig.Mouth()), double(rig.Eyes()));
    }
    if (!rig.WritePng(options.out))
        return Fail("the frame could not be written to " + options.out);
    std::printf("frame %dx%d %s\n", rig.FrameWidth(), rig.FrameHeight(), options.out.c_str());
    return 0;
}

int Render(int argc, char** argv)
{
    RenderOptions options;
    if (const int status = ParseRender(argc, argv, options); status != 0)
        return status;
    // Decided before any start-up, because the two ways start the engine differently: the rig
    // brings in the story and character assemblies, while a bare model needs only the Marot2D one.
    if (IsDescription(options.model))
        return RenderCharacter(argv[0], options);
    if (options.frames != 0 || !options.voice.empty())
        return Fail("--frames and --voice run a character: render a model description (.model.json)");
    StartMarot2DEngine(argv[0], true);
    // Lives until the function returns, so the device stays current while textures are loaded, the
    // frame is drawn and the pixels are read back.
    Marot2DRenderDevice device;
    if (!device.Start())
        return Fail("no OpenGL ES 3 device could be made (is Mesa's EGL installed?)");
    std::string error;
    // Installed before the model is loaded, so that its materials can find their shaders by name.
    if (!InstallMarot2DShaders(error))
        return Fail(error);
    Marot2DRovedModel* model = LoadModel(options.model);
    // Each of these prints its own reason, so only the status is left to return. The chain stops
    // at the first failure, and the motion is not played on a model that lacks a texture it was
    // promised.
    if (model == nullptr || !SetTextures(model, options) || !PlayMotion(model, options))
        return 1;
    // Must follow PlayMotion, or the motion would write over the values given with --param.
    SetParameters(model, options);
    const int32_t width = options.width > 0 ? options.width : int32_t(model->get_CanvasWidth());
    const int32_t height = options.height > 0 ? options.height : int32_t(model->get_CanvasHeight());
    if (!DrawAndWrite(model, width, height, options.out))
        return Fail("the frame could not be drawn or written to " + options.out);
    PrintFrame(model);
    std::printf("frame %dx%d %s\n", width, height, options.out.c_str());
    return 0;
}
} // namespace

// The exit status is 0 for success, 1 for work that failed and 2 for a command line that was not
// understood. The usage text goes to standard output when asked for and to standard error
// otherwise, so it does not mix with a command's results.
int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h")
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "write-sample" && argc == 3)
        return WriteSample(argv[2], 11);
    if (command == "write-sample" && argc == 5 && std::strcmp(argv[3], "--version") == 0)
        return WriteSample(argv[2], std::atoi(argv[4]));
    if (command == "dump" && argc == 3)
        return Dump(argv[0], argv[2]);
    if (command == "render")
    {
        // Motions, textures and drawing can raise managed exceptions that nothing below Render
        // catches; here they become a message with the managed stack trace and status 1. LoadModel
        // deals with its own.
        try
        {
            return Render(argc, argv);
        }
        catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
        {
            System::Exception* exception = wrapper.GetException();
            return Fail(ri2var::ExceptionGetMessage(exception) + "\n" + Utf8(exception->get_StackTrace()));
        }
    }
    std::fputs(kUsage, stderr);
    return 2;
}
