#include "x11selectionreader.h"

#include <algorithm>
#include <cstring>

#include <QSocketNotifier>
#include <QString>

#include <xcb/xcbext.h>

#include "xcbsupport.h"

namespace {

// Once the text is in, the rest of an incremental transfer is waved through for this long and this
// many bytes at most: enough for a large text to reach its end, and no more for an owner that
// never ends it.
constexpr std::chrono::milliseconds drainBound {1000};
constexpr std::size_t drainBytes = std::size_t {8} << 20;
// A targets list is read this many atoms at a time, however long it is.
constexpr std::uint32_t listPieceWords = 1024;

constexpr std::array<std::string_view, 10> atomNames {
    "CLIPBOARD",       "INCR",          "TARGETS",     "MULTIPLE",
    "TIMESTAMP",       "SAVE_TARGETS",  "UTF8_STRING", "text/plain;charset=utf-8",
    "PAVONNE_TARGETS", "PAVONNE_PASTE",
};

} // namespace

X11SelectionReader::X11SelectionReader(QObject *parent) : QObject(parent)
{
    static_assert(atomNames.size() == atomCount);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false); });
    // Connecting waits on the server, which a Paste must not; the atoms come while nothing waits.
    connectOnce();
}

X11SelectionReader::~X11SelectionReader()
{
    closeConnection();
}

