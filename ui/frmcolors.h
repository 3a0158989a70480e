// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <optional>

#include <QMainWindow>
#include <QPointer>

#include "mixercontroller.h"
#include "mixerview.h"
#include "qtclipboard.h"

class QAction;
class QKeyEvent;
class QLineEdit;
class QScrollBar;

class ErrorAnnouncement;
class FrmAbout;
class MessageBox;
class MessageLabel;
class Swatch;
class WindowCaption;

// The mixer's window. It shows the controls, implements MixerView over them one control per
// operation, and hands every event to the controller or to a command; it decides nothing about
// the colour itself.
class FrmColors : public QMainWindow, public MixerView {
    Q_OBJECT

public:
    explicit FrmColors(QWidget *parent = nullptr);
    ~FrmColors() override;

    // The start-up step: stays hidden behind the splash, which shows this window when it goes.
    void load();

    ChannelValue scrollValue(ColourChannel channel) const override;
    void setScrollValue(ColourChannel channel, ChannelValue value) override;
    std::string fieldText(TextField field) const override;
    void setFieldText(TextField field, std::string_view text) override;
    void setSwatchColour(SwatchColour colour) override;
    void setMessageText(std::string_view text) override;
    void setMessageLabelColour(SwatchColour colour) override;
    void setMessageLabelBold(bool bold) override;
    void setErrorAnnouncement(std::string_view text) override;
    void setFieldDescription(TextField field, std::string_view text) override;
    void selectAllFieldText(TextField field) override;
    void focusField(TextField field) override;

    // The tests see through it when a paste's answer has come.
    const MixerController &controller() const { return m_controller; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void createActions();
    void createMenus();
    void connectControls();
    void showAbout();
    static void exitProgram();

    QScrollBar *scrollBar(ColourChannel channel) const;
    QLineEdit *lineEdit(TextField field) const;
    std::optional<TextField> fieldOf(const QObject *watched) const;
    bool isClipboardShortcut(const QKeyEvent &event) const;

    QScrollBar *m_scrollRed = nullptr;
    QScrollBar *m_scrollGreen = nullptr;
    QScrollBar *m_scrollBlue = nullptr;
    QLineEdit *m_txtRed = nullptr;
    QLineEdit *m_txtGreen = nullptr;
    QLineEdit *m_txtBlue = nullptr;
    QLineEdit *m_txtHex = nullptr;
    MessageLabel *m_labelMsg = nullptr;
    MessageBox *m_msgBox = nullptr;
    ErrorAnnouncement *m_errorAnnouncement = nullptr;
    Swatch *m_shapeCircle = nullptr;
    WindowCaption *m_caption = nullptr; // only where the program draws its own frame

    QAction *m_exit = nullptr;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_about = nullptr;

    QPointer<FrmAbout> m_frmAbout;
    QtClipboard m_clipboard;
    MixerController m_controller {*this};
};
