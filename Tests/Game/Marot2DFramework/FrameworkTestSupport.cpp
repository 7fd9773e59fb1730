#include "Tests/Game/Marot2DFramework/FrameworkTestSupport.h"

namespace Marot2DTests
{
Marot2D::Marot2DModelBase* FrameworkTest::ModelWith(std::initializer_list<const char*> params,
                                                    std::initializer_list<const char*> parts)
{
    marot2d::ModelShape shape;
    for (const char* id : params)
        shape.params.push_back({id, -100, 100, 0});
    for (const char* id : parts)
    {
        marot2d::PartShape part;
        part.id = id;
        shape.parts.push_back(part);
    }
    if (shape.parts.empty())
        shape.parts.push_back(marot2d::PartShape{"Part"});
    return Load(shape);
}
} // namespace Marot2DTests