void X11SelectionReader::read(const std::size_t bytes, const std::chrono::milliseconds bound,
                              Done done)
{
    // An earlier read waving the rest of its transfer through is cut short.
    m_done = nullptr;
    finish(false);
    m_done = std::move(done);
    if (!connectOnce()) {
        finish(false);
        return;
    }
    m_wanted = bytes;
    m_bytes.clear();
    m_time = 0;
    m_listed = false;
    m_listedContent = false;
    m_offered = {};
    // Events still coming for an earlier read name its window, which is gone.
    m_window = xcb_generate_id(m_connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    // A change of nothing gives the server's time, which names this read's requests and their
    // answers.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_connection);
    m_stage = Stage::Timing;
    m_deadline.start(bound);
    pump();
}

void X11SelectionReader::begin()
{
    const bool atomsKnown = std::ranges::all_of(m_atomRequests, [](auto r) { return r == 0; });
    if (m_stage != Stage::Timing || m_time == 0 || !atomsKnown)
        return;
    if (m_atoms[Clipboard] == XCB_ATOM_NONE) {
        finish(false);
        return;
    }
    askFor(m_atoms[Targets]);
}

void X11SelectionReader::askFor(const std::uint32_t target)
{
    m_target = target;
    const bool targets = target == m_atoms[Targets];
    // The list and the text come in properties of their own, so that an owner that answers the
    // list twice never writes over the text.
    m_property = m_atoms[targets ? TargetsProperty : TextProperty];
    m_stage = targets ? Stage::AskingTargets : Stage::Converting;
    m_incremental = false;
    m_offsetWords = 0;
    requestConversion(target, m_property);
}

// Without a list only UTF8_STRING is asked for, and its refusal means there is no text. An owner
// that listed text and refused every form of it did not answer.
void X11SelectionReader::askNextTextForm()
{
    const std::array<std::uint32_t, textFormCount> forms {m_atoms[Utf8String],
                                                          m_atoms[TextPlainUtf8], XCB_ATOM_STRING};
    while (m_nextForm < textFormCount && !m_offered.at(m_nextForm))
        ++m_nextForm;
    if (m_nextForm == textFormCount) {
        finish(!m_listed);
        return;
    }
    askFor(forms.at(m_nextForm++));
}

void X11SelectionReader::selectionNotified(const SelectionNotice &notice)
{
    const bool awaited = (m_stage == Stage::AskingTargets || m_stage == Stage::Converting)
        && notice.requestor == m_window && notice.selection == m_atoms[Clipboard]
        && notice.target == m_target && notice.time == m_time
        && (notice.property == m_property || notice.property == XCB_ATOM_NONE);
    if (!awaited)
        return;
    if (m_stage == Stage::AskingTargets) {
        if (notice.property == XCB_ATOM_NONE) {
            // An owner that lists no targets may still give text when asked for it.
            m_offered = {true, false, false};
            m_nextForm = 0;
            askNextTextForm();
            return;
        }
        m_stage = Stage::ReadingTargets;
        requestPiece(0, listPieceWords);
        return;
    }
    if (notice.property == XCB_ATOM_NONE) {
        askNextTextForm();
        return;
    }
    m_stage = Stage::ReadingText;
    const std::size_t missing = m_wanted > m_bytes.size() ? m_wanted - m_bytes.size() : 0;
    requestPiece(0, static_cast<std::uint32_t>(missing / 4 + 1));
}

void X11SelectionReader::propertyChanged(const std::uint32_t window, const std::uint32_t atom,
                                         const bool deleted, const std::uint32_t time)
{
    if (window != m_window || deleted)
        return;
    if (m_stage == Stage::Timing && atom == XCB_ATOM_WM_NAME) {
        m_time = time;
        begin();
        return;
    }
    // Each new piece of an incremental transfer; a piece still being read is read to its end.
    if (atom != m_property || !m_incremental || m_pieceRequest != 0)
        return;
    const std::size_t missing = m_wanted > m_bytes.size() ? m_wanted - m_bytes.size() : 0;
    switch (m_stage) {
    case Stage::ReadingTargets:
        requestPiece(0, listPieceWords);
        break;
    case Stage::ReadingText:
        requestPiece(0, static_cast<std::uint32_t>(missing / 4 + 1));
        break;
    case Stage::Draining:
        // Only the piece's size, to count it.
        requestPiece(0, 0);
        break;
    default:
        break;
    }
}

void X11SelectionReader::pieceRead(const PropertyPiece &piece)
{
    if (m_stage == Stage::Draining) {
        drainedPieceRead(piece);
        return;
    }
    if (!m_incremental && m_offsetWords == 0 && piece.exists && piece.type == m_atoms[Incr]) {
        // Deleting the announcement asks the owner for the first piece.
        m_incremental = true;
        deleteProperty();
        return;
    }
    if (m_stage == Stage::ReadingTargets)
        targetsPieceRead(piece);
    else if (m_stage == Stage::ReadingText)
        textPieceRead(piece);
}

// The list is read whatever type the owner gave it; only its atoms count.
void X11SelectionReader::targetsPieceRead(const PropertyPiece &piece)
{
    const std::array<std::uint32_t, textFormCount> forms {m_atoms[Utf8String],
                                                          m_atoms[TextPlainUtf8], XCB_ATOM_STRING};
    const std::array<std::uint32_t, 5> protocol {XCB_ATOM_NONE, m_atoms[Targets], m_atoms[Multiple],
                                                 m_atoms[Timestamp], m_atoms[SaveTargets]};
    if (piece.format == 32) {
        for (std::size_t at = 0; at + 4 <= piece.bytes.size(); at += 4) {
            std::uint32_t atom = 0;
            std::memcpy(&atom, piece.bytes.data() + at, sizeof atom);
            for (std::size_t form = 0; form < textFormCount; ++form)
                m_offered.at(form) = m_offered.at(form) || atom == forms.at(form);
            m_listedContent =
                m_listedContent || std::ranges::find(protocol, atom) == protocol.end();
        }
    }
    if (piece.exists && piece.bytesAfter > 0 && !piece.bytes.empty()) {
        requestPiece(m_offsetWords + static_cast<std::uint32_t>(piece.bytes.size() / 4),
                     listPieceWords);
        return;
    }
    const bool lastPiece = !piece.exists || (m_offsetWords == 0 && piece.bytes.empty());
    if (m_incremental && !lastPiece) {
        m_offsetWords = 0;
        deleteProperty();
        return;
    }
    targetsListed();
}

void X11SelectionReader::targetsListed()
{
    m_listed = std::ranges::any_of(m_offered, [](const bool offered) { return offered; });
    if (!m_listed) {
        // The clipboard may hold an image only; some owners then give its bytes under any name
        // asked, so a list of other forms means no text.
        if (m_listedContent) {
            finish(true);
            return;
        }
        // A list that names no form at all says nothing: ask as when there is none.
        m_offered = {true, false, false};
    }
    m_nextForm = 0;
    askNextTextForm();
}

// Reads no more of the property than the read still wants, so a large text never passes
// through this process.
void X11SelectionReader::textPieceRead(const PropertyPiece &piece)
{
    // The notice named a property the owner never wrote, or someone took it away.
    if (!piece.exists) {
        finish(false);
        return;
    }
    m_bytes.append(piece.bytes);
    const bool transferEnded = !m_incremental || piece.bytes.empty();
    if (transferEnded) {
        finish(true);
        return;
    }
    deleteProperty();
    if (m_bytes.size() < m_wanted)
        return;
    m_stage = Stage::Draining;
    m_drained = 0;
    report(true);
    if (m_stage == Stage::Draining)
        m_deadline.start(drainBound);
}

// Each piece is deleted unread, which asks for the next; an empty one ends the transfer.
void X11SelectionReader::drainedPieceRead(const PropertyPiece &piece)
{
    m_drained += piece.bytesAfter;
    if (!piece.exists || piece.bytesAfter == 0 || m_drained > drainBytes) {
        finish(true);
        return;
    }
    deleteProperty();
}

void X11SelectionReader::finish(const bool answered)
{
    m_stage = Stage::Idle;
    if (m_connection && m_pieceRequest != 0)
        xcb_discard_reply(m_connection, m_pieceRequest);
    m_pieceRequest = 0;
    if (m_connection && m_window) {
        // A transfer still going dies with the window; the owner may then wait on for it.
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
        m_window = 0;
    }
    report(answered);
}

void X11SelectionReader::report(const bool answered)
{
    m_deadline.stop();
    if (!m_done)
        return;
    const Done done = std::move(m_done);
    m_done = nullptr;
    const std::string text = !answered ? std::string()
        : m_target == XCB_ATOM_STRING
        ? QString::fromLatin1(m_bytes.data(), static_cast<qsizetype>(m_bytes.size())).toStdString()
        : QString::fromUtf8(m_bytes.data(), static_cast<qsizetype>(m_bytes.size())).toStdString();
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    done(answered, text);
}

bool X11SelectionReader::connectOnce()
{
    if (m_connection && !xcb_connection_has_error(m_connection))
        return true;
    closeConnection();
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        closeConnection();
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        closeConnection();
        return false;
    }
    m_root = screens.data->root;
    for (std::size_t atom = 0; atom < atomCount; ++atom) {
        const std::string_view name = atomNames.at(atom);
        m_atomRequests.at(atom) =
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.data())
                .sequence;
    }
    xcb_flush(m_connection);
    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11SelectionReader::pump);
    return true;
}

