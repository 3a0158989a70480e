// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include <optional>

#include <QAction>
#include <QApplication>

#include "exitsignals.h"
#include "frmcolors.h"
#include "heappolicy.h"
#include "pavonneversion.h"
#include "platformrefusal.h"
#include "qtlogging.h"
#include "qttranslations.h"
#include "waylandbuffers.h"

int main(int argc, char *argv[])
{
    returnLargeBuffersToTheSystem();
    keepWaylandWindowsInSharedMemory();
    quietQtTextInputWarnings();
    int status = 0;
    int endingSignal = 0;
    {
        std::optional<PlatformRefusal> refusal(std::in_place, "pavonne");
        QApplication application(argc, argv);
        refusal->requireScreen();
        refusal.reset();
        QApplication::setApplicationName(QStringLiteral("Pavonne"));
        QApplication::setApplicationVersion(QStringLiteral(PAVONNE_VERSION));
        QApplication::setDesktopFileName(QStringLiteral(PAVONNE_APP_ID));
        loadQtTranslations();

        FrmColors frmColors;
        const ExitSignals exitSignals(*frmColors.findChild<QAction *>(QStringLiteral("mExit")));
        frmColors.load();
        // Queued, so that it comes once the splash and its children are gone.
        QObject::connect(frmColors.findChild<QWidget *>(QStringLiteral("frmSplash")),
                         &QObject::destroyed, &application, &returnFreedMemoryToTheSystem,
                         Qt::QueuedConnection);
        status = QApplication::exec();
        endingSignal = exitSignals.received();
    }
    // Only now, with the application gone and the clipboard handed to a clipboard manager.
    ExitSignals::endBySignal(endingSignal);
    return status;
}
