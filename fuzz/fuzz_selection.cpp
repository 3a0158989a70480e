// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// Paste's reading of another program's clipboard, against an owner scripted by the input, on a
// scripted X server. The owner may answer in any order, twice, for another request or not at all,
// change or die mid-transfer; the deadline may fire and the connection fail at any point. After
// each run the checks at the end of this file must hold; the first break aborts with the run's
// story printed.
//
// Input: first the read and the owner, then the steps of the run, one byte each.
// - The read: a byte, the bytes it wants (4 and the byte modulo 37, room for any character), and
//   with them a quarter as many characters: the read is done once either is in.
// - The owner: a byte of flags (1: there is none; 2: it refuses TARGETS; 4: its list comes
//   incrementally); its list's type, format and piece size; a count of entries, each a byte naming
//   a text form, a protocol atom or another form, or F and a byte for 16 times that many other
//   forms. Then for each text form (UTF-8, text/plain, Latin-1): a byte of flags (1: refused;
//   2: incremental; its 4s and 8s: ends, ends, never ends, stops sending), a type, a format, a
//   piece size, and the text as a count and its bytes. A piece size's byte is that many bytes, or
//   with its top bit 64 KiB times the rest and one.
// - The steps:
//   a  the owner takes its oldest request, or the deletion of a piece it sends
//   e  the reader takes the next event or reply
//   t  the owner's next notice comes twice
//   s  a stray notice, with the part the next byte picks wrong
//   l  the owner leaves its oldest request for later
//   x  the owner never answers its oldest request
//   c  a new owner takes the clipboard (decoded as above)
//   k  the owner dies
//   d  the deadline fires
//   f  the connection fails
//   r  a new read replaces the first
//   m  the owner names the property of its answer, which is not there
// Every input is a run: a byte that is no step is read as one by its value. After the steps the
// run settles: the reader takes every event and an owner still there answers as its setup says,
// until nothing moves; a read still going then meets its deadline.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzinput.h"
#include "selectiontransfer.h"

namespace {

using Atom = SelectionTransfer::Atom;
constexpr std::uint32_t atomAtom = 4; // ATOM, the list's usual type
constexpr std::uint32_t firstAtom = 100; // the reader's atoms are 100 and on
constexpr std::uint32_t otherForm = 200; // image/png and the like: 200 and on
constexpr std::uint32_t readerWindows = 0x200000;
constexpr std::uint32_t otherWindow = 0x300001;
constexpr std::chrono::milliseconds readBound {1000};
constexpr std::size_t settleSteps = 20000;
constexpr char filler = 'z';
constexpr std::size_t fillerShown = 64;

constexpr std::uint32_t atomOf(const Atom atom)
{
    return firstAtom + atom;
}
constexpr std::array<std::uint32_t, 3> textForms {
    atomOf(Atom::Utf8String), atomOf(Atom::TextPlainUtf8), SelectionTransfer::stringAtom};

[[noreturn]] void fail(const char *what, const std::string &story)
{
    std::fprintf(stderr, "fuzz_selection: %s\nthe run: %s\n", what, story.c_str());
    std::abort();
}

class InputReader : public FuzzInput {
public:
    using FuzzInput::FuzzInput;

    std::size_t pieceSize()
    {
        const unsigned char c = byte();
        return (c & 0x80) != 0 ? (std::size_t {c & 0x7fU} + 1) << 16 : std::max<std::size_t>(1, c);
    }
};

enum class Ending { Ends, Endless, Stops };

struct FormSetup {
    bool refuses = false;
    bool incremental = false;
    Ending ending = Ending::Ends;
    std::uint32_t type = 0;
    std::uint8_t format = 8;
    std::size_t piece = 1;
    std::string text;
};

struct OwnerSetup {
    bool present = false;
    bool refusesTargets = false;
    bool listIncremental = false;
    std::uint32_t listType = atomAtom;
    std::uint8_t listFormat = 32;
    std::size_t listPiece = 4;
    std::vector<std::uint32_t> list;
    std::array<FormSetup, 3> forms;

