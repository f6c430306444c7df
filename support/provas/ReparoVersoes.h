#pragma once
// Puts a versioned bucket back as this program left it, after someone with the
// account's keys hid its copies (delete markers) or wrote other objects over
// their names (Zozedad --reparar). For every name this database's copies use
// (full archives and recovery points), the newest version of its own that is
// whole becomes the current one again: the delete markers over it are removed
// and, where a version someone else wrote lies over it, it is copied over its
// own name on the server. Later runs, listings and any other tool then see the
// bucket as it was; what someone else wrote stays under it (a lock may forbid
// its deletion), and is kept in the record as dealt with (VersoesGravadas:
// "Superada"), so the next run's check does not find it again.
//
// Which versions are this program's, and in which order they are tried, is the
// restore's rule (CopiasNossas): the runner's record of the place first, then
// the server's time of each version against its name's moment. Nothing is
// changed that was not verified first: each version to be made current is
// fetched and read whole (CRC and AES, the entry named as the
// archive, encrypted when a ZipSenha is set); a name with no version of this
// program's that passes is left as it is, and said. The plan is made first
// (PlanejaReparo), shown and confirmed, and only then carried out
// (ExecutaReparo).
#include "destinos/Destino.h"
#include "estado/VersoesGravadas.h"
#include "destinos/s3/PedidoS3.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct PedidoReparo {
    Destino& destino;    // the bucket's destination: its listing and its fetches
    PedidoS3 conta;      // the same account: the copies and the deletions of markers
    const VersoesGravadas& gravadas;  // the runner's record of what it wrote there
    QByteArray senhaZip;  // ZipSenha: the versions restored must be encrypted with it
    QString pastaTemporaria;  // where each version is fetched to be read (deleted after)
    QDateTime agora;  // this machine's clock: a name whose moment is still to come is not ours
};

enum class EstadoDoNome {
    Integro,           // its current object is a version of this program's: nothing to do
    AReparar,          // a version of this program's was verified and will be made current
    SemVersaoIntegra,  // none of this program's versions passed: left as it is
};

struct PlanoDoNome {
    QString nome;
    EstadoDoNome estado = EstadoDoNome::Integro;
    // The version made current (AReparar), or the current one (Integro).
    ArquivoNoDestino escolhida;
    QList<MarcaRemocao> marcas;  // the delete markers over it, to remove
    // Versions over it (someone else's, or this program's that did not pass):
    // it is copied over them. Their ids, those of someone else.
    bool copiar = false;
    QStringList superadas;
    // What was tried and refused: "versão ID: motivo".
    QStringList recusadas;
};

struct PlanoReparo {
    Resultado<> listagem;  // why the bucket could not be listed
    QList<PlanoDoNome> nomes;  // newest name first
    std::optional<RegistroVersoes> registro;  // the record as it was read
    int aReparar() const;
};

// Lists the bucket, judges each name and verifies the version each would get
// back. Changes nothing.
PlanoReparo PlanejaReparo(const PedidoReparo& pedido);

struct ReparoDoNome {
    QString nome;
    std::optional<Falha> falha;  // none: done
    QString novaVersao;  // the copy's version id, when it was copied
    int marcasRemovidas = 0;
};

// Carries out every AReparar of `plano`: each name's markers removed, then its
// copy made; a failure stops that name only. The record (read again, under the
// database's run lock the caller holds) then holds the copies made, the
// versions made current, and the versions they lie over as dealt with.
QList<ReparoDoNome> ExecutaReparo(const PedidoReparo& pedido, const PlanoReparo& plano);

// What a name's plan and its outcome say, one line each, as the verb prints them:
//   "BASE-...zip: íntegro (versão ID é a atual)"
//   "BASE-...zip: a versão ID (gravada em dd/MM/yyyy HH:mm UTC) volta a ser a
//    atual; 2 marcas de remoção a remover; cópia no servidor sobre 1 versão
//    que este programa não gravou"
//   "BASE-...zip: nenhuma versão íntegra gravada por este programa; nada será
//    mudado (versão ID: motivo)"
//   "BASE-...zip: reparado: a versão ID é a atual de novo (cópia no servidor:
//    versão NOVA; 2 marcas de remoção removidas)"
//   "BASE-...zip: reparo falhou: motivo"
QString TextoDoPlano(const PlanoDoNome& plano);
QString TextoDoReparo(const PlanoDoNome& plano, const ReparoDoNome& reparo);
