// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "qtclipboard.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <xcb/xcbext.h>

#include "qtconversions.h"
#include "qtplatform.h"
#include "qtwaylandconnection.h"
#include "x11selectionreader.h"
#include "xcbsupport.h"

namespace {

constexpr std::size_t largestUtf8Character = 4;

// Waits for an answer in the event loop with the user's keys and clicks held back: Qt keeps them
// queued and hands them on, in the order they were made, once the wait is over, so that nothing
// done while the clipboard is asked overtakes the question. The window goes on painting and
// answering the X server, the window manager and other programs meanwhile.
class HeldInputWait {
public:
    // Until done(), or `bound`; a poll, when given, is asked again and again whether it is done.
    void run(const std::chrono::milliseconds bound, const std::function<bool()> &poll = {})
    {
        if (poll && poll())
            done();
        if (m_done)
            return;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        limit.start(bound);
        // An X reply comes within microseconds but wakes no event loop: it is looked for at every
        // turn of the loop at first, then each millisecond, so that a server that does not
        // answer costs no more than that.
        QTimer polling;
        QElapsedTimer polled;
        if (poll) {
            QObject::connect(&polling, &QTimer::timeout, &m_loop, [this, &poll, &polling, &polled] {
                if (poll())
                    done();
                else if (polling.interval() == 0 && polled.hasExpired(spinMs))
                    polling.setInterval(1);
            });
            polled.start();
            polling.start(0);
        }
        m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    void done()
    {
        m_done = true;
        m_loop.quit();
    }
    bool isDone() const { return m_done; }

private:
    static constexpr qint64 spinMs = 5;

    QEventLoop m_loop;
    bool m_done = false;
};

// An X server that does not answer within this long is taken as saying no.
constexpr std::chrono::milliseconds xReplyBound {1000};

// The reply to a request on Qt's connection, waited for in the event loop rather than in xcb,
// which would hold up the window; none when the server sent an error or nothing in time.
template<typename Reply>
XcbReply<Reply> heldReply(xcb_connection_t *connection, const unsigned int sequence)
{
    xcb_flush(connection);
    void *reply = nullptr;
    xcb_generic_error_t *error = nullptr;
    HeldInputWait wait;
    wait.run(xReplyBound,
             [&] { return xcb_poll_for_reply(connection, sequence, &reply, &error) != 0; });
    if (!wait.isDone())
        xcb_discard_reply(connection, sequence);
    const XcbReply<xcb_generic_error_t> failed(error);
    return XcbReply<Reply>(static_cast<Reply *>(reply));
}

} // namespace

// The atoms of the clipboard's claim, asked for once when the program starts; their replies
// have long come by the first Copy.
class X11ClipboardAtoms {
public:
    enum Atom : std::size_t { Clipboard, Targets, Timestamp, count };

    X11ClipboardAtoms()
    {
        xcb_connection_t *connection = qtXConnection();
        if (!connection)
            return;
        constexpr std::array<std::string_view, count> names {"CLIPBOARD", "TARGETS", "TIMESTAMP"};
        for (std::size_t atom = 0; atom < count; ++atom)
            m_asked.at(atom) =
                xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(names.at(atom).size()),
                                names.at(atom).data())
                    .sequence;
        xcb_flush(connection);
    }

    // XCB_ATOM_NONE when the server gave none.
    xcb_atom_t atom(const Atom atom)
    {
        if (m_asked.at(atom) != 0) {
            const XcbReply<xcb_intern_atom_reply_t> reply =
                heldReply<xcb_intern_atom_reply_t>(qtXConnection(), m_asked.at(atom));
            m_atoms.at(atom) = reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
            m_asked.at(atom) = 0;
        }
        return m_atoms.at(atom);
    }

private:
    std::array<unsigned int, count> m_asked {};
    std::array<xcb_atom_t, count> m_atoms {};
};

