/*
 * Loads Qt's qtbase translation for a locale from Qt's translations folder and installs it on the
 * application.
 */
#include "app/SystemLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/Logging.h"

namespace app {

bool installQtTranslations(const QLocale& locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        qCDebug(lcApp) << "no translation of Qt's own texts for" << locale.name() << "in" << folder;
        // Only a failed translator is deleted; one that loaded and installed stays owned by the
        // application object.
        delete translator;
        return false;
    }
    return true;
}

} // namespace app
