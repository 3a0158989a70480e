#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QObject>
#include <QTimer>

class QSocketNotifier;
struct xcb_connection_t;

// Reads the text of the CLIPBOARD selection over an X connection of its own, driven by the event
// loop, so that an owner that is slow, stuck or gone never holds up the window. Qt's clipboard
// waits for each answer in turn, inside the call, while the window neither repaints nor takes a
// key. No request here waits for its reply: a server grabbed by another client stalls the read,
// not the window.
//
// The protocol's decisions are taken on plain values (a notice, a property's piece); only
// connectOnce() and the methods under "X requests" talk to xcb.
class X11SelectionReader : public QObject {
public:
    // answered is false when the owner gave no answer in time, went away mid-transfer, or offered
    // text and then did not deliver it.
    using Done = std::function<void(bool answered, const std::string &text)>;

    explicit X11SelectionReader(QObject *parent = nullptr);
    ~X11SelectionReader() override;

    // Starts a read in place of any still going, which then never reports. It reports once
    // `bytes` bytes of the text are in, or the transfer ends, or `bound` has passed.
    void read(std::size_t bytes, std::chrono::milliseconds bound, Done done);

private:
    // Timing: waiting for a server time to ask with, and for the atoms on the first read.
    // Draining: the text is in, and the rest of an incremental transfer is waved through unread,
    // so that the owner comes to the end of it and is free again.
    enum class Stage {
        Idle,
        Timing,
        AskingTargets,
        ReadingTargets,
        Converting,
        ReadingText,
        Draining
    };
    enum Atom : std::size_t {
        Clipboard,
        Incr,
        Targets,
        Multiple,
        Timestamp,
        SaveTargets,
        Utf8String,
        TextPlainUtf8,
        TargetsProperty,
        TextProperty,
        atomCount
    };
    // The text forms asked for, in the order of preference; the last is Latin-1.
    static constexpr std::size_t textFormCount = 3;

    struct SelectionNotice {
        std::uint32_t requestor;
        std::uint32_t selection;
        std::uint32_t target;
        std::uint32_t property;
        std::uint32_t time;
    };
    struct PropertyPiece {
        bool exists; // false: the property is not there at all
        std::uint32_t type;
        std::uint8_t format;
        std::string_view bytes;
        std::uint32_t bytesAfter;
    };

    // The protocol.
    void begin();
    void askFor(std::uint32_t target);
    void askNextTextForm();
    void selectionNotified(const SelectionNotice &notice);
    void propertyChanged(std::uint32_t window, std::uint32_t atom, bool deleted,
                         std::uint32_t time);
    void pieceRead(const PropertyPiece &piece);
    void targetsPieceRead(const PropertyPiece &piece);
    void targetsListed();
    void textPieceRead(const PropertyPiece &piece);
    void drainedPieceRead(const PropertyPiece &piece);
    void finish(bool answered);
    void report(bool answered);

    // X requests; none of them waits.
    bool connectOnce();
    void requestConversion(std::uint32_t target, std::uint32_t property);
    void requestPiece(std::uint32_t offsetWords, std::uint32_t words);
    void deleteProperty();
    void pump();
    bool takeReplies();
    void handleEvent(const void *event);
    void closeConnection();

    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_deadline;
    std::uint32_t m_root = 0;
    std::array<std::uint32_t, atomCount> m_atoms {};
    std::array<unsigned int, atomCount> m_atomRequests {}; // 0 once the atom is known
    std::uint32_t m_window = 0; // a fresh requestor window for each read
    std::uint32_t m_time = 0; // the server time the read asks with
    unsigned int m_pieceRequest = 0; // the property read awaited; 0 for none

    Stage m_stage = Stage::Idle;
    std::uint32_t m_target = 0; // asked for and answered to
    std::uint32_t m_property = 0; // where the answer to m_target comes
    bool m_incremental = false;
    std::uint32_t m_offsetWords = 0; // into the piece being read
    bool m_listed = false; // the owner listed its targets
    std::array<bool, textFormCount> m_offered {};
    bool m_listedContent = false; // the list named a form of the content, text or not
    std::size_t m_nextForm = 0;
    std::size_t m_drained = 0;
    std::size_t m_wanted = 0;
    std::string m_bytes;
    Done m_done;
};
