// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

// A pasted megabyte passes through buffers of several megabytes. Left to itself, glibc raises its
// mmap threshold when the first of them is freed and from then on carves them out of the heap,
// where the small allocations made meanwhile pin them and the heap never shrinks back. A fixed
// threshold hands every large buffer back to the system as soon as it is freed.
inline void returnLargeBuffersToTheSystem()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// The start frees what only it needed (the splash and its picture, the look-ups of fonts, icons and
// translations), but the freed pieces lie between allocations that live on, where glibc keeps
// them. Called once the main window has taken over, it gives them back.
inline void returnFreedMemoryToTheSystem()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
