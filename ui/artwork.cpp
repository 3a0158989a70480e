#include "artwork.h"

#include <QLabel>

QIcon programIcon()
{
    QIcon bundled;
    // Window managers ask for these sizes; each one given is decoded and sent to the X server
    // with every window at start, so the larger drawings are left to the icon theme.
    for (const int size : {16, 32, 48, 64})
        bundled.addFile(QStringLiteral(":/icons/pavonne-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("io.github.pavonne.Pavonne"), bundled);
}

QLabel *stretchedPicture(QWidget *parent, const QString &resource, const QSize &pictureSize,
                         const QRect &geometry)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(geometry);
    picture->setScaledContents(true);
    // Through QIcon, which takes the @2x sibling on a high-density screen; QPixmap would not.
    picture->setPixmap(QIcon(resource).pixmap(pictureSize, parent->devicePixelRatio()));
    return picture;
}
