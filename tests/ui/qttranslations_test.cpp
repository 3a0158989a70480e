// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Qt's own texts in the user's language beside the program's own, which stay as written: a
// field's context menu opened by a real right click through the X server, under a German, a
// Turkish and an English locale.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include "frmcolors.h"
#include "mixerwindow.h"
#include "pavonneversion.h"
#include "qttranslations.h"

namespace {

// Records the entries of the first menu that shows, without their shortcuts, and closes it.
class MenuReader : public QObject {
public:
    QStringList entries;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *menu = qobject_cast<QMenu *>(watched);
        if (menu && event->type() == QEvent::Show && entries.isEmpty()) {
            for (const QAction *action : menu->actions())
                if (!action->isSeparator())
                    entries << action->text().section(QLatin1Char('\t'), 0, 0);
            QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
        }
        return false;
    }
};

// The entries of the context menu a right click on the field opens; empty when no menu came.
QStringList contextMenuEntries(const QLineEdit *field)
{
    MenuReader reader;
    qApp->installEventFilter(&reader);
    // xdotool takes the screen's own pixels. The server handles the move before the click, so
    // no --sync, which waits for ever where the pointer is already there.
    const QPoint at = field->mapToGlobal(field->rect().center()) * field->devicePixelRatioF();
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                   QStringLiteral("click"), QStringLiteral("3")});
    if (!xdotool.waitForFinished(20000) || xdotool.exitCode() != 0)
        return {};
    if (!QTest::qWaitFor([&reader] { return !reader.entries.isEmpty(); }, 10000))
        return {};
    if (!QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }))
        return {};
    return reader.entries;
}

} // namespace

class QtTranslationsTest : public MixerWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void qtsTextsComeInTheUsersLanguageAndTheProgramsStay_data();
    void qtsTextsComeInTheUsersLanguageAndTheProgramsStay();

private:
    QTranslator *m_translator = nullptr;
};

void QtTranslationsTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QFAIL("xdotool is missing: scripts/dev.sh installs it");
}

void QtTranslationsTest::init()
{
    // The window comes in the test, once the locale is set.
}

void QtTranslationsTest::cleanup()
{
    m_window.reset();
    delete m_translator;
    m_translator = nullptr;
    QLocale::setDefault(QLocale::c());
}

void QtTranslationsTest::qtsTextsComeInTheUsersLanguageAndTheProgramsStay_data()
{
    QTest::addColumn<QString>("locale");

    QTest::newRow("German") << "de_DE";
    QTest::newRow("Turkish") << "tr_TR";
    QTest::newRow("English") << "en_US";
}

void QtTranslationsTest::qtsTextsComeInTheUsersLanguageAndTheProgramsStay()
{
    QFETCH(QString, locale);

    const QString catalogue = QLibraryInfo::path(QLibraryInfo::TranslationsPath)
        + QStringLiteral("/qt_%1.qm").arg(locale.section(QLatin1Char('_'), 0, 0));
    const bool english = locale == QLatin1String("en_US");
    if (!english && !QFile::exists(catalogue))
        QSKIP(qPrintable(catalogue
                         + QStringLiteral(" is missing (Debian: qt6-translations-l10n; "
                                          "scripts/dev.sh installs it)")));
    // The field's menu as Qt's own catalogue words it: its wording changes from one Qt to the next.
    const char *const sources[] = {"&Undo",  "&Redo",  "Cu&t",      "&Copy",
                                   "&Paste", "Delete", "Select All"};
    QTranslator qts;
    QVERIFY(english || qts.load(catalogue));
    QStringList entries;
    for (const char *source : sources) {
        const QString translated = qts.translate("QLineEdit", source);
        entries << (translated.isEmpty() ? QString::fromLatin1(source) : translated);
    }
    if (!english)
        QVERIFY2(entries.first() != QLatin1String(sources[0]),
                 qPrintable(catalogue + QStringLiteral(" does not translate the field's menu")));

    QLocale::setDefault(QLocale(locale));
    m_translator = loadQtTranslations();
    startWindow();

    QCOMPARE(contextMenuEntries(m_window->txtHex()), entries);

    // The program's own texts, whatever the language.
    const FrmColors &window = m_window->frmColors();
    QCOMPARE(window.windowTitle(), QStringLiteral(" Pavonne:  Version " PAVONNE_VERSION));
    QStringList menus;
    for (const QAction *menu : window.menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, (QStringList {"&File", "&Edit", "&Help"}));
    QCOMPARE(m_window->labelMsg()->text(), QStringLiteral("Message:"));
    QCOMPARE(m_window->action("mExit")->text(), QStringLiteral("&Exit"));
}

QTEST_MAIN(QtTranslationsTest)
#include "qttranslations_test.moc"
