#pragma once
// The names CONFIG.ini and the state beside it are written under: the system
// section, which file and section hold a database's settings, a database file's
// name stem, and the keys that carry a database's name.
#include <QByteArray>
#include <QString>

#include <utility>

inline constexpr const char* SecaoSistema = "Sistema";

// Program folder + "CONFIG.ini".
QString ArquivoConfiguracao();
// The settings file of the installation in `pastaPrograma`.
QString ArquivoConfiguracaoEm(const QString& pastaPrograma);

// Where one database's settings are read: the file, and the database's name
// (its section "Banco:<banco>"; empty: section Sistema, the first database).
// A bare file name is the first database, as every file before several
// databases existed.
struct ArquivoDoBanco {
    ArquivoDoBanco(QString arquivo, QString banco = {}) : arquivo(std::move(arquivo)), banco(std::move(banco)) {}
    ArquivoDoBanco(const char* arquivo) : arquivo(QString::fromUtf8(arquivo)) {}
    QString arquivo;
    QString banco;
};

// Database name of an Origem path: text after the last '/' or '\', cut before its
// first '.' (C:\Dados\BASE.FDB gives BASE; a name without '.' gives "").
QString NomeBanco(const QString& origem);

// "TBckp"/"TRest" + system tag + database name.
QByteArray ChaveDuracao(const char* prefixo, const QString& tag, const QString& nomeBanco);