namespace {

// What the X server said of the clipboard's owner right after a claim.
struct X11Claim {
    bool ours = false;
    xcb_window_t owner = XCB_NONE;
    unsigned int checked = 0; // the request that asked; later events come after the claim
};

// Asks the X server who owns the clipboard; the answer is x11ClaimAnswer()'s. None off X11 or
// without the atom.
std::optional<unsigned int> askX11ClipboardOwner(X11ClipboardAtoms &atoms)
{
    xcb_connection_t *connection = qtXConnection();
    const xcb_atom_t clipboard = atoms.atom(X11ClipboardAtoms::Clipboard);
    if (!connection || clipboard == XCB_ATOM_NONE)
        return std::nullopt;
    return xcb_get_selection_owner(connection, clipboard).sequence;
}

// Qt keeps the timestamp of a claim the X server refused, and with it reports the clipboard as
// its own; the server's word is whether the owner window was made by this client. Seen with Qt
// 6.4.2. The jealous owner's rows of tests/program/clipboard_test.cpp pass with Qt's word on Qt
// 6.4.2, 6.8.2 and 6.11.2 alike, yet the answer stays on every Qt: the claim watch needs the owner
// window and the request's place in the stream all the same, and Qt's word lags the server's by
// the events Qt has not handled yet, such as another program's claim just made.
X11Claim x11ClaimAnswer(const unsigned int asked)
{
    xcb_connection_t *connection = qtXConnection();
    const XcbReply<xcb_get_selection_owner_reply_t> owner =
        heldReply<xcb_get_selection_owner_reply_t>(connection, asked);
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const bool ours = owner && owner->owner != XCB_NONE
        && (owner->owner & ~setup->resource_id_mask) == setup->resource_id_base;
    return {ours, ours ? owner->owner : xcb_window_t {XCB_NONE}, asked};
}

bool x11ClipboardIsOurs(X11ClipboardAtoms &atoms)
{
    const std::optional<unsigned int> asked = askX11ClipboardOwner(atoms);
    return asked && x11ClaimAnswer(*asked).ours;
}

// How long Qt's Wayland clipboard waits for data before it gives up and returns nothing. Qt keeps
// it private, so an empty text is taken for Qt's giving up once most of this has passed. A second
// with Qt 6.4.2, 6.8.2 and 6.11.2, shown by pasteFromAnotherProgram ("an owner that never
// writes", tests/wayland); on a newer Qt, check that the wait is still a second.
constexpr qint64 qtWaylandReadWaitMs = 1000;

// Another program's offer on Wayland, read through Qt's clipboard: Qt 6.4 leaves the program no
// other way to the selection (a second data device of the program's own is refused by Weston and
// hides the selection from Qt's own under mutter). Qt reads on this thread, whole, and answers an
// owner that sends nothing within its wait with nothing; so only one form is asked for, and an
// empty text that took that whole wait is no answer, while one that came at once is an empty text.
// Qt (6.4.2, 6.8.2, 6.11.2) reads an offer's form once and hands back a read that failed as an
// empty text at once from then on, so an offer that did not answer stays unanswered
// (pavonne_wayland_clipboard_*, pasteFromAnotherProgram, "later Pastes": try without on a newer
// Qt).
ClipboardReading readQtOffer(const QClipboard &clipboard, const std::size_t bytes,
                             QPointer<const QMimeData> &silentOffer)
{
    const QMimeData *data = clipboard.mimeData();
    if (!data)
        return {true, {}};
    if (data == silentOffer)
        return {false, {}};
    const QStringList offered = data->formats();
    static const QStringList utf8Forms {QStringLiteral("text/plain;charset=utf-8"),
                                        QStringLiteral("UTF8_STRING"),
                                        QStringLiteral("text/plain")};
    static const QStringList latin1Forms {QStringLiteral("STRING"), QStringLiteral("TEXT")};
    const auto firstOffered = [&offered](const QStringList &forms) {
        const auto found = std::ranges::find_if(
            forms, [&offered](const QString &form) { return offered.contains(form); });
        return found == forms.end() ? QString() : *found;
    };
    QString form = firstOffered(utf8Forms);
    const bool latin1 = form.isEmpty();
    if (latin1)
        form = firstOffered(latin1Forms);
    if (form.isEmpty())
        return {true, {}};

    QElapsedTimer waited;
    waited.start();
    const QByteArray text = data->data(form).left(static_cast<qsizetype>(bytes));
    const bool answered = !text.isEmpty() || waited.elapsed() < qtWaylandReadWaitMs * 9 / 10;
    if (!answered)
        silentOffer = data;
    return {answered, latin1 ? QString::fromLatin1(text).toStdString() : text.toStdString()};
}

} // namespace

