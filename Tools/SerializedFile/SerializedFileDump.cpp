/*
 * Turns a parsed file into text by reading its accessors, without changing it.
 * DescribeSerializedFile goes from the header through types, objects and script types to
 * externals, and hands each stored tree to DescribeTypeTree, which can also be used alone. List
 * headings carry their count, so an empty list still shows as (0).
 */
#include "Tools/SerializedFile/SerializedFileDump.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
std::string ClassName(int32_t classID)
{
    // The name is dereferenced at once, so this relies on an unknown class giving an empty string
    // rather than null.
    const char* name = Object::GetClassNameByClassID(classID);
    return *name != '\0' ? name : "unregistered";
}

std::string Hex(const uint8_t* bytes, size_t size)
{
    std::string text;
    // Two digits per byte with leading zeros, in memory order: the bytes 0x0a, 0xff give "0aff".
    for (size_t i = 0; i < size; ++i)
        text += Format("%02x", bytes[i]);
    return text;
}
} // namespace

std::string DescribeTypeTree(const TypeTree& tree, int indent)
{
    std::string text;
    // The nodes lie in one flat list and each carries its level, so indentation needs no
    // recursion: level 2 with an indent of 4 starts after 8 spaces.
    for (int32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        const TypeTreeNode& stored = node.GetNode();
        text += std::string(size_t(indent + 2 * stored.m_Level), ' ');
        text += Format("%s %s // size %d, index %d, version %d, array %d, flags 0x%x\n", node.GetType(), node.GetName(),
                       stored.m_ByteSize, stored.m_Index, stored.m_Version, stored.m_IsArray, stored.m_MetaFlag);
    }
    return text;
}

std::string DescribeSerializedFile(const SerializedFile& file)
{
    const SerializedFileHeader& header = file.GetHeader();
    std::string text;
    // IsSwapped compares the file with the host, so the "big" label holds on a little-endian host.
    text += Format("Header: metadata size %u, file size %u, format version %u, data offset %u, %s-endian\n",
                   header.metadataSize, header.fileSize, header.formatVersion, header.dataOffset,
                   file.IsSwapped() ? "big" : "little");
    text += Format("Engine version: \"%s\"\n", file.GetEngineVersion().c_str());
    text += Format("Target platform: %lld\n", static_cast<long long>(file.GetTargetPlatform()));
    text += Format("Type trees: %s\n", file.HasTypeTrees() ? "yes" : "no");

    text += Format("Types (%zu):\n", file.GetTypes().size());
    for (const auto& [key, type] : file.GetTypes())
    {
        // A negative class ID has no name of its own and is looked up as 114; the number printed
        // stays the stored one. The key is printed too because several types can share a class ID.
        text += Format("  key %d: class %d (%s), script type %d, stripped %d, hash %s\n", key, type.classID,
                       ClassName(type.classID < 0 ? 114 : type.classID).c_str(), type.scriptTypeIndex, type.stripped,
                       Hex(type.typeHash, sizeof(type.typeHash)).c_str());
        // A type stored without a tree gets only its summary line.
        if (type.tree != nullptr)
            text += DescribeTypeTree(*type.tree, 4);
    }

    text += Format("Objects (%zu):\n", file.GetObjects().size());
    for (const ObjectInfo& object : file.GetObjects())
        text += Format("  local ID %lld: class %d (%s), type key %d, start %u, size %u, script type %d\n",
                       static_cast<long long>(object.localID), object.classID, ClassName(object.classID).c_str(),
                       object.typeKey, object.byteStart, object.byteSize, object.scriptTypeIndex);

    text += Format("Script types (%zu):\n", file.GetScriptTypes().size());
    for (const ScriptTypeReference& script : file.GetScriptTypes())
        text += Format("  file %d, local ID %lld\n", script.localFileIndex, static_cast<long long>(script.localID));

    text += Format("Externals (%zu):\n", file.GetExternals().size());
    for (const FileIdentifier& external : file.GetExternals())
        text += Format("  \"%s\" type %d, GUID %08x %08x %08x %08x\n", external.path.c_str(), external.type,
                       external.guid[0], external.guid[1], external.guid[2], external.guid[3]);
    return text;
}
