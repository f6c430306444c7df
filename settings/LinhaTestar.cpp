#include "LinhaTestar.h"

#include "configuracao/Configuracao.h"
#include "verificacoes/TestaBanco.h"
#include "verificacoes/TestaConexao.h"
#include "verificacoes/TestaEmail.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {
const char* const Uso = "uso: Zozedad --testar banco|email|ftp\n"
                        "  banco  o gbak lê os metadados do banco com a conta SYSDBA\n"
                        "  email  envia uma mensagem de teste para o destinatário\n"
                        "  ftp    envia, confere e apaga um arquivo de teste na pasta do servidor\n";
}

bool PedeTeste(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "--testar") == 0;
}

int LinhaTestar(int argc, char** argv)
{
    // Only the core application: the test must run where no display exists.
    QCoreApplication app(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    if (argumentos.size() != 3) {
        std::fputs(Uso, stderr);
        return 2;
    }
    const QString qual = argumentos[2];
    RespostaTeste (*testa)(const Configuracao&) = nullptr;
    if (qual == QLatin1String("banco"))
        testa = [](const Configuracao& c) { return TestaBanco(c); };
    else if (qual == QLatin1String("email"))
        testa = [](const Configuracao& c) { return TestaEmail(c); };
    else if (qual == QLatin1String("ftp"))
        testa = [](const Configuracao& c) { return TestaConexao(c); };
    if (!testa) {
        std::fprintf(stderr, "Zozedad: teste desconhecido \"%s\".\n%s", qual.toLocal8Bit().constData(), Uso);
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
    const RespostaTeste resposta = testa(LeConfiguracao(arquivo));
    std::fputs((resposta.texto + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return resposta.ok ? 0 : 1;
}
