/*
 * Declares one parameterless function through which callers register the graphics internal calls.
 */
#pragma once

void RegisterGraphicsInternalCalls();
