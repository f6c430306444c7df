/*
 * Writes, reads and removes one database's restore journal as key=value lines under a fixed
 * comment header. Stage names are looked up both ways in one table. Each value is percent-encoded
 * on write (Valor) and decoded on read (Texto), so a path holding a line end stays on its line.
 * GravaDiario replaces the file through QSaveFile and then forces the folder. LeDiario tells a
 * missing file, an unreadable one and one without stage or database apart. RemoveDiario forces the
 * folder after removing. BancosComDiario finds the databases with a journal from the file names
 * alone.
 */
#include "estado/DiarioRestauracao.h"

#include "ini/Bancos.h"
#include "plataforma/Plataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace {

// The stages as the file names them: words an operator reading it understands.
constexpr std::pair<EtapaRestauracao, const char*> NomesEtapas[] = {
    {EtapaRestauracao::Provando, "provando-o-backup"},
    {EtapaRestauracao::Desligada, "base-desligada"},
    {EtapaRestauracao::Trocando, "trocando-pela-provisoria"},
    {EtapaRestauracao::PorCima, "restaurando-sobre-a-base"},
    {EtapaRestauracao::Repondo, "repondo-a-copia-anterior"},
    {EtapaRestauracao::Religando, "religando-a-base"},
};

// Linear search of the table. A stage absent from it is written as an empty name, which LeDiario
// then refuses as no stage.
QString NomeEtapa(EtapaRestauracao etapa)
{
    for (const auto& [e, nome] : NomesEtapas)
        if (e == etapa)
            return QLatin1String(nome);
    return {};
}

// An unknown name, such as a hand-edited one, gives nothing, and LeDiario then reports the journal
// as unreadable rather than guessing a stage.
std::optional<EtapaRestauracao> EtapaDoNome(const QString& nome)
{
    for (const auto& [e, texto] : NomesEtapas)
        if (nome == QLatin1String(texto))
            return e;
    return std::nullopt;
}

// A path may hold any character but NUL: control characters (line ends) and
// '%' are written as %XX, the rest as it is, for an operator to read.
QByteArray Valor(const QString& texto)
{
    QByteArray valor;
    // Works on the UTF-8 bytes, so a non-ASCII character passes through as its bytes. For example,
    // a line feed (0x0A) becomes "%0A" and '%' becomes "%25". The blank 0x20 is kept as it is,
    // because a value runs to the end of its line.
    for (const char c : texto.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '%')
            valor += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            valor += c;
    }
    return valor;
}

QString Texto(const QByteArray& valor) { return QString::fromUtf8(QByteArray::fromPercentEncoding(valor)); }

const QString PrefixoDiario = QStringLiteral(".Zozedad.restauracao");

const QByteArray Cabecalho =
    "# Restauração do Zozedad em andamento. Se nenhum Zozedad estiver restaurando,\n"
    "# a próxima execução do Zozedad ou do Vaultrun desfaz o que ficou pela metade\n"
    "# (religa a base, repõe a cópia anterior, apaga a base provisória).\n";

}  // namespace

QString ArquivoDiarioRestauracao(const QString& pastaPrograma, const QString& banco)
{
    // Example: banco "LOJA2" gives ".Zozedad.restauracao-LOJA2" in the program folder, and ""
    // gives the bare prefix.
    return QDir(pastaPrograma).filePath(banco.isEmpty() ? PrefixoDiario : PrefixoDiario + QLatin1Char('-') + banco);
}

QString ArquivoTravaRestauracao(const QString& pastaPrograma, const QString& banco)
{
    return ArquivoDiarioRestauracao(pastaPrograma, banco) + QStringLiteral(".lock");
}

QStringList BancosComDiario(const QString& pastaPrograma)
{
    QStringList bancos;
    // The first database's journal is checked by its exact name. The pattern below needs the '-',
    // so it matches neither that file nor its ".lock".
    if (QFileInfo::exists(ArquivoDiarioRestauracao(pastaPrograma)))
        bancos << QString();
    const QString prefixo = PrefixoDiario + QLatin1Char('-');
    // QDir::Hidden is needed because the names start with a dot, which hides them on Unix-like
    // systems. Name order makes the further databases come out sorted by name.
    const QStringList nomes = QDir(pastaPrograma).entryList({prefixo + QLatin1Char('*')}, QDir::Files | QDir::Hidden,
                                                            QDir::Name);
    for (const QString& nome : nomes) {
        // The rest of the name after the dash is taken as the database name. For example,
        // ".Zozedad.restauracao-LOJA2.lock" gives "LOJA2.lock", and the test below drops it by its
        // end.
        const QString banco = nome.mid(prefixo.size());
        // A lock, or a file no database of ours could have written.
        if (!nome.endsWith(QStringLiteral(".lock")) && !RecusaNomeDeBanco(banco))
            bancos << banco;
    }
    return bancos;
}

