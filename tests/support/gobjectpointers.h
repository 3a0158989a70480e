// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>

#include <glib-object.h>

// Owners for what the AT-SPI client library hands out: GObjects, and strings and structs that
// are the caller's to free.
struct GObjectUnref {
    void operator()(void *object) const { g_object_unref(object); }
};
template<typename T> using GObjectPointer = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(void *pointer) const { g_free(pointer); }
};
