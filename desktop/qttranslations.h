// SPDX-FileCopyrightText: 2026 The Pavonne developers
// SPDX-License-Identifier: MIT

#pragma once

class QTranslator;

// Qt's own texts (a field's context menu, the standard dialogs and buttons, key names) in the
// language of the default locale, from Qt's translations (Debian: qt6-translations-l10n), as any
// Qt desktop program has them. The program's own texts have no translation and stay as written.
// Returns the installed translator, owned by the application, or nullptr where Qt has none for
// the language.
QTranslator *loadQtTranslations();
