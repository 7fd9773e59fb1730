/*
 * Nodes are collected in vectors first and copied into the real queue by Build, so changes to a
 * node returned by AddNode must be made before Build, and before the next add, which may
 * reallocate the vector. Material and subset arrays stay owned by HandMadeNodes, which therefore
 * has to outlive the queue's use.
 */
#include "Tests/Runtime/Rendering/RenderLoopTestSupport.h"

#include <numeric>

RenderNode& HandMadeNodes::AddNode(const NodeShape& shape)
{
    RenderNode node{};
    node.worldBounds = AABB{shape.centre, Vector3f{0.5f, 0.5f, 0.5f}};
    node.worldMatrix.SetIdentity();
    node.flags = shape.flags;
    node.lightmapIndex = 0xFFFF;
    node.realtimeLightmapIndex = 0xFFFF;
    // The node keeps raw pointers into these vectors; a deque leaves its existing elements in
    // place when it grows.
    auto& materials = m_Materials.emplace_back();
    auto& subsets = m_Subsets.emplace_back(shape.customQueues.size());
    for (int32_t queue : shape.customQueues)
        materials.push_back(RenderNodeMaterial{nullptr, queue});
    // Subset indices count up from 0, so material slot 2 draws subset 2.
    std::iota(subsets.begin(), subsets.end(), 0);
    node.materials = materials.data();
    node.subsetIndices = subsets.data();
    node.materialCount = int32_t(materials.size());
    m_Prepared.push_back(node);
    return m_Prepared.back();
}

RenderNode& HandMadeNodes::AddExtraNode(int32_t renderQueue, RenderNode::RenderCallback draw)
{
    RenderNode node{};
    node.layer = renderQueue;
    node.nodeKind = 1;
    node.renderCallback = draw;
    m_Extra.push_back(node);
    return m_Extra.back();
}

RenderNodeQueue& HandMadeNodes::Build()
{
    m_Queue.ResizeZeroed(int32_t(m_Prepared.size() + m_Extra.size()));
    int32_t i = 0;
    for (const RenderNode& node : m_Prepared)
        m_Queue.GetNode(i++) = node;
    for (const RenderNode& node : m_Extra)
        m_Queue.GetNode(i++) = node;
    m_Queue.SetCounts(int32_t(m_Prepared.size()), int32_t(m_Extra.size()));
    return m_Queue;
}