    // What the list names, read as the reader must: atoms only in 32-bit data.
    bool listsForm(const std::size_t form) const
    {
        return !refusesTargets && listFormat == 32
            && std::ranges::find(list, textForms.at(form)) != list.end();
    }
    bool listsText() const { return listsForm(0) || listsForm(1) || listsForm(2); }
    bool listsContent() const
    {
        const std::array<std::uint32_t, 5> protocol {
            0, atomOf(Atom::Targets), atomOf(Atom::Multiple), atomOf(Atom::Timestamp),
            atomOf(Atom::SaveTargets)};
        return !refusesTargets && listFormat == 32 && std::ranges::any_of(list, [&](auto atom) {
            return std::ranges::find(protocol, atom) == protocol.end();
        });
    }
};

std::uint8_t formatOf(InputReader &input)
{
    constexpr std::array<std::uint8_t, 4> formats {8, 16, 32, 32};
    return formats.at(input.byte() % formats.size());
}

// Data of a format is whole units of it.
std::string cutToFormat(std::string bytes, const std::uint8_t format)
{
    bytes.resize(bytes.size() / (format / 8) * (format / 8));
    return bytes;
}

OwnerSetup readOwner(InputReader &input)
{
    OwnerSetup owner;
    const unsigned char flags = input.byte();
    owner.present = (flags & 1) == 0;
    owner.refusesTargets = (flags & 2) != 0;
    owner.listIncremental = (flags & 4) != 0;
    constexpr std::array<std::uint32_t, 4> listTypes {atomAtom, atomOf(Atom::Targets),
                                                      SelectionTransfer::stringAtom, otherForm};
    owner.listType = listTypes.at(input.byte() % listTypes.size());
    owner.listFormat = formatOf(input);
    owner.listPiece = input.pieceSize();
    const std::size_t entries = input.byte() % 16;
    for (std::size_t entry = 0; entry < entries; ++entry) {
        const std::size_t named = input.choice("utsTMmSNoF");
        constexpr std::array<std::uint32_t, 9> names {textForms[0],
                                                      textForms[1],
                                                      textForms[2],
                                                      atomOf(Atom::Targets),
                                                      atomOf(Atom::Timestamp),
                                                      atomOf(Atom::Multiple),
                                                      atomOf(Atom::SaveTargets),
                                                      0,
                                                      otherForm + 1};
        if (named < names.size()) {
            owner.list.push_back(names.at(named));
            continue;
        }
        // A long list, as of a program that offers every form it knows.
        const std::size_t count = std::size_t {input.byte()} * 16;
        for (std::size_t other = 0; other < count; ++other)
            owner.list.push_back(otherForm + 2 + static_cast<std::uint32_t>(other));
    }
    for (std::size_t form = 0; form < textForms.size(); ++form) {
        FormSetup &setup = owner.forms.at(form);
        const unsigned char formFlags = input.byte();
        setup.refuses = (formFlags & 1) != 0;
        setup.incremental = (formFlags & 2) != 0;
        constexpr std::array<Ending, 4> endings {Ending::Ends, Ending::Ends, Ending::Endless,
                                                 Ending::Stops};
        setup.ending = endings.at((formFlags >> 2) % endings.size());
        const std::array<std::uint32_t, 4> types {textForms.at(form), atomAtom, otherForm,
                                                  SelectionTransfer::stringAtom};
        setup.type = types.at(input.byte() % types.size());
        setup.format = formatOf(input);
        setup.piece = input.pieceSize();
        setup.text = cutToFormat(std::string(input.take(input.byte())), setup.format);
    }
    return owner;
}

std::string listBytes(const OwnerSetup &owner)
{
    std::string bytes(owner.list.size() * 4, '\0');
    for (std::size_t entry = 0; entry < owner.list.size(); ++entry)
        for (std::size_t b = 0; b < 4; ++b)
            bytes[entry * 4 + b] = static_cast<char>((owner.list[entry] >> (8 * b)) & 0xff);
    return cutToFormat(bytes, owner.listFormat);
}

std::optional<std::size_t> formIndex(const std::uint32_t target)
{
    const auto found = std::ranges::find(textForms, target);
    if (found == textForms.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - textForms.begin());
}

// A property's value: bytes, then as many filler bytes, which are never asked for but counted.
struct Property {
    std::uint32_t type = 0;
    std::uint8_t format = 8;
    std::string bytes;
    std::size_t filler = 0;
    std::size_t size() const { return bytes.size() + filler; }
};

struct Conversion {
    std::uint32_t requestor;
    std::uint32_t target;
    std::uint32_t property;
    std::uint32_t time;
};

// An incremental transfer an owner is sending: it writes a piece each time the last is deleted.
struct Sending {
    std::size_t owner;
    std::uint32_t window;
    std::uint32_t property;
    std::uint32_t type;
    std::uint8_t format;
    std::string data;
    std::size_t piece;
    Ending ending;
    std::size_t sent = 0;
    bool done = false;
};

// What reaches an owner: a request, or the deletion of a property it is sending in.
struct OwnerItem {
    std::size_t owner;
    std::optional<Conversion> conversion;
    std::size_t sending = 0;
};

struct ReaderEvent {
    enum class Kind { Notice, Property, Piece } kind;
    SelectionTransfer::SelectionNotice notice {};
    std::uint32_t window = 0;
    std::uint32_t atom = 0;
    bool deleted = false;
    std::uint32_t time = 0;
};

struct PieceRequest {
    std::uint32_t window;
    std::uint32_t property;
    std::uint32_t offsetWords;
    std::uint32_t words;
    bool dropped = false;
};

struct Report {
    bool answered;
    std::string text;
    bool latin1;
};

// The X server, with its one other client, the owner (or a line of them, each taking over).
class ScriptedServer : public SelectionRequests {
public:
    std::string story;
    SelectionTransfer transfer {*this};

