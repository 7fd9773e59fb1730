#pragma once

// The sample character, made in code: a body on a breathing warp deformer, the
// head on a rotation deformer attached to it (tilt and nod), hair on two warp
// deformers that sway, eyes and a mouth with opening parameters, pupils clipped
// by the eye whites, two textures painted in code, and an idle and a nod motion.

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

ModelShape SampleCharacterModel();
// Texture 0 holds the face, the body and the mouth; texture 1 the hair, the eye
// white and the pupil.
std::vector<SampleTexture> SampleCharacterTextures();
std::vector<SampleMotion> SampleCharacterMotions();
} // namespace marot2d
