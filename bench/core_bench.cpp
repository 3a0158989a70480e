// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// What one user event costs in the colour logic alone, through the fake view: the budget the window
// adds its painting to.
#include <string>

#include <benchmark/benchmark.h>

#include "colourconversions.h"
#include "fakemixerview.h"
#include "mixercontroller.h"

namespace {

struct Mixer {
    Mixer()
    {
        view.attach(controller);
        controller.load();
    }
    FakeMixerView view;
    MixerController controller {view};
};

void scrollMove(benchmark::State &state)
{
    Mixer mixer;
    int value = 0;
    for (auto _ : state) {
        mixer.view.moveScrollBar(ColourChannel::Green, value);
        value = (value + 1) % 256;
        mixer.view.log.clear();
    }
}
BENCHMARK(scrollMove);

void hexKeystroke(benchmark::State &state)
{
    Mixer mixer;
    const std::string texts[] = {"FF800", "FF8000"};
    std::size_t i = 0;
    for (auto _ : state) {
        mixer.view.type(TextField::Hex, texts[i ^= 1]);
        mixer.view.log.clear();
    }
}
BENCHMARK(hexKeystroke);

// Alternates 12 and 128 in the red field: each keystroke changes the hex text, so the hex path runs
// inside the decimal path and rewrites the fields.
void decimalKeystroke(benchmark::State &state)
{
    Mixer mixer;
    const std::string texts[] = {"12", "128"};
    std::size_t i = 0;
    for (auto _ : state) {
        mixer.view.type(TextField::Red, texts[i ^= 1]);
        mixer.view.log.clear();
    }
}
BENCHMARK(decimalKeystroke);

void parseHex(benchmark::State &state)
{
    const std::string text = "80ff0a";
    for (auto _ : state)
        benchmark::DoNotOptimize(parseHexText(text));
}
BENCHMARK(parseHex);

void numericTest(benchmark::State &state)
{
    const std::string texts[] = {"128", "-.4", "1e2", "abc"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(numberValue(texts[i++ & 3]));
}
BENCHMARK(numericTest);

} // namespace

BENCHMARK_MAIN();