Resultado<> GravaDiario(const QString& pastaPrograma, const DiarioRestauracao& d)
{
    return GravaDiario(pastaPrograma, {}, d);
}

Resultado<> GravaDiario(const QString& pastaPrograma, const QString& banco, const DiarioRestauracao& d)
{
    const QString caminho = ArquivoDiarioRestauracao(pastaPrograma, banco);
    QByteArray texto = Cabecalho;
    // Every key is written, empty values too. "base" (host plus path) is there for the operator
    // only, because LeDiario never reads it back.
    const std::pair<const char*, QString> linhas[] = {
        {"etapa", NomeEtapa(d.etapa)},
        {"base", d.alvo()},
        {"servidor", d.host},
        {"caminho", d.banco},
        {"gbak", d.gbak},
        {"provisoria", d.provisorio},
        {"copia", d.copia},
        {"danificada", d.danificada},
        {"pid", QString::number(d.pid)},
        {"inicio", d.inicio.toString(Qt::ISODateWithMs)},
        {"quando", d.quando.toString(Qt::ISODateWithMs)},
    };
    for (const auto& [chave, valor] : linhas)
        texto += QByteArray(chave) + '=' + Valor(valor) + '\n';
    QSaveFile arquivo(caminho);
    // Owner-only, as the copies are: it names the database's files and where
    // the copy of it lies.
    // commit() forces the new file to the disk before it takes the name; the
    // folder is forced after, so the name itself survives a power cut.
    if (!arquivo.open(QIODevice::WriteOnly) || !arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || arquivo.write(texto) != texto.size() || !arquivo.commit())
        return Falha{QStringLiteral("não foi possível gravar %1: %2").arg(caminho, arquivo.errorString())};
    // Only reached after commit() has renamed the new file into place, so the folder is forced
    // with the final name already in it.
    SincronizaArquivo(QFileInfo(caminho).absolutePath());
    return {};
}

LeituraDiario LeDiario(const QString& pastaPrograma, const QString& banco)
{
    LeituraDiario l;
    QFile arquivo(ArquivoDiarioRestauracao(pastaPrograma, banco));
    // No file: existe stays false, and neither diario nor erro is set.
    if (!arquivo.exists())
        return l;
    l.existe = true;
    if (!arquivo.open(QIODevice::ReadOnly)) {
        l.erro = QStringLiteral("não foi possível ler %1: %2").arg(arquivo.fileName(), arquivo.errorString());
        return l;
    }
    DiarioRestauracao d;
    std::optional<EtapaRestauracao> etapa;
    for (const QByteArray& linha : arquivo.readAll().split('\n')) {
        if (linha.isEmpty() || linha.startsWith('#'))
            continue;
        const qsizetype igual = linha.indexOf('=');
        // A line with no '=' or starting with '=' is skipped. Keys not matched below, "base" among
        // them, are ignored. A repeated key keeps its last value.
        if (igual <= 0)
            continue;
        const QByteArray chave = linha.left(igual);
        const QString valor = Texto(linha.mid(igual + 1));
        if (chave == "etapa")
            etapa = EtapaDoNome(valor);
        else if (chave == "servidor")
            d.host = valor;
        else if (chave == "caminho")
            d.banco = valor;
        else if (chave == "gbak")
            d.gbak = valor;
        else if (chave == "provisoria")
            d.provisorio = valor;
        else if (chave == "copia")
            d.copia = valor;
        else if (chave == "danificada")
            d.danificada = valor;
        else if (chave == "pid")
            d.pid = valor.toLongLong();
        else if (chave == "inicio")
            d.inicio = QDateTime::fromString(valor, Qt::ISODateWithMs);
        else if (chave == "quando")
            d.quando = QDateTime::fromString(valor, Qt::ISODateWithMs);
    }
    // Only the stage and the database path are required, since undoing a restore needs to know
    // where it stood and which file it touched.
    if (!etapa || d.banco.isEmpty()) {
        l.erro = QStringLiteral("%1 não diz em que etapa a restauração estava nem de que base").arg(arquivo.fileName());
        return l;
    }
    d.etapa = *etapa;
    l.diario = d;
    return l;
}

bool RemoveDiario(const QString& pastaPrograma, const QString& banco)
{
    const QString caminho = ArquivoDiarioRestauracao(pastaPrograma, banco);
    // A file already absent counts as removed: remove fails but exists is false, so it returns
    // true and still forces the folder.
    if (!QFile::remove(caminho) && QFileInfo::exists(caminho))
        return false;
    SincronizaArquivo(QFileInfo(caminho).absolutePath());
    return true;
}
