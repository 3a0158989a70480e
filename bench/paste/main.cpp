// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// How long Edit > Paste of 1 MB of text takes in the real window, from the command to the window
// repainted and its pixels at the X server: once with the text on this program's own clipboard,
// and once held by another program (xclip), where it crosses the X server as a selection. Then a
// sweep of sizes held by xclip, with the time and the resident memory the paste takes at its
// peak and once it has settled, and the longest the window's thread waits while the owner is
// stuck. On Wayland the other program is wl-copy.
// Run it on a display: tests/support/on-xvfb.sh build/bench/pavonne_paste_bench, or natively on
// Wayland: tests/support/on-wayland.sh mutter build/bench/pavonne_paste_bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <signal.h>

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include "frmcolors.h"
#include "heappolicy.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype pasteSize = 1024 * 1024;

// Two texts of each kind, pasted in turn, so that every paste changes what the window shows.
struct PasteTexts {
    QString first;
    QString second;
};

QString textOfSize(const QString &start, const qsizetype size)
{
    QString text = start;
    text += QLatin1Char('\n');
    const QString line =
        QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789.\n");
    while (text.size() + line.size() <= size)
        text += line;
    text += QString(size - text.size(), QLatin1Char('.'));
    return text;
}

QString megabyteOfText(const QString &start)
{
    return textOfSize(start, pasteSize);
}

const PasteTexts colourTexts {megabyteOfText(QStringLiteral("1A2B3C")),
                              megabyteOfText(QStringLiteral("C3B2A1"))};
const PasteTexts errorTexts {megabyteOfText(QStringLiteral("Lorem ipsum")),
                             megabyteOfText(QStringLiteral("Quick brown"))};

// Sees the hex field paint, which the paste always changes.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QObject *target) : m_target(target) { target->installEventFilter(this); }
    ~PaintWatch() override { m_target->removeEventFilter(this); }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_target && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QObject *m_target;
    bool m_painted = false;
};

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The program that holds the clipboard for the pastes from another program.
QString ownerProgram()
{
    return onWayland() ? QStringLiteral("wl-copy") : QStringLiteral("xclip");
}

// A round trip: every request sent before it, the last frame's pixels among them, is done. On
// Wayland the frame is only committed; the compositor takes it in its own time.
void syncWithServer()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t *connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

template<typename Condition>
bool processEventsUntil(const Condition &condition, const int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

class PasteBench {
public:
    explicit PasteBench(FrmColors &window)
        : m_paste(window.findChild<QAction *>(QStringLiteral("mPaste"))),
          m_txtHex(window.findChild<QLineEdit *>(QStringLiteral("txtHex")))
    {
    }

    // From the command to the repainted window at the server, in seconds.
    double timePaste()
    {
        const PaintWatch watch(m_txtHex);
        const Clock::time_point start = Clock::now();
        m_paste->trigger();
        if (!processEventsUntil([&watch] { return watch.painted(); }, 5000)) {
            std::fprintf(stderr, "pavonne_paste_bench: the window did not repaint\n");
            std::exit(1);
        }
        // Whatever the paste queued behind the first frame belongs to it too.
        QCoreApplication::processEvents();
        syncWithServer();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // The command alone, for a paste whose answer is waited for elsewhere.
    void trigger() { m_paste->trigger(); }

    void checkPasted(const QString &text) const
    {
        if (m_txtHex->text() != text.left(6).trimmed()) {
            std::fprintf(stderr, "pavonne_paste_bench: the hex field shows \"%s\", not \"%s\"\n",
                         qPrintable(m_txtHex->text()), qPrintable(text.left(6).trimmed()));
            std::exit(1);
        }
    }

private:
    QAction *m_paste;
    QLineEdit *m_txtHex;
};

void settle()
{
    QCoreApplication::processEvents();
    syncWithServer();
    QCoreApplication::processEvents();
}

void pasteFromOwnClipboard(benchmark::State &state, PasteBench &bench, const PasteTexts &texts)
{
    int turn = 0;
    for (auto _ : state) {
        const QString &text = turn++ % 2 ? texts.second : texts.first;
        QGuiApplication::clipboard()->setText(text);
        settle();
        state.SetIterationTime(bench.timePaste());
        bench.checkPasted(text);
    }
}

// Starts another xclip (wl-copy on Wayland) with the file's text and waits until the clipboard
// is really its own, and on Wayland until the window has the keyboard back from wl-copy. Returns
// the owner's process id, 0 if it never took the clipboard.
qint64 handToOtherProgram(const QString &file, const int timeoutMs)
{
    bool changed = false;
    const auto connection = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
                                             [&changed](const QClipboard::Mode mode) {
                                                 changed = changed || mode == QClipboard::Clipboard;
                                             });
    qint64 owner = 0;
    if (onWayland())
        QProcess::startDetached(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("exec wl-copy --foreground < \"$0\""), file}, {},
            &owner);
    else
        QProcess::startDetached(
            QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"), file},
            {}, &owner);
    const bool owned = processEventsUntil(
        [&changed] {
            // A change may be this program's own last claim, still on its way.
            return changed && !QGuiApplication::clipboard()->ownsClipboard()
                && (!onWayland() || QGuiApplication::focusWindow() != nullptr);
        },
        timeoutMs);
    QObject::disconnect(connection);
    return owned ? owner : 0;
}

