#include "compositorframes.h"

#include "qtwaylandconnection.h"

bool compositorDrawsFrames()
{
    return compositorOffers("zxdg_decoration_manager_v1");
}
