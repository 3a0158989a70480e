// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "selectiontransfer.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes of UTF-8 text up to `end` at most, less a character that does not end by then, read
// by its lead byte as the decoding reads it. Not ICU's U8_TRUNCATE_IF_INCOMPLETE, which keeps the
// piece of an ill-formed sequence that the bound cut (E0 82 of E0 82 AC), so that the text handed
// on would end in a cut sequence; fuzz_selection's seed ill_formed_tail_cut_at_the_bound shows it.
std::size_t wholeCharacters(const std::string_view text, const std::size_t end)
{
    for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
        const auto c = static_cast<unsigned char>(text[end - back]);
        if ((c & 0xc0) == 0x80)
            continue;
        // A byte that starts no character is one character, as the decoding reads it.
        const std::size_t length = c > 0xf4 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 1;
        return length > back ? end - back : end;
    }
    return end;
}

// Whether the first `count` characters of UTF-8 text are whole, so that no byte still to come
// changes them.
bool holdsWholeCharacters(const std::string_view text, const std::size_t count)
{
    std::size_t whole = 0;
    for (std::size_t at = 0; at < text.size() && whole < count; ++whole) {
        const auto c = static_cast<unsigned char>(text[at]);
        const std::size_t length = c > 0xf4 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 1;
        std::size_t next = at + 1;
        while (next < at + length && next < text.size()
               && (static_cast<unsigned char>(text[next]) & 0xc0) == 0x80)
            ++next;
        // A sequence that the text ends in the middle of may still be completed.
        if (next == text.size() && next < at + length)
            return false;
        at = next;
    }
    return whole == count;
}

} // namespace

void SelectionTransfer::start(const std::size_t characters, const std::size_t bytes,
                              const std::chrono::milliseconds bound, Done done)
{
    // An earlier read waving the rest of its transfer through is cut short.
    cancel();
    m_done = std::move(done);
    m_wanted = bytes;
    m_wantedCharacters = characters;
    m_bytes.clear();
    m_time = 0;
    m_listed = false;
    m_listedContent = false;
    m_offered = {};
    // Events still coming for an earlier read name its window, which is gone.
    m_window = m_requests.openWindow();
    m_stage = Stage::Timing;
    m_requests.startDeadline(bound);
}

void SelectionTransfer::cancel()
{
    m_done = nullptr;
    finish(false);
}

void SelectionTransfer::refuse(Done done)
{
    m_done = std::move(done);
    finish(false);
}

void SelectionTransfer::atomsKnown(const Atoms &atoms)
{
    m_atoms = atoms;
    m_atomsKnown = true;
    begin();
}

void SelectionTransfer::begin()
{
    if (m_stage != Stage::Timing || m_time == 0 || !m_atomsKnown)
        return;
    if (m_atoms[Clipboard] == noAtom) {
        finish(false);
        return;
    }
    askFor(m_atoms[Targets]);
}

std::array<std::uint32_t, SelectionTransfer::textFormCount> SelectionTransfer::textForms() const
{
    return {m_atoms[Utf8String], m_atoms[TextPlainUtf8], stringAtom};
}

void SelectionTransfer::askFor(const std::uint32_t target)
{
    m_target = target;
    const bool targets = target == m_atoms[Targets];
    // The list and the text come in properties of their own, so that an owner that answers the
    // list twice never writes over the text.
    m_property = m_atoms[targets ? TargetsProperty : TextProperty];
    m_stage = targets ? Stage::AskingTargets : Stage::Converting;
    m_incremental = false;
    m_offsetWords = 0;
    m_requests.convert(m_window, m_atoms[Clipboard], target, m_property, m_time);
}

// Without a list only UTF8_STRING is asked for, and its refusal means there is no text. An owner
// that listed text and refused every form of it did not answer.
void SelectionTransfer::askNextTextForm()
{
    while (m_nextForm < textFormCount && !m_offered.at(m_nextForm))
        ++m_nextForm;
    if (m_nextForm == textFormCount) {
        finish(!m_listed);
        return;
    }
    askFor(textForms().at(m_nextForm++));
}

