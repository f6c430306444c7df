/*
 * Moves the old TProva keys of CONFIG.ini into the runner's state, once per database. A marker
 * record in estado.ini ends the work, and it is written only after every place has been handled.
 */
#include "estado/ProvasAntigas.h"

#include "ini/Secoes.h"
#include "ini/IniFile.h"
#include "estado/EstadoExecucao.h"
#include "estado/ProvasGuardadas.h"

#include <QDateTime>

namespace {

// The record that says the move was made: a section of its own in estado.ini,
// with no lines but the place and the database it names.
const QString AssuntoMovidas = QStringLiteral("ProvasAntigas");
// The marker's identity slot holds this fixed name, not the identity of any destination.
const QString LugarMovidas = QStringLiteral("CONFIG.ini");

Resultado<> Gravou(const Resultado<>& gravou)
{
    if (gravou)
        return {};
    // The state file's own reason is kept as the failure's second part.
    return Falha{QStringLiteral("as provas anteriores não puderam ser levadas para o estado.ini"), gravou.falha().texto()};
}

}

Resultado<> MoveProvasAntigas(const QString& arquivoConfig, const QString& nomeBanco, const QList<LugarDeProva>& lugares)
{
    if (arquivoConfig.isEmpty())
        return {};
    const EstadoExecucao estado(arquivoConfig);
    // The marker holds no records, so having it at all, not what it holds, means the move was
    // already made.
    if (estado.le(AssuntoMovidas, LugarMovidas, nomeBanco))
        return {};
    const TIniFile config(arquivoConfig);
    const ProvasGuardadas guardadas(nomeBanco, arquivoConfig);
    for (const LugarDeProva& lugar : lugares) {
        const QByteArray valor =
            config.ReadString(SecaoSistema, ChaveDuracao("TProva", lugar.nome, nomeBanco), QByteArray());
        const QDateTime ultima = QDateTime::fromString(QString::fromLatin1(valor), Qt::ISODate);
        // Skips a key that is missing or unreadable, and a place that already holds any proof, so
        // a newer proof is never overwritten by the old key.
        if (!ultima.isValid() || guardadas.le(lugar.identidade) != ProvasDoDestino{})
            continue;
        // On the first refused write it returns before the marker is written, so the next run
        // tries the move again.
        if (Resultado<> r = Gravou(guardadas.grava(lugar.identidade, {ultima, {}})); !r)
            return r;
    }
    return Gravou(estado.grava(AssuntoMovidas, LugarMovidas, nomeBanco, {}));
}
