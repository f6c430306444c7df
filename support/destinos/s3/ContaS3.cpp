#include "destinos/s3/ContaS3.h"

#include "destinos/s3/RepeticaoS3.h"
#include "destinos/s3/RequisicaoS3.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

namespace {

// One <Version> or <DeleteMarker> of ListObjectVersions.
struct Entrada {
    bool marca = false;  // a delete marker
    QString chave;
    QString versao;
    bool atual = false;  // IsLatest
    QDateTime quando;
    QByteArray etag;
    qint64 tamanho = -1;
};

// One page of ListObjectVersions.
struct Pagina {
    QList<Entrada> entradas;
    bool truncada = false;
    QString proximaChave;   // NextKeyMarker
    QString proximaVersao;  // NextVersionIdMarker
};

QDateTime MomentoS3(const QString& texto)
{
    return QDateTime::fromString(texto.trimmed(), Qt::ISODateWithMs).toUTC();
}

Pagina LePagina(const QByteArray& xml)
{
    Pagina p;
    QXmlStreamReader leitor(xml);
    Entrada e;
    bool dentro = false;
    while (!leitor.atEnd()) {
        leitor.readNext();
        const auto nome = leitor.name();
        if (leitor.isStartElement()) {
            if (nome == QLatin1String("Version") || nome == QLatin1String("DeleteMarker")) {
                e = Entrada{};
                e.marca = nome == QLatin1String("DeleteMarker");
                dentro = true;
            }
            else if (dentro && nome == QLatin1String("Key"))
                e.chave = leitor.readElementText();
            else if (dentro && nome == QLatin1String("VersionId"))
                e.versao = IdDeVersao(leitor.readElementText());
            else if (dentro && nome == QLatin1String("IsLatest"))
                e.atual = leitor.readElementText().trimmed() == QLatin1String("true");
            else if (dentro && nome == QLatin1String("LastModified"))
                e.quando = MomentoS3(leitor.readElementText());
            else if (dentro && nome == QLatin1String("ETag"))
                e.etag = EtagSemAspas(leitor.readElementText().toUtf8());
            else if (dentro && nome == QLatin1String("Size"))
                e.tamanho = leitor.readElementText().toLongLong();
            else if (!dentro && nome == QLatin1String("IsTruncated"))
                p.truncada = leitor.readElementText().trimmed() == QLatin1String("true");
            else if (!dentro && nome == QLatin1String("NextKeyMarker"))
                p.proximaChave = leitor.readElementText();
            else if (!dentro && nome == QLatin1String("NextVersionIdMarker"))
                p.proximaVersao = leitor.readElementText();
        }
        else if (leitor.isEndElement() && dentro && (nome == QLatin1String("Version") || nome == QLatin1String("DeleteMarker"))) {
            p.entradas.append(e);
            dentro = false;
        }
    }
    return p;
}

// The entries of every page, in the server's order (by name, each name's
// newest first), as the folder's files and markers.
ListagemRemota Listagem(const QList<Entrada>& entradas, const QString& prefixo)
{
    ListagemRemota listagem;
    // The name's newest entry is a delete marker: its versions are hidden from
    // a plain listing (and a plain GET), not gone.
    QSet<QString> ocultas;
    for (const Entrada& e : entradas)
        if (e.marca && e.atual)
            ocultas.insert(e.chave);
    QHash<QString, int> versoesAntes;  // a name's versions met so far, newer than the next
    for (const Entrada& e : entradas) {
        if (!e.chave.startsWith(prefixo))
            continue;
        const QString nome = e.chave.mid(prefixo.size());
        // The folder's own marker object ("pasta/"), and anything below it.
        if (nome.isEmpty() || nome.contains(QLatin1Char('/')))
            continue;
        if (e.marca) {
            listagem.marcas.append({nome, e.versao, e.quando});
            continue;
        }
        int& antes = versoesAntes[e.chave];
        VersaoRemota v;
        v.id = e.versao;
        v.gravadaEm = e.quando;
        v.oculta = ocultas.contains(e.chave);
        v.sobrescrita = !e.atual && antes > 0;
        v.etag = e.etag;
        listagem.arquivos.append({nome, e.tamanho, v});
        ++antes;
    }
    return listagem;
}

// The query of one page, its parameters in alphabetical order as the
// signature lists them, each value encoded.
QByteArray ConsultaDaPagina(const PedidoS3& pedido, const QString& prefixo, const QString& chave, const QString& versao)
{
    QByteArray consulta = "delimiter=%2F";
    if (!chave.isEmpty())
        consulta += "&key-marker=" + CodificaConsulta(chave);
    if (pedido.itensPorPagina > 0)
        consulta += "&max-keys=" + QByteArray::number(pedido.itensPorPagina);
    consulta += "&prefix=" + CodificaConsulta(prefixo);
    if (!chave.isEmpty() && !versao.isEmpty())
        consulta += "&version-id-marker=" + CodificaConsulta(versao);
    // "versions=" with its '=': the signature of a bare parameter differs
    // between libcurl versions.
    consulta += "&versions=";
    return consulta;
}

// Why a fetch could not write `destino`, read before the partial copy is
// dropped (cancelling clears the error). A full disk names its folder and the
// bytes it lacks for the whole object, as the server announced its size.
QString FalhaAoGravar(QSaveFile& arquivo, const QString& destino, const QString& nome, qint64 esperado)
{
    const QFileDevice::FileError erro = arquivo.error();
    const QString sistema = arquivo.errorString();
    // What the partial copy holds is freed with it.
    const qint64 gravados = arquivo.size();
    arquivo.cancelWriting();
    // Qt tells ENOSPC apart from any other failed write as a ResourceError.
    if (erro != QFileDevice::ResourceError)
        return QStringLiteral("erro ao gravar o arquivo %1: %2").arg(destino, sistema);
    const QString pasta = QDir::toNativeSeparators(QFileInfo(destino).absolutePath());
    const QString comBarra = pasta.endsWith(QDir::separator()) ? pasta : pasta + QDir::separator();
    QStorageInfo disco(QFileInfo(destino).absolutePath());
    disco.refresh();
    const qint64 falta = esperado >= 0 && disco.isValid() ? esperado - gravados - disco.bytesAvailable() : -1;
    if (falta > 0)
        return QStringLiteral("não há espaço em disco em %1: faltam %2 bytes para gravar %3 (%4 bytes, pelo Content-Length do "
                              "servidor; %5)")
            .arg(comBarra)
            .arg(falta)
            .arg(nome)
            .arg(esperado)
            .arg(sistema);
    return QStringLiteral("não há espaço em disco em %1 para gravar %2 (%3)").arg(comBarra, nome, sistema);
}

}  // namespace

