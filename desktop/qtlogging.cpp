// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "qtlogging.h"

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QString>

namespace {

// Where Qt itself looks for rules besides the program's own: the environment, the user's and the
// system's configuration, and Qt's data folder.
bool userHasLoggingRules()
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")
        || qEnvironmentVariableIsSet("QT_LOGGING_CONF"))
        return true;
    if (!QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                QStringLiteral("QtProject/qtlogging.ini"))
             .isEmpty())
        return true;
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::DataPath)
                             + QStringLiteral("/qtlogging.ini"));
}

} // namespace

void quietQtTextInputWarnings()
{
    if (!userHasLoggingRules())
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.wayland.textinput.warning=false"));
}

#endif
