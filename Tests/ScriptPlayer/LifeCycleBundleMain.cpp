#include "Tests/ScriptPlayer/LifeCycleBundle.h"
#include "Tools/SampleData/SampleBundle.h"

#include <cstring>

// roved-lifecycle-bundle [--movie] <bundle folder>: writes the life-cycle
// fixture scene, or the movie one (see LifeCycleBundle.h), for the script player.
int main(int argc, char** argv)
{
    const BundleWriterUsage usage{"[--movie] ", "  --movie            the movie scene instead of the life-cycle one\n"};
    if (argc > 1 && std::strcmp(argv[1], "--movie") == 0)
    {
        argv[1] = argv[0];
        return RunBundleWriterTool(argc - 1, argv + 1, &WriteMovieBundle, usage);
    }
    return RunBundleWriterTool(argc, argv, &WriteLifeCycleBundle, usage);
}
