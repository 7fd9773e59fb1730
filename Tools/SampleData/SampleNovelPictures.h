#pragma once

// The sample novel's pictures, made in code: the room behind the story and the
// student and the friend in two patterns each. They are textures of the
// resource folders, under the novel's texture folders, where the framework
// loads them from.

#include "Tools/SampleData/SamplePictures.h"

#include <string>
#include <utility>
#include <vector>

// (resource path without extension, picture). The room fills the camera's view at
// the framework's 100 pixels to a unit; the characters stand 1.6 units tall.
std::vector<std::pair<std::string, SamplePicture>> SampleNovelPictures(const std::string& novelFolder);
