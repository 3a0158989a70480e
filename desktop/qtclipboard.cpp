#include "qtclipboard.h"

#include <algorithm>

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include "qtconversions.h"
#include "x11selectionreader.h"
#include "xcbsupport.h"

namespace {

constexpr std::size_t largestUtf8Character = 4;

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// What the X server said of the clipboard's owner right after a claim.
struct X11Claim {
    bool ours = false;
    xcb_window_t owner = XCB_NONE;
    unsigned int checked = 0; // the request that asked; later events come after the claim
};

// Qt keeps the timestamp of a claim the X server refused, and with it reports the clipboard as
// its own; the server's word is whether the owner window was made by this client.
X11Claim x11ClipboardClaim()
{
    xcb_connection_t *connection = qtXConnection();
    if (!connection)
        return {true};
    const xcb_atom_t clipboard = internedAtom(connection, "CLIPBOARD");
    if (clipboard == XCB_ATOM_NONE)
        return {};
    const xcb_get_selection_owner_cookie_t asked = xcb_get_selection_owner(connection, clipboard);
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, asked, nullptr));
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const bool ours = owner && owner->owner != XCB_NONE
        && (owner->owner & ~setup->resource_id_mask) == setup->resource_id_base;
    return {ours, ours ? owner->owner : xcb_window_t {XCB_NONE}, asked.sequence};
}

bool x11ClipboardIsOurs()
{
    return x11ClipboardClaim().ours;
}

// How long Qt 6.4's Wayland clipboard waits for data before it gives up and returns nothing.
constexpr qint64 qtWaylandReadWaitMs = 1000;

// Another program's offer on Wayland, read through Qt's clipboard: Qt 6.4 leaves the program no
// other way to the selection (a second data device of the program's own is refused by Weston and
// hides the selection from Qt's own under mutter). Qt reads on this thread, whole, and answers an
// owner that sends nothing within its wait with nothing; so only one form is asked for, and an
// empty text that took that whole wait is no answer, while one that came at once is an empty text.
// Qt 6.4.2 reads an offer's form once and hands back a read that failed as an empty text at once
// from then on, so an offer that did not answer stays unanswered (pavonne_wayland_windows_*,
// pasteFromAnotherProgram, "later Pastes": try without on a newer Qt).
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
        QObject::connect(&m_bound, &QTimer::timeout, [this] { stop(); });
    }
    ~X11ClaimWatch() override { stop(); }
    X11ClaimWatch(const X11ClaimWatch &) = delete;
    X11ClaimWatch &operator=(const X11ClaimWatch &) = delete;

    void start(const X11Claim &claim, const std::chrono::milliseconds bound,
               Clipboard::ClaimLost lost)
    {
        stop();
        xcb_connection_t *connection = qtXConnection();
        if (!connection || !lost)
            return;
        m_clipboard = internedAtom(connection, "CLIPBOARD");
        m_targets = internedAtom(connection, "TARGETS");
        m_timestamp = internedAtom(connection, "TIMESTAMP");
        m_claim = claim;
        m_lost = std::move(lost);
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_bound.start(bound);
    }

    void stop()
    {
        m_bound.stop();
        if (m_lost && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        m_lost = nullptr;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (!m_lost || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // Events queued before the owner was checked belong to an earlier claim.
        if (static_cast<std::int32_t>(event->full_sequence - m_claim.checked) < 0)
            return false;
        switch (event->response_type & 0x7F) {
        case XCB_SELECTION_CLEAR: {
            const auto *clear = static_cast<const xcb_selection_clear_event_t *>(message);
            if (clear->selection == m_clipboard && clear->owner == m_claim.owner) {
                const Clipboard::ClaimLost lost = std::move(m_lost);
                stop();
                lost();
            }
            break;
        }
        case XCB_SELECTION_REQUEST: {
            const auto *request = static_cast<const xcb_selection_request_event_t *>(message);
            // Asking what the clipboard holds is not reading it.
            if (request->selection == m_clipboard && request->owner == m_claim.owner
                && request->target != m_targets && request->target != m_timestamp)
                stop();
            break;
        }
        default:
            break;
        }
        // Qt handles every event as before.
        return false;
    }

private:
    QTimer m_bound;
    X11Claim m_claim;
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
        m_x11Reader = std::make_unique<X11SelectionReader>();
        m_x11ClaimWatch = std::make_unique<X11ClaimWatch>();
    }
}

QtClipboard::~QtClipboard() = default;

bool QtClipboard::setText(const std::string_view text, const std::chrono::milliseconds bound,
                          ClaimLost lost)
{
    // Setting a text replaces every format at once; clearing first would leave the clipboard
    // without an owner for a moment, which a bridge to another display system takes.
    QGuiApplication::clipboard()->setText(qString(text));
    if (!onX11())
        return QGuiApplication::clipboard()->ownsClipboard();
    const X11Claim claim = x11ClipboardClaim();
    if (claim.ours)
        m_x11ClaimWatch->start(claim, bound, std::move(lost));
    else
        m_x11ClaimWatch->stop();
    return claim.ours;
}

void QtClipboard::readText(const std::size_t characters, const std::chrono::milliseconds bound,
                           const ReadDone done)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const bool ours = onX11() ? x11ClipboardIsOurs() : clipboard->ownsClipboard();
    if (ours) {
        done({true, clipboard->text().toStdString()});
        return;
    }
    if (!onX11()) {
        done(readQtOffer(*clipboard, characters * largestUtf8Character, m_silentOffer));
        return;
    }
    if (!m_x11Reader)
        m_x11Reader = std::make_unique<X11SelectionReader>();
    m_x11Reader->read(characters, bound, [done](const bool answered, const std::string &text) {
        done({answered, text});
    });
}
