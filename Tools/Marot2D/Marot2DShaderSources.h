#pragma once

// The GLSL of Game/Marot2DCore/Shaders, copied in when the build is configured:
// the common part goes before either program.

extern const char* const kMarot2DCommon;
extern const char* const kMarot2DDrawProgram;
extern const char* const kMarot2DMaskProgram;
