#pragma once
// The gbak commands the system runs, as argument lists: every path reaches gbak
// whole, whatever blanks, quotes or shell characters it holds, and nothing is
// ever split again. The account travels in the child's environment (ISC_USER,
// ISC_PASSWORD), which gbak reads when its command line names none, so no other
// local user can read the password in the process list.
#include "plataforma/Plataforma.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

inline constexpr const char* UsuarioAdministrador = "SYSDBA";

struct ComandoGbak {
    QString programa;         // the gbak file that runs; never looked up by name
    QStringList argumentos;   // switches and paths, one per entry
    QByteArray senha;         // the administrator's password, in clear
};

// The environment that carries the account to the child.
AmbienteExtra AmbienteDaConta(const QByteArray& senha);

// The server a scheduled run's gbak works against.
struct ServidorGbak {
    QString programa;
    QByteArray senha;
    QString host;          // server prefix, e.g. "localhost:"
    bool servico = true;   // through the server's service manager
};

// The backup of `banco` (the path as the server sees it) into `backup`, its
// verbose report into `relatorio` (none when empty).
ComandoGbak ComandoBackup(const ServidorGbak& servidor, const QString& banco, const QString& backup,
                          const QString& relatorio);

// The test restore of `backup` into the scratch database `teste`, replacing it,
// with the page size the backup carries.
ComandoGbak ComandoTesteRestauracao(const ServidorGbak& servidor, const QString& backup, const QString& teste,
                                    const QString& relatorio);

// The operator's restore of `backup` into `banco` (server prefix included),
// replacing it, with the page size the backup carries; `correcaoVersao` adds the
// character-set correction for databases moved from Firebird 2.1 to 2.5.
ComandoGbak ComandoRestauracao(const QString& programa, const QByteArray& senha, const QString& backup,
                               const QString& banco, const QString& relatorio, bool correcaoVersao);
