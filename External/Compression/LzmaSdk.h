#pragma once

// The LZMA SDK as Debian's lzma-dev installs it. Its Types.h defines the macros
// True and False: include this only in the few sources that talk to the SDK.
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>
