#include "Managed/Engine/SceneManager.h"

using namespace ri2var;

namespace RovedEngine::SceneManagement
{
void Scene::Describe(ClassBuilder<Scene>& c)
{
    using Self = Scene;
    c.Name("RovedEngine.SceneManagement", "Scene").RI2VAR_FIELD(handle, kFieldPrivate);
}
} // namespace RovedEngine::SceneManagement
