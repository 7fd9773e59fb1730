#pragma once

// The audio module as the engine core sees it (IAudio), registered among the
// engine's modules.
void RegisterAudioModule();
