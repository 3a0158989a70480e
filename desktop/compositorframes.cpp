// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "compositorframes.h"

#include "qtwaylandconnection.h"

bool compositorDrawsFrames()
{
    return compositorOffers("zxdg_decoration_manager_v1");
}