    std::vector<OwnerSetup> owners;
    std::optional<std::size_t> currentOwner;
    bool connectionFailed = false;

    std::map<std::uint32_t, std::map<std::uint32_t, Property>> windows; // the reader's, alive
    std::vector<std::uint32_t> opened;
    std::deque<ReaderEvent> events;
    std::deque<PieceRequest> pieces;
    std::deque<OwnerItem> ownerItems;
    std::vector<Sending> sendings;
    std::uint32_t serverTime = 1000;
    bool deadlineArmed = false;

    // The read: how much it wants, what it handed on.
    std::size_t wanted = 0;
    std::size_t wantedCharacters = 1;
    std::vector<std::vector<Report>> reports; // for each read started
    std::vector<std::size_t> reportsWhenReplaced; // for each read but the last
    std::size_t textHanded = 0; // bytes of the text property read since its notice
    std::size_t drained = 0; // bytes waved through after the report
    std::size_t largestPiece = 0;
    bool noOwnerAnswered = false; // the server refused a request for want of an owner
    bool utf8Refused = false;
    bool textListed = false; // an owner wrote a list that names a text form
    bool emptyTextSent = false;
    bool twiceNext = false;

    void say(const char *what) { story += what; }
    void say(const std::string &what) { story += what; }

    void startRead()
    {
        const std::size_t read = reports.size();
        if (!reports.empty())
            reportsWhenReplaced.push_back(reports.back().size());
        reports.emplace_back();
        noOwnerAnswered = false;
        utf8Refused = false;
        textListed = false;
        emptyTextSent = false;
        textHanded = 0;
        drained = 0;
        transfer.start(
            wantedCharacters, wanted, readBound,
            [this, read](const bool answered, const std::string_view text, const bool latin1) {
                reports.at(read).push_back({answered, std::string(text), latin1});
            });
    }

    // Requests.
    std::uint32_t openWindow() override
    {
        const auto window = readerWindows + static_cast<std::uint32_t>(opened.size()) + 1;
        opened.push_back(window);
        if (connectionFailed)
            return window;
        windows[window];
        events.push_back({ReaderEvent::Kind::Property,
                          {},
                          window,
                          SelectionTransfer::wmNameAtom,
                          false,
                          ++serverTime});
        return window;
    }

    void destroyWindow(const std::uint32_t window) override
    {
        say(" [reader destroys its window]");
        windows.erase(window);
    }

    void convert(const std::uint32_t window, const std::uint32_t selection,
                 const std::uint32_t target, const std::uint32_t property,
                 const std::uint32_t time) override
    {
        say(" [reader asks for " + std::to_string(target) + "]");
        if (connectionFailed)
            return;
        if (selection != atomOf(Atom::Clipboard) || time == 0)
            fail("a conversion asked for another selection or at no time", story);
        if (!currentOwner) {
            noOwnerAnswered = true;
            notice({window, selection, target, 0, time});
            return;
        }
        ownerItems.push_back({*currentOwner, Conversion {window, target, property, time}});
    }

