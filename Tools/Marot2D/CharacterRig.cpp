/*
 * Runs a Marot2D character outside the game: it starts the engine pieces, loads a character from
 * disk or from the built-in sample, and steps it frame by frame into an image target. StartEngine
 * comes first, then Start, then one of the load calls, which both end in MakeCharacter; the frame
 * and query methods use the character and sound manager these leave behind. A single counter of
 * seconds drives game time and audio mixing, and only AdvanceClocks moves it. Character and sound
 * objects sit in static members, so rigs in one process share them.
 */
#include "Tools/Marot2D/CharacterRig.h"

#include "External/SoundSystem/SoundSystem.h"
#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/Asset/StaticAssets.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/Marot2DAdv/AdvAssembly.h"
#include "Game/Marot2DAdv/Marot2DObject.h"
#include "Game/Marot2DAdv/ModelDescription.h"
#include "Game/Marot2DCore/DrawParam.h"
#include "Game/Marot2DFramework/FrameworkAssembly.h"
#include "Game/Marot2DFramework/JsonAccess.h"
#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/Audio/SoundFiles.h"
#include "Tools/Marot2D/Marot2DEngine.h"
#include "Tools/Marot2D/Marot2DShaders.h"
#include "Tools/Marot2D/SampleCharacter.h"
#include "Tools/Textures/TextureToolSupport.h"

#include <cstring>
#include <map>
#include <memory>

using namespace Marot2D;

