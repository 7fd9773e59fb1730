#pragma once

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Rendering/ForwardRenderLoop.h"
#include "Runtime/Rendering/RenderLoop.h"

#include <cstdint>
#include <deque>
#include <vector>

// A node queue filled by hand: every node gets its own material slots (custom
// queues, no shared data) and sits at a given point; extra nodes carry their
// queue in the layer field as custom-draw nodes.
class HandMadeNodes
{
public:
    struct NodeShape
    {
        Vector3f centre{0.0f, 0.0f, 0.0f};
        std::vector<int32_t> customQueues{-1};
        uint32_t flags = 0;
    };

    RenderNode& AddNode(const NodeShape& shape);
    RenderNode& AddExtraNode(int32_t renderQueue, RenderNode::RenderCallback draw);
    // Sizes the queue and copies the nodes in: prepared nodes first, then extras.
    RenderNodeQueue& Build();

private:
    std::vector<RenderNode> m_Prepared;
    std::vector<RenderNode> m_Extra;
    std::deque<std::vector<RenderNodeMaterial>> m_Materials;
    std::deque<std::vector<int32_t>> m_Subsets;
    RenderNodeQueue m_Queue;
};
