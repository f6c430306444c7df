/*
 * Checks ZIP archives and deflate streams with readers other than the code under test. LeZip pairs
 * `unzip -t` for integrity with a Python zipfile script whose output carries the method, the entry
 * names and the first entry's bytes, separated by NUL bytes. Infla decodes a raw deflate stream
 * with zlib. The 7-Zip wrappers test or extract an archive under a UTF-8 locale, passing the
 * password as an argument.
 */
#include "apoio/Zip.h"

#include "apoio/Processos.h"

#include <QProcess>

#include <zlib.h>

ConteudoZip LeZip(const QString& arquivo)
{
    ConteudoZip z;
    // integro comes from unzip alone, so it stays set even when the Python step below fails and
    // leaves the other fields empty.
    z.integro = ::Executa(QStringLiteral("unzip"), {QStringLiteral("-tqq"), arquivo}) == 0;
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "i = z.infolist()\n"
        "names = '\\n'.join(e.filename for e in i)\n"
        "method = {0: 'stored', 8: 'deflated'}.get(i[0].compress_type, str(i[0].compress_type)) if i else ''\n"
        "data = z.read(i[0]) if i else b''\n"
        "sys.stdout.buffer.write(method.encode() + b'\\0' + names.encode() + b'\\0' + data)\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, arquivo});
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return z;
    const QByteArray saida = p.readAllStandardOutput();
    // The method and names hold no NUL, so the first two NULs split the output. The entry's bytes,
    // which may contain NULs, are everything after the second: "deflated\0A.bkp\0xyz" gives
    // "deflated", {"A.bkp"} and "xyz".
    const qsizetype a = saida.indexOf('\0'), b = saida.indexOf('\0', a + 1);
    z.metodo = QString::fromUtf8(saida.left(a));
    z.nomes = QString::fromUtf8(saida.mid(a + 1, b - a - 1)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    z.primeiro = saida.mid(b + 1);
    return z;
}

QByteArray Infla(const QByteArray& fluxo)
{
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib or gzip header or trailer.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    // Starting non-null lets an empty but complete stream return an empty array, distinct from the
    // null returned on failure.
    QByteArray saida("");
    QByteArray bloco(1 << 16, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(fluxo.constData()));
    z.avail_in = static_cast<uInt>(fluxo.size());
    int rc = Z_OK;
    // Each pass fills up to 64 KiB. A stream that ends early stops the loop with Z_BUF_ERROR
    // instead of Z_STREAM_END.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(bloco.data());
        z.avail_out = static_cast<uInt>(bloco.size());
        rc = inflate(&z, Z_NO_FLUSH);
        saida.append(bloco.constData(), bloco.size() - static_cast<qsizetype>(z.avail_out));
    }
    // Input left over after the end of the stream means stray bytes followed it.
    const bool inteiro = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return inteiro ? saida : QByteArray();
}

namespace {
// -y answers 7-Zip's prompts with yes, and -bd turns off its progress indicator.
QStringList ArgumentosSenha(const QByteArray& senha)
{
    // -p with nothing after it: no password, and 7-Zip never stops to ask.
    return {QStringLiteral("-p") + QString::fromUtf8(senha), QStringLiteral("-y"), QStringLiteral("-bd")};
}
// 7-Zip reads its arguments in the locale's character set: a UTF-8 one, so a
// password beyond ASCII reaches it as the archive's writer spelled it.
QProcessEnvironment AmbienteUtf8()
{
    QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    amb.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return amb;
}
}

bool SeteZipTesta(const QString& arquivo, const QByteArray& senha, QByteArray* saida)
{
    // True only when 7z exits with code 0.
    return ::Executa(QStringLiteral("7z"), QStringList{QStringLiteral("t")} + ArgumentosSenha(senha) + QStringList{arquivo},
                     saida, {}, AmbienteUtf8())
        == 0;
}

bool SeteZipExtrai(const QString& arquivo, const QByteArray& senha, const QString& pasta, QByteArray* saida)
{
    return ::Executa(QStringLiteral("7z"),
                     QStringList{QStringLiteral("x")} + ArgumentosSenha(senha)
                         + QStringList{QStringLiteral("-o") + pasta, arquivo},
                     saida, {}, AmbienteUtf8())
        == 0;
}
