// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QLineEdit>
#include <QScrollBar>

class QMenu;
class QMenuBar;
class QString;
class QWidget;

// Faults of Qt that the program works around, each in one place so that it can go when Qt no
// longer needs it. Each names the Qts it was seen with and the test that shows it: on a newer Qt,
// take the workaround out, and if that test still passes, compile it only for the Qts before.

// Qt steers Left and Right by the inverted controls that QScrollBar turns on for the wheel and
// Page Up, so on a horizontal bar the arrow keys ran against their arrows. Seen with Qt 6.4.2
// (Debian 12), 6.8.2 (Debian 13) and 6.11.2 (Debian testing).
// Shown by scrollBarMovesByPageInTheTroughAndByOneOnArrows (tests/ui/frmcolors_controls_test.cpp).
class ChannelScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit ChannelScrollBar(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// QLineEdit keeps its selection when a popup such as a menu takes the focus, but drops it when the
// menu bar does (a tap of Alt, a menu's access key, Escape out of a menu). A look at the menus by
// keyboard then left the value unselected, and the next key was added to it instead of replacing
// it. The field takes the menu bar's turn with the focus as a popup's. Seen with Qt 6.4.2, 6.8.2
// and 6.11.2. Shown by aLookAtTheMenusLeavesTheFieldAsItWas (tests/ui/frmcolors_editing_test.cpp).
class FieldLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit FieldLineEdit(QWidget *parent);

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

// Qt connects the active window's focusObjectChanged to the application, and disconnects it when
// another window becomes active. A menu closed by a key or a click destroys its native window
// instead, which drops the focus without that disconnect; the menu itself lives on, so every
// opening would leave one more connection behind. The menu this adds drops it once it hides. Seen
// with Qt 6.4.2, 6.8.2 and 6.11.2.
// Shown by menusLeaveNothingBehindWhenTheyClose (tests/ui/frmcolors_input_test.cpp).
QMenu *addMenu(QMenuBar *menuBar, const QString &title);

// Under X11 a held key repeats as pairs of a release and a press. Qt tells a repeat's release from
// the real one only when the press behind it has already reached its queue, so now and then a held
// space bar would select a field's text in the middle of the repeat and the next blank would
// replace it. With detectable auto-repeat the server sends the repeated presses alone. Seen with Qt
// 6.4.2 and 6.11.2, a few holds in a thousand; Qt 6.8.2 looks ahead the same way, though its test
// passed 3000 holds without the flag.
// Shown by holdingTheSpaceBarKeepsTheValueWhollySelected (tests/ui/frmcolors_editing_test.cpp),
// run a few hundred times.
void requestDetectableAutoRepeat();
