#pragma once

#include "Runtime/ProceduralTextures/SubstanceTypes.h"

#include <set>
#include <vector>

namespace ProceduralKit
{
struct LinkerHandle;
}
class SubstanceSystem;

// Linking a batch of material states into one linked blob with an engine handle,
// and the generation pass of one state. Both run on the queue's processing thread.

void LinkSubstances(SubstanceSystem& system, const std::vector<ProceduralMaterialState*>& batch);
// Declares every output of the state to the linker; 0 or the linker's error code.
int ShuffleOutputs(ProceduralKit::LinkerHandle* handle, std::vector<ProceduralOutputInfo>& outputs,
                   std::vector<SubstanceInput>& inputs);
void MarkBatchFailed(const std::vector<ProceduralMaterialState*>& batch);
// Gives the record a private copy of the linked blob; when the memory cannot be
// had it logs "Could not allocate memory for Substance linked data", marks the
// batch failed and answers false.
bool CopyLinkedBlob(SubstanceLinkedData& linked, const void* blob, uint32_t size,
                    const std::vector<ProceduralMaterialState*>& batch);
// The linker's UID callback: works on the state being linked.
void OnLinkerUIDChanged(uint32_t kind, uint32_t oldIdentifier, uint32_t newIdentifier);

// True when the state needs nothing more (failed, restored from the cache, or a
// computation ran); false when nothing had to be computed.
bool RunGenerationPass(SubstanceSystem& system, ProceduralMaterialState& state, SubstanceOutputMap& generated);
void ApplySubstanceInputs(SubstanceSystem& system, ProceduralMaterialState& state, bool& changed, int pass,
                          std::set<uint32_t>& toCompute);
void ApplySubstanceOutputs(SubstanceSystem& system, ProceduralMaterialState& state, bool& changed, int pass,
                           std::set<uint32_t>& toCompute, const std::set<uint32_t>& restored);
