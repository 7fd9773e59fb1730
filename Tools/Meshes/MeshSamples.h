#pragma once

#include <string>

// Writes sample files into the folder: meshes.assets (a quad and a compressed,
// skinned cube), meshes-big-endian.assets (the same in the other byte order) and
// meshes-old.assets (a mesh of the older layout with vertex arrays). False when
// a file cannot be written.
bool WriteMeshSampleFiles(const std::string& folder);
