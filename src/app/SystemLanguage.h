#pragma once

#include <QLocale>

namespace app {

/**
 * Installs Qt's own translations (qtbase) for the locale, so that the standard buttons of message
 * boxes and the edit boxes' context menus speak the user's language. False when none is installed
 * for it (package qt6-translations-l10n): those texts then stay English.
 */
bool installQtTranslations(const QLocale& locale = QLocale::system());

} // namespace app