    void getProperty(const std::uint32_t window, const std::uint32_t property,
                     const std::uint32_t offsetWords, const std::uint32_t words) override
    {
        if (std::ranges::any_of(pieces, [](const PieceRequest &p) { return !p.dropped; }))
            fail("a property read asked while another was awaited", story);
        if (property == atomOf(Atom::TextProperty)) {
            const std::size_t missing = wanted > textHanded ? wanted - textHanded : 0;
            if (std::size_t {words} * 4 > missing + 4)
                fail("more of the text asked for than the field keeps", story);
        } else if (words > SelectionTransfer::listPieceWords) {
            fail("more of the list asked for at once than a piece", story);
        }
        if (connectionFailed)
            return;
        pieces.push_back({window, property, offsetWords, words});
        events.push_back({ReaderEvent::Kind::Piece});
    }

    void dropPiece() override
    {
        for (PieceRequest &piece : pieces)
            piece.dropped = true;
    }

    void deleteProperty(const std::uint32_t window, const std::uint32_t property) override
    {
        const auto found = windows.find(window);
        if (connectionFailed || found == windows.end())
            return;
        if (found->second.erase(property) == 0)
            return;
        events.push_back({ReaderEvent::Kind::Property, {}, window, property, true, ++serverTime});
        for (std::size_t s = 0; s < sendings.size(); ++s)
            if (!sendings[s].done && sendings[s].window == window
                && sendings[s].property == property)
                ownerItems.push_back({sendings[s].owner, std::nullopt, s});
    }

    void startDeadline(const std::chrono::milliseconds bound) override
    {
        if (bound > std::max(readBound, SelectionTransfer::drainBound))
            fail("a deadline longer than the read's or the drain's", story);
        deadlineArmed = true;
    }

    void stopDeadline() override { deadlineArmed = false; }

    // The owner's side.
    void notice(const SelectionTransfer::SelectionNotice &sent)
    {
        events.push_back({ReaderEvent::Kind::Notice, sent});
        if (twiceNext) {
            events.push_back({ReaderEvent::Kind::Notice, sent});
            twiceNext = false;
        }
    }

    void changeProperty(const std::uint32_t window, const std::uint32_t property, Property value)
    {
        const auto found = windows.find(window);
        if (connectionFailed || found == windows.end())
            return;
        largestPiece = std::max(largestPiece, value.size());
        found->second[property] = std::move(value);
        events.push_back({ReaderEvent::Kind::Property, {}, window, property, false, ++serverTime});
    }

    // What the owner told an earlier read says nothing of this one's outcome.
    bool forThisRead(const Conversion &request) const { return request.requestor == opened.back(); }

    void answer(const std::size_t ownerIndex, const Conversion &request)
    {
        const OwnerSetup &owner = owners.at(ownerIndex);
        SelectionTransfer::SelectionNotice sent {request.requestor, atomOf(Atom::Clipboard),
                                                 request.target, request.property, request.time};
        if (request.target == atomOf(Atom::Targets)) {
            if (owner.refusesTargets) {
                sent.property = 0;
                notice(sent);
                return;
            }
            textListed = textListed || (forThisRead(request) && owner.listsText());
            send(ownerIndex, request, owner.listType, owner.listFormat, listBytes(owner),
                 owner.listIncremental, owner.listPiece, Ending::Ends);
            notice(sent);
            return;
        }
        const std::optional<std::size_t> form = formIndex(request.target);
        if (!form || owner.forms.at(*form).refuses) {
            utf8Refused = utf8Refused || (forThisRead(request) && request.target == textForms[0]);
            sent.property = 0;
            notice(sent);
            return;
        }
        const FormSetup &setup = owner.forms.at(*form);
        emptyTextSent = emptyTextSent
            || (forThisRead(request) && setup.text.empty()
                && !(setup.incremental && setup.ending == Ending::Endless));
        send(ownerIndex, request, setup.type, setup.format, setup.text, setup.incremental,
             setup.piece, setup.ending);
        notice(sent);
    }

