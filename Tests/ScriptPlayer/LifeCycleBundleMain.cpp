#include "Tests/ScriptPlayer/LifeCycleBundle.h"
#include "Tools/SampleData/SampleBundle.h"

// roved-lifecycle-bundle <bundle folder>: writes the life-cycle fixture scene
// (see LifeCycleBundle.h) for the script player.
int main(int argc, char** argv)
{
    return RunBundleWriterTool(argc, argv, &WriteLifeCycleBundle);
}
