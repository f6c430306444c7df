#pragma once
// What stays in a server's folder after a verified upload, for every
// destination that can list and delete: written once, over ArmazemRemoto.
#include "transferencias/ArmazemRemoto.h"

#include <QString>
#include <QStringList>

struct RegraRetencao {
    QString nomeBanco;  // whose archives are kept (NomeBanco), compared with case
    int copias = 0;     // FTPCopias: the newest kept, `enviado` among them; 0 keeps all
    QString enviado;    // the archive this run has just sent: never deleted
};

struct Configuracao;

// The rule every destination that keeps archives on a server follows after
// sending `enviado`: one rule for all of them, read from the settings here.
RegraRetencao RegraDoServidor(const Configuracao& cfg, const QString& enviado);

// The names to delete from `arquivos`, in this order: the partial uploads that
// earlier runs of the database left behind when they were killed (never one of a
// run that started after this one, which may still be writing it, nor this
// run's own), then, with `copias` > 0, the oldest archives (by the moment in
// their names) beyond the newest `copias` - 1 besides `enviado`. Names are
// compared with case, as FTP and SFTP servers compare them: SMALL's retention
// leaves small's archives alone.
QStringList NomesAApagar(const QList<ArquivoRemoto>& arquivos, const RegraRetencao& regra);

// Lists the folder and deletes NomesAApagar. Empty text when all went well;
// otherwise why not, as the run log line's note says it. A folder that may be
// written but not listed (a drop box) is no failure when every archive is kept.
QString PodaRemota(ArmazemRemoto& armazem, const RegraRetencao& regra);

// `envio` with PodaRemota's reason as its note "poda remota: ..." when the
// upload succeeded; a failed upload prunes nothing.
ResultadoTransferencia RetemAposEnvio(ResultadoTransferencia envio, ArmazemRemoto& armazem, const RegraRetencao& regra);
