#pragma once

// A novel text in a demo canvas, as roved-novel-text and the novel-text benchmark
// set it up: an object with a rectangle of the given size whose top-left corner
// (its pivot) lies at (x, y + height) of the canvas, a NovelTextGenerator with the
// default line-break rules and a NovelText with the font and size, spaced as the
// message windows space their lines.

#include "Game/ADV/NovelText/NovelText.h"
#include "Tools/UI/UIDemoScene.h"

#include <string>

// The line spacing of the message windows' novel texts: a line's height is its
// font size times (spacing + 0.2), and ruby (half the size) stands on the top of
// its line, so the space between lines must hold the ruby above a line and the
// descenders of the line before it.
inline constexpr float kMessageLineSpacing = 1.5f;

struct NovelTextObjects
{
    Zurad::NovelText* text = nullptr;
    Zurad::NovelTextGenerator* generator = nullptr;
};

// Needs the demo's scripts started with the framework's assembly
// (StartUIDemoScripts({&Zurad::kAdvAssembly})). False with the reason in error.
bool MakeNovelTextObject(UIDemoScene& scene, const std::string& canvas, RovedEngine::Font* font, int32_t fontSize,
                         float x, float y, float width, float height, NovelTextObjects& made, std::string& error);
