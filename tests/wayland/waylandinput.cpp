// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "waylandinput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPoint>
#include <QProcess>
#include <QTest>

#include "frmcolors.h"

namespace {

// Drives xdotool to produce key and mouse input for the tests and reports whether each run
// succeeded. The key, text and click helpers build an argument list and go through xdotool(),
// which keeps events flowing while it waits. The window must hold the keyboard first, which
// showWithKeyboard() waits for.
void startXdotool(QProcess &process, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("PAVONNE_INPUT_DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
}

bool succeeded(const QProcess &process)
{
    // A run still going after the ten-second wait counts as failed, as does a crash or a nonzero
    // exit code.
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

QString compositor()
{
    return qEnvironmentVariable("PAVONNE_COMPOSITOR");
}

bool xdotool(const QStringList &arguments)
{
    QProcess process;
    startXdotool(process, arguments);
    (void)QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000);
    return succeeded(process);
}

bool xdotoolWhileBusy(const QStringList &arguments)
{
    QProcess process;
    // waitForFinished() blocks without running the event loop, unlike qWaitFor() in xdotool().
    startXdotool(process, arguments);
    (void)process.waitForFinished(10000);
    return succeeded(process);
}

bool keys(const QString &keys)
{
    // "Left BackSpace" becomes two arguments after the 30 ms delay option; a doubled space would
    // add an empty one.
    return xdotool(
        QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")}
        + keys.split(QLatin1Char(' ')));
}

bool typeText(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool click(const QPoint &point)
{
    // Without a window option, mousemove takes coordinates on the X screen, not within a window.
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
                    QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

bool showWithKeyboard(FrmColors &window)
{
    window.show();
    const auto *txtRed = window.findChild<QLineEdit *>(QStringLiteral("txtRed"));
    return QTest::qWaitForWindowExposed(&window)
        && QTest::qWaitFor([&window] { return window.isActiveWindow(); }, 10000)
        && QTest::qWaitFor([txtRed] { return QApplication::focusWidget() == txtRed; });
}
