#pragma once

#include <string>
#include <vector>

class Mesh;
class SerializedFile;

// The meshes of a serialized file, read with the reader the file needs (plain,
// swapped or converting). The caller deletes them (DeleteObject).
std::vector<Mesh*> ReadMeshesOfFile(SerializedFile& file);
// Layout, streams, submeshes and bounds as text.
std::string DescribeMesh(const Mesh& mesh);
// Positions, texture coordinates, normals and one face group per submesh;
// indices continue after the vertices of the meshes written before.
std::string MeshToObj(const Mesh& mesh, size_t firstVertexNumber);
