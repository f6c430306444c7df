#include "ini/Porta.h"

#include "ini/GramaticaPerfil.h"
#include "plataforma/TextoLocal.h"

namespace {

constexpr int PortaMinima = 1;
constexpr int PortaMaxima = 65535;

}  // namespace

LeituraPorta LePorta(const QString& texto, std::optional<int> padrao, const QString& servico)
{
    using F = LeituraInteiro::Forma;
    const LeituraInteiro l = AnalisaInteiro(ParaTextoLocal(texto));
    const auto recusa = [&](const QString& motivo) { return LeituraPorta{0, servico + QStringLiteral(": ") + motivo}; };
    const QString semNumero = QStringLiteral("número de porta inválido.");
    if (l.forma == F::Vazio)
        return padrao ? LeituraPorta{*padrao, {}} : recusa(semNumero);
    if (l.forma == F::NaoNumero)
        return recusa(semNumero);
    // A number too large for 32 bits is a port out of range, not a text that is
    // no number.
    if (l.forma == F::ForaDaFaixa || l.valor < PortaMinima || l.valor > PortaMaxima)
        return recusa(QStringLiteral("a porta deve estar entre %1 e %2.").arg(PortaMinima).arg(PortaMaxima));
    return LeituraPorta{l.valor, {}};
}
