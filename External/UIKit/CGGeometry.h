#pragma once

// Points, sizes and rectangles in points (the platform's geometry types).
using CGFloat = double;

struct CGPoint
{
    CGFloat x = 0;
    CGFloat y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize
{
    CGFloat width = 0;
    CGFloat height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect
{
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

// An affine transform of the plane: x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform
{
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return CGRect{{x, y}, {width, height}};
}

// Half-open on the far edges, like the platform's test.
inline bool CGRectContainsPoint(const CGRect& rect, CGPoint point)
{
    return point.x >= rect.origin.x && point.y >= rect.origin.y && point.x < rect.origin.x + rect.size.width &&
           point.y < rect.origin.y + rect.size.height;
}
