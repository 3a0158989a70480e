#include <QApplication>

#include "frmcolors.h"
#include "heappolicy.h"

int main(int argc, char *argv[])
{
    returnLargeBuffersToTheSystem();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pavonne"));
    QApplication::setApplicationVersion(QStringLiteral(PAVONNE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("io.github.pavonne.Pavonne"));

    FrmColors frmColors;
    frmColors.load();
    return QApplication::exec();
}
