// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "frmcolors.h"

#include <optional>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include "artwork.h"
#include "frmabout.h"
#include "frmsplash.h"
#include "inputblock.h"
#include "mixercontrols.h"
#include "pavonneversion.h"
#include "qtconversions.h"
#include "qtworkarounds.h"
#include "unicodetext.h"
#include "windowframe.h"

namespace {

// The layout is drawn in twips, 15 to a pixel at 96 dots per inch; Qt's high-DPI scaling takes
// it from there.
constexpr int pixels(const int twips)
{
    return twips / 15;
}

QRect twipsRect(const int left, const int top, const int width, const int height)
{
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

// QLineEdit::setText with the text the field already holds still moves the caret to the end and
// drops the selection and the undo history, so the mixer's write-back of a field's own text would
// undo where the user is editing. A write of the same text leaves the field alone.
void setChangedText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

// Qt tells assistive technology of every description set, changed or not, and the mixer clears the
// fields' descriptions with every message it clears.
void setChangedDescription(QWidget *widget, const QString &description)
{
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

// The light grey the window is drawn in. A palette built from one colour keeps fields white
// with black text whatever the desktop's theme, so the fixed background never meets pale text.
const QColor windowGrey(192, 192, 192);

// The desktop's own face, at no more than the size the fixed layout was drawn for: larger
// sizes would run the labels into the fields beside them.
QFont layoutFont()
{
    constexpr qreal designPointSize = 8;
    QFont font = QApplication::font();
    if (font.pointSizeF() > designPointSize)
        font.setPointSizeF(designPointSize);
    return font;
}

bool isArrival(const Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && reason != Qt::MenuBarFocusReason;
}

} // namespace

FrmColors::FrmColors(QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                      | Qt::MSWindowsFixedSizeDialogHint
                      | (drawsOwnFrames() ? Qt::FramelessWindowHint : Qt::WindowFlags()))
{
    setObjectName(QStringLiteral("frmColors"));
    setWindowTitle(tr(" Pavonne:  Version %1").arg(QStringLiteral(PAVONNE_VERSION)));
    setPalette(QPalette(windowGrey));
    createControls();
    createActions();
    createMenus();
    connectControls();
    new FixedSizeGuard(*this);
    // The client area under the menu bar is fixed; the window cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The layout places the client area, not the window with its menu bar.
    layout()->activate();
    setGeometry(QRect(QPoint(pixels(2610), pixels(2640)) - centralWidget()->pos(), size()));
    requestDetectableAutoRepeat();
}

FrmColors::~FrmColors() = default;

void FrmColors::load()
{
    hide();
    (new FrmSplash(*this))->show();
    m_controller.load();
}

void FrmColors::createControls()
{
    auto *client = new QWidget(this);
    client->setFixedSize(pixels(6885), pixels(2340));
    client->setAutoFillBackground(true);
    client->setFont(layoutFont());
    setCentralWidget(client);

    const auto makeScrollBar = [client](const char *name, const QString &accessibleName,
                                        const int top) {
        auto *scrollBar = new ChannelScrollBar(client);
        scrollBar->setObjectName(QLatin1String(name));
        scrollBar->setAccessibleName(accessibleName);
        scrollBar->setGeometry(twipsRect(1080, top, 3135, 255));
        scrollBar->setRange(0, 255);
        scrollBar->setSingleStep(1);
        scrollBar->setPageStep(20);
        scrollBar->setFocusPolicy(Qt::ClickFocus);
        return scrollBar;
    };
    m_scrollRed = makeScrollBar("scrollRed", tr("Red"), 240);
    m_scrollGreen = makeScrollBar("scrollGreen", tr("Green"), 840);
    m_scrollBlue = makeScrollBar("scrollBlue", tr("Blue"), 1440);

    const auto makeLabel = [client](const char *name, const QString &text, const QRect geometry) {
        auto *label = new QLabel(text, client);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(geometry);
        return label;
    };
    makeLabel("labelRed", tr("Red"), twipsRect(1080, 15, 1095, 195));
    makeLabel("labelGreen", tr("Green"), twipsRect(1080, 600, 1095, 255));
    // Spelt so on purpose: tools that read the window (tests, accessibility scripts) find it by
    // this name.
    makeLabel("lableBlue", tr("Blue"), twipsRect(1080, 1200, 1095, 255));

    const auto makeField = [this, client](const char *name, const QString &accessibleName,
                                          const TextField role, const QRect geometry) {
        auto *field = new FieldLineEdit(client);
        field->setObjectName(QLatin1String(name));
        field->setAccessibleName(accessibleName);
        field->setGeometry(geometry);
        field->setValidator(new FieldLimitValidator(role, field));
        field->setText(role == TextField::Hex ? QStringLiteral("000000") : QStringLiteral("0"));
        field->installEventFilter(this);
        return field;
    };
    m_txtRed = makeField("txtRed", tr("Red value"), TextField::Red, twipsRect(120, 240, 855, 285));
    m_txtGreen =
        makeField("txtGreen", tr("Green value"), TextField::Green, twipsRect(120, 840, 855, 285));
    m_txtBlue =
        makeField("txtBlue", tr("Blue value"), TextField::Blue, twipsRect(120, 1440, 855, 285));
    m_txtHex =
        makeField("txtHex", tr("Hex value"), TextField::Hex, twipsRect(1080, 1920, 750, 285));
    QWidget::setTabOrder(m_txtRed, m_txtGreen);
    QWidget::setTabOrder(m_txtGreen, m_txtBlue);
    QWidget::setTabOrder(m_txtBlue, m_txtHex);

    makeLabel("labelHexValue", tr("Hex  Value:"), twipsRect(120, 1950, 825, 195))->adjustSize();

    m_labelMsg = new MessageLabel(tr("Message:"), client);
    m_labelMsg->setObjectName(QStringLiteral("labelMsg"));
    m_labelMsg->setTextFormat(Qt::PlainText);
    m_labelMsg->setGeometry(twipsRect(2040, 1950, 690, 195));
    m_labelMsg->setAutoFillBackground(true);
    m_labelMsg->adjustSize();

    m_msgBox = new MessageBox(client);
    m_msgBox->setObjectName(QStringLiteral("MsgBox"));
    m_msgBox->setGeometry(twipsRect(2880, 1920, 3855, 285));
    m_errorAnnouncement = new ErrorAnnouncement(m_msgBox);
    m_errorAnnouncement->setObjectName(QStringLiteral("errorAnnouncement"));

    m_shapeCircle = new Swatch(client);
    m_shapeCircle->setObjectName(QStringLiteral("shapeCircle"));
    m_shapeCircle->setGeometry(twipsRect(4440, 255, 2295, 1425));
}

void FrmColors::createActions()
{
    m_exit = new QAction(tr("&Exit"), this);
    m_exit->setObjectName(QStringLiteral("mExit"));

    // Window-wide shortcuts: they act on the hex field from whichever control has the focus.
    const auto makeClipboardAction = [this](const char *name, const QString &text,
                                            const QKeyCombination key) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };
    // Ctrl+X, Ctrl+C and Ctrl+V alone, the keys the program's Edit menu names. QKeySequence::Cut
    // and its kin would also take Shift+Del, Ctrl+Ins and Shift+Ins (more on some desktops) from
    // the fields, whose own selection those keys work on.
    m_cut = makeClipboardAction("mCut", tr("Cu&t"), Qt::CTRL | Qt::Key_X);
    m_copy = makeClipboardAction("mCopy", tr("&Copy"), Qt::CTRL | Qt::Key_C);
    m_paste = makeClipboardAction("mPaste", tr("&Paste"), Qt::CTRL | Qt::Key_V);

    m_about = new QAction(tr("&About Pavonne"), this);
    m_about->setObjectName(QStringLiteral("mAbout"));
}

void FrmColors::createMenus()
{
    auto *menuBar = new QMenuBar;
    if (drawsOwnFrames()) {
        // The caption goes above the menu bar, where a frame's would be.
        auto *top = new QWidget;
        auto *layout = new QVBoxLayout(top);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_caption = new WindowCaption(*this);
        layout->addWidget(m_caption);
        layout->addWidget(menuBar);
        setMenuWidget(top);
    } else {
        setMenuBar(menuBar);
    }

    QMenu *fileMenu = addMenu(menuBar, tr("&File"));
    fileMenu->setObjectName(QStringLiteral("mMainFile"));
    fileMenu->addAction(m_exit);

    QMenu *editMenu = addMenu(menuBar, tr("&Edit"));
    editMenu->setObjectName(QStringLiteral("mMainEdit"));
    editMenu->addAction(m_cut);
    editMenu->addAction(m_copy);
    editMenu->addAction(m_paste);

    QMenu *helpMenu = addMenu(menuBar, tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("mMainHelp"));
    helpMenu->addAction(m_about);
}

void FrmColors::connectControls()
{
    // valueChanged comes for arrows, pages, keys and at every step of a drag (tracking is on).
    for (const ColourChannel channel :
         {ColourChannel::Red, ColourChannel::Green, ColourChannel::Blue}) {
        connect(scrollBar(channel), &QScrollBar::valueChanged, this,
                [this] { m_controller.scrollChanged(); });
        // The end of a drag is a change of its own, also when the last step moved nothing.
        connect(scrollBar(channel), &QScrollBar::sliderReleased, this,
                [this] { m_controller.scrollChanged(); });
        connect(lineEdit(decimalField(channel)), &QLineEdit::textChanged, this,
                [this, channel] { m_controller.decimalChanged(channel); });
    }
    connect(m_txtHex, &QLineEdit::textChanged, this, [this] { m_controller.hexChanged(); });

    connect(m_cut, &QAction::triggered, this, [this] { m_controller.cutHex(m_clipboard); });
    connect(m_copy, &QAction::triggered, this, [this] { m_controller.copyHex(m_clipboard); });
    connect(m_paste, &QAction::triggered, this, [this] { m_controller.pasteHex(m_clipboard); });
    connect(m_about, &QAction::triggered, this, &FrmColors::showAbout);
    connect(m_exit, &QAction::triggered, this, &FrmColors::exitProgram);
}

bool FrmColors::eventFilter(QObject *watched, QEvent *event)
{
    const std::optional<TextField> field = fieldOf(watched);
    if (!field)
        return QMainWindow::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::FocusIn: {
        // Coming back from a menu or another window is not a new arrival. A click places the
        // caret after the focus has arrived, so its selection waits for it; any other arrival
        // selects at once, before keys typed right behind it.
        const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason)
            QMetaObject::invokeMethod(
                this, [this, field = *field] { m_controller.fieldFocused(field); },
                Qt::QueuedConnection);
        else if (isArrival(reason))
            m_controller.fieldFocused(*field);
        break;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        m_controller.fieldKeyReleased(*field, key->key(), key->isAutoRepeat());
        break;
    }
    case QEvent::ShortcutOverride:
        // A focused line edit claims the clipboard keys for its own selection; refusing the
        // override here lets the window's commands have them.
        if (isClipboardShortcut(*static_cast<const QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmColors::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        // Not at construction: the splash, a child, would inherit the icon and delay its start.
        setWindowIcon(programIcon());
        m_controller.windowShown();
    }
    QMainWindow::showEvent(event);
}

void FrmColors::closeEvent(QCloseEvent *event)
{
    event->accept();
    exitProgram();
}

void FrmColors::showAbout()
{
    if (!m_frmAbout) {
        m_frmAbout = new FrmAbout(this);
        // The main window takes no input while About is up, yet still closes when asked to,
        // from its frame too.
        (new InputBlock(*this, *m_frmAbout))->allow(m_caption);
    }
    m_frmAbout->show();
}

void FrmColors::exitProgram()
{
    QApplication::quit();
}

ChannelValue FrmColors::scrollValue(const ColourChannel channel) const
{
    return static_cast<ChannelValue>(scrollBar(channel)->value());
}

void FrmColors::setScrollValue(const ColourChannel channel, const ChannelValue value)
{
    scrollBar(channel)->setValue(value);
}

std::string FrmColors::fieldText(const TextField field) const
{
    return lineEdit(field)->text().toStdString();
}

void FrmColors::setFieldText(const TextField field, const std::string_view text)
{
    setChangedText(lineEdit(field), qString(leadingCharacters(text, fieldLimit(field))));
}

void FrmColors::setSwatchColour(const SwatchColour colour)
{
    m_shapeCircle->setColour(colour);
}

void FrmColors::setMessageText(const std::string_view text)
{
    m_msgBox->setMessage(qString(text));
}

void FrmColors::setMessageLabelColour(const SwatchColour colour)
{
    m_labelMsg->setTextColour(qColor(colour));
}

void FrmColors::setMessageLabelBold(const bool bold)
{
    m_labelMsg->setBold(bold);
}

void FrmColors::setErrorAnnouncement(const std::string_view text)
{
    m_errorAnnouncement->announce(qString(text));
}

void FrmColors::setFieldDescription(const TextField field, const std::string_view text)
{
    setChangedDescription(lineEdit(field), qString(text));
}

void FrmColors::selectAllFieldText(const TextField field)
{
    lineEdit(field)->selectAll();
}

void FrmColors::focusField(const TextField field)
{
    lineEdit(field)->setFocus(Qt::OtherFocusReason);
}

QScrollBar *FrmColors::scrollBar(const ColourChannel channel) const
{
    switch (channel) {
    case ColourChannel::Red:
        return m_scrollRed;
    case ColourChannel::Green:
        return m_scrollGreen;
    case ColourChannel::Blue:
        break;
    }
    return m_scrollBlue;
}

std::optional<TextField> FrmColors::fieldOf(const QObject *watched) const
{
    for (const TextField field :
         {TextField::Red, TextField::Green, TextField::Blue, TextField::Hex})
        if (watched == lineEdit(field))
            return field;
    return std::nullopt;
}

bool FrmColors::isClipboardShortcut(const QKeyEvent &event) const
{
    const QKeySequence pressed(event.keyCombination());
    return pressed == m_cut->shortcut() || pressed == m_copy->shortcut()
        || pressed == m_paste->shortcut();
}

QLineEdit *FrmColors::lineEdit(const TextField field) const
{
    switch (field) {
    case TextField::Red:
        return m_txtRed;
    case TextField::Green:
        return m_txtGreen;
    case TextField::Blue:
        return m_txtBlue;
    case TextField::Hex:
        break;
    }
    return m_txtHex;
}
