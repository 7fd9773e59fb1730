/*
 * Sends shader uniform values to GL and skips scalar and vector uploads whose value is already in
 * the cache. Scalars and vectors go through ChangedAndStored, which compares with the cached
 * words, stores new ones and says whether to call GL; matrices bypass the cache. The base type
 * then selects the float or the integer call. The cache has to mirror what GL holds, so a uniform
 * set by another route would leave it stale.
 */
#include "Runtime/GfxDeviceGLES/UniformUploadGLES.h"

#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include <cmath>
#include <cstring>
#include <limits>

// Starting from a NaN pattern instead of zeros lets a first upload of 0 count as a change and
// reach GL.
UniformValueCacheGLES::UniformValueCacheGLES(size_t words)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nanWord = 0;
    std::memcpy(&nanWord, &nan, sizeof(nanWord));
    m_Words.assign(words, nanWord);
}

namespace uniformupload_gles
{
// Up to 64 components are compared with what the cache holds; equal values
// send nothing, others are stored and sent.
bool ChangedAndStored(UniformValueCacheGLES& cache, int32_t offset, const void* words, size_t count)
{
    // An entry that does not fit in the cache is sent every time and not stored. With 16 words,
    // offset 12 takes 4 components but not 5.
    if (offset < 0 || size_t(offset) + count > cache.Size())
        return true;
    uint32_t* cached = cache.At(offset);
    const size_t bytes = count * sizeof(uint32_t);
    // The comparison is bitwise, so 0.0 and -0.0 differ. Longer arrays skip it but are still
    // stored, which keeps later, shorter comparisons correct.
    if (count <= 64 && std::memcmp(cached, words, bytes) == 0)
        return false;
    std::memcpy(cached, words, bytes);
    return true;
}

bool IsIntegerType(int32_t baseType)
{
    return baseType == 1 || baseType == 2 || baseType == 5;
}
} // namespace uniformupload_gles

void UploadScalarValue(GLApiTable& gl, UniformValueCacheGLES& cache, const UniformDescGLES& desc, const float* data,
                       int32_t count)
{
    if (count <= 0)
        return;
    if (!uniformupload_gles::IsIntegerType(desc.baseType))
    {
        if (uniformupload_gles::ChangedAndStored(cache, desc.cacheOffset, data, size_t(count)))
            gl.glUniform1fv(desc.location, count, data);
        return;
    }
    // The compare is on the floats as given; GL gets them truncated toward zero.
    if (!uniformupload_gles::ChangedAndStored(cache, desc.cacheOffset, data, size_t(count)))
        return;
    // Since the cache holds the untruncated floats, going from 1.2 to 1.7 sends the integer 1
    // again.
    std::vector<GLint> ints(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        ints[size_t(i)] = GLint(std::trunc(data[i]));
    gl.glUniform1iv(desc.location, count, ints.data());
}

void UploadVectorValue(GLApiTable& gl, UniformValueCacheGLES& cache, const UniformDescGLES& desc, const float* data,
                       int32_t count)
{
    const int32_t rows = desc.rows;
    if (count <= 0 || rows < 2 || rows > 4)
        return;
    const size_t components = size_t(count) * size_t(rows);
    if (!uniformupload_gles::IsIntegerType(desc.baseType))
    {
        // Elements are 16 bytes apart; vec2 and vec3 are packed tightly for GL.
        std::vector<float> packed;
        // Four-component data is used in place. The packed buffer is declared outside the branch
        // because values may point into it until the GL call.
        const float* values = data;
        if (rows != 4)
        {
            packed.resize(components);
            // With rows = 3, element 1 is read from data + 4 and written to packed[3].
            for (int32_t i = 0; i < count; ++i)
                std::memcpy(&packed[size_t(i * rows)], data + i * 4, size_t(rows) * sizeof(float));
            values = packed.data();
        }
        if (!uniformupload_gles::ChangedAndStored(cache, desc.cacheOffset, values, components))
            return;
        if (rows == 2)
            gl.glUniform2fv(desc.location, count, values);
        else if (rows == 3)
            gl.glUniform3fv(desc.location, count, values);
        else
            gl.glUniform4fv(desc.location, count, values);
        return;
    }
    std::vector<GLint> ints(components);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t r = 0; r < rows; ++r)
            ints[size_t(i * rows + r)] = GLint(std::trunc(data[i * 4 + r]));
    // Here the cache holds the converted integers, unlike in the scalar case, so a change from 1.2
    // to 1.7 sends nothing.
    if (!uniformupload_gles::ChangedAndStored(cache, desc.cacheOffset, ints.data(), components))
        return;
    if (rows == 2)
        gl.glUniform2iv(desc.location, count, ints.data());
    else if (rows == 3)
        gl.glUniform3iv(desc.location, count, ints.data());
    else
        gl.glUniform4iv(desc.location, count, ints.data());
}

// Handles 4 x 4 and 3 x 3 matrices and ignores other shapes. The input always has 16 floats per
// matrix.
void UploadMatrixValue(GLApiTable& gl, const UniformDescGLES& desc, const float* data, int32_t count)
{
    if (count <= 0)
        return;
    // Some uniforms take their matrix as an array of column vectors, so the element count is
    // multiplied by the number of columns.
    const bool asVectors = (desc.flags & 2) != 0;
    if (desc.columns == 4 && desc.rows == 4)
    {
        if (asVectors)
            gl.glUniform4fv(desc.location, 4 * count, data);
        else
            gl.glUniformMatrix4fv(desc.location, count, GL_FALSE, data);
        return;
    }
    if (desc.columns == 3 && desc.rows == 3)
    {
        // Each 4 x 4 element reduced to its upper-left 3 x 3, column-major.
        std::vector<float> reduced(size_t(count) * 9);
        // For m = 1, c = 2, r = 1, data[25] goes to reduced[16]; the fourth row and column are
        // dropped.
        for (int32_t m = 0; m < count; ++m)
            for (int32_t c = 0; c < 3; ++c)
                for (int32_t r = 0; r < 3; ++r)
                    reduced[size_t(m * 9 + c * 3 + r)] = data[m * 16 + c * 4 + r];
        if (asVectors)
            gl.glUniform3fv(desc.location, 3 * count, reduced.data());
        else
            gl.glUniformMatrix3fv(desc.location, count, GL_FALSE, reduced.data());
    }
}
