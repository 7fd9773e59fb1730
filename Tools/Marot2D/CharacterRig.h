#pragma once

// A Marot2D character as the story runs it, inside a tool: its Marot2DObject
// with the story's settings, and the story's sound manager, whose voice plays
// through the engine's audio module on the no-sound output, mixed by the rig's
// clock. Each frame (a thirtieth of a second) runs the object's whole step
// (motions, eye blink, lip-sync on the voice, expressions, idle sway, pose,
// physics, the model's update) and draws the model at once into the rig's
// frame. The render tool and the character benchmark use it.

#include <cstdint>
#include <string>
#include <vector>

class RenderTexture;
namespace System
{
struct String;
}
namespace Marot2D
{
struct Marot2DObject;
}
namespace Zurad
{
struct DirectAssetFile;
struct SoundManager;
} // namespace Zurad

class Marot2DCharacterRig
{
public:
    static constexpr double kFrameSeconds = 1.0 / 30.0;
    // The character's label: its voice is played under it.
    static constexpr const char* kLabel = "Character";

    // The engine for a rig: the Marot2D, framework, story and character
    // assemblies, the audio module.
    static void StartEngine(const char* name, bool printLog);

    // The device, the shaders, the audio module and the clocks. False, with the
    // reason, when something cannot be made.
    bool Start(std::string& error);
    // The character of a model description on disk (its files beside it), or
    // the sample character's, made in memory.
    bool LoadDescription(const std::string& path, std::string& error);
    bool LoadSample(std::string& error);
    // The voice as the story plays it: in the voice group, under the label.
    bool PlayVoiceFile(const std::string& wavPath, std::string& error);
    void PlayVoice(const std::vector<float>& interleaved, int32_t channels, int32_t rate);
    // Begins the expression of that name; false when the character has none.
    bool SetExpression(const char* name);
    // The frame drawn into a target of that size (the canvas's by default).
    void SetFrameSize(int32_t width, int32_t height);

    // One frame: the clocks move on, the sound manager and the audio mix run,
    // the character's step runs and draws.
    void Frame();
    // The frame's parts, in Frame's order, for the benchmark to time and count.
    void AdvanceClocks();
    void UpdateSound();
    void DrawCharacter();
    void MixAudio();
    // The model alone updated and drawn into the frame, as the character's step
    // leaves its parameters.
    void DrawModelOnly();
    bool IsVoicePlaying();
    int32_t FrameNumber() const { return m_Frame; }
    float VoiceLevel();
    float Mouth();
    float Eyes();
    int32_t FrameWidth() const { return m_Width; }
    int32_t FrameHeight() const { return m_Height; }
    // The last frame drawn, as a PNG file.
    bool WritePng(const std::string& path);

    Marot2D::Marot2DObject* Character() { return s_Character; }

private:
    bool MakeCharacter(Zurad::DirectAssetFile* description, std::string& error);
    static void RunFrame(void* rig);
    static void RunModelOnly(void* rig);
    void DrawInto(void (*body)(void* rig));

    // One rig a process: its managed objects in static storage, seen by the collector.
    static inline Marot2D::Marot2DObject* s_Character = nullptr;
    static inline Zurad::SoundManager* s_Sound = nullptr;
    static inline Zurad::DirectAssetFile* s_Voice = nullptr;
    static inline System::String* s_LabelText = nullptr;
    static inline System::String* s_EyeParam = nullptr;
    RenderTexture* m_Target = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Frame = 0;
};
