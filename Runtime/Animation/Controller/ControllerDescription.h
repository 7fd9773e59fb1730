#pragma once

#include "Runtime/Animation/vuzezuz/controller/ControllerConstant.h"
#include "Runtime/Animation/vuzezuz/memory/Allocator.h"

#include <cstdint>
#include <string>
#include <vector>

// A controller written as text, one statement a line ('#' starts a comment):
//
//   layer <name> [weight W] [additive] [ik]       starts a layer (the first is "Base");
//                                                  ik: scripts get its IK pass
//   parameter <float|int|bool|trigger> <name> [default]
//   state <name> clip <clip> [options]
//   state <name> blend1d <param> <clip>@<threshold>... [options]
//   state <name> directional <paramX> <paramY> <clip>@<x>,<y>... [options]
//   state <name> direct [normalize] <clip>@<param>... [options]
//       options: default (the layer's first state), speed S, speed-parameter P,
//                mirror, ik-feet (the feet follow their IK goals), cycle C,
//                keep (hold the last pose where nothing animates), tag T
//   transition <from|any> -> <to> [exit E] [duration D] [normalized] [offset O]
//       [interrupt 0-4] [ordered] [self] [when <condition> [and <condition>]...]
//       conditions: P (set), !P (clear), P > V, P < V, P == V, P != V
//   behaviour <state> <index>                      the controller's StateMachineBehaviour
//                                                  <index> gets the state's messages
//
// Durations are seconds unless "normalized". Clips are named by the controller's
// clip list; a blend tree's clip index is the clip's place in that list.

class ControllerArena : public vuzezuz::memory::Allocator
{
public:
    ControllerArena() : m_Memory(kMemAnimation) {}
    ~ControllerArena();
    ControllerArena(const ControllerArena&) = delete;
    ControllerArena& operator=(const ControllerArena&) = delete;
    void* Allocate(uint64_t size, uint64_t alignment) override;
    // Blocks live as long as the arena.
    void Deallocate(void*) override {}
    void Clear();

private:
    vuzezuz::memory::VuzezuzAllocator m_Memory;
    std::vector<void*> m_Blocks;
};

// The names the builder gives: states, layers and parameters by CRC-32 of their
// names; a state's path hash is that of "<layer>.<state>".
struct DescribedController
{
    ControllerArena arena;
    vuzezuz::ControllerConstant* constant = nullptr;
    std::vector<std::string> layerNames;
    std::vector<std::vector<std::string>> stateNames; // per state machine
    // Behaviours attached to states: by the state's full-path hash and layer.
    struct BehaviourAttachment
    {
        uint32_t fullPathHash = 0;
        int32_t layer = 0;
        uint32_t index = 0;
        int line = 0;
    };
    std::vector<BehaviourAttachment> behaviours;
};

uint32_t HashControllerName(const std::string& name);

// Builds the constant; on bad text builds nothing and answers false with an error
// naming the line.
bool BuildControllerFromDescription(const std::string& text, const std::vector<std::string>& clipNames,
                                    DescribedController& out, std::string& error);
