#include "restauracao/BaseDanificada.h"

#include "plataforma/TextoLocal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Firebird's header page, the first page of every database file (ods.h): the
// page's type at byte 0 (1: header), the page size at 16 and the on-disk
// structure's version at 18, both little-endian on the machines the server
// runs on; Firebird's own versions carry the flag 0x8000.
constexpr int TipoPaginaCabecalho = 1;
constexpr int PosicaoTamanhoPagina = 16;
constexpr int PosicaoVersaoOds = 18;
constexpr int BandeiraFirebird = 0x8000;

int Palavra(const QByteArray& bytes, int posicao)
{
    return static_cast<unsigned char>(bytes.at(posicao)) | (static_cast<unsigned char>(bytes.at(posicao + 1)) << 8);
}

bool TamanhoDePagina(int tamanho)
{
    for (int t = 1024; t <= 32768; t *= 2)
        if (tamanho == t)
            return true;
    return false;
}

}  // namespace

bool PareceBaseFirebird(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray cabecalho = f.read(PosicaoVersaoOds + 2);
    if (cabecalho.size() < PosicaoVersaoOds + 2 || cabecalho.at(0) != TipoPaginaCabecalho)
        return false;
    const int pagina = Palavra(cabecalho, PosicaoTamanhoPagina);
    const int ods = Palavra(cabecalho, PosicaoVersaoOds);
    const int maior = ods & ~BandeiraFirebird;
    // Every database the server grows by whole pages; a file cut anywhere
    // else is no longer one.
    return TamanhoDePagina(pagina) && (ods & BandeiraFirebird) != 0 && maior >= 10 && maior <= 20
           && f.size() >= pagina && f.size() % pagina == 0;
}

bool NaoEhBase(const QString& arquivo, const QByteArray& relatorio)
{
    // A file this process may not read is one it cannot judge: it stays a
    // database, and the restore stops as for any copy that failed.
    QFile f(arquivo);
    if (!QFileInfo(arquivo).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    if (!PareceBaseFirebird(arquivo))
        return true;
    // A header that survived over pages that did not (cut at a page's end,
    // written over past the first page): the server's own words about the
    // file's pages. Its words about anything else (login, shutdown, space,
    // permission) leave the file a database.
    static const QRegularExpression paginas(
        QStringLiteral("database file appears corrupt|is not a valid database|wrong page type|checksum error on "
                       "database page|when reading header of database file|File size is less than expected"),
        QRegularExpression::CaseInsensitiveOption);
    return paginas.match(DeTextoLocal(relatorio)).hasMatch();
}

QString NomeBaseDanificada(const QString& banco, const QDateTime& quando, int n)
{
    const QFileInfo arquivo(banco);
    const QString sufixo = arquivo.suffix();
    const QString raiz = sufixo.isEmpty() ? arquivo.fileName() : arquivo.completeBaseName();
    QString nome = raiz + QStringLiteral("-danificada-") + quando.toString(QStringLiteral("yyyyMMdd-HHmm"));
    if (n > 1)
        nome += QLatin1Char('-') + QString::number(n);
    if (!sufixo.isEmpty())
        nome += QLatin1Char('.') + sufixo;
    return arquivo.absoluteDir().filePath(nome);
}

Resultado<QString> AfastaBaseDanificada(const QString& banco, const QDateTime& quando)
{
    for (int n = 1; n < 1000; ++n) {
        const QString nome = NomeBaseDanificada(banco, quando, n);
        if (QFileInfo::exists(nome))
            continue;
        // QFile::rename never replaces an existing file (on Linux it asks the
        // kernel not to, so a file taking the name meanwhile is not lost).
        QFile arquivo(banco);
        if (arquivo.rename(nome))
            return nome;
        if (!QFileInfo::exists(nome))
            return Falha{QStringLiteral("O arquivo %1, que não é mais uma base de dados, não pôde ser renomeado para %2 "
                                        "(%3): a base de dados existente não foi alterada.")
                             .arg(QDir::toNativeSeparators(banco), QDir::toNativeSeparators(nome), arquivo.errorString())};
    }
    return Falha{QStringLiteral("O arquivo %1, que não é mais uma base de dados, não pôde ser renomeado: todos os nomes "
                                "estão em uso.")
                     .arg(QDir::toNativeSeparators(banco))};
}

QString TextoBaseDanificada(const QString& banco, const QString& afastada)
{
    return QStringLiteral("A base atual %1 não é mais uma base de dados (danificada ou criptografada) e não pôde ser "
                          "copiada: ela foi guardada, intacta, como %2, e a restauração seguiu.")
        .arg(QDir::toNativeSeparators(banco), QDir::toNativeSeparators(afastada));
}
