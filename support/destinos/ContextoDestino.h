#pragma once
// What a destination takes from the run besides its own settings struct, and
// the row each destination gives the table (TabelaDestinos.h). A run builds its
// destinations once, from the settings it read as it started: what a
// destination is and where it keeps its copies stay the same to its end, and
// nothing a destination does reads the settings file again.
#include "destinos/Destino.h"
#include "retencao/Retencao.h"
#include "transferencias/SessaoCurl.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

struct ContextoDestino {
    // The database's archives it keeps: their name stem (NomeBanco of Origem),
    // the calendar and the points' hours every destination shares; each adds
    // its own count of copies (RegraDoServidor).
    RegraRetencao retencao;
    // The settings file the runner's own state is kept beside (estado.ini: the
    // pins of an FTP server, FixacoesFtp).
    QString arquivoConfiguracao;
    TemposLimite tempos;
    // The moment (UTC) old partial uploads are compared with; empty: the machine's clock.
    std::function<QDateTime()> agora = {};

    const QString& nomeBanco() const { return retencao.nomeBanco; }
};

// A destination's row, defined beside its class (`LinhaDestino<Nome>()`), over
// its own settings struct.
template <typename Ajustes>
struct LinhaDestino {
    // Whether the settings send to it: its server, recipient or bucket is given.
    bool (*configurado)(const Ajustes& ajustes);
    std::unique_ptr<Destino> (*cria)(const Ajustes& ajustes, const ContextoDestino& contexto);
    // It sends after every destination that does not (the e-mail carries the
    // archive after the uploads).
    bool depoisDosEnvios = false;
    // Where it keeps the archives it takes, as `Destino::identidade()` names it,
    // from these settings (no connection); null for one that keeps none it can
    // list (a mailbox). Two databases keeping archives of one name at one place
    // would prune and prove each other's (ColisaoDeNomes).
    QString (*lugar)(const Ajustes& ajustes) = nullptr;
};
