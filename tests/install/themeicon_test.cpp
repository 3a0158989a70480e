// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Where the window icon comes from. Run twice by the install tests: with the installed prefix on
// XDG_DATA_DIRS the icon theme must supply it (PAVONNE_EXPECT_ICON=theme), with no theme anywhere
// the bundled artwork must (PAVONNE_EXPECT_ICON=bundled).

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTest>

#include "frmcolors.h"

namespace {

const auto appId = QStringLiteral(PAVONNE_APP_ID);

QWidget *topLevel(const QString &objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName)
            return widget;
    }
    return nullptr;
}

} // namespace

class ThemeIconTest : public QObject {
    Q_OBJECT

private slots:
    void windowIcon_data();
    void windowIcon();
};

void ThemeIconTest::windowIcon_data()
{
    QTest::addColumn<bool>("about");
    QTest::newRow("main window") << false;
    QTest::newRow("About window") << true;
}

void ThemeIconTest::windowIcon()
{
    const QByteArray expected = qgetenv("PAVONNE_EXPECT_ICON");
    if (expected != "theme" && expected != "bundled")
        QSKIP("set PAVONNE_EXPECT_ICON to theme or bundled");
    QFETCH(bool, about);

    FrmColors frmColors;
    frmColors.show();
    const QWidget *window = &frmColors;
    if (about) {
        frmColors.findChild<QAction *>(QStringLiteral("mAbout"))->trigger();
        window = topLevel(QStringLiteral("frmAbout"));
        QVERIFY(window);
    }
    const QIcon icon = window->windowIcon();

    if (expected == "theme") {
        // Qt searches a theme only through an index.theme of it somewhere on the data path.
        const QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'));
        QVERIFY2(std::any_of(dataDirs.cbegin(), dataDirs.cend(),
                             [](const QString &dir) {
                                 return QFile::exists(
                                     dir + QLatin1String("/icons/hicolor/index.theme"));
                             }),
                 "no hicolor/index.theme on XDG_DATA_DIRS: install hicolor-icon-theme");
        QCOMPARE(icon.name(), appId);
        // The installed icon is the artwork the program carries, drawn the same way.
        const QIcon bundled32(QStringLiteral(":/icons/pavonne-32.png"));
        QCOMPARE(icon.pixmap(32).toImage(), bundled32.pixmap(32).toImage());
    } else {
        // The bundled icon has no theme name, and all of its drawn sizes.
        QCOMPARE(icon.name(), QString());
        QCOMPARE(icon.availableSizes().size(), 4);
        QCOMPARE(icon.availableSizes().value(1), QSize(32, 32));
    }
}

QTEST_MAIN(ThemeIconTest)
#include "themeicon_test.moc"
