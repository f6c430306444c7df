#include "nbackup/NivelNbackup.h"

#include "gbak/DiscoCheio.h"
#include "gbak/FerramentasFirebird.h"
#include "nbackup/EstadoBackupFisico.h"

#include <QFile>
#include <QFileInfo>

NivelFeito FazNivel(const ServidorNbackup& s, const QString& banco, int nivel, const QString& arquivo)
{
    NivelFeito feito{arquivo, nivel, 0, {}, {}};
    if (!HostLocal(s.host)) {
        feito.falha = {QStringLiteral("o ponto de recuperação (nbackup) só é feito de uma base nesta máquina; o "
                                      "servidor %1 precisa do programa instalado na máquina da base")
                           .arg(s.host),
                       {}, {}, {}};
        return feito;
    }
    if (nivel < 0) {
        feito.falha = {QStringLiteral("nível de backup inválido: %1").arg(nivel), {}, {}, {}};
        return feito;
    }
    // nbackup refuses a file that exists; said here in words, and a file that
    // is someone's earlier level is never touched.
    if (QFileInfo::exists(arquivo)) {
        feito.falha = {QStringLiteral("o arquivo %1 já existe").arg(arquivo), {}, {}, {}};
        return feito;
    }
    const ComandoGbak c = ComandoNivel(s, banco, nivel, arquivo);
    const SaidaFerramenta r = RodaFerramenta(c.programa, c.argumentos, c.senha, std::nullopt, SemLimiteFerramenta);
    if (r.ok && QFileInfo::exists(arquivo)) {
        feito.bytes = QFileInfo(arquivo).size();
        return feito;
    }
    feito.falha = r.ok ? Falha{QStringLiteral("o nbackup não gravou %1").arg(arquivo), {}, {}, {}} : r.motivo;
    // What is free is measured before the part written goes: as nbackup found it.
    if (const std::optional<Falha> cheio = FalhaDiscoCheio(QFileInfo(arquivo).absolutePath() + QLatin1Char('/'),
                                                           {r.saida}, r.motivo.original))
        feito.falha = *cheio;
    QFile::remove(arquivo);
    // nbackup ends the copy state on its own errors, but not when it was
    // killed or timed out: the delta would grow until someone noticed.
    feito.aoEncerrar = EncerraBackupFisico(s, banco).falha;
    return feito;
}
