#pragma once
// Whether this build may start threads. The browser build runs on the page's one thread (a page
// served without cross-origin isolation has no shared memory), so each piece that would hand work
// to a thread of its own does it on the frame loop there instead, a slice each frame.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define PIMBO_THREADS 0
#else
#define PIMBO_THREADS 1
#endif
