/*
 * Installs Qt's qtbase translation for the current locale; the translator is parented to the
 * application and deleted again if loading or installing fails.
 */
#include "TraducaoQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* InstalaTraducaoQt(QCoreApplication& app)
{
    auto* traducao = new QTranslator(&app);
    if (!traducao->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(traducao)) {
        delete traducao;
        return nullptr;
    }
    return traducao;
}
