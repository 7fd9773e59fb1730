#pragma once

#include <cstdint>

// The names of the shader parameters the graphics device supplies itself. Each of
// the vector, matrix and texture groups maps exact names (aliases and array names
// included) to an index in its group; shader property names that hit one of them
// get reserved IDs instead of registered ones. The per-object matrices only serve
// GPU program parameter binding. The tables are constant data, sorted at compile
// time, so they need no set-up and may be read from any thread.

constexpr int kBuiltinPerObjectMatrixParamCount = 6;
constexpr int kBuiltinVectorParamCount = 123;
constexpr int kBuiltinMatrixParamCount = 19;
constexpr int kBuiltinTexEnvParamCount = 25;

// True with the group index for an exact name (byte-wise comparison).
bool IsBuiltinPerObjectMatrixParam(const char* name, int32_t* index);
bool IsBuiltinVectorParam(const char* name, int32_t* index);
bool IsBuiltinMatrixParam(const char* name, int32_t* index);
bool IsBuiltinTexEnvParam(const char* name, int32_t* index);

// The first name of an index (never an alias or an array name); null for an index
// outside the group.
const char* GetBuiltinPerObjectMatrixParamName(int32_t index);
const char* GetBuiltinVectorParamName(int32_t index);
const char* GetBuiltinMatrixParamName(int32_t index);
const char* GetBuiltinTexEnvParamName(int32_t index);

// The element count of the array that starts at an index; 1 for every other index.
uint16_t GetBuiltinVectorParamArraySize(int32_t index);
uint16_t GetBuiltinMatrixParamArraySize(int32_t index);