void X11SelectionReader::requestConversion(const std::uint32_t target, const std::uint32_t property)
{
    xcb_convert_selection(m_connection, m_window, m_atoms[Clipboard], target, property, m_time);
    xcb_flush(m_connection);
}

void X11SelectionReader::requestPiece(const std::uint32_t offsetWords, const std::uint32_t words)
{
    m_offsetWords = offsetWords;
    m_pieceRequest = xcb_get_property(m_connection, 0, m_window, m_property,
                                      XCB_GET_PROPERTY_TYPE_ANY, offsetWords, words)
                         .sequence;
    xcb_flush(m_connection);
}

void X11SelectionReader::deleteProperty()
{
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_flush(m_connection);
}

// Takes whatever has come, replies and events alike. Reading a reply may queue events without the
// socket becoming readable again, so this runs until nothing is left.
void X11SelectionReader::pump()
{
    while (m_connection) {
        if (xcb_connection_has_error(m_connection)) {
            // The display is gone; Qt's own connection ends the program.
            finish(false);
            closeConnection();
            return;
        }
        if (takeReplies())
            continue;
        const XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(m_connection));
        if (event) {
            handleEvent(event.get());
            continue;
        }
        if (!takeReplies())
            return;
    }
}

bool X11SelectionReader::takeReplies()
{
    for (std::size_t atom = 0; atom < atomCount; ++atom) {
        if (m_atomRequests.at(atom) == 0)
            continue;
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (!xcb_poll_for_reply(m_connection, m_atomRequests.at(atom), &reply, &error))
            return false;
        const XcbReply<xcb_intern_atom_reply_t> interned(
            static_cast<xcb_intern_atom_reply_t *>(reply));
        const XcbReply<xcb_generic_error_t> failed(error);
        m_atoms.at(atom) = interned ? interned->atom : xcb_atom_t {XCB_ATOM_NONE};
        m_atomRequests.at(atom) = 0;
        if (atom + 1 == atomCount)
            begin();
        return true;
    }
    if (m_pieceRequest == 0)
        return false;
    void *reply = nullptr;
    xcb_generic_error_t *error = nullptr;
    if (!xcb_poll_for_reply(m_connection, m_pieceRequest, &reply, &error))
        return false;
    m_pieceRequest = 0;
    const XcbReply<xcb_get_property_reply_t> value(static_cast<xcb_get_property_reply_t *>(reply));
    const XcbReply<xcb_generic_error_t> failed(error);
    if (!value) {
        // The window went, or the connection did.
        finish(false);
        return true;
    }
    pieceRead(
        {value->type != XCB_ATOM_NONE, value->type, value->format,
         std::string_view(static_cast<const char *>(xcb_get_property_value(value.get())),
                          static_cast<std::size_t>(xcb_get_property_value_length(value.get()))),
         value->bytes_after});
    return true;
}

void X11SelectionReader::handleEvent(const void *event)
{
    const auto *generic = static_cast<const xcb_generic_event_t *>(event);
    switch (generic->response_type & 0x7F) {
    case XCB_SELECTION_NOTIFY: {
        const auto *notify = static_cast<const xcb_selection_notify_event_t *>(event);
        selectionNotified(
            {notify->requestor, notify->selection, notify->target, notify->property, notify->time});
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *notify = static_cast<const xcb_property_notify_event_t *>(event);
        propertyChanged(notify->window, notify->atom, notify->state == XCB_PROPERTY_DELETE,
                        notify->time);
        break;
    }
    default:
        break;
    }
}

void X11SelectionReader::closeConnection()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_window = 0;
    m_pieceRequest = 0;
    m_atomRequests = {};
}