    void send(const std::size_t ownerIndex, const Conversion &request, const std::uint32_t type,
              const std::uint8_t format, const std::string &data, const bool incremental,
              const std::size_t piece, const Ending ending)
    {
        if (!incremental) {
            changeProperty(request.requestor, request.property, {type, format, data});
            return;
        }
        sendings.push_back({ownerIndex, request.requestor, request.property, type, format, data,
                            std::max<std::size_t>(piece / (format / 8) * (format / 8), format / 8),
                            ending});
        changeProperty(request.requestor, request.property,
                       {atomOf(Atom::Incr), 32, std::string(4, '\x10')});
    }

    void nextPiece(Sending &sending)
    {
        if (sending.done)
            return;
        Property value {sending.type, sending.format, {}, 0};
        if (sending.sent < sending.data.size()) {
            value.bytes = sending.data.substr(sending.sent, sending.piece);
        } else if (sending.ending == Ending::Endless) {
            // More than any read asks for is real; the rest is only counted.
            value.bytes.assign(std::min<std::size_t>(sending.piece, fillerShown), filler);
            value.filler = sending.piece - value.bytes.size();
        } else if (sending.ending == Ending::Stops) {
            sending.done = true;
            return;
        } else {
            sending.done = true;
        }
        sending.sent += value.size();
        changeProperty(sending.window, sending.property, std::move(value));
    }

    void ownerTakes(const OwnerItem &item)
    {
        if (item.conversion)
            answer(item.owner, *item.conversion);
        else
            nextPiece(sendings.at(item.sending));
    }

    // The oldest request answered with a notice that names its property, which is not there: what a
    // stray notice wrote in it is gone.
    bool answerUnwritten()
    {
        if (ownerItems.empty() || !ownerItems.front().conversion)
            return false;
        const Conversion request = *ownerItems.front().conversion;
        ownerItems.pop_front();
        const auto window = windows.find(request.requestor);
        if (window != windows.end() && window->second.erase(request.property) != 0)
            events.push_back({ReaderEvent::Kind::Property,
                              {},
                              request.requestor,
                              request.property,
                              true,
                              ++serverTime});
        notice({request.requestor, atomOf(Atom::Clipboard), request.target, request.property,
                request.time});
        return true;
    }

    // A notice with one part wrong, and the property it names written as for its target.
    void strayNotice(const unsigned char wrong)
    {
        const auto pending = std::ranges::find_if(
            ownerItems, [](const OwnerItem &item) { return item.conversion.has_value(); });
        if (pending == ownerItems.end())
            return;
        const Conversion &request = *pending->conversion;
        SelectionTransfer::SelectionNotice sent {request.requestor, atomOf(Atom::Clipboard),
                                                 request.target, request.property, request.time};
        const OwnerSetup &owner = owners.at(pending->owner);
        switch (wrong % 6) {
        case 0: { // another target, with its own data in the property
            const std::array<std::uint32_t, 4> others {atomOf(Atom::Targets), textForms[0],
                                                       textForms[1], textForms[2]};
            sent.target = others.at((wrong / 6) % others.size());
            if (sent.target == request.target)
                sent.target = otherForm;
            const std::optional<std::size_t> form = formIndex(sent.target);
            changeProperty(request.requestor, request.property,
                           form ? Property {sent.target, 8, owner.forms.at(*form).text, 0}
                                : Property {atomAtom, 32, listBytes(owner), 0});
            break;
        }
        case 1:
            sent.requestor = otherWindow;
            break;
        case 2:
            sent.property = request.property == atomOf(Atom::TextProperty)
                ? atomOf(Atom::TargetsProperty)
                : atomOf(Atom::TextProperty);
            break;
        case 3:
            sent.time = request.time - 1;
            break;
        case 4:
            sent.selection = SelectionTransfer::stringAtom;
            break;
        default: // an answer before the question: the time of none yet asked
            sent.time = serverTime + 7;
            break;
        }
        events.push_back({ReaderEvent::Kind::Notice, sent});
    }

    void readerTakes()
    {
        const ReaderEvent event = events.front();
        events.pop_front();
        switch (event.kind) {
        case ReaderEvent::Kind::Notice:
            transfer.selectionNotified(event.notice);
            break;
        case ReaderEvent::Kind::Property:
            transfer.propertyChanged(event.window, event.atom, event.deleted, event.time);
            break;
        case ReaderEvent::Kind::Piece:
            replyPiece();
            break;
        }
    }

