#pragma once
// The object storage peer: Ceph's RADOS Gateway on loopback (tests/pares/rgw),
// started once per ctest run by the rgw fixture (tests/CMakeLists.txt), or here
// when a test program runs alone. Every test works in a bucket of its own, so
// tests run side by side; what the server kept is read back with curl's own
// Signature V4, a client independent of the program's.
#include "destinos/s3/PedidoS3.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

inline constexpr const char* ChaveParS3 = "VAULTRUNTESTE";
inline constexpr const char* SegredoParS3 = "segredoDoTeste0123456789";

// Starts the peer unless it answers already; empty when it runs, else why not.
QString GaranteParS3();
int PortaParS3();
QString UrlParS3();

// A new bucket with a unique name, with Object Lock or plain; empty when the
// server refused it (`erro` says why).
QString NovoBucketS3(bool bloqueio, QString* erro = nullptr);

// The account of the peer on `bucket`.
PedidoS3 ContaParS3(const QString& bucket);

// The settings of an S3 destination on the peer: `bucket`, its folder `prefixo`.
struct Configuracao;
void ConfiguraDestinoS3(Configuracao& cfg, const QString& bucket, const QString& prefixo);

// One request by curl (--aws-sigv4) to "/<bucket>/<chave>[?consulta]": the HTTP
// status (0 when curl failed) and the body.
struct RespostaCurlS3 {
    int status = 0;
    QByteArray corpo;
    QByteArray cabecalhos;
};
RespostaCurlS3 CurlS3(const QString& metodo, const QString& caminho, const QStringList& extras = {},
                      const QString& arquivoEnviado = {});

// The object's bytes, read back by curl; nothing when the server has none.
std::optional<QByteArray> ObjetoS3(const QString& bucket, const QString& chave);
// Stores `bytes` as the object by curl; false when the server refused.
bool PoeObjetoS3(const QString& bucket, const QString& chave, const QByteArray& bytes);
// The keys of the bucket that start with `prefixo`, sorted.
QStringList ChavesS3(const QString& bucket, const QString& prefixo = {});