ContaS3::ContaS3(PedidoS3 pedido) : pedido_(std::move(pedido))
{
}

ListagemRemota ContaS3::lista()
{
    if (const QString problema = ProblemaDoEnderecoS3(pedido_); !problema.isEmpty())
        return {Falha{problema}, {}, {}};
    const QString prefixo = PrefixoDoBucket(pedido_.prefixo);
    QList<Entrada> entradas;
    QString chave, versao;
    for (;;) {
        RequisicaoS3 r;
        r.consulta = ConsultaDaPagina(pedido_, prefixo, chave, versao);
        int tentativas = 0;
        const RespostaS3 resposta = ExecutaS3Repetindo(pedido_, r, &tentativas);
        if (!resposta.ok())
            return {MotivoS3(pedido_, resposta, tentativas), {}, {}};
        const Pagina pagina = LePagina(resposta.corpo);
        entradas += pagina.entradas;
        if (!pagina.truncada)
            break;
        // A server that says there is more but not where it starts (or names
        // the same place again) would be asked forever.
        if (pagina.proximaChave.isEmpty() || (pagina.proximaChave == chave && pagina.proximaVersao == versao))
            return {Falha{QStringLiteral("o servidor não disse onde a listagem continua depois de %1 entradas").arg(entradas.size())},
                    {},
                    {}};
        chave = pagina.proximaChave;
        versao = pagina.proximaVersao;
    }
    return Listagem(entradas, prefixo);
}