    void replyPiece()
    {
        const PieceRequest request = pieces.front();
        pieces.pop_front();
        if (request.dropped)
            return;
        const auto window = windows.find(request.window);
        if (window == windows.end()) {
            transfer.pieceFailed();
            return;
        }
        const auto found = window->second.find(request.property);
        if (found == window->second.end()) {
            transfer.pieceRead({false, 0, 0, {}, 0});
            return;
        }
        const Property &value = found->second;
        const std::size_t offset = std::size_t {request.offsetWords} * 4;
        if (offset > value.size()) {
            transfer.pieceFailed(); // BadValue
            return;
        }
        const std::size_t length = std::min(value.size() - offset, std::size_t {request.words} * 4);
        if (offset + length > value.bytes.size() && length > 0)
            fail("filler asked for: the drain read more than the size", story);
        const std::string bytes = value.bytes.substr(offset, length);
        const auto after = static_cast<std::uint32_t>(value.size() - offset - length);
        if (request.property == atomOf(Atom::TextProperty) && value.type != atomOf(Atom::Incr))
            textHanded += bytes.size();
        if (request.words == 0 && !reports.empty() && !reports.back().empty())
            drained += after;
        if (drained > SelectionTransfer::drainBytes + largestPiece)
            fail("the drain went on past its bound", story);
        transfer.pieceRead({true, value.type, value.format, bytes, after});
    }

    void fireDeadline()
    {
        if (!deadlineArmed)
            return;
        deadlineArmed = false;
        transfer.deadlineFired();
        if (!transfer.idle())
            fail("the deadline fired and the read went on", story);
    }

    void failConnection()
    {
        connectionFailed = true;
        windows.clear();
        events.clear();
        pieces.clear();
        ownerItems.clear();
        transfer.connectionLost();
    }
};

// The characters of a text that its first `end` bytes hold whole, so that no byte after them
// changes them: for UTF-8, each sequence its first byte announces, ended early by a byte that
// cannot go on with it; one that the text ends inside of is not whole.
std::size_t wholeCharacters(const std::string_view text, const std::size_t end, const bool latin1)
{
    if (latin1)
        return std::min(end, text.size());
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
            length = 3;
        else if (lead >= 0xf0 && lead <= 0xf4)
            length = 4;
        std::size_t next = at + 1;
        for (; next < at + length && next < text.size(); ++next)
            if ((static_cast<unsigned char>(text[next]) & 0xc0) != 0x80)
                break;
        if (next > end || (next == text.size() && next < at + length))
            break;
        ++count;
        at = next;
    }
    return count;
}

// The text handed on is the start of the owner's, or all of it and then the filler of an owner
// that never ends.
bool startsAs(const std::string &handed, const FormSetup &setup)
{
    const std::string &text = setup.text;
    const std::size_t common = std::min(text.size(), handed.size());
    if (handed.compare(0, common, text, 0, common) != 0)
        return false;
    return handed.size() <= text.size()
        || (setup.incremental && setup.ending == Ending::Endless
            && handed.find_first_not_of(filler, text.size()) == std::string::npos);
}

// What a text handed on may be: the start of a text an owner sent in a form that is asked for
// without a list, or that a list named. An owner that took over answers for the list of the one
// before it.
bool sentBy(const ScriptedServer &server, const Report &report)
{
    const auto listed = [&](const std::size_t form) {
        return form == 0 || std::ranges::any_of(server.owners, [form](const OwnerSetup &owner) {
                   return owner.present && owner.listsForm(form);
               });
    };
    for (const OwnerSetup &owner : server.owners) {
        if (!owner.present)
            continue;
        for (std::size_t form = 0; form < textForms.size(); ++form) {
            if ((form == 2) != report.latin1)
                continue;
            if (!listed(form))
                continue;
            if (startsAs(report.text, owner.forms.at(form)))
                return true;
        }
    }
    return false;
}

// The outcome of a read from this owner when it answers each request as set up and nothing else
// happens: no answer, or the text expected.
struct Expected {
    bool answered;
    std::optional<std::size_t> form; // none: no text
};

