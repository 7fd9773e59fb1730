#pragma once

// Binary records of transforms: local position, local Euler angles (degrees) and
// local scale as nine floats, and for rect transforms the anchored position with
// the local z, the anchors, the size delta and the pivot after them. Transforms
// are reached through these interfaces (installed by the engine side).

#include "Game/ADV/File/BinaryUtil.h"

namespace Zurad
{
struct IAdvLocalTransform : System::Object
{
    RovedEngine::Vector3 get_localPosition();
    void set_localPosition(RovedEngine::Vector3 value);
    RovedEngine::Vector3 get_localEulerAngles();
    void set_localEulerAngles(RovedEngine::Vector3 value);
    RovedEngine::Vector3 get_localScale();
    void set_localScale(RovedEngine::Vector3 value);
    static void Describe(ri2var::ClassBuilder<IAdvLocalTransform>& c);
};

struct IAdvRectTransform : IAdvLocalTransform
{
    RovedEngine::Vector2 get_anchoredPosition();
    void set_anchoredPosition(RovedEngine::Vector2 value);
    RovedEngine::Vector2 get_anchorMin();
    void set_anchorMin(RovedEngine::Vector2 value);
    RovedEngine::Vector2 get_anchorMax();
    void set_anchorMax(RovedEngine::Vector2 value);
    RovedEngine::Vector2 get_sizeDelta();
    void set_sizeDelta(RovedEngine::Vector2 value);
    RovedEngine::Vector2 get_pivot();
    void set_pivot(RovedEngine::Vector2 value);
    static void Describe(ri2var::ClassBuilder<IAdvRectTransform>& c);
};

struct TransformRecords : System::Object
{
    static void WriteLocalTransform(BinaryWriter* writer, IAdvLocalTransform* transform);
    static void ReadLocalTransform(BinaryReader* reader, IAdvLocalTransform* transform);
    static void WriteRectTransform(BinaryWriter* writer, IAdvRectTransform* transform);
    static void ReadRectTransform(BinaryReader* reader, IAdvRectTransform* transform);
    static void Describe(ri2var::ClassBuilder<TransformRecords>& c);
};
} // namespace Zurad
