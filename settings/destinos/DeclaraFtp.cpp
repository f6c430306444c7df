// What the FTP destination declares to the settings tool: the fields of its
// tab, its checks and its test.
#include "destinos/DeclaracoesDestinos.h"

#include "destinos/CamposVazios.h"
#include "configuracao/Configuracao.h"
#include "destinos/ftp/DestinoFtp.h"
#include "destinos/ftp/EnvioFtp.h"
#include "verificacoes/TestaConexao.h"

#include <QFileInfo>

namespace {

// Its tab: the page's object name.
constexpr AbaConfiguracao Aba{"abaFTP"};

using T = TipoCampo;

const char* const Servidor = "Servidor : ";
const char* const ChavesSFTP = "SFTP : ";
const char* const CertificadoFTPS = "FTPS : ";

// The fields of the FTP tab, in Tab order.
const CampoJanela Campos[] = {
    {"FTPHost", T::Texto, "EdFTPHost", "Servidor:", "Endereço do servidor FTP.", Aba, Servidor},
    {"FTPProt", T::Lista, "CBFTPProt", "Protocolo:",
     "FTP: sem criptografia.\nFTPS: FTP com TLS explícito.\nSFTP: transferência por SSH.", Aba, Servidor, nullptr,
     nullptr, nullptr, "FTP|FTPS|SFTP"},
    {"FTPUser", T::Texto, "EdFTPUser", "Login / Usuário:", "Nome do usuário do serviço FTP.", Aba, Servidor},
    {"FTPPass", T::Senha, "EdFTPPass", "Senha:", "Senha da conta FTP.\nSFTP com chave privada: a senha da chave, se houver.",
     Aba, Servidor},
    {"FTPPort", T::Texto, "EdFTPPort", "Porta FTP:", "Número da porta de conexão FTP.", Aba, Servidor},
    {"FTPDir", T::Texto, "EdFTPDir", "Diretório:", "Pasta a ser acessada no servidor FTP.", Aba, Servidor},
    {"FTPCopias", T::Numero, "RxFTPCopias", "Cópias no servidor:",
     "Quantidade de backups mantidos na pasta do servidor; os mais antigos são apagados.\n0 mantém todos.", Aba,
     Servidor, nullptr, nullptr, nullptr, nullptr, true},
    {"FTPAtiv", T::Marca, "CBFTPAtiv", "FTP em Modo Ativo", "", Aba, Servidor},
    {"FTPChave", T::Arquivo, "EdFTPChave", "Chave privada:",
     "Arquivo da chave privada SSH para entrar no servidor SFTP.\nVazio: entra com a senha.", Aba, ChavesSFTP,
     "Todos os arquivos (*)"},
    {"FTPHostKey", T::Guardado, "EdFTPHostKey", "Chave do servidor:",
     "Chave do servidor SFTP fixada pelo operador (Zozedad --definir FTPHostKey=...) ou por uma versão anterior,\n"
     "conferida em cada conexão. Vazia: vale a que o backup guardou em estado.ini na primeira conexão\n"
     "(\"Testar conexão\" mostra qual). \"Esquecer\" apaga esta; a do backup só muda gravando outra aqui.",
     Aba, ChavesSFTP, nullptr, "btEsquecer_1", "Esquecer"},
    {"FTPCertificado", T::Guardado, "EdFTPCertificado", "Certificado do servidor:",
     "Impressão digital (SHA-256) do certificado do servidor FTPS que nenhuma autoridade conhecida confirma,\n"
     "fixada pelo operador ou por uma versão anterior e conferida em cada conexão. Vazia: vale a que o backup\n"
     "guardou em estado.ini na primeira conexão. \"Esquecer\" apaga esta; a do backup só muda gravando outra aqui.",
     Aba, CertificadoFTPS, nullptr, "btEsquecer_2", "Esquecer"},
};

std::span<const CampoJanela> CamposJanelaFtp() { return Campos; }

// The FTP account is asked for only when a server is given; the port, the
// protocol, the key file and the copies kept whenever they are set, as the
// runner reads them.

void ValidaPortaFtp(const Configuracao& c, ColetaFalhas& falhas)
{
    ConferePorta(falhas, !c.Ftp.FTPHost.isEmpty(), c.Ftp.FTPPort, "FTP", Aba, "FTPPort");
}

void ValidaFtp(const Configuracao& c, ColetaFalhas& falhas)
{
        // The runner refuses a protocol it does not know even when FTP is unused
    // today: the file must not hold one.
    if (!LeProtocoloFtp(c.Ftp.FTPProt))
        falhas.DaChave({Aba, "FTPProt",
                        QStringLiteral("FTP: protocolo \"%1\" desconhecido (use FTP, FTPS ou SFTP).").arg(c.Ftp.FTPProt)});
    // What the login needs, and the folder, which the window asks for too.
    QStringList faltam = FaltasDaContaFtp(c.Ftp);
    if (!c.Ftp.FTPHost.isEmpty() && c.Ftp.FTPDir.isEmpty())
        faltam << QStringLiteral("FTPDir");
    NomeiaFaltas(falhas, Campos, faltam, "FTP");
    if (!c.Ftp.FTPChave.isEmpty()) {
        const QFileInfo chave(c.Ftp.FTPChave);
        if (!chave.isFile() || !chave.isReadable())
            falhas.DaChave({Aba, "FTPChave",
                            QStringLiteral("FTP: arquivo da chave privada não encontrado ou sem permissão de leitura: %1")
                                .arg(c.Ftp.FTPChave)});
    }
    if (c.Ftp.FTPCopias < 0)
        falhas.DaChave({Aba, "FTPCopias", QStringLiteral("FTP: cópias a manter no servidor não pode ser negativo.")});
}

const Verificacao& TesteFtp()
{
    static const Verificacao teste = {"ftp", "envia, confere e apaga um arquivo de teste na pasta do servidor",
                                      Aba, "&Testar conexão", "BtTestarConexao",
                                      [](const Configuracao& c, const QString& pasta) {
                                          return TestaConexao(c, {30, 30}, ArquivoConfiguracaoEm(pasta));
                                      }};
    return teste;
}

}  // namespace

const DeclaracaoDestino& DeclaracaoFtp()
{
    static const DeclaracaoDestino declaracao = {{Aba, "FTP", false}, CamposJanelaFtp, ValidaPortaFtp, ValidaFtp, TesteFtp};
    return declaracao;
}
