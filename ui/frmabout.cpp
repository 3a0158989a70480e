// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "frmabout.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "artwork.h"
#include "pavonneversion.h"
#include "windowframe.h"

namespace {

// The credits, in one place.
const char authorCredit[] = QT_TRANSLATE_NOOP("FrmAbout", "By the Pavonne developers");
const char copyrightLine[] =
    QT_TRANSLATE_NOOP("FrmAbout", "Copyright © 2026 The Pavonne developers");
const char contactPrompt[] = QT_TRANSLATE_NOOP("FrmAbout", "Mail errors or comments to:");
constexpr QLatin1String contactAddress("dev@pavonne.org");

constexpr QLatin1String aboutPicture(":/pictures/about.png");

// The face the window was designed in. It is seldom installed, and the usual fallback is far
// wider, which would push the credits past the window's edge; whatever face stands in for Arial
// keeps the proportions of the design.
QFont msSansSerif(qreal pointSize)
{
    const auto designFace = QStringLiteral("MS Sans Serif");
    QFont font(QFontDatabase::hasFamily(designFace) ? designFace : QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    return font;
}

// A label over the picture: no background of its own, its own text colour, as wide as its text.
QLabel *createCaption(QWidget *parent, const QString &objectName, const QString &text, int left,
                      int top, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(left, top);
    return label;
}

// A fixed border with a close box and nothing else. The hints are named one by one, or the window
// manager is left to offer its defaults, minimise among them; where the program draws the frame
// itself, Qt is asked for none (Qt would turn a close box hint back into a frame of its own).
Qt::WindowFlags aboutWindowFlags()
{
    if (drawsOwnFrames())
        return Qt::Dialog | Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint;
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

} // namespace

FrmAbout::FrmAbout(QWidget *parent) : QDialog(parent, aboutWindowFlags())
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("  About Pavonne"));
    // Its icon is the main window's, which it inherits as that window's child.
    setFont(msSansSerif(8));

    // The client area is fixed, with the program's own caption above it where it draws one.
    m_client = new QWidget(this);
    m_client->setFixedSize(294, 218);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (drawsOwnFrames())
        layout->addWidget(new WindowCaption(*this));
    layout->addWidget(m_client);
    layout->activate();
    setGeometry(QRect(QPoint(251, 131) - m_client->pos(), size()));
    new FixedSizeGuard(*this);

    createPicture();
    createLabels();
    createButton();
}

void FrmAbout::paintEvent(QPaintEvent *)
{
    // Painted rather than set in the palette: with a palette of its own, Qt's style gives OK a
    // new key in its pixmap cache each time the window is made again, and the cache grows: with
    // Qt 6.4.2 and 6.8.2 up to its 10 MiB bound within 3000 openings, with 6.11.2 by 3 MiB in
    // 10,000. tests/soak opens About again and again and watches the memory: on a newer Qt, try
    // the palette there.
    QPainter(this).fillRect(rect(), Qt::black);
}

void FrmAbout::keyPressEvent(QKeyEvent *event)
{
    // OK is not the cancel button: Escape must not close the window, which would unload it.
    if (event->matches(QKeySequence::Cancel)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Nor the default button, but a focused push button takes Enter as it takes Space.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_cmdOK->hasFocus()) {
        m_cmdOK->animateClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmAbout::createPicture()
{
    m_image1 = stretchedPicture(m_client, aboutPicture, QRect(0, 0, 297, 209));
}

void FrmAbout::createLabels()
{
    m_label2 = createCaption(m_client, QStringLiteral("Label2"),
                             QStringLiteral("Pavonne " PAVONNE_VERSION), 72, 8, Qt::white);
    m_label2->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));

    m_label1 =
        createCaption(m_client, QStringLiteral("Label1"), tr(authorCredit), 80, 160, Qt::white);
    m_label1->setFont(msSansSerif(9.75));

    m_label4 = createCaption(m_client, QStringLiteral("Label4"), tr(copyrightLine), 44, 184,
                             QColor(128, 128, 128));
    m_label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_label3 = createCaption(m_client, QStringLiteral("Label3"),
                             tr(contactPrompt) + QStringLiteral("  ") + contactAddress, 24, 200,
                             QColor(192, 192, 192));

    // Sized once the fonts are set, so that each label fits its own text.
    for (QLabel *label : {m_label1, m_label2, m_label3, m_label4})
        label->adjustSize();
}

void FrmAbout::createButton()
{
    m_cmdOK = new QPushButton(tr("OK"), m_client);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setGeometry(130, 96, 41, 25);
    m_cmdOK->setAutoDefault(false);
    m_cmdOK->setDefault(false);
    // Hidden, not closed: the window stays loaded for the next About command.
    connect(m_cmdOK, &QPushButton::clicked, this, &QWidget::hide);
}
