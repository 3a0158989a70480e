// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#include "cases.h"

#include <string>

#include "xserver.h"

// The program names its controls for screen readers; the same-work floor leaves its fields, bars
// and swatch unnamed, in the program's order. "Message:" grows to the left when it turns bold.
const std::vector<ControlQuery> mixerQuery {
    {"txtRed", "text", "Red value", 0},
    {"txtGreen", "text", "Green value", 1},
    {"txtBlue", "text", "Blue value", 2},
    {"txtHex", "text", "Hex value", 3},
    {"scrollRed", "scroll bar", "Red", 0},
    {"scrollGreen", "scroll bar", "Green", 1},
    {"scrollBlue", "scroll bar", "Blue", 2},
    {"labelRed", "label", "Red", 0},
    {"labelGreen", "label", "Green", 0},
    {"lableBlue", "label", "Blue", 0},
    {"labelHexValue", "label", "Hex  Value:", 0},
    {"labelMsg", "label", "Message:", 0},
    {"MsgBox", "label", "", 0},
    {"shapeCircle", "filler", "Colour swatch", 0},
};
// bench/floor: four unnamed line edits down the left.
const std::vector<ControlQuery> floorQuery {
    {"lineEdit1", "text", "", 0},
    {"lineEdit2", "text", "", 1},
    {"lineEdit3", "text", "", 2},
    {"lineEdit4", "text", "", 3},
};

CaseTable caseTable(Hands &bench)
{
    // Where the cases point, from the survey of each window.
    const auto centreOf = [](const char *control) {
        return [control](const Subject &subject) { return subject.control(control).centre(); };
    };
    const auto leftArrow = [](const Subject &subject) {
        const Rect &bar = subject.control("scrollRed");
        return Point {bar.x + 6, bar.y + bar.height / 2};
    };
    // At value 0 the thumb sits right of the left arrow, which is as wide as the bar is high; a
    // few pixels further move it some steps.
    const auto thumb = [](const int further) {
        return [further](const Subject &subject) {
            const Rect &bar = subject.control("scrollRed");
            return Point {bar.x + bar.height + 4 + further, bar.y + bar.height / 2};
        };
    };

    const auto typeInto = [&bench, centreOf](const char *field, const std::string &text) {
        return [&bench, at = centreOf(field), text](Subject &subject) {
            bench.click(subject, at(subject));
            bench.selectAll();
            bench.type(subject, text);
        };
    };
    const std::string floorRow = "\"1\" / BackSpace after 12";
    const std::string decimalRow = "red field, \"1\" / BackSpace after 12";
    const std::string hexRow = "hex field, \"8\" / BackSpace after 00ff0";
    const std::string errorShows = "red field, \"x\" after 12 (the error shows)";
    const std::string errorGoes = "red field, BackSpace after 12x (the error goes)";
    const std::string scrollRow = "scrollRed, Right / Left from 0";
    const std::string dragRow = "scrollRed, a drag step right / left from 0";
    return {
        {"floor", typeInto("lineEdit1", "12"), {}, {}, {{floorRow, '1'}, {floorRow, keyBackSpace}}},
        {
            {"decimal",
             typeInto("txtRed", "12"),
             {},
             {},
             {{decimalRow, '1'}, {decimalRow, keyBackSpace}}},
            {"hex", typeInto("txtHex", "00ff0"), {}, {}, {{hexRow, '8'}, {hexRow, keyBackSpace}}},
            {"error",
             typeInto("txtRed", "12"),
             {},
             {},
             {{errorShows, 'x'}, {errorGoes, keyBackSpace}}},
            {"scroll",
             [&bench, typeRed = typeInto("txtRed", "0"), leftArrow](Subject &subject) {
                 typeRed(subject);
                 bench.click(subject, leftArrow(subject));
             },
             {},
             {},
             {{scrollRow, keyRight}, {scrollRow, keyLeft}}},
            {"drag",
             typeInto("txtRed", "0"),
             [&bench, thumb](Subject &subject) { bench.press(subject, thumb(0)(subject)); },
             [&bench](Subject &) { bench.release(); },
             {{dragRow, 0, thumb(4)}, {dragRow, 0, thumb(0)}}},
        },
    };
}
