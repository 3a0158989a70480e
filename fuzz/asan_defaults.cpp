// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// AddressSanitizer's settings for the fuzz targets, unless ASAN_OPTIONS says otherwise.
//
// Freed blocks wait in a quarantine before reuse so that a late use of one is caught. The default
// quarantine of 256 MB made up most of a worker's memory; a session frees its blocks within
// microseconds of making them and keeps no pointer from one session to the next, so 16 MB still
// holds every block of many sessions back.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}
