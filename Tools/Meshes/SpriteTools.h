#pragma once

#include <string>
#include <vector>

class SerializedFile;
class Sprite;
class Texture2D;

// The sprites of a serialized file, read with the reader the file needs (plain,
// swapped or converting) and awoken. The caller deletes them (DeleteObject).
std::vector<Sprite*> ReadSpritesOfFile(SerializedFile& file);
// Rectangle, pivot offset, border, density, settings and mesh as text.
std::string DescribeSprite(const Sprite& sprite);
// An SVG picture of the sprite's mesh over its rectangle, in texture pixels.
std::string SpriteMeshToSvg(const Sprite& sprite);
// Writes sprites.assets (a quad sprite, a traced tight sprite and a polygon
// sprite), sprites-big-endian.assets (the same in the other byte order) and
// sprites-old.assets (vertices of the first stored form with their UVs). False
// when a file cannot be written.
bool WriteSpriteSampleFiles(const std::string& folder);