// Each turn another xclip takes the clipboard (the one before exits as it loses it); the paste
// waits for nothing but the transfer it asks for.
void pasteFromOtherProgram(benchmark::State &state, PasteBench &bench, const PasteTexts &texts,
                           const QStringList &files)
{
    int turn = 0;
    for (auto _ : state) {
        const int index = turn++ % 2;
        if (!handToOtherProgram(files.at(index), 5000)) {
            state.SkipWithError("the other program did not take the clipboard");
            return;
        }
        settle();
        state.SetIterationTime(bench.timePaste());
        bench.checkPasted(index ? texts.second : texts.first);
    }
}

// This process's resident memory, now and at its peak since the last resetPeak(), in KiB.
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLong();
    return -1;
}

void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        std::fprintf(stderr, "pavonne_paste_bench: cannot reset the peak resident memory\n");
}

// One size of the sweep: xclip holds the text, and the paste is timed to the repainted window
// like the others. The peak counts from just before the command; settled is half a second on.
void pasteSweep(benchmark::State &state, PasteBench &bench, const PasteTexts &texts,
                const QStringList &files)
{
    int turn = 0;
    double peakGrowth = 0;
    double settledGrowth = 0;
    for (auto _ : state) {
        const int index = turn++ % 2;
        if (!handToOtherProgram(files.at(index), 30000)) {
            state.SkipWithError("the other program did not take the clipboard");
            return;
        }
        settle();
        const long before = statusKiB("VmRSS");
        resetPeak();
        state.SetIterationTime(bench.timePaste());
        const long peak = statusKiB("VmHWM");
        QElapsedTimer settling;
        settling.start();
        processEventsUntil([&settling] { return settling.hasExpired(500); }, 1000);
        const long settled = statusKiB("VmRSS");
        bench.checkPasted(index ? texts.second : texts.first);
        peakGrowth = std::max(peakGrowth, static_cast<double>(peak - before));
        settledGrowth = std::max(settledGrowth, static_cast<double>(settled - before));
    }
    // The worst of the repetition's pastes, in KiB.
    state.counters["peakGrowthKiB"] = peakGrowth;
    state.counters["settledGrowthKiB"] = settledGrowth;
}

// Another program takes the clipboard and never answers: on X11 the tests' clipboardpeer in its
// stuck mode, on Wayland wl-copy stopped before it writes a byte. Paste then waits for its bound.
// The longest the window's thread went without running its event loop meanwhile, a 5 ms timer's
// ticks apart, is what a user typing or a screen reader asking would wait.
void pasteFromStuckOwner(benchmark::State &state, PasteBench &bench, const QString &file,
                         const FrmColors &window)
{
    double longestWaitMs = 0;
    for (auto _ : state) {
        QProcess peer;
        qint64 owner = 0;
        if (onWayland()) {
            owner = handToOtherProgram(file, 5000);
        } else {
#ifdef PAVONNE_CLIPBOARDPEER
            peer.start(QStringLiteral(PAVONNE_CLIPBOARDPEER), {QStringLiteral("stuck")});
            if (processEventsUntil(
                    [&peer] {
                        return peer.readAllStandardOutput().contains("ready")
                            || peer.state() == QProcess::NotRunning;
                    },
                    5000)
                && peer.state() == QProcess::Running)
                owner = peer.processId();
#else
            state.SkipWithError("built without the tests' clipboardpeer");
            return;
#endif
        }
        if (!owner) {
            state.SkipWithError("the other program did not take the clipboard");
            return;
        }
        settle();
        if (onWayland())
            ::kill(static_cast<pid_t>(owner), SIGSTOP);
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        ticks.start(5);
        sinceTick.start();
        const Clock::time_point start = Clock::now();
        bench.trigger();
        const bool ended =
            processEventsUntil([&window] { return !window.controller().pasteWaiting(); }, 5000);
        longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        ticks.stop();
        ::kill(static_cast<pid_t>(owner), SIGCONT);
        ::kill(static_cast<pid_t>(owner), SIGTERM);
        peer.waitForFinished(1000);
        if (!ended) {
            state.SkipWithError("the paste never ended");
            return;
        }
        longestWaitMs = std::max(longestWaitMs, longest);
    }
    state.counters["longestWaitMs"] = longestWaitMs;
}

double percentile95(const std::vector<double> &values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(sorted.size())));
    return sorted.at(std::max<std::size_t>(rank, 1) - 1);
}

