// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "artwork.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

QIcon programIcon()
{
    QIcon bundled;
    // Window managers ask for these sizes; each one given is decoded and sent to the X server
    // with every window at start, so the larger drawings are left to the icon theme.
    for (const int size : {16, 32, 48, 64})
        bundled.addFile(QStringLiteral(":/icons/pavonne-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral(PAVONNE_APP_ID), bundled);
}

QLabel *stretchedPicture(QWidget *parent, const QString &resource, const QRect geometry)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(geometry);
    picture->setScaledContents(true);
    const bool highDensity = parent->devicePixelRatio() > 1.0;
    QString path = resource;
    if (highDensity)
        path.insert(path.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
    // Decoded for this window alone, so that the picture goes with it: the splash is shown once,
    // and an About closed by its close box is made afresh. Loaded as a QPixmap of a file name, it
    // would stay in the pixmap cache for the rest of the run.
    QPixmap pixmap = QPixmap::fromImage(QImage(path));
    pixmap.setDevicePixelRatio(highDensity ? 2.0 : 1.0);
    picture->setPixmap(pixmap);
    return picture;
}
