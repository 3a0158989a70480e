// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Hostile text through the real window: whatever is pasted or typed gives the colour or the
// mixer's message in the Error style, shown as plain text on one line, with no character split,
// and the previous colour kept on error.

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include "frmcolors.h"
#include "mixerwindow.h"

namespace {

const auto emoji = QStringLiteral("\U0001F600");
constexpr qsizetype oneMegabyte = 1 << 20;

// The colour every row starts from, kept by the views when the input is refused.
QString startColourWith(const QString &hex)
{
    return QStringLiteral(
               "scroll 12 255 70 | fields 12 255 70 | hex %1 | Red 12, green 255, blue 70")
        .arg(hex);
}

// What the clipboard holds; Bytes offers the text's Latin-1 bytes as if they were UTF-8, as a
// careless program might.
// Where the message's first mark stands inside its box, as the box draws it.
int firstInkColumn(QLabel *box)
{
    const QImage drawn = box->grab().toImage();
    const QRect inside = box->contentsRect().adjusted(1, 1, -1, -1);
    for (int x = inside.left(); x <= inside.right(); ++x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            if (qGray(drawn.pixel(x, y)) < 96)
                return x;
    return -1;
}

// Where the message's leading blanks end when it reads left to right. The blanks take the
// script of the letter after them, so a fallback font for that script may make them wider.
qreal blanksEnd(const QLabel *box)
{
    const QString text = box->text();
    qsizetype firstMark = 0;
    while (firstMark < text.size() && text.at(firstMark) == QLatin1Char(' '))
        ++firstMark;
    QTextLayout layout(text, box->font());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return firstMark == 0 ? 0 : line.cursorToX(int(firstMark - 1), QTextLine::Trailing);
}

enum class Offer { Text, Bytes, Nothing, ImageOnly, HtmlOnly };

void offer(const Offer what, const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    switch (what) {
    case Offer::Text:
        clipboard->setText(text);
        break;
    case Offer::Bytes: {
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toLatin1());
        clipboard->setMimeData(data);
        break;
    }
    case Offer::Nothing:
        clipboard->clear();
        break;
    case Offer::ImageOnly: {
        auto *data = new QMimeData;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        data->setImageData(image);
        clipboard->setMimeData(data);
        break;
    }
    case Offer::HtmlOnly: {
        auto *data = new QMimeData;
        data->setHtml(text);
        clipboard->setMimeData(data);
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Offer)

class FrmColorsHostileTest : public MixerWindowTest {
    Q_OBJECT

private slots:
    void init();

    void pasteGivesTheColourOrTheErrorAsPlainText_data();
    void pasteGivesTheColourOrTheErrorAsPlainText();
    void messagesReadLeftToRightWhateverTheyName_data();
    void messagesReadLeftToRightWhateverTheyName();
    void typedTextShowsAsPlainTextWithHiddenCharactersByName_data();
    void typedTextShowsAsPlainTextWithHiddenCharactersByName();

private:
    // What every outcome must look like, colour or error.
    void verifyShownCleanly() const;
};

void FrmColorsHostileTest::init()
{
    startWindow();
    m_window->setColour(12, 255, 70);
}

void FrmColorsHostileTest::verifyShownCleanly() const
{
    const QLabel *msgBox = m_window->msgBox();
    QVERIFY2(!hasLoneSurrogate(m_window->txtHex()->text()), "a character was split in txtHex");
    QVERIFY2(m_window->txtHex()->text().toUcs4().size() <= 6, "txtHex holds more than 6");
    QVERIFY2(!hasLoneSurrogate(msgBox->text()), "a character was split in the message");
    QCOMPARE(msgBox->textFormat(), Qt::PlainText);
    QVERIFY2(!hasLineBreak(msgBox->text()), "the message takes more than one line");
    QVERIFY2(QFontMetrics(msgBox->font()).horizontalAdvance(msgBox->text())
                 <= msgBox->contentsRect().width(),
             "the message runs past the edge of its box");
}

void FrmColorsHostileTest::pasteGivesTheColourOrTheErrorAsPlainText_data()
{
    QTest::addColumn<Offer>("offered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("held"); // in txtHex after the paste
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("message");

    const auto refused = [](const char *tag, const QString &text, const QString &held,
                            const QString &shown) {
        QTest::newRow(tag) << Offer::Text << text << held << startColourWith(held)
                           << invalidHex(shown);
    };
    const auto taken = [](const char *tag, const Offer offered, const QString &text,
                          const QString &held, const QString &colour) {
        QTest::newRow(tag) << offered << text << held << colour << QStringLiteral("[]");
    };

    taken("1 MB of A", Offer::Text, QString(oneMegabyte, QLatin1Char('A')), "AAAAAA",
          agreedColour(170, 170, 170, "AAAAAA"));
    refused("1 MB of x", QString(oneMegabyte, QLatin1Char('x')), "xxxxxx", "X");
    refused("1 MB of emoji", emoji.repeated(oneMegabyte / 4), emoji.repeated(6), emoji);
    refused("1 MB on one line after a NUL", QChar(u'\0') + QString(oneMegabyte, QLatin1Char('1')),
            QChar(u'\0') + QStringLiteral("11111"), "<U+0000>");

    refused("NUL", QStringLiteral("12") + QChar(u'\0') + QStringLiteral("345"),
            QStringLiteral("12") + QChar(u'\0') + QStringLiteral("345"), "<U+0000>");
    refused("tab", "12\t456", "12\t456", "<U+0009>");
    refused("line feed", "1\n2345", "1\n2345", "<U+000A>");
    refused("bell", "\a", "\a", "<U+0007>");
    refused("delete", "\u007FABCDE", "\u007FABCDE", "<U+007F>");
    refused("C1 control", "12\u009B", "12\u009B", "<U+009B>");

    refused("right-to-left mark", "\u200F12345", "\u200F12345", "<U+200F>");
    refused("right-to-left override", "\u202EABCDEF", "\u202EABCDE", "<U+202E>");
    refused("left-to-right isolate", "AB\u2066CD", "AB\u2066CD", "<U+2066>");
    refused("Arabic letters", "\u0627\u0628\u062C", "\u0627\u0628\u062C", "\u0627");

    taken("combining accent past the limit", Offer::Text, "12345e\u0301", "12345e",
          agreedColour(18, 52, 94, "12345e"));
    refused("combining accent at the limit", "1234e\u0301", "1234e\u0301", "\u0301");
    refused("precomposed accent", "\u00E9", "\u00E9", "\u00C9");

    refused("emoji as the sixth", "12345" + emoji, "12345" + emoji, emoji);
    taken("emoji as the seventh", Offer::Text, "123456" + emoji, "123456",
          agreedColour(18, 52, 86, "123456"));
    refused("emoji across the limit", "1234" + emoji + emoji + "x", "1234" + emoji + emoji, emoji);
    refused("joined emoji cut inside", "12\U0001F468\u200D\U0001F469\u200D\U0001F467",
            "12\U0001F468\u200D\U0001F469\u200D", "\U0001F468");
    refused("flag cut inside", "12345\U0001F1EB\U0001F1F7", "12345\U0001F1EB", "\U0001F1EB");
    refused("skin tone cut off", "12345\U0001F44D\U0001F3FD", "12345\U0001F44D", "\U0001F44D");
    QTest::newRow("invalid UTF-8")
        << Offer::Bytes << QString::fromLatin1("12\xFF\xFE") + QStringLiteral("34")
        << "12\uFFFD\uFFFD34" << startColourWith("12\uFFFD\uFFFD34") << invalidHex("\uFFFD");
    // A split pair reaches the program as the other program's toolkit writes it: Qt 6.4 and 6.8
    // write a question mark, Qt 6.11 leaves it out.
    const QString split = QStringLiteral("12") + QChar(0xD800);
    const QString splitSent = QString::fromUtf8(split.toUtf8());
    if (splitSent.size() > 2)
        refused("lone surrogate", split, splitSent, splitSent.mid(2));
    else
        taken("lone surrogate", Offer::Text, split, "12", agreedColour(0, 0, 18, "12"));

    refused("bold markup", "<b>", "<b>", "<");
    refused("image markup", "<img src=x>", "<img s", "<");
    refused("entity", "&nbsp;", "&nbsp;", "&");

    taken("empty clipboard", Offer::Nothing, {}, {}, agreedColour(0, 0, 0, {}));
    taken("image only", Offer::ImageOnly, {}, {}, agreedColour(0, 0, 0, {}));
    taken("HTML only", Offer::HtmlOnly, "<b>FF0000</b>", {}, agreedColour(0, 0, 0, {}));
}

void FrmColorsHostileTest::pasteGivesTheColourOrTheErrorAsPlainText()
{
    QFETCH(Offer, offered);
    QFETCH(QString, text);
    QFETCH(QString, held);
    QFETCH(QString, colour);
    QFETCH(QString, message);

    offer(offered, text);
    m_window->action("mPaste")->trigger();
    QTRY_VERIFY(!m_window->frmColors().controller().pasteWaiting());
    QCOMPARE(m_window->txtHex()->text(), held);
    QCOMPARE(m_window->colourShown(), colour);
    QCOMPARE(m_window->messageShown(), message);
    QCOMPARE(m_window->messageStyle(),
             message == QLatin1String("[]") ? QStringLiteral("plain") : QStringLiteral("error"));
    verifyShownCleanly();

    // The window carries on as usual afterwards.
    retype(m_window->txtHex(), QStringLiteral("00FF00"));
    QCOMPARE(m_window->colourShown(), agreedColour(0, 255, 0, QStringLiteral("00FF00")));
    QCOMPARE(m_window->messageStyle(), QStringLiteral("plain"));
}

void FrmColorsHostileTest::messagesReadLeftToRightWhateverTheyName_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("latin");
    QTest::addColumn<QString>("rightToLeft");

    const auto row = [](const char *tag, const char *control, const char *latin,
                        const char *rightToLeft) {
        QTest::newRow(tag) << QString::fromLatin1(control) << QString::fromLatin1(latin)
                           << QString::fromUtf8(rightToLeft);
    };
    row("Arabic letter in hex", "txtHex", "x", "\u0627");
    row("Hebrew letter in hex", "txtHex", "x", "\u05D0");
    row("Arabic word in red", "txtRed", "abc", "\u0627\u0628\u062C");
}

void FrmColorsHostileTest::messagesReadLeftToRightWhateverTheyName()
{
    QFETCH(QString, control);
    QFETCH(QString, latin);
    QFETCH(QString, rightToLeft);

    // The message names the character inside a left-to-right sentence: a right-to-left letter
    // must not turn the sentence around, nor move it to the right of its box.
    QLineEdit *field = m_window->field(qPrintable(control));
    field->setFocus(Qt::TabFocusReason);
    retype(field, latin);
    QCOMPARE(m_window->messageStyle(), QStringLiteral("error"));
    const int latinStart = firstInkColumn(m_window->msgBox());
    const qreal latinBlanks = blanksEnd(m_window->msgBox());
    retype(field, rightToLeft);
    QCOMPARE(m_window->messageStyle(), QStringLiteral("error"));
    QVERIFY(m_window->msgBox()->text().startsWith(QLatin1Char(' ')));
    const int start = firstInkColumn(m_window->msgBox());
    // Where the Latin message started, moved by what the fonts make of the blanks before it.
    const int expected = latinStart + qRound(blanksEnd(m_window->msgBox()) - latinBlanks);
    // Glyphs from another font may shift it a little; a reversed sentence moves it a long way.
    const int slack = 2 * m_window->msgBox()->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    QVERIFY2(qAbs(start - expected) <= slack,
             qPrintable(QStringLiteral("the message starts at x=%1, not at x=%2 as with %3")
                            .arg(start)
                            .arg(expected)
                            .arg(latin)));
}

void FrmColorsHostileTest::typedTextShowsAsPlainTextWithHiddenCharactersByName_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    const auto row = [](const char *tag, const char *control, const QString &typed,
                        const QString &message) {
        QTest::newRow(tag) << QString::fromLatin1(control) << typed << message;
    };
    // Markup is text like any other.
    row("<b> in red", "txtRed", "<b>", notANumber("<b>"));
    row("<i> in blue", "txtBlue", "<i>", notANumber("<i>"));
    row("&lt in green", "txtGreen", "&lt", notANumber("&lt"));
    row("<img/> in hex", "txtHex", "<img/>", invalidHex("<"));
    row("&amp; in hex", "txtHex", "&amp;", invalidHex("&"));
    // Characters that would not show, or would reorder the line, are named by their code.
    row("override in blue", "txtBlue", "\u202E12", notANumber("<U+202E>12"));
    row("mark in green", "txtGreen", "\u200F", notANumber("<U+200F>"));
    row("zero width space in red", "txtRed", "\u200B7", notANumber("<U+200B>7"));
    row("emoji in red", "txtRed", emoji, notANumber(emoji));
    row("combining accent in hex", "txtHex", "\u0301", invalidHex("\u0301"));
    row("soft hyphen in hex", "txtHex", "\u00ADA", invalidHex("<U+00AD>"));
}

void FrmColorsHostileTest::typedTextShowsAsPlainTextWithHiddenCharactersByName()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    QLineEdit *field = m_window->field(qPrintable(control));
    field->setFocus(Qt::TabFocusReason);
    retype(field, typed);
    QCOMPARE(field->text(), typed);
    QCOMPARE(m_window->messageShown(), message);
    QCOMPARE(m_window->messageStyle(), QStringLiteral("error"));
    QCOMPARE(m_window->labelMsg()->textFormat(), Qt::PlainText);
    verifyShownCleanly();
    // The first key is refused already, so the colour is the one before typing.
    QCOMPARE(m_window->scrollBar("scrollRed")->value(), 12);
    QCOMPARE(m_window->scrollBar("scrollGreen")->value(), 255);
    QCOMPARE(m_window->scrollBar("scrollBlue")->value(), 70);
    QCOMPARE(m_window->swatch()->accessibleDescription(),
             QStringLiteral("Red 12, green 255, blue 70"));
}

QTEST_MAIN(FrmColorsHostileTest)
#include "frmcolors_hostile_test.moc"
