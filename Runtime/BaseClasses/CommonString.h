#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The type and field names that occur in almost every serialized type tree, in one
// constant buffer of NUL-terminated strings (the empty string last). Type trees
// refer to entries by their offset, and names equal to an entry point into the
// buffer instead of owning a copy. The buffer's content and order are part of the
// data format.
inline constexpr char CommonStringTable[] =
    "AABB\0AnimationClip\0AnimationCurve\0AnimationState\0Array\0Base\0BitField\0bitset\0bool\0char\0ColorRGBA\0"
    "Component\0data\0deque\0double\0dynamic_array\0FastPropertyName\0first\0float\0Font\0GameObject\0"
    "Generic Mono\0GradientNEW\0GUID\0GUIStyle\0int\0list\0long long\0map\0Matrix4x4f\0MdFour\0MonoBehaviour\0"
    "MonoScript\0m_ByteSize\0m_Curve\0m_EditorClassIdentifier\0m_EditorHideFlags\0m_Enabled\0m_ExtensionPtr\0"
    "m_GameObject\0m_Index\0m_IsArray\0m_IsStatic\0m_MetaFlag\0m_Name\0m_ObjectHideFlags\0m_PrefabInternal\0"
    "m_PrefabParentObject\0m_Script\0m_StaticEditorFlags\0m_Type\0m_Version\0Object\0pair\0PPtr<Component>\0"
    "PPtr<GameObject>\0PPtr<Material>\0PPtr<MonoBehaviour>\0PPtr<MonoScript>\0PPtr<Object>\0PPtr<Prefab>\0"
    "PPtr<Sprite>\0PPtr<TextAsset>\0PPtr<Texture>\0PPtr<Texture2D>\0PPtr<Transform>\0Prefab\0Quaternionf\0Rectf\0"
    "RectInt\0RectOffset\0second\0set\0short\0size\0SInt16\0SInt32\0SInt64\0SInt8\0staticvector\0string\0"
    "TextAsset\0TextMesh\0Texture\0Texture2D\0Transform\0TypelessData\0UInt16\0UInt32\0UInt64\0UInt8\0"
    "unsigned int\0unsigned long long\0unsigned short\0vector\0Vector2f\0Vector3f\0Vector4f\0"
    "m_ScriptingClassIdentifier\0";

inline constexpr size_t kCommonStringTableSize = sizeof(CommonStringTable); // 1,043 bytes
static_assert(kCommonStringTableSize == 1043);

inline bool IsCommonString(const char* text)
{
    return text >= CommonStringTable && text < CommonStringTable + kCommonStringTableSize;
}

// Offset of an entry, for code that names table entries at compile time.
consteval size_t CommonStringOffset(std::string_view name)
{
    size_t offset = 0;
    while (offset < kCommonStringTableSize)
    {
        const std::string_view entry(CommonStringTable + offset);
        if (entry == name)
            return offset;
        offset += entry.size() + 1;
    }
    throw "not a common string";
}

// The table's own pointer for a common name, e.g. CommonString("int"), so that a
// type name can be compared with a table entry by pointer.
#define CommonString(NAME) (CommonStringTable + CommonStringOffset(NAME))

inline const char* GetEmptyCommonString()
{
    return CommonStringTable + kCommonStringTableSize - 1;
}

// The lookup index over the table: 19 buckets of (hash, entry), built at start-up.
namespace CommonStringIndex
{
// Builds the index (a static initialiser does this).
void Build();
void Destroy();
// The table entry equal to the text, or null. A pointer into the table is
// returned as it is.
const char* Find(const char* text);
// The ELF (PJW) string hash the index uses.
uint32_t Hash(const char* text);
} // namespace CommonStringIndex
