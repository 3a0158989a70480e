// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QSize>
#include <QValidator>
#include <QWidget>

#include "colourconversions.h"
#include "mixerview.h"

// The main window's own controls, drawn or checked the way the mixer needs.

// Keeps a field within its limit of characters, counting a character made of a surrogate pair
// once, like the mixer does. Typing stops at the limit. A longer insertion, such as the field's own
// paste or a drop, keeps those of its leading characters that fit, whole characters only.
class FieldLimitValidator : public QValidator {
    Q_OBJECT

public:
    FieldLimitValidator(TextField field, QObject *parent);

    State validate(QString &input, int &pos) const override;

private:
    qsizetype m_limit;
    // The text as last accepted: an edit is told from it by what it added.
    mutable QString m_accepted;
};

// The swatch: a rounded rectangle with a white border, filled with the current colour.
class Swatch : public QWidget {
    Q_OBJECT

public:
    explicit Swatch(QWidget *parent);

    // The same colour again leaves the swatch alone: the mixer sets it on every path, and
    // repainting it is most of the pixels a keystroke costs.
    void setColour(SwatchColour colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

// "Message:", whose colour and weight show the message line's style. It keeps fitting its text
// when the weight changes, growing to the left: the message box stands close to its right, and
// the bold weight of most faces is wider than the layout allows for.
class MessageLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    void setTextColour(const QColor &colour);
    // Every cleared or error message sets the weight; only a change needs the label fitted. An
    // error that comes and goes changes it at every key, so each weight keeps the size it fits.
    void setBold(bool bold);

private:
    struct Fit {
        QFont font;
        QSize size;
    };
    Fit m_fits[2];
};

// The bordered box that shows the message. The box has a fixed width and the messages keep
// their leading blanks, so a long one is drawn in a smaller size rather than cut off.
class MessageBox : public QLabel {
    Q_OBJECT

public:
    explicit MessageBox(QWidget *parent);

    // The mixer clears the message on every valid key: the same text needs no fitting again.
    void setMessage(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
};

// The error as assistive technology hears it, once the event that set it is done: one event may
// show several errors in turn, and only the last still stands. An empty text withdraws the error,
// which says nothing.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// An announcement of the message box, which Orca speaks without a focus move (Orca 48.1 on
// Qt 6.8.2, Debian 13). Shown by tests/program/screenreader_test.sh, with the real Orca.
class ErrorAnnouncement : public QObject {
    Q_OBJECT

public:
    explicit ErrorAnnouncement(QWidget *source);

    void announce(const QString &text);

private:
    void announcePending();

    QWidget *m_source;
    QString m_pending;
};
#else
// Qt before 6.8 has no announcement event (seen with Qt 6.4.2, Debian 12), and Orca ignores a
// label's new text and speaks a new name only of the focused object; what it does speak without
// a focus move is a notification that becomes showing. So this invisible notification, at the
// message box's corner, is hidden and shown again for every error. Shown by
// tests/program/screenreader_test.sh, with the real Orca.
class ErrorAnnouncement : public QWidget {
    Q_OBJECT

public:
    explicit ErrorAnnouncement(QWidget *parent);

    void announce(const QString &text);

private:
    void showPending();

    bool m_showPending = false;
};
#endif