Expected expectedOf(const OwnerSetup &owner, const std::size_t wanted,
                    const std::size_t wantedCharacters)
{
    if (!owner.present)
        return {true, std::nullopt};
    const bool listed = owner.listsText();
    if (!listed && owner.listsContent())
        return {true, std::nullopt};
    for (std::size_t form = 0; form < textForms.size(); ++form) {
        const bool offered = listed ? owner.listsForm(form) : form == 0;
        const FormSetup &setup = owner.forms.at(form);
        if (!offered || setup.refuses)
            continue;
        // An owner that stops before the text the read wants is in did not answer.
        if (setup.incremental && setup.ending == Ending::Stops && setup.text.size() < wanted
            && wholeCharacters(setup.text, setup.text.size(), form == 2) < wantedCharacters)
            return {false, std::nullopt};
        return {true, form};
    }
    return {!listed, std::nullopt};
}

// A UTF-8 sequence begun in the text handed on and going on in the owner's text.
bool cutInACharacter(const std::string &handed, const std::string &text)
{
    const std::size_t end = handed.size();
    const auto continuation = [](const char c) {
        return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
    };
    if (end == 0 || end >= text.size() || !continuation(text[end]))
        return false;
    for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
        const auto c = static_cast<unsigned char>(handed[end - back]);
        if (c >= 0xc2 && c <= 0xf4)
            return back < (c >= 0xf0 ? 4U : c >= 0xe0 ? 3U : 2U);
        if (!continuation(handed[end - back]))
            return false;
    }
    return false;
}

// Whether nothing moves any more; an owner that never ends keeps it moving past the steps given.
bool settle(ScriptedServer &server)
{
    for (std::size_t step = 0; step < settleSteps; ++step) {
        if (!server.events.empty())
            server.readerTakes();
        else if (!server.ownerItems.empty()) {
            const OwnerItem item = server.ownerItems.front();
            server.ownerItems.pop_front();
            server.ownerTakes(item);
        } else
            return true;
    }
    return false;
}

