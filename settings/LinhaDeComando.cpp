#include "LinhaDeComando.h"
#include "LinhaDeComandoAgendamento.h"
#include "LinhaDeComandoReparo.h"
#include "LinhaDeComandoRestauracao.h"

#include "ini/Bancos.h"
#include "configuracao/Configuracao.h"
#include "ini/GramaticaPerfil.h"
#include "ini/SenhaAlterada.h"
#include "core/ContextoZozedad.h"
#include "core/Validacao.h"
#include "core/ValidacaoBancos.h"
#include "core/Verificacoes.h"
#include "destinos/ftp/FixacoesFtp.h"
#include "nucleo/Versao.h"
#include "plataforma/ErroPadrao.h"
#include "plataforma/SaidaPadrao.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Terminal.h"
#include "plataforma/TextoLocal.h"
#include "restauracao/RestauracaoInterrompida.h"
#include "restauracao/RestauracaoPonto.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>
#include <optional>
#include <type_traits>


namespace {

// The words of --testar ("banco|email|ftp") and their lines come from the table
// of tests, so a new test shows here without touching this file.
QString NomesDosTestes()
{
    QStringList nomes;
    for (const Verificacao& v : Verificacoes())
        nomes << QLatin1String(v.nome);
    return nomes.join(QLatin1Char('|'));
}

QString Uso()
{
    return QStringLiteral("Uso:\n"
                          "  Zozedad                    abre a janela de configurações\n"
                          "  Zozedad [--banco NOME] VERBO\n"
                          "                             o VERBO age sobre a base NOME do CONFIG.ini: Sistema (a\n"
                          "                             primeira, seção [Sistema]; a de sempre sem --banco) ou uma\n"
                          "                             seção [Banco:NOME]\n"
                          "  Zozedad --definir CHAVE    grava na CHAVE o valor lido da entrada padrão (uma linha), em\n"
                          "                             qualquer ordem: recusa só o que o próprio valor tem de errado;\n"
                          "                             com --banco NOME, só na seção da base (--definir Origem cria a\n"
                          "                             seção de uma base nova)\n"
                          "  Zozedad --mostrar          mostra todas as configurações (senhas como ****); de uma base\n"
                          "                             com --banco, as próprias primeiro e, após a linha\n"
                          "                             \"# herdadas de [Sistema]\", as que vêm de [Sistema]\n"
                          "  Zozedad --verificar        confere as configurações gravadas de todas as bases (ou só a\n"
                          "                             de --banco) como a janela ao salvar e mostra cada problema,\n"
                          "                             um por linha, com a sua chave\n"
                          "  Zozedad --bancos           lista as bases do CONFIG.ini, uma por linha: nome e Origem\n"
                          "  Zozedad --remover-banco NOME\n"
                          "                             tira a seção [Banco:NOME] do CONFIG.ini; nenhum arquivo de\n"
                          "                             backup é apagado\n"
                          "  Zozedad --testar ")
        + NomesDosTestes()
        + QStringLiteral("   testa a conexão com as configurações gravadas\n"
                         "  Zozedad --listar [--destino NOME]\n"
                         "                             lista os arquivos de backup desta base: os da pasta Destino e\n"
                         "                             os de cada servidor (ou só os do destino NOME), um por linha:\n"
                         "                             origem, nome, data, bytes, bloqueio, estado, versão;\n"
                         "                             depois os pontos de recuperação, com o nível e a cadeia\n"
                         "  Zozedad --restaurar ARQUIVO\n"
                         "                             restaura um backup local (.bkp ou .bkp.zip)\n"
                         "  Zozedad --restaurar --servidor [NOME]\n"
                         "                             busca nos servidores a cópia íntegra mais recente (ou de\n"
                         "                             NOME): tenta as cópias da mais nova para a mais antiga,\n"
                         "                             prova cada uma (busca, leitura, restauração de teste) e\n"
                         "                             restaura a primeira que passa\n"
                         "  Zozedad --restaurar --ponto QUANDO [--servidor]\n"
                         "                             restaura o ponto de recuperação mais recente até QUANDO\n"
                         "                             (ultimo, ou AAAA-MM-DD HH:MM): um backup completo ou uma\n"
                         "                             cadeia do nbackup, da pasta Destino (ou dos servidores)\n"
                         "      --versao ID            com --servidor NOME: restaura esta versão guardada do\n"
                         "                             arquivo (a sétima coluna de --listar), também uma que\n"
                         "                             não foi reconhecida como deste programa\n"
                         "      --destino NOME         só as cópias deste destino (FTP, S3...)\n"
                         "      --sobre CAMINHO        restaura sobre esta base em vez de Origem\n"
                         "      --sim                  não pergunta (para scripts); sem ela a confirmação é pedida\n"
                         "                             no terminal\n"
                         "  Zozedad --reparar --destino S3 [--sim]\n"
                         "                             devolve a cada nome das cópias desta base no bucket a sua\n"
                         "                             versão íntegra mais nova gravada por este programa (remove as\n"
                         "                             marcas de remoção sobre ela e a copia no servidor sobre versões\n"
                         "                             de outros); confere cada versão antes e pergunta antes de mudar\n"
                         "                             (--sim não pergunta)\n"
                         "  Zozedad --agendar          põe em vigor o Horario e o Incremental de cada base: grava\n"
                         "                             os timers do systemd (pelo pkexec, se preciso) ou mostra as\n"
                         "                             linhas do crontab numa instalação manual; mostra a próxima\n"
                         "                             execução\n"
                         "  Zozedad -h, --help         mostra este texto\n"
                         "  Zozedad -v, --version      mostra a versão\n"
                         "Saída: 0 feito; 1 falha, valor recusado, problema nas configurações ou cancelado;\n"
                         "2 argumento errado (também uma base que o CONFIG.ini não tem).\n");
}

int UsoErrado(const QString& motivo)
{
    if (!motivo.isEmpty())
        EscreveNoErroPadrao(motivo + QLatin1Char('\n'));
    EscreveNoErroPadrao(Uso());
    return 2;
}

QString UsoTestar()
{
    QString linhas;
    for (const Verificacao& v : Verificacoes())
        linhas += QStringLiteral("  ") + QString::fromLatin1(v.nome).leftJustified(6) + QLatin1Char(' ')
                  + QString::fromUtf8(v.descricao) + QLatin1Char('\n');
    return QStringLiteral("uso: Zozedad --testar ") + NomesDosTestes() + QLatin1Char('\n') + linhas;
}

int UsoErradoTestar(const QString& motivo)
{
    EscreveNoErroPadrao(motivo + UsoTestar());
    return 2;
}

// The key as the settings spell it; the file's keys match without regard to case.
QString ChaveCanonica(const QString& digitada)
{
    for (const QString& nome : NomesDasChaves())
        if (nome.compare(digitada, Qt::CaseInsensitive) == 0)
            return nome;
    return {};
}

std::optional<bool> LeSimNao(const QString& texto)
{
    const QString t = texto.trimmed().toLower();
    for (const char* sim : {"1", "sim", "s", "true", "yes", "y", "on", "verdadeiro"})
        if (t == QLatin1String(sim))
            return true;
    for (const char* nao : {"0", "não", "nao", "n", "false", "no", "off", "falso"})
        if (t == QString::fromUtf8(nao))
            return false;
    return std::nullopt;
}

// The setting as --mostrar prints it.
QString TextoDoValor(const Configuracao& c, const CampoDeConfiguracao& campo)
{
    return std::visit(
        [&](auto membro) -> QString {
            using Tipo = std::remove_cvref_t<decltype(membro(c))>;
            if constexpr (std::is_same_v<Tipo, QString>)
                return membro(c);
            else if constexpr (std::is_same_v<Tipo, QByteArray>)
                return membro(c).isEmpty() ? QString() : QStringLiteral("****");
            else if constexpr (std::is_same_v<Tipo, int>)
                return QString::number(membro(c));
            else
                return QLatin1String(membro(c) ? "1" : "0");
        },
        campo);
}

// A file that is there but cannot be read would show, and be rewritten with,
// every default.
bool Legivel(const QString& arquivo)
{
    const QString erro = ErroDeLeitura(arquivo);
    if (erro.isEmpty())
        return true;
    EscreveNoErroPadrao(erro + QLatin1Char('\n'));
    return false;
}

// What the next upload checks the configured server against where the
// operator pinned nothing: the key or certificate the runner pinned on its
// first upload, kept in its own state. A comment line ("# ..."), so that the
// output stays KEY=VALUE lines of CONFIG.ini for whoever reads it back.
void MostraFixacoesDoVaultrun(const Configuracao& c, const QString& arquivo)
{
    const QString servidor = ServidorDasFixacoes(c.Ftp);
    const FixacoesFtp fixadas = FixacoesGuardadas(arquivo).le(servidor);
    const auto mostra = [&](const char* chave, const QString& doOperador, const QString& doVaultrun) {
        if (doOperador.isEmpty() && !doVaultrun.isEmpty())
            EscreveNaSaidaPadrao(QStringLiteral("# %1 fixada pelo Vaultrun no estado.ini (%2): %3\n")
                                     .arg(QLatin1String(chave), servidor, doVaultrun));
    };
    // Each protocol checks its own: an SFTP server by its key, an FTPS one by
    // its certificate.
    const QString protocolo = c.Ftp.FTPProt.trimmed().toUpper();
    if (protocolo == QLatin1String("SFTP"))
        mostra("FTPHostKey", c.Ftp.FTPHostKey, fixadas.chave);
    else if (protocolo == QLatin1String("FTPS"))
        mostra("FTPCertificado", c.Ftp.FTPCertificado, fixadas.certificado);
}

void MostraChave(const Configuracao& c, const QString& nome)
{
    // A refused number is shown as the file holds it, not as the default the
    // field was left with: the line reads back as what is there.
    const ValorRecusado* recusado = c.Recusado(QLatin1StringView(nome.toLatin1()));
    EscreveNaSaidaPadrao(nome + QLatin1Char('=')
                         + (c.SenhasAlteradas.contains(nome)
                                ? QStringLiteral("(alterada fora do Zozedad: digite-a de novo)")
                            : recusado ? DeTextoLocal(recusado->texto)
                                       : TextoDoValor(c, *CampoDaChave(QLatin1StringView(nome.toLatin1()))))
                         + QLatin1Char('\n'));
}

// A further database's own keys first, then, after a comment line, those it
// takes from [Sistema]: every line is still KEY=VALUE (or a comment), so the
// output reads back as a section of CONFIG.ini would.
int Mostra(const ArquivoDoBanco& fonte)
{
    if (!Legivel(fonte.arquivo))
        return 1;
    const Configuracao c = LeConfiguracao(fonte);
    if (fonte.banco.isEmpty()) {
        for (const QString& nome : NomesDasChaves())
            MostraChave(c, nome);
    } else {
        const QStringList proprias = ChavesDoBanco(fonte);
        EscreveNaSaidaPadrao(QStringLiteral("# [%1]\n").arg(DeTextoLocal(SecaoDoBanco(fonte.banco))));
        for (const QString& nome : NomesDasChaves())
            if (proprias.contains(nome))
                MostraChave(c, nome);
        EscreveNaSaidaPadrao(QStringLiteral("# herdadas de [Sistema]\n"));
        for (const QString& nome : NomesDasChaves())
            if (!proprias.contains(nome))
                MostraChave(c, nome);
    }
    MostraFixacoesDoVaultrun(c, fonte.arquivo);
    return 0;
}

// A value for the field of `campo` from the text typed; the reason, naming
// `chave`, when the text is no value of the field's kind.
QString PoeValor(Configuracao& c, const CampoDeConfiguracao& campo, const QString& chave, const QString& texto)
{
    QString recusa;
    std::visit(
        [&](auto membro) {
            using Tipo = std::remove_cvref_t<decltype(membro(c))>;
            if constexpr (std::is_same_v<Tipo, QString>) {
                membro(c) = texto;
            } else if constexpr (std::is_same_v<Tipo, QByteArray>) {
                membro(c) = ParaTextoLocal(texto);
                // Typed again: no longer the bytes an editor left.
                c.SenhasAlteradas.removeAll(chave);
            } else if constexpr (std::is_same_v<Tipo, int>) {
                // The key's own rule, as the file's reader applies it: what is
                // stored is read back the same.
                const Resultado<int> n = LeNumeroDaChave(QLatin1StringView(chave.toLatin1()), ParaTextoLocal(texto));
                if (n) {
                    membro(c) = *n;
                    // Set again: no longer the text the file held.
                    c.ValoresRecusados.removeIf([&](const ValorRecusado& v) { return v.chave == chave; });
                } else {
                    recusa = n.falha().frase;
                }
            } else {
                if (const std::optional<bool> b = LeSimNao(texto))
                    membro(c) = *b;
                else
                    recusa = QStringLiteral("%1: \"%2\" não é sim ou não (use 1/0, sim/não, true/false).").arg(chave, texto);
            }
        },
        campo);
    return recusa;
}

// Whether the file keeps the value of `campo` whole: written to a scratch copy
// and read back, as the file layer does it (a reader hands back at most 2047
// bytes of a value; a text is stored in the locale's character set).
bool ArquivoGuardaInteiro(const Configuracao& c, const CampoDeConfiguracao& campo)
{
    const QTemporaryDir pasta;
    if (!pasta.isValid())
        return true;  // nothing to judge by: the write itself says what goes wrong
    const QString copia = pasta.filePath(QStringLiteral("CONFIG.ini"));
    Configuracao escrita = c;
    escrita.Banco.clear();  // the value alone is judged, as the first database's
    if (!GravaConfiguracao(copia, escrita))
        return true;
    const Configuracao lida = LeConfiguracao(copia);
    return std::visit([&](auto membro) { return membro(lida) == membro(escrita); }, campo);
}

int Recusa(const QString& motivo)
{
    EscreveNoErroPadrao(motivo + QStringLiteral("\nNada foi gravado.\n"));
    return 1;
}

// `fonte.banco`: the database the value goes to; `nova`, a further database
// the file does not have yet (only its Origem creates it).
int Define(const ArquivoDoBanco& fonte, bool nova, const QString& digitada)
{
    const QString& arquivo = fonte.arquivo;
    const QString chave = ChaveCanonica(digitada);
    if (chave.isEmpty())
        return UsoErrado(QStringLiteral("Chave desconhecida: \"%1\". Chaves: %2.")
                             .arg(digitada, NomesDasChaves().join(QStringLiteral(", "))));
    if (nova && chave != QLatin1String("Origem")) {
        EscreveNoErroPadrao(QStringLiteral("Zozedad: a base \"%1\" não existe no CONFIG.ini: crie-a primeiro com Zozedad "
                                           "--banco %1 --definir Origem. Nada foi gravado.\n")
                                .arg(fonte.banco));
        return 2;
    }
    const QByteArray nome = chave.toLatin1();
    const CampoDeConfiguracao campo = *CampoDaChave(QLatin1StringView(nome));
    const bool senha = std::holds_alternative<CampoDe<QByteArray>>(campo);

    // Far more than a value the file keeps: enough to say the value is too long.
    constexpr qsizetype MaximoLido = 64 * 1024;
    const std::optional<QByteArray> lida = LeValorDaEntrada(chave + QStringLiteral(": "), senha, MaximoLido);
    if (!lida) {
        EscreveNoErroPadrao(QStringLiteral("%1: nenhum valor na entrada padrão; nada foi gravado.\n").arg(chave));
        return 1;
    }
    // The writer would cut the value there and the rest would be lost unseen.
    if (const char* quebra = QuebraDeLinhaNoValor(*lida))
        return Recusa(std::strcmp(quebra, "NUL") == 0
                          ? QStringLiteral("%1: o valor tem um caractere nulo (NUL); o arquivo não guarda o que vem depois "
                                           "dele.")
                                .arg(chave)
                          : QStringLiteral("%1: o valor tem uma quebra de linha (%2); o arquivo guarda uma linha por valor: "
                                           "dê o valor numa linha só.")
                                .arg(chave, QString::fromLatin1(quebra)));
    const QString texto = DeTextoLocal(*lida);

    if (!Legivel(arquivo))
        return 1;
    Configuracao c = LeConfiguracao(fonte);
    c.Banco = fonte.banco;
    if (const QString recusa = PoeValor(c, campo, chave, texto); !recusa.isEmpty())
        return Recusa(recusa);
    NormalizaConfiguracao(c);
    // Only what the value itself gets wrong: what it lacks from other keys is
    // for --verificar and the run to say.
    if (const std::optional<FalhaValidacao> falha = ValidaChave(c, QLatin1StringView(nome)))
        return Recusa(falha->mensagem + QStringLiteral(" (") + QLatin1String(falha->chave) + QLatin1Char(')'));
    if (!ArquivoGuardaInteiro(c, campo))
        return Recusa(QStringLiteral("%1: o valor não cabe inteiro no arquivo de configurações (longo demais, ou com um "
                                     "caractere que a codificação do sistema não tem).")
                          .arg(chave));
    // A further database's section keeps what it overrides, and this key.
    QStringList proprias = fonte.banco.isEmpty() ? QStringList() : ChavesDoBanco(fonte);
    if (!proprias.contains(chave))
        proprias << chave;
    if (const Resultado<> gravou = fonte.banco.isEmpty() ? GravaConfiguracao(arquivo, c)
                                                         : GravaChavesDoBanco(arquivo, c, proprias);
        !gravou) {
        EscreveNoErroPadrao(QStringLiteral("Configurações NÃO foram salvas.\n%1\n").arg(gravou.falha().texto()));
        return 1;
    }
    // What the file holds now, read back: the writer's normalising (quotes,
    // separators) included.
    Configuracao gravada = LeConfiguracao(fonte);
    EscreveNaSaidaPadrao(fonte.banco.isEmpty()
                             ? QStringLiteral("Gravado: %1=%2\n").arg(chave, TextoDoValor(gravada, campo))
                             : QStringLiteral("Gravado em [%1]: %2=%3\n")
                                   .arg(DeTextoLocal(SecaoDoBanco(fonte.banco)), chave, TextoDoValor(gravada, campo)));
    // Stored, but what the settings as a whole still say of this key is told now
    // (a gbak path that names no program on this machine).
    NormalizaConfiguracao(gravada);
    for (const FalhaValidacao& f : FalhasDaConfiguracao(gravada))
        if (QLatin1StringView(f.chave) == QLatin1StringView(nome))
            EscreveNoErroPadrao(QStringLiteral("Atenção: %1 (%2)\n").arg(f.mensagem, chave));
    return 0;
}

// Every problem of the saved settings, as the window's save would find them, one
// per line on standard output: of every database, or of `banco` alone.
int Verifica(const ContextoZozedad& contexto, const std::optional<QString>& banco)
{
    const QString& arquivo = contexto.arquivoConfiguracao;
    if (!QFileInfo::exists(arquivo)) {
        EscreveNoErroPadrao(QStringLiteral("Zozedad: %1 não existe; salve as configurações primeiro.\n").arg(arquivo));
        return 1;
    }
    if (!Legivel(arquivo))
        return 1;
    const QList<FalhaDeBanco> falhas = banco ? FalhasDoBanco(arquivo, contexto.pastaPrograma, *banco)
                                             : FalhasDoArquivo(arquivo, contexto.pastaPrograma);
    for (const FalhaDeBanco& f : falhas)
        EscreveNaSaidaPadrao(TextoDaFalhaDeBanco(f) + QLatin1Char('\n'));
    if (falhas.isEmpty())
        EscreveNaSaidaPadrao(QStringLiteral("Nenhum problema nas configurações.\n"));
    return falhas.isEmpty() ? 0 : 1;
}

// The databases of the file, one a line: its name and Origem, tab-separated;
// a section the run ignores is said on standard error.
int ListaBancos(const QString& arquivo)
{
    if (!Legivel(arquivo))
        return 1;
    for (const QString& banco : BancosDoArquivo(arquivo))
        EscreveNaSaidaPadrao(NomeExibidoDoBanco(banco) + QLatin1Char('\t')
                             + LeConfiguracao(ArquivoDoBanco{arquivo, banco}).Origem + QLatin1Char('\n'));
    for (const SecaoDeBanco& secao : SecoesDeBancos(arquivo))
        if (secao.recusa)
            EscreveNoErroPadrao(QStringLiteral("Zozedad: seção [%1%2] ignorada: %3\n")
                                    .arg(QLatin1String(PrefixoSecaoBanco), secao.nome, secao.recusa->texto()));
    return 0;
}

// A further database's section goes; its archives, copies and the server's
// files stay where they are, for a restore by hand.
int RemoveBanco(const QString& arquivo, const QString& nome)
{
    if (!Legivel(arquivo))
        return 1;
    if (BancoDoNome(nome).isEmpty())
        return UsoErrado(QStringLiteral("A base Sistema (seção [Sistema]) é a principal e não pode ser removida."));
    const std::optional<QString> banco = AchaBanco(arquivo, nome);
    if (!banco)
        return UsoErrado(QStringLiteral("A base \"%1\" não existe no CONFIG.ini.").arg(nome.trimmed()));
    Configuracao vazia = LeConfiguracao(ArquivoDoBanco{arquivo, *banco});
    vazia.Banco = *banco;
    // A section written with no key is no section.
    if (const Resultado<> gravou = GravaChavesDoBanco(arquivo, vazia, {}); !gravou) {
        EscreveNoErroPadrao(QStringLiteral("Configurações NÃO foram salvas.\n%1\n").arg(gravou.falha().texto()));
        return 1;
    }
    EscreveNaSaidaPadrao(QStringLiteral("Base %1 removida do CONFIG.ini; nenhum arquivo de backup foi apagado.\n").arg(*banco));
    return 0;
}

// One of the window's tests against the saved settings, its answer on standard
// output and in the exit code.
int Testa(const ContextoZozedad& contexto, const QString& banco, const QString& qual)
{
    const QString& arquivo = contexto.arquivoConfiguracao;
    const Verificacao* verificacao = nullptr;
    for (const Verificacao& v : Verificacoes())
        if (qual == QLatin1String(v.nome))
            verificacao = &v;
    if (!verificacao)
        return UsoErradoTestar(QStringLiteral("Zozedad: teste desconhecido \"%1\".\n").arg(qual));
    if (!QFileInfo::exists(arquivo)) {
        EscreveNoErroPadrao(QStringLiteral("Zozedad: %1 não existe; salve as configurações primeiro.\n").arg(arquivo));
        return 1;
    }
    if (!Legivel(arquivo))
        return 1;
    const Configuracao c = LeConfiguracao(ArquivoDoBanco{arquivo, banco});
    // The test may well fail for it: said first, so its answer is understood.
    if (!c.SenhasAlteradas.isEmpty())
        EscreveNoErroPadrao(QStringLiteral("Zozedad: ") + TextoSenhasAlteradas(c.SenhasAlteradas) + QLatin1Char('\n'));
    const RespostaTeste resposta = verificacao->testa(c, contexto.pastaPrograma);
    EscreveNaSaidaPadrao(resposta.texto + QLatin1Char('\n'));
    return resposta.ok ? 0 : 1;
}

// Said on standard error, and the verb goes on: a sentence that could not be
// put right tells exactly what to do.
void AvisaRestauracoesInterrompidas(const QList<RecuperacaoRestauracao>& recuperacoes)
{
    for (const RecuperacaoRestauracao& r : recuperacoes)
        if (!r.texto.isEmpty())
            EscreveNoErroPadrao(QStringLiteral("Zozedad: ") + r.texto + QLatin1Char('\n'));
}

// A --banco value the restore took, before databases could be named, as the
// file to restore over: a path, which no database's name can be.
bool CaminhoDeBase(const QString& valor)
{
    return valor.contains(QLatin1Char('/')) || valor.contains(QLatin1Char('\\'));
}

}  // namespace

