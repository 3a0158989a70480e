// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

// The floor the program's start-up is measured against: the least a Qt Widgets program with the
// same kind of window needs, one window with four line edits under a menu bar and nothing else.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.menuBar()
        ->addMenu(QStringLiteral("&File"))
        ->addAction(QStringLiteral("E&xit"), &QApplication::quit);
    // The same client area as the program's window, so that both paint as much.
    auto *client = new QWidget(&window);
    client->setFixedSize(459, 156);
    for (int row = 0; row < 4; ++row)
        (new QLineEdit(client))->setGeometry(8, 8 + row * 36, 57, 19);
    window.setCentralWidget(client);
    window.show();
    return QApplication::exec();
}