void checkRun(ScriptedServer &server, const bool exact)
{
    for (const Report &report : server.reports.back()) {
        server.say(report.answered ? " | answered, " : " | no answer, ");
        server.say(std::to_string(report.text.size()) + " bytes"
                   + (report.latin1 ? " Latin-1" : ""));
    }
    const std::string &story = server.story;
    // To follow a replay: PAVONNE_FUZZ_STORY=1 build-fuzz/fuzz/fuzz_selection FILE
    if (std::getenv("PAVONNE_FUZZ_STORY") != nullptr)
        std::fprintf(stderr, "the run:%s\n", story.c_str());
    const std::vector<Report> &last = server.reports.back();
    for (std::size_t read = 0; read + 1 < server.reports.size(); ++read) {
        if (server.reports.at(read).size() > 1)
            fail("a read ended twice", story);
        if (server.reports.at(read).size() != server.reportsWhenReplaced.at(read))
            fail("a read replaced by another reported", story);
    }
    if (last.size() != 1)
        fail(last.empty() ? "the read never ended" : "the read ended twice", story);
    const Report &report = last.front();
    if (!report.answered && !report.text.empty())
        fail("no answer, with a text", story);
    if (report.answered && !report.text.empty() && !sentBy(server, report))
        fail("a text handed on that the owner did not send in that form", story);
    if (report.text.size() > server.wanted)
        fail("more of the text handed on than the field keeps", story);
    if (report.answered && report.text.empty()) {
        const bool noText = server.noOwnerAnswered
            || std::ranges::any_of(server.owners,
                                   [](const OwnerSetup &owner) {
                                       return owner.present && !owner.listsText()
                                           && owner.listsContent();
                                   })
            || (server.utf8Refused && !server.textListed);
        if (!noText && !server.emptyTextSent)
            fail("\"no text\" from an owner that offered text", story);
    }
    if (exact) {
        const OwnerSetup &owner = server.owners.front();
        const Expected expected = expectedOf(owner, server.wanted, server.wantedCharacters);
        if (report.answered != expected.answered)
            fail(expected.answered ? "no answer from an owner that answered"
                                   : "an answer from an owner that gave none",
                 story);
        if (expected.form) {
            const FormSetup &setup = owner.forms.at(*expected.form);
            const bool endless = setup.incremental && setup.ending == Ending::Endless;
            if (report.latin1 != (*expected.form == 2))
                fail("the text read in another form than the owner's first", story);
            if (!startsAs(report.text, setup))
                fail("the text is not the owner's", story);
            // Whether the characters handed on are whole shows in the owner's text, which goes on.
            const std::string &sent =
                report.text.size() <= setup.text.size() ? setup.text : report.text;
            if (wholeCharacters(sent, report.text.size(), report.latin1) < server.wantedCharacters
                && report.text.size() + 3
                    < std::min(endless ? server.wanted : setup.text.size(), server.wanted))
                fail("less of the text handed on than asked for", story);
            if (!report.latin1 && cutInACharacter(report.text, setup.text))
                fail("the text handed on ends in a cut character", story);
        } else if (report.answered && !report.text.empty()) {
            fail("a text from an owner that offered none", story);
        }
    }
    if (!server.transfer.idle() || server.deadlineArmed)
        fail("the read left something waiting", story);
    if (!server.connectionFailed && !server.windows.empty())
        fail("a requestor window left behind", story);
    if (std::ranges::any_of(server.pieces, [](const PieceRequest &p) { return !p.dropped; }))
        fail("a property read left awaited", story);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, const std::size_t size)
{
    InputReader input(std::string_view(reinterpret_cast<const char *>(data), size));
    ScriptedServer server;
    server.wanted = 4 + input.byte() % 37;
    server.wantedCharacters = server.wanted / 4;
    server.owners.push_back(readOwner(input));
    if (server.owners.front().present)
        server.currentOwner = 0;
    SelectionTransfer::Atoms atoms {};
    for (std::size_t atom = 0; atom < atoms.size(); ++atom)
        atoms.at(atom) = firstAtom + static_cast<std::uint32_t>(atom);
    server.transfer.atomsKnown(atoms);
    server.startRead();

    // Whether the owner and the run behave so that the outcome is known from the setup alone.
    bool exact = true;
    while (!input.atEnd()) {
        switch (input.choice("aetslxckdfrm")) {
        case 0:
            server.say(" a");
            if (!server.ownerItems.empty()) {
                const OwnerItem item = server.ownerItems.front();
                server.ownerItems.pop_front();
                server.ownerTakes(item);
            }
            break;
        case 1:
            server.say(" e");
            if (!server.events.empty())
                server.readerTakes();
            break;
        case 2:
            server.say(" twice");
            server.twiceNext = true;
            break;
        case 3:
            server.say(" stray");
            server.strayNotice(input.byte());
            break;
        case 4:
            server.say(" later");
            if (!server.ownerItems.empty()) {
                server.ownerItems.push_back(server.ownerItems.front());
                server.ownerItems.pop_front();
            }
            break;
        case 5:
            server.say(" never");
            if (!server.ownerItems.empty()) {
                server.ownerItems.pop_front();
                exact = false;
            }
            break;
        case 6:
            server.say(" new-owner");
            server.owners.push_back(readOwner(input));
            server.currentOwner = server.owners.back().present
                ? std::optional<std::size_t>(server.owners.size() - 1)
                : std::nullopt;
            exact = false;
            break;
        case 7:
            server.say(" dies");
            if (server.currentOwner) {
                const std::size_t dead = *server.currentOwner;
                std::erase_if(server.ownerItems,
                              [dead](const OwnerItem &item) { return item.owner == dead; });
                for (Sending &sending : server.sendings)
                    sending.done = sending.done || sending.owner == dead;
                server.currentOwner.reset();
                exact = false;
            }
            break;
        case 8:
            server.say(" deadline");
            exact = exact && !server.reports.back().empty();
            server.fireDeadline();
            break;
        case 9:
            server.say(" connection-fails");
            server.failConnection();
            exact = false;
            break;
        case 10:
            server.say(" new-read");
            server.startRead();
            exact = false;
            break;
        default:
            server.say(" unwritten");
            exact = !server.answerUnwritten() && exact;
            break;
        }
    }
    server.say(" | settles");
    // An owner still sending when the steps run out is cut off by the deadline, which the setup
    // alone does not foresee.
    const bool settled = settle(server);
    exact = exact && settled;
    if (exact && server.reports.back().empty()
        && expectedOf(server.owners.front(), server.wanted, server.wantedCharacters).answered)
        fail("the owner answered everything and the read did not end", server.story);
    // Stuck, or waving an endless transfer through: the deadline ends it.
    server.fireDeadline();
    settle(server);
    checkRun(server, exact);
    return 0;
}