// Watches the clipboard claim on Qt's own connection after Copy or Cut. A program that takes the
// clipboard back the moment it loses it does so after the claim looked good, and its text is then
// the clipboard's; a request for the text from any program means it got away in time.
class X11ClaimWatch : public QAbstractNativeEventFilter {
public:
    X11ClaimWatch()
    {
        m_bound.setSingleShot(true);
        QObject::connect(&m_bound, &QTimer::timeout, &m_bound, [this] { stop(); });
    }
    ~X11ClaimWatch() override { stop(); }
    X11ClaimWatch(const X11ClaimWatch &) = delete;
    X11ClaimWatch &operator=(const X11ClaimWatch &) = delete;

    // From the request that asks who owns the clipboard on: the event loop runs while its answer
    // is awaited, and Qt may take a loss of the claim meanwhile, so what comes is kept for then.
    void listen(const unsigned int asked, X11ClipboardAtoms &atoms)
    {
        stop();
        ++m_claims;
        m_clipboard = atoms.atom(X11ClipboardAtoms::Clipboard);
        m_targets = atoms.atom(X11ClipboardAtoms::Targets);
        m_timestamp = atoms.atom(X11ClipboardAtoms::Timestamp);
        m_claim = {false, XCB_NONE, asked};
        m_heard.clear();
        m_listening = true;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // The answer: a claim of this program's is watched for `bound`, starting with what came while
    // the answer was awaited.
    void confirm(const X11Claim claim, const std::chrono::milliseconds bound,
                 Clipboard::ClaimLost lost)
    {
        if (!m_listening || !claim.ours || !lost) {
            stop();
            return;
        }
        m_claim = claim;
        m_lost = std::move(lost);
        m_bound.start(bound);
        const std::vector<Heard> heard = std::move(m_heard);
        m_heard.clear();
        for (const Heard &event : heard)
            if (m_lost)
                take(event);
    }

    void stop()
    {
        m_bound.stop();
        if (m_listening && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        m_listening = false;
        m_lost = nullptr;
        m_heard.clear();
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (!m_listening || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // Events queued before the owner was asked belong to an earlier claim.
        if (static_cast<std::int32_t>(event->full_sequence - m_claim.checked) < 0)
            return false;
        Heard heard;
        switch (event->response_type & 0x7F) {
        case XCB_SELECTION_CLEAR: {
            const auto *clear = static_cast<const xcb_selection_clear_event_t *>(message);
            heard = {true, clear->selection, clear->owner, XCB_ATOM_NONE};
            break;
        }
        case XCB_SELECTION_REQUEST: {
            const auto *request = static_cast<const xcb_selection_request_event_t *>(message);
            heard = {false, request->selection, request->owner, request->target};
            break;
        }
        default:
            return false;
        }
        if (heard.selection != m_clipboard)
            return false;
        if (m_lost)
            take(heard);
        else
            m_heard.push_back(heard);
        // Qt handles every event as before.
        return false;
    }

private:
    struct Heard {
        bool cleared = false; // otherwise a request for the clipboard's data
        xcb_atom_t selection = XCB_ATOM_NONE;
        xcb_window_t owner = XCB_NONE;
        xcb_atom_t target = XCB_ATOM_NONE;
    };

    void take(const Heard event)
    {
        if (event.owner != m_claim.owner)
            return;
        if (event.cleared) {
            // Told from the event loop, after the command that claimed has shown its outcome,
            // unless a later claim has come by then.
            const Clipboard::ClaimLost lost = std::move(m_lost);
            stop();
            QTimer::singleShot(0, &m_bound, [this, lost, claim = m_claims] {
                if (claim == m_claims)
                    lost();
            });
            return;
        }
        // Asking what the clipboard holds is not reading it.
        if (event.target != m_targets && event.target != m_timestamp)
            stop();
    }

    QTimer m_bound;
    X11Claim m_claim;
    bool m_listening = false;
    std::uint64_t m_claims = 0; // claims listened for; a loss is told only for the latest
    std::vector<Heard> m_heard;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_timestamp = XCB_ATOM_NONE;
    Clipboard::ClaimLost m_lost;
};

QtClipboard::QtClipboard()
{
    // The reader's connection is made now, not while a Paste waits on a server grabbed by
    // another client.
    if (onX11()) {
        m_x11Atoms = std::make_unique<X11ClipboardAtoms>();
        m_x11Reader = std::make_unique<X11SelectionReader>();
        m_x11ClaimWatch = std::make_unique<X11ClaimWatch>();
    }
}

QtClipboard::~QtClipboard() = default;

bool QtClipboard::setText(const std::string_view text, const std::chrono::milliseconds bound,
                          ClaimLost lost)
{
    if (onWayland())
        return placeOnWayland(qString(text));
    // Setting a text replaces every format at once; clearing first would leave the clipboard
    // without an owner for a moment, which a bridge to another display system takes.
    QGuiApplication::clipboard()->setText(qString(text));
    if (!onX11())
        return QGuiApplication::clipboard()->ownsClipboard();
    const std::optional<unsigned int> asked = askX11ClipboardOwner(*m_x11Atoms);
    if (!asked) {
        m_x11ClaimWatch->stop();
        return !qtXConnection();
    }
    m_x11ClaimWatch->listen(*asked, *m_x11Atoms);
    const X11Claim claim = x11ClaimAnswer(*asked);
    m_x11ClaimWatch->confirm(claim, bound, std::move(lost));
    return claim.ours;
}

// Qt names in a claim of the Wayland clipboard the serial of the latest input event it was given,
// not that of the key that asked for the claim, and destroys the claim that held the clipboard as
// it makes the next. Two claims with no input event between them (a held key's repeats, or keys
// that came while the program was busy) carry the same serial: Weston and mutter ignore the second
// without a word, Qt then destroys the first, and other programs find the clipboard empty
// (Weston's own keeper offers what it had read of it, often nothing) while Qt holds it to be this
// program's. Seen with Qt 6.4.2 and 6.8.2 under Weston 10 and 14 and mutter 43 and 48; KWin 5.27
// and 6.3 take the later claim. Shown by
// copiesFasterThanTheProgramTakesThemLeaveAValueOnTheClipboard (tests/wayland).
bool QtClipboard::placeOnWayland(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Already this program's with this text: a claim made again could only lose it.
    if (clipboard->ownsClipboard() && clipboard->text() == text)
        return true;
    // A claim now would name no newer serial than the last one did, and be refused; the
    // clipboard keeps what it holds.
    const std::optional<std::uint32_t> mark = qtWaylandInputMark();
    if (mark && mark == m_waylandClaimMark)
        return false;
    // Setting a text replaces every format at once, with no empty clipboard between.
    clipboard->setText(text);
    if (!clipboard->ownsClipboard())
        return false;
    m_waylandClaimMark = mark;
    return true;
}

// The interface takes done by value, as other clipboards keep it for later; this one only calls
// it, which is all the check sees.
void QtClipboard::readText(const std::size_t characters, const std::chrono::milliseconds bound,
                           ReadDone done) // clazy:exclude=function-args-by-ref
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!onX11()) {
        // Qt reads on this thread, so the user's input waits in Qt's queue meanwhile.
        if (clipboard->ownsClipboard())
            done({true, clipboard->text().toStdString()});
        else
            done(readQtOffer(*clipboard, characters * largestUtf8Character, m_silentOffer));
        return;
    }
    if (x11ClipboardIsOurs(*m_x11Atoms)) {
        done({true, clipboard->text().toStdString()});
        return;
    }
    // The answer is waited for with the user's input held, and handed on once the wait is over,
    // before the keys and clicks made meanwhile.
    struct Answer {
        HeldInputWait wait;
        ClipboardReading reading;
    };
    const auto answer = std::make_shared<Answer>();
    m_x11Reader->read(characters, bound, [answer](const bool answered, const std::string &text) {
        answer->reading = {answered, text};
        answer->wait.done();
    });
    // The reader's own deadline ends the wait; this one only if the event loop is asked to end.
    answer->wait.run(bound * 2);
    done(answer->wait.isDone() ? answer->reading : ClipboardReading {});
}
