#pragma once

// A rect transform held in fields, and a keyed item that takes rows with a key.

#include "Game/ADV/Data/StringGridTables.h"
#include "Game/ADV/File/TransformRecords.h"

namespace AdvTests
{
// Plain storage: a setter changes its own field and nothing else, without parent, anchor or layout
// arithmetic. Setting the size leaves the anchors and the position as they were, so a test reads
// back exactly what was set.
struct FakeRectTransform : Zurad::IAdvRectTransform
{
    RovedEngine::Vector3 _position, _euler, _scale;
    RovedEngine::Vector2 _anchored, _anchorMin, _anchorMax, _sizeDelta, _pivot;

    RovedEngine::Vector3 get_localPosition() { return _position; }
    void set_localPosition(RovedEngine::Vector3 v) { _position = v; }
    RovedEngine::Vector3 get_localEulerAngles() { return _euler; }
    void set_localEulerAngles(RovedEngine::Vector3 v) { _euler = v; }
    RovedEngine::Vector3 get_localScale() { return _scale; }
    void set_localScale(RovedEngine::Vector3 v) { _scale = v; }
    RovedEngine::Vector2 get_anchoredPosition() { return _anchored; }
    void set_anchoredPosition(RovedEngine::Vector2 v) { _anchored = v; }
    RovedEngine::Vector2 get_anchorMin() { return _anchorMin; }
    void set_anchorMin(RovedEngine::Vector2 v) { _anchorMin = v; }
    RovedEngine::Vector2 get_anchorMax() { return _anchorMax; }
    void set_anchorMax(RovedEngine::Vector2 v) { _anchorMax = v; }
    RovedEngine::Vector2 get_sizeDelta() { return _sizeDelta; }
    void set_sizeDelta(RovedEngine::Vector2 v) { _sizeDelta = v; }
    RovedEngine::Vector2 get_pivot() { return _pivot; }
    void set_pivot(RovedEngine::Vector2 v) { _pivot = v; }
    static void Describe(ri2var::ClassBuilder<FakeRectTransform>& c);
};

// Keeps rows whose "Key" cell is not empty.
struct FakeKeyedItem : Zurad::StringGridKeyedItem
{
    // Returns whether the row has a key; the key is stored first, even when it is null.
    bool ParseFromStringGridRow(Zurad::StringGridRow* row);
    static void Describe(ri2var::ClassBuilder<FakeKeyedItem>& c);
};
} // namespace AdvTests