namespace
{
// ---- Clocks ----

// The rig's seconds: the game time, the Marot2D clock and the audio mix all
// follow them, a frame at a time, so a run repeats exactly.
double gSeconds = 0.0;

double RigClock()
{
    return gSeconds;
}

double RigMixClock(void*)
{
    // Same time as RigClock, in the signature the no-sound output calls; the context pointer goes
    // unused.
    return gSeconds;
}

// ---- Files ----

using FileBytes = std::map<std::string, std::vector<uint8_t>>;

ByteArray* ManagedBytes(const std::vector<uint8_t>& bytes)
{
    return ri2var::NewArrayCopy(bytes.data(), bytes.size());
}

bool EndsWith(const std::string& text, const char* end)
{
    // The size test comes first because the subtraction would wrap around on a text shorter than
    // the ending. The comparison is case-sensitive, so "face.PNG" does not end with ".png".
    const size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// A loaded file of the story's asset layer, as its loader leaves one: a texture
// for a picture, text for a JSON file, bytes for the rest.
Zurad::DirectAssetFile* MakeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    // On failure the result is null and error is set; callers pass both on unchanged. The raw
    // bytes stay on the file for every type, beside the texture or text made from them.
    auto* file = ri2var::New<Zurad::DirectAssetFile>();
    file->_fileName = Str(path.c_str());
    file->_loaded = true;
    file->_subFileList = ri2var::New<Zurad::AssetFileList>();
    file->_bytes = ManagedBytes(bytes);
    if (EndsWith(path, ".png") || EndsWith(path, ".jpg"))
    {
        auto* texture = ri2var::New<RovedEngine::Texture2D>(2, 2);
        if (!texture->LoadImage(file->_bytes))
        {
            error = path + " is not a PNG or JPEG image";
            return nullptr;
        }
        file->_texture = ri2var::New<Zurad::AdvEngineTexture>(texture);
    }
    else if (EndsWith(path, ".json"))
        file->_text = ri2var::StringNewWithLength(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return file;
}

// The description with every file it names as its sub-files, as the story's
// hook registers them; the bytes of a path come from the reader.
template <typename Reader>
Zurad::DirectAssetFile* DescriptionWithFiles(const std::string& path, const std::vector<uint8_t>& text,
                                             Marot2DSettings* settings, Reader read, std::string& error)
{
    Zurad::DirectAssetFile* description = MakeFile(path, text, error);
    if (description == nullptr)
        return nullptr;
    // MakeFile sets the text only for names ending in .json; setting it here lets a description of
    // any name be parsed below. The length is passed because the byte vector has no terminator.
    description->_text = ri2var::StringNewWithLength(reinterpret_cast<const char*>(text.data()), text.size());
    try
    {
        // Sub-file names are built from the description's own directory, and the reader gets them
        // in exactly that form. A reader that looks names up, like the one in LoadSample, must use
        // matching keys.
        String* dir = Zurad::FilePathUtil::GetDirectoryPath(description->_fileName);
        for (String* subPath : *Marot2DModelDescription::CollectSubFilePaths(
                 settings, JsonParseRoot(description->_text), dir))
        {
            std::vector<uint8_t> bytes;
            const std::string name = Utf8(subPath);
            if (!read(name, bytes))
            {
                error = "cannot read " + name + ", which the description names";
                return nullptr;
            }
            Zurad::DirectAssetFile* file = MakeFile(name, bytes, error);
            if (file == nullptr)
                return nullptr;
            description->_subFileList->Add(file);
        }
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        // Parsing and path collection report bad input by managed exceptions; here they become an
        // ordinary error message, so callers have one way of failing to handle.
        error = path + ": " + ri2var::ExceptionGetMessage(wrapper.GetException());
        return nullptr;
    }
    return description;
}

std::vector<uint8_t> EncodePng(const marot2d::SampleTexture& painted)
{
    Image image(painted.width, painted.height, kTexFormatRGBA32);
    // The painted rows run from the top; the image's from the bottom.
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(image.GetRow(image.height - 1 - y), &painted.rgba[size_t(y) * image.width * 4],
                    size_t(image.width) * 4);
    dynamic_array<uint8_t> png(kMemTempAlloc);
    if (!EncodeImageToPNG(image, png))
        return {};
    return std::vector<uint8_t>(png.begin(), png.end());
}

// ---- Audio ----

// The engine's audio module on the no-sound output, mixing up to the rig's clock.
AudioManager* gAudio = nullptr;
} // namespace

void Marot2DCharacterRig::StartEngine(const char* name, bool printLog)
{
    RegisterAudioInternalCalls();
    StartMarot2DEngine(name, printLog,
                       {&Zurad::kAdvAssembly, &kMarot2DFrameworkAssembly, &kMarot2DAdvAssembly});
}

bool Marot2DCharacterRig::Start(std::string& error)
{
    // Static, so the device outlives this call; drawing needs it for the rest of the run. The
    // shaders are installed only once it has started.
    static Marot2DRenderDevice device;
    if (!device.Start())
    {
        error = "no OpenGL ES 3 device could be made (is Mesa's EGL installed?)";
        return false;
    }
    if (!InstallMarot2DShaders(error))
        return false;
    // The rig's clock goes in before the reset, so game time starts from the rig's seconds and not
    // from the system's. The fixed random seed below serves the same end: equal runs give equal
    // frames.
    GetTimeManager()->SetMonotonicClock(&RigClock);
    GetTimeManager()->ResetTime(true);
    Marot2DClock::UseGameTime();
    Marot2DMath::SetRandomSeed(Vocabulary::kStoryRandomSeed);
    // The output is configured before the audio manager is created and its settings applied, so
    // the module comes up on the silent output with the rig's clock.
    SoundSystem::ConfigureNoSoundOutput(&RigMixClock, nullptr, nullptr);
    gAudio = static_cast<AudioManager*>(
        Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    gAudio->ResetToDefaults();
    gAudio->ApplySettings();
    s_Sound = ri2var::New<RovedEngine::GameObject>(Str("SoundManager"))->AddComponent<Zurad::SoundManager>();
    // These strings are made once and reused by IsVoicePlaying and Eyes at each query.
    s_LabelText = Str(kLabel);
    s_EyeParam = Str(Vocabulary::kEyeParamLeft);
    return true;
}

bool Marot2DCharacterRig::LoadDescription(const std::string& path, std::string& error)
{
    std::vector<uint8_t> text;
    if (!texture_tools::ReadWholeFile(path, text))
    {
        error = "cannot read " + path;
        return false;
    }
    // Sub-files come from disk through the same call as the description itself.
    auto read = [](const std::string& name, std::vector<uint8_t>& bytes)
    { return texture_tools::ReadWholeFile(name, bytes); };
    Zurad::DirectAssetFile* description =
        DescriptionWithFiles(path, text, ri2var::New<Marot2DSettings>(), read, error);
    return description != nullptr && MakeCharacter(description, error);
}

bool Marot2DCharacterRig::LoadSample(std::string& error)
{
    const std::string folder = "sample";
    // Stands in for a folder on disk: the sample's files are kept in memory under "sample/" plus
    // their name, and the reader below serves them from there. The loading path is otherwise that
    // of LoadDescription.
    FileBytes files;
    for (const marot2d::SampleFile& file : marot2d::SampleCharacterFiles())
        files[folder + "/" + file.path] = file.bytes;
    const std::vector<marot2d::SampleTexture> textures = marot2d::SampleCharacterTextures();
    // Textures and file names are paired by position, so kSampleTextureFiles needs an entry for
    // each texture, in the same order.
    for (size_t i = 0; i < textures.size(); ++i)
        files[folder + "/" + marot2d::kSampleTextureFiles[i]] = EncodePng(textures[i]);
    auto read = [&files](const std::string& name, std::vector<uint8_t>& bytes)
    {
        const auto found = files.find(name);
        // A name not in the map counts as unreadable, which DescriptionWithFiles reports with that
        // name.
        if (found == files.end())
            return false;
        bytes = found->second;
        return true;
    };
    const std::string path = folder + "/" + marot2d::kSampleDescriptionFile;
    Zurad::DirectAssetFile* description =
        DescriptionWithFiles(path, files[path], ri2var::New<Marot2DSettings>(), read, error);
    return description != nullptr && MakeCharacter(description, error);
}

bool Marot2DCharacterRig::MakeCharacter(Zurad::DirectAssetFile* description, std::string& error)
{
    // One pixel of the canvas to a unit: the placement maps the canvas onto a
    // world rectangle of its size centred on the origin, y upwards.
    constexpr float kPixelsPerUnit = 1.0f;
    // The character gets the label that PlayVoice and IsVoicePlaying also use, which ties a voice
    // to it.
    s_Character = ri2var::New<RovedEngine::GameObject>(Str(kLabel))->AddComponent<Marot2DObject>();
    s_Character->InitWith(Str(kLabel), nullptr, description, ri2var::New<Marot2DSettings>(), kPixelsPerUnit, 0);
    Marot2DCharacterModel* character = s_Character->get_Model();
    if (character == nullptr)
    {
        error = "the description brought no model";
        return false;
    }
    // The story's characters submit meshes to its cameras; here the model draws
    // into the rig's frame at once, with the textures given again (the change of
    // mode drops them, as it says).
    Marot2DRovedModel* model = character->get_Model();
    RovedDrawParam* stage = model->GetDrawParam();
    // Collected before the mode change, which drops them. Empty slots are kept as well, so that
    // the position in the list stays the texture's index.
    std::vector<RovedEngine::Texture*> textures;
    for (int32_t i = 0; i < stage->GetTextureCount(); ++i)
        textures.push_back(stage->GetTexture(i));
    {
        // Silences the log for the mode change only; the scope ends right after it.
        QuietMarot2DLog quiet;
        model->SetDrawMode(Marot2DRovedModel::kDrawModeImmediate);
    }
    for (size_t i = 0; i < textures.size(); ++i)
        if (auto* texture = ri2var::As<RovedEngine::Texture2D>(reinterpret_cast<System::Object*>(textures[i])))
            model->SetTexture(int32_t(i), texture);
    // A width of 0 means no size was set yet, so the frame takes the canvas size in whole pixels.
    // A size given earlier through SetFrameSize stands, and so does the one taken from a first
    // character when a second is loaded.
    if (m_Width == 0)
        SetFrameSize(int32_t(model->get_CanvasWidth()), int32_t(model->get_CanvasHeight()));
    return true;
}

void Marot2DCharacterRig::SetFrameSize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
    // A new target replaces the old one, so WritePng has nothing of the earlier picture to write
    // until something is drawn again.
    m_Target = MakeMarot2DTarget(width, height);
}

bool Marot2DCharacterRig::PlayVoiceFile(const std::string& wavPath, std::string& error)
{
    int32_t channels = 0, rate = 0;
    const std::vector<float> samples = SoundFiles::ReadWav(wavPath, &channels, &rate);
    // This also upholds what PlayVoice relies on, since it divides by the channel count.
    if (samples.empty() || channels <= 0 || rate <= 0)
    {
        error = wavPath + " is not a WAV file of samples";
        return false;
    }
    PlayVoice(samples, channels, rate);
    return true;
}

void Marot2DCharacterRig::PlayVoice(const std::vector<float>& interleaved, int32_t channels, int32_t rate)
{
    // A frame is one sample for each channel: 96000 interleaved samples in 2 channels make 48000
    // frames, one second at a rate of 48000. channels must be above zero.
    const int32_t frames = int32_t(interleaved.size() / size_t(channels));
    auto* clip = RovedEngine::AudioClip::Create(Str("voice"), frames, channels, rate, false);
    auto* samples = ri2var::NewArray<float>(interleaved.size());
    std::memcpy(samples->Data(), interleaved.data(), interleaved.size() * sizeof(float));
    clip->SetData(samples, 0);
    // The sound manager takes a voice as an asset file, so the clip is wrapped in one that is
    // already marked loaded and has an empty sub-file list. No file named voice.wav is read.
    s_Voice = ri2var::New<Zurad::DirectAssetFile>();
    s_Voice->_fileName = Str("voice.wav");
    s_Voice->_loaded = true;
    s_Voice->_subFileList = ri2var::New<Zurad::AssetFileList>();
    s_Voice->_sound = ri2var::New<Zurad::EngineAudioClip>(clip);
    s_Sound->PlayVoice(Str(kLabel), s_Voice);
}

bool Marot2DCharacterRig::SetExpression(const char* name)
{
    // Both tests matter: before loading there is no character, and after a failed MakeCharacter
    // there can be one without a model. Either way the result is false.
    Marot2DCharacterModel* character = s_Character != nullptr ? s_Character->get_Model() : nullptr;
    return character != nullptr && character->SetExpression(Str(name));
}

void Marot2DCharacterRig::RunFrame(void*)
{
    // DrawInto takes a plain function pointer, so this is a static function that reaches the
    // character through the static member and ignores its argument.
    s_Character->UpdateFrame();
}

void Marot2DCharacterRig::RunModelOnly(void*)
{
    // Goes straight to the model and leaves out the character's UpdateFrame, so only what the
    // model's own Update does is seen in the picture.
    Marot2DRovedModel* model = s_Character->get_Model()->get_Model();
    model->Update();
    model->Draw();
}

// The scripts' update (the sound manager's fades and voice ends), the
// character's late update drawn into the frame, then the audio module mixes up
// to now, as the player's frame runs them.
void Marot2DCharacterRig::Frame()
{
    // The clocks move first, so that sound, character and mixer all see the same new time.
    AdvanceClocks();
    UpdateSound();
    DrawCharacter();
    MixAudio();
}

void Marot2DCharacterRig::AdvanceClocks()
{
    ++m_Frame;
    // The step is fixed, however long drawing takes: after n frames the clock has advanced by n
    // times kFrameSeconds. It must precede the time manager's Update, which reads the time through
    // RigClock.
    gSeconds += kFrameSeconds;
    GetTimeManager()->Update();
}

void Marot2DCharacterRig::UpdateSound()
{
    s_Sound->Update();
}

void Marot2DCharacterRig::DrawCharacter()
{
    // Does not advance the clocks; Frame does that beforehand. A caller using the parts singly has
    // to call AdvanceClocks itself for time to pass.
    DrawInto(&RunFrame);
}

void Marot2DCharacterRig::DrawModelOnly()
{
    DrawInto(&RunModelOnly);
}

void Marot2DCharacterRig::DrawInto(void (*body)(void* rig))
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    Marot2DRovedModel* model = s_Character->get_Model()->get_Model();
    // The view is the canvas centred on the origin, at one unit per canvas pixel: a canvas of 1000
    // by 2000 gives -500 to 500 across and -1000 to 1000 up. The bounds follow the canvas and not
    // the target, so another frame size scales the picture. A loaded character with a model is
    // required.
    const float halfWidth = model->get_CanvasWidth() / 2.0f;
    const float halfHeight = model->get_CanvasHeight() / 2.0f;
    DrawMarot2DFrame(body, this, m_Target, -halfWidth, halfWidth, -halfHeight, halfHeight);
    device.EndFrame();
    // As the player's frame ends: the buffers this frame drew from count as in
    // flight from here, and those of earlier frames come back to the device's pool
    // (a frame never presented would keep every buffer it drew from busy for good).
    device.PresentFrame();
    // Leaves no render texture active for whatever draws next.
    RenderTexture::SetActive(nullptr);
}

