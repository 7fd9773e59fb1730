#pragma once

#include <string>

class SerializedFile;
class TypeTree;

// Test tooling: a readable account of a parsed file (header, stored types with
// their trees, object table, scripts and references to other files).
std::string DescribeSerializedFile(const SerializedFile& file);
// One line per node, indented by level: name, type and the stored attributes.
std::string DescribeTypeTree(const TypeTree& tree, int indent = 0);
