#pragma once

// Canvas batch building: the depth pass orders a canvas's draw records so that
// overlapping elements keep their hierarchy order while elements apart are grouped
// by material and texture; the batch pass cuts the ordered records into batches and
// draw calls with one property sheet each. Also the UI shader property names and
// the two default UI materials.

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/UI/CanvasTypes.h"

#include <cstdint>

class Material;
class ShaderPropertySheet;

namespace UI
{
// "_MainTex", "_AlphaTex", "_MainTex_TexelSize", "_TextureSampleAdd", "_UseClipRect",
// "_ClipRect" and the global "roved_GUIZTestMode"; registered once at start-up.
struct UIShaderPropertyNames
{
    FastPropertyName mainTex;
    FastPropertyName alphaTex;
    FastPropertyName mainTexTexelSize;
    FastPropertyName textureSampleAdd;
    FastPropertyName useClipRect;
    FastPropertyName clipRect;
    FastPropertyName guiZTestMode;
};
void InitUIShaderPropertyNames();
const UIShaderPropertyNames& GetUIShaderPropertyNames();

// The two records compared by their batch key: material, clip switch, main
// texture, alpha-only flag and, when clipping, clip rectangles within 1e-6.
bool IsSameBatchKey(const DrawRecord& a, const DrawRecord& b);

// Writes the records into the output in draw order. cellSize is raised to 1, and
// further so that the records' bounds span a bounded number of cells (the order does
// not depend on it). With a memo, the order of the last call is reused when the
// records' places, batch keys and flags are unchanged, and the memo keeps this one.
void ComputeDrawRecordDepths(const DrawRecord* records, int32_t count, DrawRecord* output, int32_t cellSize,
                             DepthOrderMemo* memo = nullptr);

// Fills the batch data's batches, draw calls and bounds and one transfer per record;
// tint (0..1 each) multiplies every record's colour. Counted references: each draw
// call's sheet; each valid transfer takes over its record's vertex data.
void BuildBatches(CanvasBatchData& batchData, DrawRecord* sortedRecords, VertexTransfer* transfers, int32_t count,
                  const ColorRGBAf& tint);

// A pooled sheet only the pool still holds, or a new one (count 1) added to it.
ShaderPropertySheet* AcquirePropertySheet(CanvasBatchData& batchData);
// Completes the pending fill command and releases the sheets, the buffers and the arrays.
void ResetBatchData(CanvasBatchData& batchData);

// The sRGB curve the colours of linear colour space go through.
float GammaToLinear(float value);

// The shared default UI materials, made on first use from "UI/Default" and
// "UI/DefaultETC1" (the error shader when missing) and kept for the run.
Material* GetDefaultCanvasMaterial();
Material* GetETC1SupportedCanvasMaterial();
// Forgets them (engine shutdown; they are destroyed with the other objects).
void ForgetDefaultCanvasMaterials();
} // namespace UI
