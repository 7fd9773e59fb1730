#pragma once

#include <cstdint>
#include <vector>

class GLApiTable;

// The last values a program's plain uniforms received, so that a value sent
// again unchanged costs no GL call. Starts NaN-filled: every uniform goes out
// on its first use. Offsets are in 32-bit words.
class UniformValueCacheGLES
{
public:
    explicit UniformValueCacheGLES(size_t words);
    uint32_t* At(int32_t offset) { return m_Words.data() + offset; }
    size_t Size() const { return m_Words.size(); }

private:
    std::vector<uint32_t> m_Words;
};

// What one reflected uniform is: its location and cache offset, base type
// (0 float, 1 int, 2 bool, 5 unsigned), components per element (rows) and,
// for matrices, columns with flags (bit 0 matrix, bit 1 sent as an array of
// column vectors).
struct UniformDescGLES
{
    int32_t location = -1;
    int32_t cacheOffset = 0;
    int32_t baseType = 0;
    int32_t rows = 1;
    int32_t columns = 1;
    uint32_t flags = 0;
};

// n scalars (4 bytes each) or n vectors (16 bytes each: rows used) as the
// value buffer holds them; integers arrive as floats and are truncated.
void UploadScalarValue(GLApiTable& gl, UniformValueCacheGLES& cache, const UniformDescGLES& desc, const float* data,
                       int32_t count);
void UploadVectorValue(GLApiTable& gl, UniformValueCacheGLES& cache, const UniformDescGLES& desc, const float* data,
                       int32_t count);
// n column-major 4 x 4 matrices (64 bytes each); never compared.
void UploadMatrixValue(GLApiTable& gl, const UniformDescGLES& desc, const float* data, int32_t count);
