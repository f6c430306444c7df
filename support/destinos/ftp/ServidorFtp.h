#pragma once
// One connection to an FTP, FTPS or SFTP server for every request of one
// operation (an upload, its size check and rename; a listing; a download; a
// deletion), with the server's identity checked as it answers: the SFTP host
// key and the FTPS certificate pinned on first use.
#include "destinos/ftp/CertificadoFtps.h"
#include "destinos/ftp/PedidoFtp.h"
#include "transferencias/SessaoCurl.h"
#include "nucleo/Resultado.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// The host key as ssh shows it ("SHA256:" + base64), the pinned one and the one
// the server showed.
struct ConferenciaChave {
    QString esperada;
    QString vista;
};

struct Leitura;

class ServidorFtp {
public:
    // Nothing is sent until the first request. `base` is the server's URL
    // (UrlServidor).
    ServidorFtp(const PedidoFtp& p, QByteArray base);

    bool sftp() const { return p_.protocolo == ProtocoloFtp::Sftp; }
    bool certificadoGarantido() const;
    // The server was refused for who it is (another host key or certificate):
    // nothing more is asked of it.
    bool recusado() const;
    CURL* handle() const { return c_; }
    SessaoCurl& sessao() { return sessao_; }

    // The URL of a file of the folder; of the folder itself for an empty name.
    QByteArray Url(const QString& nome) const;
    // A file's path in an SFTP quote command, quoted.
    QByteArray CaminhoSftp(const QString& nome) const;

    // Runs `url` with the handle's options of the moment.
    Resultado<> Executa(const QByteArray& url);
    // The handle set to store the file `leitura` reads, `tamanho` bytes, with
    // the next request: after any request without data (a listing), which would
    // otherwise upload.
    void PreparaEnvio(Leitura& leitura, qint64 tamanho);
    // Executa for the request that carries the archive's data.
    Resultado<> Envia(const QByteArray& url);
    // Server commands run in the folder after a request without data: FTP's
    // RNFR/DELE, SFTP's rename/rm.
    Resultado<> Comandos(const QList<QByteArray>& comandos);
    // The command that deletes `nome` from the folder, for Comandos.
    QByteArray ComandoApaga(const QString& nome) const;
    // The folder's listing as the server wrote it: `comando` is "MLSD", "LIST"
    // (FTP) or empty (SFTP's long names); names only with `soNomes`.
    Resultado<QByteArray> Lista(const char* comando, bool soNomes);

private:
    // A key was shown and it is not the pinned one.
    bool chaveMudou() const;

    const PedidoFtp& p_;
    QByteArray base_;
    SessaoCurl sessao_;
    CURL* c_ = nullptr;
    ConferenciaChave conferencia_;
    ConferenciaCertificado certificado_;
    bool enviando_ = false;
};

// Feeds libcurl from a local file; a read error ends the upload instead of
// sending a short file as if it were whole.
struct Leitura {
    QFile* arquivo;
    bool falhou = false;
};
size_t Le(char* destino, size_t tamanho, size_t itens, void* dados);

// The size of `nome` in a folder listing: MLSD facts ("size=N;...; nome") or a
// Unix "ls -l" line (LIST, and SFTP's long names). -1 when it is not there.
qint64 TamanhoNaListagem(const QByteArray& listagem, const QString& nome);

// The stored size of `nome`: SIZE (FTP), else the folder listing; why not when
// no way gives it.
Resultado<qint64> TamanhoGuardado(ServidorFtp& s, const QString& nome);

// The server's URL (UrlServidor) for the request's protocol, host and port,
// once an SFTP key file is known to be readable: what every operation checks
// before it connects. Why not: the address, or the key file (told as such
// before any connection: libssh2 would only make it one more "Authentication
// failure").
Resultado<QByteArray> BaseDoServidor(const PedidoFtp& p);

// libcurl gave no handle.
Falha SemBiblioteca();
