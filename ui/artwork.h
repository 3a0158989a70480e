// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QIcon>

class QLabel;
class QRect;
class QString;
class QWidget;

// The program's icon: the desktop's icon theme has the say when it carries one under the
// program's id, the bundled artwork otherwise. Reading the theme's index costs a few
// milliseconds, so windows ask for it when they are first shown, not while the program starts.
QIcon programIcon();

// A picture control, Image1, that stretches a bundled picture over geometry, drawn from the
// picture's @2x sibling on a high-density screen.
QLabel *stretchedPicture(QWidget *parent, const QString &resource, QRect geometry);
