// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "platformrefusal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "xcbcore.h"

namespace {

// Qt's context only points to its strings; these are literals that live as long as the program.
struct HeldMessage {
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};

const char *g_programName = "";
int g_stderr = -1;
QtMessageHandler g_previousHandler = nullptr;
QList<HeldMessage> *g_held = nullptr;

QString environment(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// The platforms Qt 6 tries, in its order: those QT_QPA_PLATFORM names; otherwise X alone in an X
// session, and Wayland first, then X, in a Wayland session or wherever a compositor is named.
QStringList platformsTried()
{
    const QString named = environment("QT_QPA_PLATFORM");
    if (!named.isEmpty()) {
        // Each entry is a plugin's key with its options after a colon: "linuxfb:fb=/dev/fb1".
        QStringList platforms;
        const QStringList entries = named.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &entry : entries)
            platforms << entry.section(QLatin1Char(':'), 0, 0);
        return platforms;
    }
    const QString session = environment("XDG_SESSION_TYPE");
    if (session != QLatin1String("x11")
        && (session == QLatin1String("wayland") || !environment("WAYLAND_DISPLAY").isEmpty()))
        return {QStringLiteral("wayland"), QStringLiteral("xcb")};
    return {QStringLiteral("xcb")};
}

// The platform plugins installed, by the keys their metadata names.
QStringList platformsInstalled()
{
    QStringList keys;
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    const QStringList files = folder.entryList({QStringLiteral("*.so")}, QDir::Files);
    for (const QString &file : files) {
        const QJsonObject metaData = QPluginLoader(folder.filePath(file)).metaData();
        const QJsonArray pluginKeys = metaData.value(QLatin1String("MetaData"))
                                          .toObject()
                                          .value(QLatin1String("Keys"))
                                          .toArray();
        for (const QJsonValue &key : pluginKeys)
            keys << key.toString();
    }
    keys.sort();
    return keys;
}

bool isWayland(const QString &platform)
{
    return platform.startsWith(QLatin1String("wayland"));
}

// Whether a client gets in: the X server lets it connect and authorise.
bool xServerReachable(const QString &display)
{
    const XcbConnection connection(xcb_connect(display.toLocal8Bit().constData(), nullptr));
    return !xcb_connection_has_error(connection.get());
}

// Whether a compositor listens on the socket WAYLAND_DISPLAY names, as libwayland finds it.
bool compositorReachable(const QString &name)
{
    const QString path = name.startsWith(QLatin1Char('/'))
        ? name
        : environment("XDG_RUNTIME_DIR") + QLatin1Char('/') + name;
    if (!name.startsWith(QLatin1Char('/')) && environment("XDG_RUNTIME_DIR").isEmpty())
        return false;
    const QByteArray encoded = path.toLocal8Bit();
    sockaddr_un address {};
    if (static_cast<std::size_t>(encoded.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool reached =
        ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(socket);
    return reached;
}

// The compositor libwayland tries, named as the user would look for it: the default's name says
// that it is one, and a name looked for in no runtime folder says so.
QString compositorTried(const QString &name)
{
    QStringList notes;
    if (environment("WAYLAND_DISPLAY").isEmpty())
        notes << QStringLiteral("the default, as WAYLAND_DISPLAY is not set");
    if (!name.startsWith(QLatin1Char('/')) && environment("XDG_RUNTIME_DIR").isEmpty())
        notes << QStringLiteral("looked for in XDG_RUNTIME_DIR, which is not set");
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    return notes.isEmpty()
        ? quoted
        : QStringLiteral("%1 (%2)").arg(quoted, notes.join(QStringLiteral("; ")));
}

QString compositorName()
{
    const QString wayland = environment("WAYLAND_DISPLAY");
    return wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland;
}

// Why no platform could start, from what the program finds out itself: which platforms Qt was to
// try, which are installed, and whether their display servers can be reached.
QString refusal()
{
    const QString display = environment("DISPLAY");
    const QStringList tried = platformsTried();
    const QStringList installed = platformsInstalled();

    for (const QString &platform : tried)
        if (!installed.contains(platform))
            return QStringLiteral("Qt has no platform plugin \"%1\"; unset QT_QPA_PLATFORM or set "
                                  "it to one of: %2")
                .arg(platform, installed.join(QStringLiteral(", ")));
    const bool waylandTried = std::ranges::any_of(tried, isWayland);
    if (!waylandTried && display.isEmpty() && environment("WAYLAND_DISPLAY").isEmpty())
        return QStringLiteral("no display to open a window on; set DISPLAY or WAYLAND_DISPLAY, or "
                              "run it under xvfb-run");
    const QString compositor = compositorName();
    const bool waylandFailed = waylandTried && !compositorReachable(compositor);
    const bool xTried = tried.contains(QStringLiteral("xcb"));
    const bool xFailed = xTried && !display.isEmpty() && !xServerReachable(display);
    // A Wayland session with neither variable set: Qt tried the default compositor, then X with
    // no display to name.
    if (waylandFailed && xTried && display.isEmpty() && environment("WAYLAND_DISPLAY").isEmpty())
        return QStringLiteral("cannot connect to the Wayland compositor %1, and DISPLAY is not "
                              "set; check that the compositor is running, set WAYLAND_DISPLAY "
                              "or DISPLAY, or run it under xvfb-run")
            .arg(compositorTried(compositor));
    if (waylandFailed && xFailed)
        return QStringLiteral("cannot connect to the Wayland compositor %1 nor open the X "
                              "display \"%2\"; check that one of them is running and "
                              "WAYLAND_DISPLAY or DISPLAY names it, or run it under xvfb-run")
            .arg(compositorTried(compositor), display);
    // Qt tries X also without DISPLAY; then Wayland was the only way in.
    if (waylandFailed)
        return QStringLiteral("cannot connect to the Wayland compositor %1; check that it is "
                              "running and WAYLAND_DISPLAY names it, or run it under xvfb-run")
            .arg(compositorTried(compositor));
    if (xFailed)
        return QStringLiteral("cannot open the X display \"%1\"; check that its X server is "
                              "running, that DISPLAY names it and that XAUTHORITY lets you in, or "
                              "run it under xvfb-run")
            .arg(display);
    return QStringLiteral("Qt could not open a display (platform \"%1\"); set DISPLAY or "
                          "WAYLAND_DISPLAY, or run it under xvfb-run")
        .arg(tried.join(QStringLiteral(", ")));
}

// Where Qt fell back from a Wayland compositor it could not reach to the next platform, its
// attempt leaves two messages that only say so ("Failed to create wl_display", a critical message
// from Qt 6.4.2 and a warning from Qt 6.8.2 and 6.11.2, and the plugin loader's note that the
// plugin "could not load"). The start went well: both are dropped, and nothing else is. A user who
// follows the plugin loading (QT_LOGGING_RULES) gets them.
// Shown by tests/program/waylandfallback_test.sh.
bool isNoteOfFallbackFromWayland(const HeldMessage &message)
{
    if (QLoggingCategory("qt.qpa.plugin").isDebugEnabled())
        return false;
    if (message.type == QtCriticalMsg || message.type == QtWarningMsg)
        return message.text.startsWith(QLatin1String("Failed to create wl_display"));
    return message.type == QtInfoMsg && qstrcmp(message.category, "qt.qpa.plugin") == 0
        && std::ranges::any_of(platformsTried(), [&](const QString &platform) {
               return isWayland(platform)
                   && message.text.startsWith(
                       QStringLiteral("Could not load the Qt platform plugin \"%1\"")
                           .arg(platform));
           });
}

// Whether Qt came up on another platform after a Wayland compositor it could not reach.
bool fellBackFromWayland()
{
    const QStringList tried = platformsTried();
    const auto started = std::ranges::find(tried, QGuiApplication::platformName());
    return started != tried.end() && !isWayland(*started)
        && std::any_of(tried.begin(), started, isWayland) && !compositorReachable(compositorName());
}

[[noreturn]] void refuse(const QString &why)
{
    const QByteArray line = QByteArray(g_programName) + ": " + why.toLocal8Bit() + '\n';
    [[maybe_unused]] const ssize_t written = ::write(g_stderr, line.constData(), line.size());
    // Not abort(): the user did nothing wrong that a core file would help with.
    std::_Exit(1);
}

void holdMessage(const QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        g_held->append(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // Qt's own words are not read: they change between versions.
    Q_UNUSED(text);
    refuse(refusal());
}

} // namespace

PlatformRefusal::PlatformRefusal(const char *programName)
{
    g_programName = programName;
    g_held = new QList<HeldMessage>;
    g_previousHandler = qInstallMessageHandler(holdMessage);
    // The display libraries write their own complaints straight to the standard error (Wayland's
    // about XDG_RUNTIME_DIR, for one); the refusal line says it all.
    std::fflush(stderr);
    g_stderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (g_stderr >= 0 && null >= 0)
        ::dup2(null, STDERR_FILENO);
    if (null >= 0)
        ::close(null);
    if (g_stderr < 0)
        g_stderr = STDERR_FILENO;
}

void PlatformRefusal::requireScreen() const
{
    // A platform that started without a screen (linuxfb on a device that is not there) would
    // end the program at its first window.
    if (QGuiApplication::screens().isEmpty())
        refuse(QStringLiteral("Qt's platform \"%1\" found no screen to show a window on; check "
                              "what QT_QPA_PLATFORM names, or unset it")
                   .arg(QGuiApplication::platformName()));
}

PlatformRefusal::~PlatformRefusal()
{
    std::fflush(stderr);
    if (g_stderr != STDERR_FILENO) {
        ::dup2(g_stderr, STDERR_FILENO);
        ::close(g_stderr);
    }
    g_stderr = -1;
    qInstallMessageHandler(g_previousHandler);
    const bool fellBack = fellBackFromWayland();
    for (const HeldMessage &message : std::as_const(*g_held)) {
        if (fellBack && isNoteOfFallbackFromWayland(message))
            continue;
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
    delete g_held;
    g_held = nullptr;
}