int ExecutaLinhaDeComando(const QStringList& args, const ContextoZozedad& contexto)
{
    // Every argument is read here, Qt's own (-platform, -style) included, so
    // none of them reaches a window.
    const QString& arquivo = contexto.arquivoConfiguracao;
    // Help wins over whatever else was typed (someone unsure of the rest asks
    // for it), and reads no settings. After "--" every argument is a name.
    const qsizetype fim = args.indexOf(QStringLiteral("--"), 1);
    const QStringList antesDoFim = args.mid(1, fim < 0 ? -1 : fim - 1);
    if (antesDoFim.contains(QStringLiteral("--help")) || antesDoFim.contains(QStringLiteral("-h"))) {
        EscreveNaSaidaPadrao(Uso());
        return 0;
    }
    // Asked alone, as of any program; it reads no settings.
    if (args.size() == 2 && (args[1] == QLatin1String("--version") || args[1] == QLatin1String("-v"))) {
        EscreveNaSaidaPadrao(QStringLiteral("Zozedad ") + VersaoDoPrograma() + QLatin1Char('\n'));
        return 0;
    }
    // A restore killed half way is put right first, whatever this call is for:
    // a database must not stay shut down until someone restores again. Each
    // database's journal, with its own settings.
    AvisaRestauracoesInterrompidas(RecuperaRestauracoesInterrompidas(contexto.pastaPrograma, arquivo));

    const QCommandLineOption definir(QStringLiteral("definir"), {}, QStringLiteral("CHAVE"));
    const QCommandLineOption mostrar(QStringLiteral("mostrar"));
    const QCommandLineOption verificar(QStringLiteral("verificar"));
    const QCommandLineOption testar(QStringLiteral("testar"), {}, QStringLiteral("teste"));
    const QCommandLineOption listar(QStringLiteral("listar"));
    const QCommandLineOption restaurar(QStringLiteral("restaurar"));
    const QCommandLineOption bancos(QStringLiteral("bancos"));
    const QCommandLineOption removerBanco(QStringLiteral("remover-banco"), {}, QStringLiteral("NOME"));
    // Which database of CONFIG.ini the verb acts on.
    const QCommandLineOption banco(QStringLiteral("banco"), {}, QStringLiteral("NOME"));
    // What --restaurar takes besides its file or name.
    const QCommandLineOption servidor(QStringLiteral("servidor"));
    const QCommandLineOption sobre(QStringLiteral("sobre"), {}, QStringLiteral("CAMINHO"));
    // Which destination --restaurar --servidor and --listar look in.
    const QCommandLineOption destino(QStringLiteral("destino"), {}, QStringLiteral("NOME"));
    // One stored version of the archive --restaurar --servidor names, by its id
    // (--listar's seventh column): also one the rule of copies does not take.
    const QCommandLineOption versao(QStringLiteral("versao"), {}, QStringLiteral("ID"));
    const QCommandLineOption sim(QStringLiteral("sim"));
    // The moment --restaurar brings the database back to.
    const QCommandLineOption ponto(QStringLiteral("ponto"), {}, QStringLiteral("QUANDO"));
    const QCommandLineOption agendar(QStringLiteral("agendar"));
    // The bucket put back as this program left it (LinhaDeComandoReparo).
    const QCommandLineOption reparar(QStringLiteral("reparar"));
    const QStringList conhecidas{QStringLiteral("--definir"),  QStringLiteral("--mostrar"),       QStringLiteral("--verificar"),
                                 QStringLiteral("--testar"),   QStringLiteral("--listar"),        QStringLiteral("--restaurar"),
                                 QStringLiteral("--servidor"), QStringLiteral("--banco"),         QStringLiteral("--sim"),
                                 QStringLiteral("--destino"),  QStringLiteral("--sobre"),         QStringLiteral("--bancos"),
                                 QStringLiteral("--remover-banco"), QStringLiteral("--agendar"), QStringLiteral("--ponto"),
                                 QStringLiteral("--reparar"), QStringLiteral("--versao")};
    QCommandLineParser leitor;
    // "-definir" is seven unknown one-letter options, not a long one.
    leitor.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    leitor.addOptions({definir, mostrar, verificar, testar, listar, restaurar, bancos, removerBanco, servidor, banco, sobre,
                       sim, destino, agendar, ponto, reparar, versao});

    if (!leitor.parse(args)) {
        // Either an option we do not have, or a verb that wants a value and is the
        // last argument.
        if (leitor.unknownOptionNames().isEmpty()) {
            const QString ultimo = args.last();
            if (ultimo == QLatin1String("--testar"))
                return UsoErradoTestar({});
            return UsoErrado(QStringLiteral("Argumentos errados para %1.").arg(ultimo));
        }
        for (const QString& a : args.mid(1)) {
            const QString nome = a.section(QLatin1Char('='), 0, 0);
            if (a.startsWith(QLatin1Char('-')) && !conhecidas.contains(nome))
                return UsoErrado(QStringLiteral("Opção desconhecida: %1").arg(a));
        }
        return UsoErrado(QStringLiteral("Opção desconhecida: %1").arg(leitor.unknownOptionNames().constFirst()));
    }

    // One verb, once, and nothing else: the first verb given says which usage
    // text a wrong call gets. --banco goes with any of them, once.
    QStringList verbos = leitor.optionNames();
    const qsizetype vezesBanco = verbos.removeAll(QStringLiteral("banco"));
    if (vezesBanco > 1)
        return UsoErrado(QStringLiteral("--banco vale uma vez só: cada chamada age sobre uma base."));
    if (verbos.isEmpty())
        return UsoErrado(vezesBanco ? QStringLiteral("--banco precisa de um verbo (--definir, --mostrar, --restaurar...).")
                                    : QStringLiteral("Opção desconhecida: %1").arg(args.value(1)));
    QString nomeDoBanco = leitor.value(banco);
    // Restores named the file to restore over with --banco before databases
    // had names; such a value is a path, which no database's name can be.
    QString alvoAntigo;
    if (leitor.isSet(restaurar) && vezesBanco && CaminhoDeBase(nomeDoBanco) && !leitor.isSet(sobre)) {
        alvoAntigo = nomeDoBanco;
        nomeDoBanco.clear();
    }
    if (vezesBanco && alvoAntigo.isEmpty() && nomeDoBanco.trimmed().isEmpty())
        return UsoErrado(QStringLiteral("--banco precisa do NOME da base (Sistema, ou o de uma seção [Banco:NOME])."));
    // The database as the file spells it; "Sistema" is the first ("").
    const QString pedido = BancoDoNome(nomeDoBanco);
    std::optional<QString> achado = pedido.isEmpty() ? std::optional<QString>(QString()) : std::nullopt;
    if (!pedido.isEmpty() && Legivel(arquivo))
        achado = AchaBanco(arquivo, pedido);
    // Only --definir Origem may name a database the file does not have: it creates it.
    const bool novaBase = !achado && leitor.isSet(definir) && verbos.size() == 1;
    if (novaBase) {
        if (const std::optional<Falha> recusa = RecusaNomeDeBanco(pedido))
            return Recusa(recusa->texto());
    } else if (!achado) {
        const QStringList existentes = BancosDoArquivo(arquivo);
        QStringList nomes;
        for (const QString& b : existentes)
            nomes << NomeExibidoDoBanco(b);
        EscreveNoErroPadrao(QStringLiteral("Zozedad: a base \"%1\" não existe no CONFIG.ini; as bases são: %2.\n")
                                .arg(pedido, nomes.join(QStringLiteral(", "))));
        return 2;
    }
    const QString base = achado.value_or(pedido);

    if (leitor.isSet(restaurar)) {
        // --restaurar with what it takes, each once: a file, or --servidor and at
        // most a name, or --ponto QUANDO (with --servidor and no name); --sobre,
        // --sim, --destino.
        const QStringList posicionais = leitor.positionalArguments();
        const bool doServidor = leitor.isSet(servidor);
        for (const QString& v : verbos)
            if (verbos.count(v) > 1 || !QStringList{QStringLiteral("restaurar"), QStringLiteral("servidor"),
                                                    QStringLiteral("sobre"), QStringLiteral("sim"), QStringLiteral("destino"),
                                                    QStringLiteral("ponto"), QStringLiteral("versao")}
                                            .contains(v))
                return UsoErrado(QStringLiteral("Argumentos errados para --restaurar."));
        std::optional<QDateTime> momento;
        if (leitor.isSet(ponto)) {
            if (!posicionais.isEmpty())
                return UsoErrado(QStringLiteral("--restaurar --ponto escolhe o arquivo pelo momento: não aceita um ARQUIVO "
                                                "nem um NOME."));
            const Resultado<QDateTime> lido = LeMomentoDoPonto(leitor.value(ponto));
            if (!lido)
                return UsoErrado(QStringLiteral("--ponto: ") + lido.falha().texto());
            momento = *lido;
        }
        if (leitor.isSet(destino) && !doServidor)
            return UsoErrado(QStringLiteral("--destino só vale com --servidor: um ARQUIVO local não está em destino algum."));
        if (leitor.isSet(destino) && leitor.value(destino).trimmed().isEmpty())
            return UsoErrado(QStringLiteral("--destino precisa do NOME do destino (FTP, S3...)."));
        if (posicionais.size() > 1 || (!doServidor && !momento && posicionais.isEmpty()))
            return UsoErrado(doServidor ? QStringLiteral("--restaurar --servidor aceita no máximo um NOME de arquivo.")
                                        : QStringLiteral("Informe o ARQUIVO a restaurar, ou --servidor."));
        if (leitor.isSet(sobre) && leitor.value(sobre).trimmed().isEmpty())
            return UsoErrado(QStringLiteral("--sobre precisa do CAMINHO da base de dados."));
        if (leitor.isSet(versao) && (!doServidor || momento || posicionais.isEmpty()))
            return UsoErrado(QStringLiteral("--versao escolhe uma versão guardada de um arquivo: use-a com --restaurar "
                                            "--servidor NOME."));
        if (leitor.isSet(versao) && leitor.value(versao).trimmed().isEmpty())
            return UsoErrado(QStringLiteral("--versao precisa do ID da versão (a sétima coluna de --listar)."));
        OpcoesRestauracao opcoes;
        opcoes.servidor = doServidor;
        // A local file is named as this shell sees it; a server's name as it is.
        opcoes.arquivo = doServidor || posicionais.isEmpty() ? posicionais.value(0)
                                                             : QFileInfo(posicionais.first()).absoluteFilePath();
        opcoes.banco = base;
        opcoes.alvo = leitor.isSet(sobre) ? leitor.value(sobre) : alvoAntigo;
        opcoes.destino = leitor.value(destino);
        opcoes.sim = leitor.isSet(sim);
        opcoes.versao = leitor.value(versao).trimmed();
        if (momento)
            return RestauraPontoPelaLinhaDeComando(opcoes, *momento, contexto);
        return RestauraPelaLinhaDeComando(opcoes, contexto);
    }
    if (leitor.isSet(reparar)) {
        for (const QString& v : verbos)
            if (verbos.count(v) > 1 || !QStringList{QStringLiteral("reparar"), QStringLiteral("destino"), QStringLiteral("sim")}.contains(v))
                return UsoErrado(QStringLiteral("Argumentos errados para --reparar."));
        if (!leitor.positionalArguments().isEmpty())
            return UsoErrado(QStringLiteral("Argumentos errados para --reparar."));
        if (!leitor.isSet(destino) || leitor.value(destino).trimmed().isEmpty())
            return UsoErrado(QStringLiteral("--reparar precisa de --destino S3."));
        return ReparaPelaLinhaDeComando(contexto, base, leitor.value(destino), leitor.isSet(sim));
    }
    const QString verbo = QStringLiteral("--") + verbos.constFirst();
    // --listar may be narrowed to one destination, in either order.
    if (leitor.isSet(listar) && leitor.isSet(destino)) {
        if (verbos.size() != 2 || !leitor.positionalArguments().isEmpty())
            return UsoErrado(QStringLiteral("Argumentos errados para --listar."));
        if (leitor.value(destino).trimmed().isEmpty())
            return UsoErrado(QStringLiteral("--destino precisa do NOME do destino (FTP, S3...)."));
        return ListaPelaLinhaDeComando(contexto, base, leitor.value(destino));
    }
    const bool sozinho = verbos.size() == 1 && leitor.positionalArguments().isEmpty();
    if (verbo == QLatin1String("--testar"))
        return sozinho ? Testa(contexto, base, leitor.value(testar)) : UsoErradoTestar({});
    if (!sozinho)
        return UsoErrado(QStringLiteral("Argumentos errados para %1.").arg(verbo));
    if (verbo == QLatin1String("--mostrar"))
        return Mostra(ArquivoDoBanco{arquivo, base});
    if (verbo == QLatin1String("--verificar"))
        return Verifica(contexto, vezesBanco ? std::optional<QString>(base) : std::nullopt);
    if (verbo == QLatin1String("--listar"))
        return ListaPelaLinhaDeComando(contexto, base, {});
    // The file's databases, not one of them (the schedule is every database's
    // at once): --banco has no part in these.
    if (verbo == QLatin1String("--bancos") || verbo == QLatin1String("--remover-banco") || verbo == QLatin1String("--agendar")) {
        if (vezesBanco)
            return UsoErrado(QStringLiteral("%1 não aceita --banco.").arg(verbo));
        if (verbo == QLatin1String("--agendar"))
            return AgendaPelaLinhaDeComando(contexto);
        return verbo == QLatin1String("--bancos") ? ListaBancos(arquivo) : RemoveBanco(arquivo, leitor.value(removerBanco));
    }
    if (verbo == QLatin1String("--destino"))
        return UsoErrado(QStringLiteral("--destino só vale com --restaurar --servidor ou --listar."));
    if (verbo != QLatin1String("--definir"))  // --servidor, --sobre, --sim, --ponto belong to --restaurar
        return UsoErrado(QStringLiteral("%1 só vale com --restaurar.").arg(verbo));
    return Define(ArquivoDoBanco{arquivo, base}, novaBase, leitor.value(definir));
}
