#pragma once
// Qt's own texts (the buttons of its dialogs, the edit boxes' context menus) in
// the language of the locale, as the rest of the window is.
class QTranslator;
class QCoreApplication;

// Loads the "qtbase" translation of QLocale() from Qt's translations folder and
// installs it in `app`, which owns it. Null when none fits the locale (the texts
// then stay in English).
QTranslator* InstalaTraducaoQt(QCoreApplication& app);
