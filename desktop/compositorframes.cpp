#include "compositorframes.h"

#include <cstdint>
#include <cstring>

#include <QGuiApplication>
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <qpa/qplatformnativeinterface.h>
#endif

#include <wayland-client.h>

#include "qtplatform.h"

namespace {

// The connection Qt opened; null off Wayland. Qt 6.4 gives it out only through its private
// platform header.
wl_display *qtWaylandDisplay()
{
    if (!onWayland())
        return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const auto *wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    return wayland ? wayland->display() : nullptr;
#else
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"))
                  : nullptr;
#endif
}

struct Globals {
    bool decorationManager = false;
};

void registryGlobal(void *data, wl_registry *, std::uint32_t, const char *interface, std::uint32_t)
{
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        static_cast<Globals *>(data)->decorationManager = true;
}

void registryGlobalRemove(void *, wl_registry *, std::uint32_t) { }

const wl_registry_listener registryListener {registryGlobal, registryGlobalRemove};

// The compositor's globals, listed on a queue of this function's own so that Qt's dispatch of its
// own events is not disturbed.
Globals compositorGlobals(wl_display *display)
{
    Globals globals;
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    wl_registry *registry = wl_display_get_registry(wrapper);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
    return globals;
}

} // namespace

bool compositorDrawsFrames()
{
    static const bool draws = [] {
        wl_display *display = qtWaylandDisplay();
        return display && compositorGlobals(display).decorationManager;
    }();
    return draws;
}
