#pragma once
// An incomplete account is named by each missing field; a port box must name a
// port.
#include "ini/Porta.h"
#include "core/Validacao.h"
#include "destinos/CampoJanela.h"

#include <QString>
#include <QStringList>

#include <span>

// Each key of `faltam` (an account in use that lacks it: a rule over several
// keys), in the order of the tab's fields `campos`. `nome` opens the sentence
// ("Email", "FTP", "S3").
inline void NomeiaFaltas(ColetaFalhas& falhas, std::span<const CampoJanela> campos, const QStringList& faltam,
                         const char* nome)
{
    for (const CampoJanela& campo : campos)
        if (faltam.contains(QLatin1String(campo.chave)))
            falhas.DeVariasChaves(
                {campo.aba, campo.chave, QStringLiteral("%1: configurações incompletas.").arg(QLatin1String(nome))});
}

// A port box, read as the runner reads it (LePorta). What it holds, if anything,
// must name a port whether the destination is in use or not: that is the key's
// own rule. A destination in use (`usado`) needs one written out: a blank box is
// refused rather than left to the runner's default. `nome` opens the sentence
// ("Email", "FTP").
inline void ConferePorta(ColetaFalhas& falhas, bool usado, const QString& porta, const char* nome,
                         AbaConfiguracao aba, const char* chave)
{
    const QString servico = QString::fromLatin1(nome);
    // Any default will do: only a blank box takes it.
    if (const LeituraPorta escrita = LePorta(porta, PortaPadraoFTP, servico); !escrita.Aceita())
        falhas.DaChave({aba, chave, escrita.problema});
    else if (const LeituraPorta exigida = LePorta(porta, std::nullopt, servico); usado && !exigida.Aceita())
        falhas.DeVariasChaves({aba, chave, exigida.problema});
}
