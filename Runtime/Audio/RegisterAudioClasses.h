#pragma once

// The audio manager and the clip classes in the class registry.
void RegisterRuntimeAudioClasses();
