/*
 * Builds gbak commands as argument lists, one path or switch per entry, with the report switches
 * and the service switch before the paths. The password does not go into the arguments: it is kept
 * in the command and passed to the child through AmbienteDaConta.
 */
#include "gbak/ComandoGbak.h"

#include "plataforma/TextoLocal.h"

AmbienteExtra AmbienteDaConta(const QByteArray& senha)
{
    // The user is always the administrator; the password bytes are turned into text by
    // DeTextoLocal.
    return {{QStringLiteral("ISC_USER"), QLatin1String(UsuarioAdministrador)},
            {QStringLiteral("ISC_PASSWORD"), DeTextoLocal(senha)}};
}

namespace {

QStringList Relatorio(const QString& relatorio)
{
    if (relatorio.isEmpty())
        return {};
    // An empty report name adds nothing, so gbak writes no verbose report.
    return {QStringLiteral("-v"), QStringLiteral("-y"), relatorio};
}

QStringList Servico(const ServidorGbak& s)
{
    if (!s.servico)
        return {};
    // With host "localhost:", this gives "-se localhost:service_mgr".
    return {QStringLiteral("-se"), s.host + QStringLiteral("service_mgr")};
}

}

ComandoGbak ComandoBackup(const ServidorGbak& s, const QString& banco, const QString& backup, const QString& relatorio)
{
    // Through the service manager the server is named by -se; otherwise by the
    // prefix of the database's own path.
    const QString alvo = s.servico ? banco : s.host + banco;
    // With host "localhost:" and banco "/dados/BASE.FDB", a service run passes "-se
    // localhost:service_mgr /dados/BASE.FDB", and a direct one passes "localhost:/dados/BASE.FDB".
    return {s.programa, Relatorio(relatorio) + Servico(s) + QStringList{alvo, backup}, s.senha};
}

ComandoGbak ComandoTesteRestauracao(const ServidorGbak& s, const QString& backup, const QString& teste,
                                    const QString& relatorio)
{
    return {s.programa,
            QStringList{QStringLiteral("-r"), QStringLiteral("-rep")} + Relatorio(relatorio) + Servico(s)
                + QStringList{backup, teste},
            s.senha};
}

// No ServidorGbak is used here: the caller gives the program and the password, and `banco` already
// carries its server prefix, so there is never a -se switch.
ComandoGbak ComandoRestauracao(const QString& programa, const QByteArray& senha, const QString& backup,
                               const QString& banco, const QString& relatorio, bool correcaoVersao)
{
    QStringList argumentos{QStringLiteral("-r"), QStringLiteral("-rep")};
    argumentos += Relatorio(relatorio);
    if (correcaoVersao)
        argumentos += {QStringLiteral("-fix_fss_m"), QStringLiteral("ISO8859_1")};
    // The source and target paths always come last, after every switch.
    argumentos += {backup, banco};
    return {programa, argumentos, senha};
}
