// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// A window as Qt shows it with nothing of the program's: what Qt itself brings in for the
// settings it is started with, beside which the program's own start is measured.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain Qt window"));
    window.resize(320, 200);
    window.show();
    return QApplication::exec();
}