void SelectionTransfer::selectionNotified(const SelectionNotice &notice)
{
    const bool awaited = (m_stage == Stage::AskingTargets || m_stage == Stage::Converting)
        && notice.requestor == m_window && notice.selection == m_atoms[Clipboard]
        && notice.target == m_target && notice.time == m_time
        && (notice.property == m_property || notice.property == noAtom);
    if (!awaited)
        return;
    if (m_stage == Stage::AskingTargets) {
        if (notice.property == noAtom) {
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
    if (notice.property == noAtom) {
        askNextTextForm();
        return;
    }
    m_stage = Stage::ReadingText;
    const std::size_t missing = m_wanted > m_bytes.size() ? m_wanted - m_bytes.size() : 0;
    requestPiece(0, static_cast<std::uint32_t>(missing / 4 + 1));
}

void SelectionTransfer::propertyChanged(const std::uint32_t window, const std::uint32_t atom,
                                        const bool deleted, const std::uint32_t time)
{
    if (window != m_window || deleted)
        return;
    if (m_stage == Stage::Timing && atom == wmNameAtom) {
        m_time = time;
        begin();
        return;
    }
    // Each new piece of an incremental transfer; a piece still being read is read to its end.
    if (atom != m_property || !m_incremental || m_pieceAwaited)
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

void SelectionTransfer::pieceRead(const PropertyPiece &piece)
{
    if (!m_pieceAwaited)
        return;
    m_pieceAwaited = false;
    pieceIn(piece);
}

void SelectionTransfer::pieceFailed()
{
    if (!m_pieceAwaited)
        return;
    m_pieceAwaited = false;
    finish(false);
}

void SelectionTransfer::deadlineFired()
{
    finish(false);
}

void SelectionTransfer::connectionLost()
{
    m_atomsKnown = false;
    finish(false);
}

void SelectionTransfer::pieceIn(const PropertyPiece &piece)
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
void SelectionTransfer::targetsPieceRead(const PropertyPiece &piece)
{
    const std::array<std::uint32_t, textFormCount> forms = textForms();
    const std::array<std::uint32_t, 5> protocol {noAtom, m_atoms[Targets], m_atoms[Multiple],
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

void SelectionTransfer::targetsListed()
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
void SelectionTransfer::textPieceRead(const PropertyPiece &piece)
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
    if (!textIsIn())
        return;
    m_stage = Stage::Draining;
    m_drained = 0;
    report(true);
    if (m_stage == Stage::Draining)
        m_requests.startDeadline(drainBound);
}

// A short text sent in small pieces is in with its characters, before the bytes that the longest
// characters would take; the owner may send its closing piece late or never.
bool SelectionTransfer::textIsIn() const
{
    if (m_bytes.size() >= m_wanted)
        return true;
    if (m_target == stringAtom)
        return m_bytes.size() >= m_wantedCharacters;
    return holdsWholeCharacters(m_bytes, m_wantedCharacters);
}

// Each piece is deleted unread, which asks for the next; an empty one ends the transfer.
void SelectionTransfer::drainedPieceRead(const PropertyPiece &piece)
{
    m_drained += piece.bytesAfter;
    if (!piece.exists || piece.bytesAfter == 0 || m_drained > drainBytes) {
        finish(true);
        return;
    }
    deleteProperty();
}

void SelectionTransfer::finish(const bool answered)
{
    m_stage = Stage::Idle;
    if (m_pieceAwaited)
        m_requests.dropPiece();
    m_pieceAwaited = false;
    if (m_window) {
        // A transfer still going dies with the window; the owner may then wait on for it.
        m_requests.destroyWindow(m_window);
        m_window = 0;
    }
    report(answered);
}

void SelectionTransfer::report(const bool answered)
{
    m_requests.stopDeadline();
    if (!m_done)
        return;
    const Done done = std::move(m_done);
    m_done = nullptr;
    const bool latin1 = m_target == stringAtom;
    std::string text = answered ? std::move(m_bytes) : std::string();
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    // The last piece read may go past what was asked for, and end inside a character: the field
    // keeps no more, and a character cut short would come out as one the owner never sent. A
    // transfer still going may also end inside one when its characters are in.
    if (text.size() >= m_wanted || m_stage == Stage::Draining) {
        const std::size_t end = std::min(text.size(), m_wanted);
        text.resize(latin1 ? end : wholeCharacters(text, end));
    }
    done(answered, text, latin1);
}

void SelectionTransfer::requestPiece(const std::uint32_t offsetWords, const std::uint32_t words)
{
    m_offsetWords = offsetWords;
    m_pieceAwaited = true;
    m_requests.getProperty(m_window, m_property, offsetWords, words);
}

void SelectionTransfer::deleteProperty()
{
    m_requests.deleteProperty(m_window, m_property);
}
