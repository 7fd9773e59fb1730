#pragma once

// The sample character, made in code: a body on a breathing warp deformer, the
// head on a rotation deformer attached to it (tilt and nod), hair on two warp
// deformers that sway, eyes and a mouth with opening parameters (the mouth also
// smiles), two arm poses (hanging, or raised with the hand waving on a warp of
// its own), pupils clipped by the eye whites, two textures painted in code; and the files a story loads it by: its model description naming an
// idle and a greeting group, a smile expression, the pose of the arms, hair
// physics, and a voice (rising and falling syllables) as a WAV file.

#include "Tools/Marot2D/MocWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace marot2d
{
struct SampleTexture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba; // rows from the top
};

struct SampleMotion
{
    std::string name; // file name
    std::string text;
};

// Its parameters: head turn, tilt and nod, each eye's and the mouth's opening,
// hair sway and breath.
inline constexpr const char* kSampleMouthParam = "MouthOpen";
inline constexpr const char* kSampleSmileParam = "MouthSmile";
// The parts of the two arm poses, hanging first, and the waving hand's swing.
inline constexpr const char* kSampleArmParts[2] = {"PartArmDown", "PartArmWave"};
inline constexpr const char* kSampleArmWaveParam = "ArmWave";

// A file of the character as written beside its description: its role (as the
// tool prints it), its path relative to the description and its bytes.
struct SampleFile
{
    std::string role;
    std::string path;
    std::vector<uint8_t> bytes;
};

inline constexpr const char* kSampleDescriptionFile = "character.model.json";
// What a model description's file name ends in.
inline constexpr const char* kSampleDescriptionSuffix = ".model.json";
inline constexpr const char* kSampleVoiceFile = "voice.wav";
inline constexpr const char* kSampleGreetingGroup = "Greeting";
inline constexpr const char* kSampleSmileExpression = "smile";
// The texture files the description names, by texture number.
inline constexpr const char* kSampleTextureFiles[2] = {"texture0.png", "texture1.png"};

ModelShape SampleCharacterModel();
// Texture 0 holds the face, the body and the mouth; texture 1 the hair, the eye
// white and the pupil.
std::vector<SampleTexture> SampleCharacterTextures();
std::vector<SampleMotion> SampleCharacterMotions();
// Every file but the textures (PNG files the caller encodes): the model in the
// format version, the motions, the expression, the pose, the physics, the
// description and the voice.
std::vector<SampleFile> SampleCharacterFiles(int32_t modelVersion = 11);
// The voice: four syllables whose pitch rises and falls, as 16-bit mono samples
// at 22,050 Hz, and as a WAV file of them.
inline constexpr int32_t kSampleVoiceRate = 22050;
std::vector<int16_t> SampleVoiceSamples();
size_t SampleVoiceFrames();
std::vector<uint8_t> SampleVoiceWav();
} // namespace marot2d
