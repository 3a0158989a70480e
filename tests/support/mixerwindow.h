// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>

#include <QObject>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QScrollBar;
class QWidget;

class FrmColors;

// The main window as a user finds it once the splash has gone: shown, active, with the focus in
// txtRed. Reads the controls the way a user sees them, so that tests compare what shows.
class MixerWindow {
public:
    MixerWindow();
    ~MixerWindow();

    // Shows the window and waits until it has the keyboard; false when the display never gave it.
    bool show();

    FrmColors &frmColors() const { return *m_window; }
    QLineEdit *field(const char *name) const;
    QScrollBar *scrollBar(const char *name) const;
    QLabel *msgBox() const;
    QLabel *labelMsg() const;
    QWidget *swatch() const;
    QAction *action(const char *name) const;

    QLineEdit *txtRed() const { return field("txtRed"); }
    QLineEdit *txtGreen() const { return field("txtGreen"); }
    QLineEdit *txtBlue() const { return field("txtBlue"); }
    QLineEdit *txtHex() const { return field("txtHex"); }

    // The colour in every view at once, e.g.
    // "scroll 12 255 7 | fields 12 255 7 | hex 0CFF07 | Red 12, green 255, blue 7".
    QString colourShown() const;
    // The message box's text, bracketed so that leading blanks show in a failure.
    QString messageShown() const;
    // "error" (red bold label), "plain" (black label, not bold), or the label's colour and weight.
    QString messageStyle() const;

    // Moves the scroll bars as a user's drag would leave them.
    void setColour(int red, int green, int blue);

private:
    std::unique_ptr<FrmColors> m_window;
};

// The fixture of the main window's tests: each test function gets a window of its own, shown and
// active with the focus in txtRed, and the window goes when the function ends.
class MixerWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { startWindow(); }
    void cleanup() { m_window.reset(); }

protected:
    void startWindow();

    std::unique_ptr<MixerWindow> m_window;
};

// What colourShown() gives for a colour that all the views agree on, with the hex text as shown.
QString agreedColour(int red, int green, int blue, const QString &hex);

// Types each character as one key press and release, as the keyboard sends it: a character beyond
// Latin-1, such as an emoji, comes as one key event carrying the whole character.
void typeText(QWidget *widget, const QString &text);

// Selects the field's whole text with Ctrl+A and types over it.
void retype(QLineEdit *field, const QString &text);

// True when some UTF-16 surrogate is not part of a pair, i.e. a character has been split.
bool hasLoneSurrogate(const QString &text);

// Line breaks of every kind, any of which would put a message on a second line.
bool hasLineBreak(const QString &text);

// The error messages as messageShown() gives them, naming what they quote.
QString invalidHex(const QString &shown);
QString notANumber(const QString &shown);
