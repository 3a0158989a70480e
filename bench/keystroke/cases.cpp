#include "cases.h"

#include <string>

#include "xserver.h"

const std::vector<Control> mixerControls {
    {"txtRed", {8, 16, 57, 19}},         {"txtGreen", {8, 56, 57, 19}},
    {"txtBlue", {8, 96, 57, 19}},        {"txtHex", {72, 128, 50, 19}},
    {"scrollRed", {72, 16, 209, 17}},    {"scrollGreen", {72, 56, 209, 17}},
    {"scrollBlue", {72, 96, 209, 17}},   {"labelRed", {72, 1, 73, 13}},
    {"labelGreen", {72, 40, 73, 16}},    {"lableBlue", {72, 80, 73, 16}},
    {"labelHexValue", {8, 130, 60, 13}}, {"labelMsg", {123, 128, 69, 19}},
    {"MsgBox", {192, 128, 257, 19}},     {"shapeCircle", {296, 17, 153, 95}},
};
const std::vector<Control> floorControls {
    {"lineEdit1", {8, 8, 57, 19}},
    {"lineEdit2", {8, 44, 57, 19}},
    {"lineEdit3", {8, 80, 57, 19}},
    {"lineEdit4", {8, 116, 57, 19}},
};

CaseTable caseTable(Bench &bench)
{
    // Where the cases click, in the client area.
    constexpr int redFieldX = 8 + 28, redFieldY = 16 + 9;
    constexpr int hexFieldX = 72 + 25, hexFieldY = 128 + 9;
    constexpr int leftArrowX = 72 + 6, scrollY = 16 + 8;
    // At value 0 the thumb sits right of the left arrow; a few pixels further move it some steps.
    constexpr int thumbX = 72 + 17 + 4, dragX = thumbX + 4;

    const auto typeInto = [&bench](const int x, const int y, const std::string &text) {
        return [&bench, x, y, text](Subject &subject) {
            bench.click(subject, x, y);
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
        {"floor",
         typeInto(8 + 28, 8 + 9, "12"),
         {},
         {},
         {{floorRow, '1'}, {floorRow, keyBackSpace}}},
        {
            {"decimal",
             typeInto(redFieldX, redFieldY, "12"),
             {},
             {},
             {{decimalRow, '1'}, {decimalRow, keyBackSpace}}},
            {"hex",
             typeInto(hexFieldX, hexFieldY, "00ff0"),
             {},
             {},
             {{hexRow, '8'}, {hexRow, keyBackSpace}}},
            {"error",
             typeInto(redFieldX, redFieldY, "12"),
             {},
             {},
             {{errorShows, 'x'}, {errorGoes, keyBackSpace}}},
            {"scroll",
             [&bench, typeInto](Subject &subject) {
                 typeInto(redFieldX, redFieldY, "0")(subject);
                 bench.click(subject, leftArrowX, scrollY);
             },
             {},
             {},
             {{scrollRow, keyRight}, {scrollRow, keyLeft}}},
            {"drag",
             typeInto(redFieldX, redFieldY, "0"),
             [&bench](Subject &subject) { bench.press(subject, thumbX, scrollY); },
             [&bench](Subject &) { bench.release(); },
             {{dragRow, 0, dragX}, {dragRow, 0, thumbX}}},
        },
    };
}
