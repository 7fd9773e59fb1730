#include "Tools/SampleData/SampleBundle.h"

// roved-sample-data <bundle folder>: writes the sample application the player
// runs (see SampleBundle.h); run the player with --bundle <bundle folder>.
int main(int argc, char** argv)
{
    return RunBundleWriterTool(argc, argv, &WriteSampleBundle);
}
