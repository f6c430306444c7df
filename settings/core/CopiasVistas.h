#pragma once
// What `Zozedad --listar` shows of one database: its gbak archives as the
// restore sees them (ArquivosVistos) and its recovery points, each place listed
// once for both. A point is restorable from a place that holds every level it
// is restored from (CadeiaDoPonto): a level whose level 0 that place lost is
// still listed, and said to restore nothing, rather than left out, so that an
// operator sees what is there and why it does not serve.
#include "restauracao/BuscaRemota.h"

#include <QList>
#include <QString>

struct PontoVisto {
    ArquivoVisto copia;
    bool restauravel = false;  // its place holds the whole chain it needs
};

struct CopiasVistas {
    ArquivosVistos arquivos;   // the gbak archives, the places' failures and count
    QList<PontoVisto> pontos;  // newest first; at one moment in the order the places were asked
};

// The copies of `nomeBanco` in the folder `pasta` (the Destino folder; empty for
// none: a listing of one destination) and at each destination of `destinos`
// that can list, each asked once; one that cannot list at all (e-mail) is no
// place, one that fails is named with its reason, as ArquivosNosDestinos does.
CopiasVistas CopiasDoBanco(const QString& pasta, ListaDestinos& destinos, const QString& nomeBanco);

// A point as the list marks it: "ponto nível 1 (cadeia de 13/12/2026 03:00)",
// followed by "; não restaurável: cadeia incompleta" when its place lacks a
// level it needs.
QString MarcaDoPonto(const PontoVisto& ponto);