void Marot2DCharacterRig::MixAudio()
{
    gAudio->FrameUpdate();
    // The leading colons pick the engine's own sound manager, not the Zurad::SoundManager behind
    // s_Sound. It may be null, and then only the module's frame update runs.
    if (::SoundManager* sounds = gAudio->GetSoundManager())
        sounds->Update();
}

bool Marot2DCharacterRig::IsVoicePlaying()
{
    return s_Sound->IsPlayingVoice(s_LabelText);
}

float Marot2DCharacterRig::VoiceLevel()
{
    // Silence reads as 0 without asking for the samples' volume.
    return IsVoicePlaying() ? s_Sound->GetVoiceSamplesVolume() : 0.0f;
}

float Marot2DCharacterRig::Mouth()
{
    // Reads the lip sync's value for the current model, so a character must be loaded; the same
    // holds for Eyes.
    return s_Character->get_LipSync()->GetMouth(s_Character->get_Model()->get_Model());
}

float Marot2DCharacterRig::Eyes()
{
    // Looks at the one parameter named by kEyeParamLeft, the left eye, as the value for both.
    return s_Character->get_Model()->get_Model()->GetParameter(s_EyeParam);
}

bool Marot2DCharacterRig::WritePng(const std::string& path)
{
    // Writes what was last drawn into the target, so a draw call has to come first.
    return WriteMarot2DTarget(m_Target, path);
}
