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
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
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
    if (!named.isEmpty())
        return named.split(QLatin1Char(';'), Qt::SkipEmptyParts);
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
    for (const QString &file : folder.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        const QJsonObject metaData = QPluginLoader(folder.filePath(file)).metaData();
        for (const QJsonValue key : metaData.value(QLatin1String("MetaData"))
                                        .toObject()
                                        .value(QLatin1String("Keys"))
                                        .toArray())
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

// Why no platform could start, from what the program finds out itself: which platforms Qt was to
// try, which are installed, and whether their display servers can be reached.
QString refusal()
{
    const QString display = environment("DISPLAY");
    const QString wayland = environment("WAYLAND_DISPLAY");
    const QStringList tried = platformsTried();
    const QStringList installed = platformsInstalled();

    for (const QString &platform : tried)
        if (!installed.contains(platform))
            return QStringLiteral("Qt has no platform plugin \"%1\"; unset QT_QPA_PLATFORM or set "
                                  "it to one of: %2")
                .arg(platform, installed.join(QStringLiteral(", ")));
    if (display.isEmpty() && wayland.isEmpty())
        return QStringLiteral("no display to open a window on; set DISPLAY or WAYLAND_DISPLAY, or "
                              "run it under xvfb-run");
    const QString compositor = wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland;
    const bool waylandFailed =
        std::ranges::any_of(tried, isWayland) && !compositorReachable(compositor);
    // Qt tries X also without DISPLAY; then Wayland was the only way in.
    const bool xFailed =
        tried.contains(QStringLiteral("xcb")) && !display.isEmpty() && !xServerReachable(display);
    if (waylandFailed && xFailed)
        return QStringLiteral("cannot connect to the Wayland compositor \"%1\" nor open the X "
                              "display \"%2\"; check that one of them is running and "
                              "WAYLAND_DISPLAY or DISPLAY names it, or run it under xvfb-run")
            .arg(compositor, display);
    if (waylandFailed)
        return QStringLiteral("cannot connect to the Wayland compositor \"%1\"; check that it is "
                              "running and WAYLAND_DISPLAY names it, or run it under xvfb-run")
            .arg(compositor);
    if (xFailed)
        return QStringLiteral("cannot open the X display \"%1\"; check that its X server is "
                              "running, that DISPLAY names it and that XAUTHORITY lets you in, or "
                              "run it under xvfb-run")
            .arg(display);
    return QStringLiteral("Qt could not open a display (platform \"%1\"); set DISPLAY or "
                          "WAYLAND_DISPLAY, or run it under xvfb-run")
        .arg(tried.join(QStringLiteral(", ")));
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
    const QByteArray line = QByteArray(g_programName) + ": " + refusal().toLocal8Bit() + '\n';
    [[maybe_unused]] const ssize_t written = ::write(g_stderr, line.constData(), line.size());
    // Not abort(): the user did nothing wrong that a core file would help with.
    std::_Exit(1);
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

PlatformRefusal::~PlatformRefusal()
{
    std::fflush(stderr);
    if (g_stderr != STDERR_FILENO) {
        ::dup2(g_stderr, STDERR_FILENO);
        ::close(g_stderr);
    }
    g_stderr = -1;
    qInstallMessageHandler(g_previousHandler);
    for (const HeldMessage &message : std::as_const(*g_held)) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
    delete g_held;
    g_held = nullptr;
}
