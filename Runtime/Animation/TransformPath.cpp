/*
 * Resolves a path by recursion, one name per call and without copying the string: each call
 * measures the name up to the next slash and passes the remainder down. When a child's name
 * matches but the remainder fails below it, the search goes back and tries the next sibling with
 * that name. A leading slash is dealt with before the recursion, by climbing to the root and
 * matching the first name against it.
 */
#include "Runtime/Animation/TransformPath.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

namespace
{
// Deep paths recurse once per name; a path deeper than this is refused.
constexpr int kMaxDepth = 2000;

Transform* Find(Transform& from, const char* path, int depth)
{
    if (depth > kMaxDepth)
        return nullptr;
    // The remainder passed down still begins with its slash, which is dropped here. Runs of
    // slashes collapse too, so "a//b/" finds the same transform as "a/b".
    while (*path == '/')
        ++path;
    if (*path == '\0')
        return &from;
    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    const char* rest = path + length;
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        Transform* parent = from.GetParent();
        return parent != nullptr ? Find(*parent, rest, depth + 1) : nullptr;
    }
    for (Transform* child : from.GetChildren())
    {
        const char* name = child->GetGameObject().GetName();
        if (std::strlen(name) != length || std::strncmp(name, path, length) != 0)
            continue;
        if (Transform* found = Find(*child, rest, depth + 1))
            return found;
    }
    return nullptr;
}
} // namespace

Transform* FindRelativeTransformByPath(Transform& transform, const char* path)
{
    if (path[0] != '/')
        return Find(transform, path, 0);
    Transform* root = &transform;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    // An absolute path names the root first.
    const char* first = path + 1;
    const char* slash = std::strchr(first, '/');
    const size_t length = slash != nullptr ? size_t(slash - first) : std::strlen(first);
    const char* name = root->GetGameObject().GetName();
    if (std::strlen(name) != length || std::strncmp(name, first, length) != 0)
        return nullptr;
    return Find(*root, first + length, 0);
}
