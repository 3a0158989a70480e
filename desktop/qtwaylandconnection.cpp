// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "qtwaylandconnection.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QtGlobal>
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
#include <qpa/qplatformnativeinterface.h>
#endif

#include <wayland-client.h>

#include "qtplatform.h"

namespace {

void registryGlobal(void *data, wl_registry *, std::uint32_t, const char *interface, std::uint32_t)
{
    static_cast<std::vector<std::string> *>(data)->emplace_back(interface);
}

void registryGlobalRemove(void *, wl_registry *, std::uint32_t) { }

const wl_registry_listener registryListener {registryGlobal, registryGlobalRemove};

// The compositor's globals, listed on a queue of this function's own so that Qt's dispatch of its
// own events is not disturbed.
std::vector<std::string> compositorGlobals(wl_display *display)
{
    std::vector<std::string> interfaces;
    wl_event_queue *queue = wl_display_create_queue(display);
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    wl_registry *registry = wl_display_get_registry(wrapper);
    wl_registry_add_listener(registry, &registryListener, &interfaces);
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
    return interfaces;
}

} // namespace

wl_display *qtWaylandDisplay()
{
    if (!onWayland())
        return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const auto *wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    return wayland ? wayland->display() : nullptr;
#else
    // Qt 6.4 gives its connection out only through its private platform header.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"))
                  : nullptr;
#endif
}

bool compositorOffers(const char *interface)
{
    static const std::vector<std::string> globals = [] {
        wl_display *display = qtWaylandDisplay();
        return display ? compositorGlobals(display) : std::vector<std::string> {};
    }();
    return std::find(globals.begin(), globals.end(), interface) != globals.end();
}

std::optional<std::uint32_t> qtWaylandInputMark()
{
    if (!onWayland())
        return std::nullopt;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const auto *wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    if (!wayland)
        return std::nullopt;
    // The serial of the latest press: releases and pointer entries do not move it, so it may
    // stand while Qt's own serial has moved on, never the other way round.
    return wayland->lastInputSerial();
#else
    // Qt 6.4 gives out the very serial it names in a claim, through its private platform header,
    // and reads it off its first seat without asking whether there is one.
    if (!compositorOffers("wl_seat"))
        return std::nullopt;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native)
        return std::nullopt;
    return static_cast<std::uint32_t>(
        reinterpret_cast<quintptr>(native->nativeResourceForIntegration("serial")));
#endif
}