ResultadoTransferencia ContaS3::busca(const ArquivoRemoto& remoto, const QString& destino, const AoReceber& aoReceber)
{
    if (const QString problema = ProblemaDoEnderecoS3(pedido_); !problema.isEmpty())
        return Falha{problema};
    const QString& nome = remoto.nome;
    // The local file is replaced only by a whole copy. Unbuffered: a write
    // that fails says so at once, with its reason, not at a later flush.
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Falha{QStringLiteral("não foi possível criar o arquivo %1: %2").arg(destino, arquivo.errorString())};
    RequisicaoS3 r;
    r.chaveObjeto = ChaveDoObjeto(pedido_, nome);
    r.consulta = ConsultaDaVersao(remoto.versao.id);
    r.saida = &arquivo;
    // A fetch that goes again starts from the first byte; the bytes told only
    // ever grow.
    qint64 maiorContado = 0;
    r.aoReceber = [&](qint64 gravados) {
        if (gravados <= maiorContado)
            return;
        maiorContado = gravados;
        if (aoReceber)
            aoReceber(gravados);
    };
    int tentativas = 0;
    const RespostaS3 resposta = RepeteSePassageira(
        [&] {
            if (arquivo.pos() > 0) {
                arquivo.seek(0);
                arquivo.resize(0);
            }
            return ExecutaS3(pedido_, r);
        },
        &tentativas);
    bool lido = false;
    const qint64 esperado = resposta.cabecalhos.value("content-length").toLongLong(&lido);
    if (resposta.gravacaoFalhou)
        return Falha{FalhaAoGravar(arquivo, destino, nome, lido ? esperado : -1)};
    if (!resposta.ok()) {
        arquivo.cancelWriting();
        return MotivoS3(pedido_, resposta, tentativas);
    }
    if (lido && arquivo.size() != esperado) {
        arquivo.cancelWriting();
        return Falha{QStringLiteral("o servidor enviou %1 de %2 bytes de %3").arg(arquivo.size()).arg(esperado).arg(nome)};
    }
    if (!arquivo.commit())
        return Falha{QStringLiteral("erro ao gravar o arquivo %1: %2").arg(destino, arquivo.errorString())};
    return Transferido();
}

ResultadoTransferencia ContaS3::apaga(const ArquivoRemoto& remoto)
{
    const QString& nome = remoto.nome;
    const QString chave = ChaveDoObjeto(pedido_, nome);
    // The version's lock date first: a refusal is then told as a lock, with
    // its date, not as any refusal.
    RequisicaoS3 consulta;
    consulta.metodo = "HEAD";
    consulta.chaveObjeto = chave;
    consulta.consulta = ConsultaDaVersao(remoto.versao.id);
    const RespostaS3 cabeca = ExecutaS3(pedido_, consulta);
    if (!cabeca.ok()) {
        if (cabeca.status != 404)
            return MotivoS3(pedido_, cabeca);
        return Falha{remoto.versao.id.isEmpty() ? QStringLiteral("\"%1\" não existe no servidor").arg(nome)
                                       : QStringLiteral("a versão %1 de \"%2\" não existe no servidor").arg(remoto.versao.id, nome)};
    }
    const QString versao = remoto.versao.id.isEmpty() ? VersaoDaResposta(cabeca) : remoto.versao.id;
    RequisicaoS3 r;
    r.metodo = "DELETE";
    r.chaveObjeto = chave;
    r.consulta = ConsultaDaVersao(versao);
    const RespostaS3 resposta = ExecutaS3(pedido_, r);
    if (resposta.ok())
        return Transferido();
    const QDateTime ate = MomentoS3(QString::fromLatin1(cabeca.cabecalhos.value("x-amz-object-lock-retain-until-date")));
    if (resposta.status == 403 && ate.isValid() && ate > QDateTime::currentDateTimeUtc())
        return FalhaBloqueado(
            QStringLiteral("%1 está bloqueado até %2").arg(nome, ate.toString(QStringLiteral("dd/MM/yyyy HH:mm 'UTC'"))),
            PalavrasDoServidor(resposta));
    return MotivoS3(pedido_, resposta);
}

QDateTime ContaS3::bloqueadaAte(const ArquivoRemoto& remoto)
{
    RequisicaoS3 r;
    r.metodo = "HEAD";
    r.chaveObjeto = ChaveDoObjeto(pedido_, remoto.nome);
    r.consulta = ConsultaDaVersao(remoto.versao.id);
    const RespostaS3 resposta = ExecutaS3(pedido_, r);
    if (!resposta.ok())
        return {};
    return MomentoS3(QString::fromLatin1(resposta.cabecalhos.value("x-amz-object-lock-retain-until-date")));
}
