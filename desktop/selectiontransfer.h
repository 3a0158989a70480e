// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The reading of another program's CLIPBOARD selection, as plain C++: the transfer decides, and
// every X request it makes and every answer it takes passes through the few calls below. The
// program plays them on xcb (X11SelectionReader); the fuzz target plays them on a scripted server
// and owner, which is why nothing here may need Qt or xcb.

// The requests, none of which waits: an answer comes back later through the transfer's own calls.
class SelectionRequests {
public:
    SelectionRequests() = default;
    // An interface: copying one through a reference would slice off the implementation.
    SelectionRequests(const SelectionRequests &) = delete;
    SelectionRequests &operator=(const SelectionRequests &) = delete;
    virtual ~SelectionRequests() = default;

    // A fresh requestor window that reports changes to its properties, with a change of nothing
    // made on it, whose notice gives the server's time.
    virtual std::uint32_t openWindow() = 0;
    virtual void destroyWindow(std::uint32_t window) = 0;
    virtual void convert(std::uint32_t window, std::uint32_t selection, std::uint32_t target,
                         std::uint32_t property, std::uint32_t time) = 0;
    // Answered by SelectionTransfer::pieceRead() or pieceFailed().
    virtual void getProperty(std::uint32_t window, std::uint32_t property,
                             std::uint32_t offsetWords, std::uint32_t words) = 0;
    // The piece asked for is no longer wanted: its answer is thrown away when it comes.
    virtual void dropPiece() = 0;
    virtual void deleteProperty(std::uint32_t window, std::uint32_t property) = 0;
    // Answered by SelectionTransfer::deadlineFired(); starting again moves it.
    virtual void startDeadline(std::chrono::milliseconds bound) = 0;
    virtual void stopDeadline() = 0;
};

class SelectionTransfer {
public:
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
    using Atoms = std::array<std::uint32_t, atomCount>;
    static constexpr std::array<std::string_view, atomCount> atomNames {
        "CLIPBOARD",       "INCR",          "TARGETS",     "MULTIPLE",
        "TIMESTAMP",       "SAVE_TARGETS",  "UTF8_STRING", "text/plain;charset=utf-8",
        "PAVONNE_TARGETS", "PAVONNE_PASTE",
    };
    // The X protocol's own atoms, fixed by the protocol.
    static constexpr std::uint32_t noAtom = 0;
    static constexpr std::uint32_t stringAtom = 31; // STRING: Latin-1
    static constexpr std::uint32_t wmNameAtom = 39; // WM_NAME: changed to learn the time

    // Once the text is in, the rest of an incremental transfer is waved through for this long and
    // this many bytes at most: enough for a large text to reach its end, and no more for an owner
    // that never ends it.
    static constexpr std::chrono::milliseconds drainBound {1000};
    static constexpr std::size_t drainBytes = std::size_t {8} << 20;
    // A targets list is read this many atoms at a time, however long it is.
    static constexpr std::uint32_t listPieceWords = 1024;

    // answered is false when the owner gave no answer in time, went away mid-transfer, or offered
    // text and then did not deliver it. The text is the owner's bytes, Latin-1 when latin1, and
    // otherwise meant as UTF-8: at most the bytes asked for, and no character cut short.
    using Done = std::function<void(bool answered, std::string_view text, bool latin1)>;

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

    explicit SelectionTransfer(SelectionRequests &requests) : m_requests(requests) { }

    // Starts a read in place of any still going, which then never reports. It reports once the
    // text's first `characters` characters or `bytes` bytes are in, or the transfer ends, or
    // `bound` has passed. The atoms may come later, through atomsKnown(); the read waits for them.
    void start(std::size_t characters, std::size_t bytes, std::chrono::milliseconds bound,
               Done done);
    // Ends a read still going without a report.
    void cancel();
    // Reports a read that cannot start: no connection to ask on.
    void refuse(Done done);
    // A new connection, on which the atoms are asked for again.
    void connected() { m_atomsKnown = false; }

    // What comes back.
    void atomsKnown(const Atoms &atoms);
    void selectionNotified(const SelectionNotice &notice);
    void propertyChanged(std::uint32_t window, std::uint32_t atom, bool deleted,
                         std::uint32_t time);
    void pieceRead(const PropertyPiece &piece);
    // The property could not be read: the window went, or the connection did.
    void pieceFailed();
    void deadlineFired();
    void connectionLost();

    // Nothing is asked or awaited: no window, no piece, no deadline.
    bool idle() const { return m_stage == Stage::Idle; }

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
    // The text forms asked for, in the order of preference; the last is Latin-1.
    static constexpr std::size_t textFormCount = 3;

    void begin();
    void askFor(std::uint32_t target);
    void askNextTextForm();
    void pieceIn(const PropertyPiece &piece);
    void targetsPieceRead(const PropertyPiece &piece);
    void targetsListed();
    void textPieceRead(const PropertyPiece &piece);
    bool textIsIn() const;
    void drainedPieceRead(const PropertyPiece &piece);
    void finish(bool answered);
    void report(bool answered);
    std::array<std::uint32_t, textFormCount> textForms() const;

    void requestPiece(std::uint32_t offsetWords, std::uint32_t words);
    void deleteProperty();

    SelectionRequests &m_requests;
    Atoms m_atoms {};
    bool m_atomsKnown = false;
    std::uint32_t m_window = 0; // a fresh requestor window for each read
    std::uint32_t m_time = 0; // the server time the read asks with
    bool m_pieceAwaited = false;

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
    std::size_t m_wanted = 0; // bytes
    std::size_t m_wantedCharacters = 0;
    std::string m_bytes;
    Done m_done;
};
