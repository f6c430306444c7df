/*
 * Declares the FTP tab's fields as a fixed table in Tab order; CamposJanelaFtp hands it out as a
 * span that the window reads row by row.
 */
#include "destinos/DeclaracoesDestinos.h"

// The fields of the FTP tab, in Tab order.
namespace {

using A = AbaConfiguracao;
using T = TipoCampo;

// Three captions in a row give three framed groups: the server's eight rows, then the key file and
// the stored host key under SFTP, then the stored certificate under FTPS.
const char* const Servidor = "Servidor : ";
const char* const ChavesSFTP = "SFTP : ";
const char* const CertificadoFTPS = "FTPS : ";

// FTPCopias sets naoNegativo, so its spin box stops at 0, the value that keeps every copy.
// FTPChave is the only Arquivo row. The two Guardado rows share the caption "Esquecer" but have
// distinct button object names, btEsquecer_1 and btEsquecer_2.
const CampoJanela Campos[] = {
    {"FTPHost", T::Texto, "EdFTPHost", "Servidor:", "Endereço do servidor FTP.", A::FTP, Servidor},
    {"FTPProt", T::Lista, "CBFTPProt", "Protocolo:",
     "FTP: sem criptografia.\nFTPS: FTP com TLS explícito.\nSFTP: transferência por SSH.", A::FTP, Servidor, nullptr,
     nullptr, nullptr, "FTP|FTPS|SFTP"},
    {"FTPUser", T::Texto, "EdFTPUser", "Login / Usuário:", "Nome do usuário do serviço FTP.", A::FTP, Servidor},
    {"FTPPass", T::Senha, "EdFTPPass", "Senha:", "Senha da conta FTP.\nSFTP com chave privada: a senha da chave, se houver.",
     A::FTP, Servidor},
    {"FTPPort", T::Texto, "EdFTPPort", "Porta FTP:", "Número da porta de conexão FTP.", A::FTP, Servidor},
    {"FTPDir", T::Texto, "EdFTPDir", "Diretório:", "Pasta a ser acessada no servidor FTP.", A::FTP, Servidor},
    {"FTPCopias", T::Numero, "RxFTPCopias", "Cópias no servidor:",
     "Quantidade de backups mantidos na pasta do servidor; os mais antigos são apagados.\n0 mantém todos.", A::FTP,
     Servidor, nullptr, nullptr, nullptr, nullptr, true},
    {"FTPAtiv", T::Marca, "CBFTPAtiv", "FTP em Modo Ativo", "", A::FTP, Servidor},
    {"FTPChave", T::Arquivo, "EdFTPChave", "Chave privada:",
     "Arquivo da chave privada SSH para entrar no servidor SFTP.\nVazio: entra com a senha.", A::FTP, ChavesSFTP,
     "Todos os arquivos (*)"},
    {"FTPHostKey", T::Guardado, "EdFTPHostKey", "Chave do servidor:",
     "Chave do servidor SFTP, guardada na primeira conexão e conferida nas seguintes.\n"
     "\"Esquecer\" apaga a chave guardada: a próxima cópia por SFTP guarda a nova.",
     A::FTP, ChavesSFTP, nullptr, "btEsquecer_1", "Esquecer"},
    {"FTPCertificado", T::Guardado, "EdFTPCertificado", "Certificado do servidor:",
     "Impressão digital (SHA-256) do certificado do servidor FTPS que nenhuma autoridade conhecida confirma,\n"
     "guardada na primeira conexão e conferida nas seguintes.\n"
     "\"Esquecer\" apaga a guardada: a próxima cópia por FTPS guarda a nova.",
     A::FTP, CertificadoFTPS, nullptr, "btEsquecer_2", "Esquecer"},
};

}  // namespace

// The span views the static array, so it stays valid after the call returns.
std::span<const CampoJanela> CamposJanelaFtp() { return Campos; }
