/*
 * Builds a small model from lists of ids by filling a ModelShape and passing it to the fixture's
 * Load.
 */
#include "Tests/Game/Marot2DFramework/FrameworkTestSupport.h"

#include <vector>

namespace Marot2DTests
{
Marot2D::Marot2DModelBase* FrameworkTest::ModelWith(std::initializer_list<const char*> params,
                                                    std::initializer_list<const char*> parts)
{
    marot2d::ModelShape shape;
    for (const char* id : params)
        shape.params.push_back({id, -100, 100, 0});
    // A model has at least one part.
    std::vector<const char*> partIds(parts);
    // An empty list gets one part named "Part", so tests that care only about parameters can leave
    // the second argument out.
    if (partIds.empty())
        partIds.push_back("Part");
    for (const char* id : partIds)
    {
        marot2d::PartShape part;
        part.id = id;
        shape.parts.push_back(part);
    }
    return Load(shape);
}
} // namespace Marot2DTests
