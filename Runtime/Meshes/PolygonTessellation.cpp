/*
 * Splits 2D contours into separate triangles with the GLU tessellator and collects them as a flat
 * list of corners. GLU reports back through callbacks, which reach the output and the error flag
 * through the state pointer passed at the start of the polygon.
 */
#include "Runtime/Meshes/PolygonTessellation.h"

#include <GL/glu.h>

#include <array>
#include <deque>

namespace
{
struct TessellationState
{
    std::deque<std::array<GLdouble, 3>> coordinates; // stable addresses for the tessellator
    std::vector<Vector2f>* corners = nullptr;        // three per triangle
    bool failed = false;
};

void GLAPIENTRY OnTessBegin(GLenum, void*) {}
void GLAPIENTRY OnTessEdgeFlag(GLboolean, void*) {} // its presence asks for separate triangles only
void GLAPIENTRY OnTessVertex(void* vertex, void* user)
{
    const auto* c = static_cast<const GLdouble*>(vertex);
    static_cast<TessellationState*>(user)->corners->push_back(Vector2f{float(c[0]), float(c[1])});
}
void GLAPIENTRY OnTessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user)
{
    auto* state = static_cast<TessellationState*>(user);
    // GLU asks for a new vertex where edges cross or points merge, and hands this pointer to the
    // vertex callback later, so the coordinates need storage that lasts until the polygon ends.
    state->coordinates.push_back({coords[0], coords[1], 0.0});
    *out = state->coordinates.back().data();
}
void GLAPIENTRY OnTessError(GLenum, void* user)
{
    static_cast<TessellationState*>(user)->failed = true;
}
} // namespace

bool TessellateContours(const std::vector<std::vector<Vector2f>>& contours, TessellationWinding winding,
                        std::vector<Vector2f>& corners)
{
    corners.clear();
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr)
        return false;
    TessellationState state;
    state.corners = &corners;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnTessBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnTessEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnTessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnTessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&OnTessError));
    // With the odd rule a contour nested inside another cuts a hole; with the non-zero rule it
    // stays filled if both run the same way round.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                    winding == TessellationWinding::kOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0.0, 0.0, 1.0); // 2D input in the z = 0 plane

    gluTessBeginPolygon(tess, &state);
    for (const std::vector<Vector2f>& contour : contours)
    {
        if (contour.empty())
            continue;
        gluTessBeginContour(tess);
        for (const Vector2f& p : contour)
        {
            state.coordinates.push_back({p.x, p.y, 0.0});
            // The first pointer is the position GLU reads, the second is what OnTessVertex gets
            // back; both name the same array.
            gluTessVertex(tess, state.coordinates.back().data(), state.coordinates.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // An error may come after some triangles were emitted, so partial output is dropped.
    if (state.failed)
        corners.clear();
    return !state.failed;
}
