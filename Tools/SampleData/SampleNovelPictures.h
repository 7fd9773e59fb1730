#pragma once

// The sample novel's pictures, made in code: the room behind the story and the
// student and the friend in two patterns each. They are textures of the
// resource folders, under the novel's texture folders, where the framework
// loads them from.

#include "Tools/SampleData/SamplePictures.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The story's design: the screen's 1334 x 750 pixels at the graphic manager's
// 100 pixels to a unit. The story's camera shows the design's height; the
// pictures are drawn at its resolution.
inline constexpr int32_t kSampleNovelDesignWidth = 1334;
inline constexpr int32_t kSampleNovelDesignHeight = 750;
inline constexpr float kSampleNovelPixelsToUnits = 100.0f;
// The story camera's object.
inline constexpr const char kSampleNovelCameraName[] = "StoryCamera";

// (resource path without extension, picture): the room, the screen's size; the
// friend in his two patterns.
std::vector<std::pair<std::string, SamplePicture>> SampleNovelPictures(const std::string& novelFolder);

// The gallery's thumbnails: 16:9, as the gallery's entries show them.
constexpr int32_t kSampleNovelThumbnailWidth = 240;
constexpr int32_t kSampleNovelThumbnailHeight = 135;

// The event pictures (CG) of the novel's gallery at the size of a background
// (the letter the story shows, a sunset it never does), under the event folder,
// and their thumbnails and the letter scene's under the thumbnail folder.
std::vector<std::pair<std::string, SamplePicture>> SampleNovelGalleryPictures(const std::string& novelFolder,
                                                                               int32_t width, int32_t height);