double maximum(const std::vector<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

benchmark::internal::Benchmark *asTimedPastes(benchmark::internal::Benchmark *benchmark,
                                              const int pastes)
{
    // One paste per repetition, so that the aggregates are over single pastes.
    return benchmark->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(pastes)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p95", percentile95)
        ->ComputeStatistics("max", maximum);
}

} // namespace

int main(int argc, char *argv[])
{
    returnLargeBuffersToTheSystem();
    benchmark::Initialize(&argc, argv);
    QApplication application(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb") && !onWayland()) {
        std::fprintf(stderr,
                     "pavonne_paste_bench: needs an X display or a Wayland compositor; run it with "
                     "tests/support/on-xvfb.sh or tests/support/on-wayland.sh\n");
        return 1;
    }

    FrmColors window;
    window.load();
    // The splash goes after about two seconds; the paste comes to an active window, as the
    // user's command would.
    if (!processEventsUntil([&window] { return window.isVisible(); }, 10000)) {
        std::fprintf(stderr, "pavonne_paste_bench: the main window did not show\n");
        return 1;
    }
    window.activateWindow();
    processEventsUntil([&window] { return window.isActiveWindow(); }, 2000);
    settle();

    QTemporaryDir folder;
    QStringList colourFiles;
    QStringList errorFiles;
    const auto writeFile = [&folder](const QString &name, const QString &text) {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.size())
            std::exit(1);
        return path;
    };
    constexpr std::pair<const char *, qsizetype> sweepSizes[] = {{"1KiB", 1024},
                                                                 {"1MiB", 1024 * 1024},
                                                                 {"16MiB", 16 * 1024 * 1024},
                                                                 {"64MiB", 64 * 1024 * 1024}};
    // Stable addresses: the registered benchmarks keep references to them.
    std::vector<PasteTexts> sweepTexts;
    std::vector<QStringList> sweepFiles;
    sweepTexts.reserve(std::size(sweepSizes));
    sweepFiles.reserve(std::size(sweepSizes));
    colourFiles << writeFile(QStringLiteral("colour-1"), colourTexts.first)
                << writeFile(QStringLiteral("colour-2"), colourTexts.second);
    errorFiles << writeFile(QStringLiteral("error-1"), errorTexts.first)
               << writeFile(QStringLiteral("error-2"), errorTexts.second);

    PasteBench bench(window);
    // The first pastes load the glyphs and warm the caches; they are not counted.
    for (const QString &text : {colourTexts.first, errorTexts.first, colourTexts.second}) {
        QGuiApplication::clipboard()->setText(text);
        settle();
        bench.timePaste();
    }

    asTimedPastes(benchmark::RegisterBenchmark("paste1MB/ownClipboard/colour",
                                               pasteFromOwnClipboard, std::ref(bench),
                                               std::cref(colourTexts)),
                  100);
    asTimedPastes(benchmark::RegisterBenchmark("paste1MB/ownClipboard/error", pasteFromOwnClipboard,
                                               std::ref(bench), std::cref(errorTexts)),
                  100);
    const std::string owner = ownerProgram().toStdString();
    if (!QStandardPaths::findExecutable(ownerProgram()).isEmpty()) {
        asTimedPastes(benchmark::RegisterBenchmark(("paste1MB/" + owner + "/colour").c_str(),
                                                   pasteFromOtherProgram, std::ref(bench),
                                                   std::cref(colourTexts), colourFiles),
                      40);
        asTimedPastes(benchmark::RegisterBenchmark(("paste1MB/" + owner + "/error").c_str(),
                                                   pasteFromOtherProgram, std::ref(bench),
                                                   std::cref(errorTexts), errorFiles),
                      40);
        for (const auto &[name, size] : sweepSizes) {
            sweepTexts.push_back({textOfSize(QStringLiteral("1A2B3C"), size),
                                  textOfSize(QStringLiteral("C3B2A1"), size)});
            sweepFiles.push_back(
                {writeFile(QStringLiteral("sweep-%1-1").arg(size), sweepTexts.back().first),
                 writeFile(QStringLiteral("sweep-%1-2").arg(size), sweepTexts.back().second)});
        }
        for (std::size_t i = 0; i < std::size(sweepSizes); ++i) {
            const std::string name = "pasteSweep/" + owner + "/" + sweepSizes[i].first;
            asTimedPastes(benchmark::RegisterBenchmark(name.c_str(), pasteSweep, std::ref(bench),
                                                       std::cref(sweepTexts[i]), sweepFiles[i]),
                          10);
        }
        asTimedPastes(benchmark::RegisterBenchmark(onWayland() ? "pasteStuckOwner/wl-copy"
                                                               : "pasteStuckOwner/clipboardpeer",
                                                   pasteFromStuckOwner, std::ref(bench),
                                                   colourFiles.first(), std::cref(window)),
                      5);
    } else {
        std::fprintf(stderr, "pavonne_paste_bench: no %s, so no paste from another program\n",
                     owner.c_str());
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Taking the clipboard back lets the last xclip go.
    QGuiApplication::clipboard()->setText(QString());
    settle();
    return 0;
}
