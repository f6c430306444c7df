/*
 * Runs one settings check from a shell. LinhaTestar builds a core application, finds the check
 * named by the third argument in Verificacoes(), reads the saved settings file and prints the
 * check's answer on standard output. The usage text is built from the same list, so it names every
 * check the list holds.
 */
#include "LinhaTestar.h"

#include "configuracao/Configuracao.h"
#include "core/Verificacoes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

// The names are joined by "|" for the first line, then each check gets a line with its name padded
// to six columns and its description in the local encoding.
QByteArray Uso()
{
    QByteArray nomes, linhas;
    for (const Verificacao& v : Verificacoes()) {
        nomes += (nomes.isEmpty() ? "" : "|") + QByteArray(v.nome);
        linhas += "  " + QByteArray(v.nome).leftJustified(6) + " " + QString::fromUtf8(v.descricao).toLocal8Bit() + "\n";
    }
    return "uso: Zozedad --testar " + nomes + "\n" + linhas;
}

}  // namespace

bool PedeTeste(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "--testar") == 0;
}

int LinhaTestar(int argc, char** argv)
{
    // Only the core application: the test must run where no display exists.
    QCoreApplication app(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    // The program, --testar and exactly one name: any other count prints usage and exits 2.
    if (argumentos.size() != 3) {
        std::fputs(Uso().constData(), stderr);
        return 2;
    }
    const QString qual = argumentos[2];
    const Verificacao* verificacao = nullptr;
    for (const Verificacao& v : Verificacoes())
        if (qual == QLatin1String(v.nome))
            verificacao = &v;
    if (!verificacao) {
        std::fprintf(stderr, "Zozedad: teste desconhecido \"%s\".\n%s", qual.toLocal8Bit().constData(), Uso().constData());
        return 2;
    }
    const QString arquivo = ArquivoConfiguracao();
    if (!QFileInfo::exists(arquivo)) {
        std::fprintf(stderr, "Zozedad: %s não existe; salve as configurações primeiro.\n", arquivo.toLocal8Bit().constData());
        return 1;
    }
    if (const QString erro = ErroDeLeitura(arquivo); !erro.isEmpty()) {
        std::fprintf(stderr, "Zozedad: %s\n", erro.toLocal8Bit().constData());
        return 1;
    }
    const RespostaTeste resposta = verificacao->testa(LeConfiguracao(arquivo));
    std::fputs((resposta.texto + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return resposta.ok ? 0 : 1;
}
