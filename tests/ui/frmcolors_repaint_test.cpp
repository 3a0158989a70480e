// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// What a key repaints in the main window: only the controls whose shown content it changes, each
// once. The keys come as real X input (xdotool through XTEST) to the active window, and each
// control counts the paint events it gets.

#include <map>
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include "frmcolors.h"
#include "mixerwindow.h"
#include "xbarrier.h"

namespace {

// The controls whose paints are counted, by their names in the window.
const QStringList watchedControls {"txtRed",    "txtGreen",    "txtBlue",    "txtHex",
                                   "scrollRed", "scrollGreen", "scrollBlue", "shapeCircle",
                                   "labelMsg",  "MsgBox"};

class PaintCounter : public QObject {
public:
    explicit PaintCounter(const QWidget &window)
    {
        for (const QString &name : watchedControls) {
            QWidget *control = window.findChild<QWidget *>(name);
            Q_ASSERT(control);
            control->installEventFilter(this);
        }
    }

    void clear() { m_paints.clear(); }
    int paints(const QString &name) const
    {
        const auto found = m_paints.find(name);
        return found == m_paints.end() ? 0 : found->second;
    }

    // "scrollRed shapeCircle txtRed": the watched controls painted, in the order listed above.
    QString painted() const
    {
        QStringList names;
        for (const QString &name : watchedControls)
            if (paints(name) > 0)
                names << name;
        return names.join(QLatin1Char(' '));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints[watched->objectName()];
        return false;
    }

private:
    std::map<QString, int> m_paints;
};

// Presses and releases the keys (X keysym names) on the X server, as the keyboard would.
bool pressKeys(const QString &keys)
{
    QProcess xdotool;
    xdotool.start(
        QStringLiteral("xdotool"),
        QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")}
            + keys.split(QLatin1Char(' ')));
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

} // namespace

class FrmColorsRepaintTest : public MixerWindowTest {
    Q_OBJECT

private slots:

    void aKeyRepaintsOnlyWhatItChanges_data();
    void aKeyRepaintsOnlyWhatItChanges();
};

void FrmColorsRepaintTest::aKeyRepaintsOnlyWhatItChanges_data()
{
    QTest::addColumn<QString>("control"); // where the keys go
    QTest::addColumn<QString>("before"); // typed over the control's text first
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after"); // the control's text, or the scroll bar's value, after
    QTest::addColumn<QString>("painted");

    QTest::newRow("red 12, then 1: the colour changes") << "txtRed"
                                                        << "12"
                                                        << "1"
                                                        << "121"
                                                        << "txtRed txtHex scrollRed shapeCircle";
    QTest::newRow("red 12, then x: the error shows") << "txtRed"
                                                     << "12"
                                                     << "x"
                                                     << "12x"
                                                     << "txtRed labelMsg MsgBox";
    QTest::newRow("red 12x, then BackSpace: the error goes, the colour stays")
        << "txtRed"
        << "12x"
        << "BackSpace"
        << "12"
        << "txtRed labelMsg MsgBox";
    QTest::newRow("red 1x, then y: another error, the label stays") << "txtRed"
                                                                    << "1x"
                                                                    << "y"
                                                                    << "1xy"
                                                                    << "txtRed MsgBox";
    QTest::newRow("red 7, then 0 in front: the same colour") << "txtRed"
                                                             << "7"
                                                             << "Home 0"
                                                             << "07"
                                                             << "txtRed";
    QTest::newRow("red 12, then Left: only the caret moves") << "txtRed"
                                                             << "12"
                                                             << "Left"
                                                             << "12"
                                                             << "txtRed";
    QTest::newRow("hex 00ff0, then 8: green and blue change")
        << "txtHex"
        << "00ff0"
        << "8"
        << "00ff08"
        << "txtGreen txtBlue txtHex scrollGreen scrollBlue shapeCircle";
    QTest::newRow("hex 00ff0, then x: the error shows") << "txtHex"
                                                        << "00ff0"
                                                        << "x"
                                                        << "00ff0x"
                                                        << "txtHex labelMsg MsgBox";
    QTest::newRow("scrollRed at 0, then Right: red moves") << "scrollRed"
                                                           << ""
                                                           << "Right"
                                                           << "1"
                                                           << "txtRed txtHex scrollRed shapeCircle";
}

void FrmColorsRepaintTest::aKeyRepaintsOnlyWhatItChanges()
{
    QFETCH(QString, control);
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    QFETCH(QString, painted);

    QWidget *target = m_window->frmColors().findChild<QWidget *>(control);
    QVERIFY(target);
    auto *field = qobject_cast<QLineEdit *>(target);
    const auto shown = [field, target] {
        return field ? field->text() : QString::number(qobject_cast<QScrollBar *>(target)->value());
    };
    target->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    if (field)
        retype(field, before);
    // Whatever the set-up repainted is done before the keys come.
    XBarrier barrier;
    QVERIFY(barrier.passAndPaint(m_window->frmColors()));

    PaintCounter counter(m_window->frmColors());
    QVERIFY(pressKeys(keys));
    QTRY_COMPARE(shown(), after);
    // The repaint comes behind the key, on the next turn of the event loop.
    QTRY_VERIFY(counter.paints(control) > 0);
    // Every event of the keys handled, and what they asked to repaint painted: a second repaint
    // of a control would be counted by now.
    QVERIFY(barrier.passAndPaint(m_window->frmColors()));

    QCOMPARE(counter.painted(), painted);
    // Once each; the control the keys went to may also repaint its caret for the release.
    for (const QString &name : watchedControls)
        if (name != control)
            QVERIFY2(counter.paints(name) <= 1, qPrintable(name));
}

QTEST_MAIN(FrmColorsRepaintTest)
#include "frmcolors_repaint_test.moc"
