#pragma once

#include <QIcon>

// The program's icon: the desktop's icon theme has the say when it carries one under the
// program's id, the bundled artwork otherwise.
QIcon programIcon();
