#include "estado/Duracoes.h"

#include "ini/Secoes.h"
#include "ini/IniFile.h"
#include "plataforma/ErroPadrao.h"

Duracoes::Duracoes(const QString& sistema, const QString& nomeBanco, const QString& arquivoConfig)
    : ativo_(!sistema.isEmpty() && !arquivoConfig.isEmpty()),
      arquivo_(arquivoConfig),
      chaveBackup_(ChaveDuracao("TBckp", sistema, nomeBanco)),
      chaveRestauracao_(ChaveDuracao("TRest", sistema, nomeBanco))
{
    if (!ativo_)
        return;
    const TIniFile config(arquivo_);
    backup_ = config.ReadInteger(SecaoSistema, chaveBackup_, 0);
    restauracao_ = config.ReadInteger(SecaoSistema, chaveRestauracao_, 0);
}

void Duracoes::gravaBackup(int segundos) const { grava(chaveBackup_, segundos); }
void Duracoes::gravaRestauracao(int segundos) const { grava(chaveRestauracao_, segundos); }

void Duracoes::grava(const QByteArray& chave, int segundos) const
{
    if (!ativo_)
        return;
    if (const Resultado<> gravou = TIniFile(arquivo_).WriteInteger(SecaoSistema, chave, segundos); !gravou)
        EscreveLinhaNoErroPadrao(
            QStringLiteral("%1 (%2=%3)").arg(gravou.falha().texto(), QString::fromLatin1(chave), QString::number(segundos)));
}
