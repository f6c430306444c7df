#pragma once
// The test restore: the fresh backup is restored by gbak into a scratch database
// beside it; a missing report, a report with an error line, a failed gbak, or a
// restore that does not hold what the backup report says was written (a table, a
// count, an index, the database left offline) fails the run. Every way out of
// the stage either passed those checks or fails the run, and the scratch
// database never stays behind.
#include "gbak/ComandoGbak.h"
#include "nucleo/Falha.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Duracoes;
class SaidaProgresso;
struct PapeisPastas;

struct EtapaRestauracao {
    const PapeisPastas& papeis;
    const ServidorGbak& servidor;
    QString relatorioGbak;  // the report as gbak names it; empty: none
    QString arqBackup;
    QString arqLog;
    const QByteArray& relatorioBackup;  // the backup's report, read before the restore replaced it
    Duracoes& duracoes;
    SaidaProgresso& progresso;
};

struct ResultadoTeste {
    std::optional<Falha> falha;  // why the restore did not pass; none when it did
    QByteArray relatorio;  // the restore's report as read; empty when none was
    QByteArray erros;      // the end of gbak's standard error
    qint64 milissegundos = -1;  // what gbak took, when its duration was kept; else -1
};

ResultadoTeste TesteRestauracao(const EtapaRestauracao& etapa);

// The scratch database's name for a backup file name.
QString ArquivoTeste(const QString& arqBackup);
