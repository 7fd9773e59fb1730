#include "Managed/Engine/Math/Matrix4x4.h"

#include "Managed/Engine/Math/ValueText.h"

using namespace ri2var;

namespace RovedEngine
{
namespace
{
[[noreturn]] void RaiseInvalidMatrixIndex()
{
    Throw<System::IndexOutOfRangeException>("Invalid matrix index!");
}
} // namespace

float Matrix4x4::get_Item(int32_t row, int32_t column)
{
    if (uint32_t(row) >= 4u || uint32_t(column) >= 4u)
        RaiseInvalidMatrixIndex();
    return Element(row, column);
}

float Matrix4x4::get_Item(int32_t index)
{
    if (uint32_t(index) >= 16u)
        RaiseInvalidMatrixIndex();
    return (&m00)[index];
}

void Matrix4x4::set_Item(int32_t index, float value)
{
    if (uint32_t(index) >= 16u)
        RaiseInvalidMatrixIndex();
    (&m00)[index] = value;
}

Vector4 Matrix4x4::GetColumn(int32_t index)
{
    // Checked before the element index is formed, which a huge column would overflow.
    if (uint32_t(index) >= 4u)
        RaiseInvalidMatrixIndex();
    return Vector4{get_Item(index * 4), get_Item(index * 4 + 1), get_Item(index * 4 + 2), get_Item(index * 4 + 3)};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 v)
{
    const Vector3 transformed = MultiplyPoint3x4(v);
    const float w = 1.0f / (m33 + ((m30 * v.x + m31 * v.y) + m32 * v.z));
    return Vector3{transformed.x * w, transformed.y * w, transformed.z * w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 v)
{
    return Vector3{m03 + ((m00 * v.x + m01 * v.y) + m02 * v.z), m13 + ((m10 * v.x + m11 * v.y) + m12 * v.z),
                   m23 + ((m20 * v.x + m21 * v.y) + m22 * v.z)};
}

Matrix4x4 Matrix4x4::op_Multiply(Matrix4x4 a, Matrix4x4 b)
{
    Matrix4x4 result{};
    for (int32_t column = 0; column < 4; ++column)
    {
        for (int32_t row = 0; row < 4; ++row)
        {
            result.Element(row, column) = ((a.Element(row, 0) * b.Element(0, column) +
                                            a.Element(row, 1) * b.Element(1, column)) +
                                           a.Element(row, 2) * b.Element(2, column)) +
                                          a.Element(row, 3) * b.Element(3, column);
        }
    }
    return result;
}

Matrix4x4 Matrix4x4::get_identity()
{
    Matrix4x4 result{};
    result.m00 = 1.0f;
    result.m11 = 1.0f;
    result.m22 = 1.0f;
    result.m33 = 1.0f;
    return result;
}

int32_t Matrix4x4::GetHashCode()
{
    return Column(0).GetHashCode() ^ (Column(1).GetHashCode() << 2) ^ (Column(2).GetHashCode() >> 2) ^
           (Column(3).GetHashCode() >> 1);
}

bool Matrix4x4::Equals(System::Object* other)
{
    if (other == nullptr || ObjectGetClass(other) != ClassOf<Matrix4x4>())
        return false;
    const Matrix4x4 matrix = Unbox<Matrix4x4>(other);
    for (int32_t column = 0; column < 4; ++column)
    {
        if (!Column(column).EqualsExactly(matrix.Column(column)))
            return false;
    }
    return true;
}

System::String* Matrix4x4::ToString()
{
    return FormatValueText("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                           "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                           {Box(m00), Box(m01), Box(m02), Box(m03), Box(m10), Box(m11), Box(m12), Box(m13), Box(m20),
                            Box(m21), Box(m22), Box(m23), Box(m30), Box(m31), Box(m32), Box(m33)});
}

void Matrix4x4::Describe(ClassBuilder<Matrix4x4>& c)
{
    using Self = Matrix4x4;
    c.Name("RovedEngine", "Matrix4x4")
        .Serializable()
        .RI2VAR_FIELD(m00)
        .RI2VAR_FIELD(m10)
        .RI2VAR_FIELD(m20)
        .RI2VAR_FIELD(m30)
        .RI2VAR_FIELD(m01)
        .RI2VAR_FIELD(m11)
        .RI2VAR_FIELD(m21)
        .RI2VAR_FIELD(m31)
        .RI2VAR_FIELD(m02)
        .RI2VAR_FIELD(m12)
        .RI2VAR_FIELD(m22)
        .RI2VAR_FIELD(m32)
        .RI2VAR_FIELD(m03)
        .RI2VAR_FIELD(m13)
        .RI2VAR_FIELD(m23)
        .RI2VAR_FIELD(m33)
        .RI2VAR_OVERLOAD(get_Item, float(int32_t, int32_t))
        .RI2VAR_OVERLOAD(get_Item, float(int32_t))
        .RI2VAR_METHOD(set_Item)
        .RI2VAR_METHOD(GetColumn)
        .RI2VAR_METHOD(MultiplyPoint)
        .RI2VAR_METHOD(MultiplyPoint3x4)
        .RI2VAR_METHOD(op_Multiply)
        .RI2VAR_METHOD(get_identity)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(ToString);
}
} // namespace RovedEngine
