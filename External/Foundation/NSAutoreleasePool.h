#pragma once

#include "External/Foundation/NSClassRegistry.h"

// The platform runtime's autorelease pools. An object handed to objc_autorelease
// belongs to the innermost pool open on its thread and is deleted when that pool
// is popped; pools nest per thread and are popped in the reverse order of their
// pushes. An object autoreleased with no pool open on its thread is deleted at
// once, with an error: nothing would ever release it.

// Opens a pool on this thread; the token closes it.
void* objc_autoreleasePoolPush();
// Deletes what was autoreleased on this thread since the pool's push (pools
// pushed after it and not yet popped go with it), newest first.
void objc_autoreleasePoolPop(void* pool);
// Hands the object to the innermost pool; returns it.
NSObject* objc_autorelease(NSObject* object);
// How many autoreleased objects this thread's open pools hold.
size_t AutoreleasedObjectCount();

// Runs function(argument) inside a pool of its own.
void RunInAutoreleasePool(void (*function)(void*), void* argument);
