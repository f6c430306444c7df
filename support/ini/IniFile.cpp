#include "ini/IniFile.h"

#include "ini/GramaticaPerfil.h"
#include "plataforma/Plataforma.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The value a reader hands back is cut to this many bytes, as the Windows profile
// functions do with the 2048-byte buffer the programs have always passed them.
constexpr qsizetype TamanhoMaximoValor = 2047;

// ASCII letters only: the names are ASCII, and folding bytes above 0x7F would make
// different UTF-8 database names collide in the duration keys.
char Minuscula(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool IgualSemCaixa(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (Minuscula(a[i]) != Minuscula(b[i]))
            return false;
    return true;
}

struct Linha {
    qsizetype inicio = 0;
    qsizetype fimConteudo = 0; // before the line end (LF or CR LF)
    qsizetype fim = 0;         // after the line end; equals fimConteudo on an unterminated last line
};

// Where a key stands in the file: what the reader returns and where the writer
// puts the new line.
struct Posicao {
    bool secaoAchada = false;
    Linha ultimaDaSecao; // last non-blank line of the section (the header at least)
    bool chaveAchada = false;
    Linha linhaChave;
    QByteArrayView valorBruto; // text after the first '=' of linhaChave, untrimmed
};

// A UTF-8 mark left by an editor must not hide a section on the first line.
qsizetype InicioDasLinhas(QByteArrayView todos) { return todos.startsWith("\xEF\xBB\xBF") ? 3 : 0; }

// The line that starts at `pos`.
Linha LinhaEm(QByteArrayView todos, qsizetype pos)
{
    Linha l;
    l.inicio = pos;
    const qsizetype lf = todos.indexOf('\n', pos);
    if (lf < 0) {
        l.fimConteudo = l.fim = todos.size();
    } else {
        l.fim = lf + 1;
        l.fimConteudo = (lf > pos && todos[lf - 1] == '\r') ? lf - 1 : lf;
    }
    return l;
}

bool NomeDeSecao(QByteArrayView conteudo, QByteArrayView& nome)
{
    const QByteArrayView aparado = AparaBrancos(conteudo);
    if (!aparado.startsWith('['))
        return false;
    const qsizetype fecha = aparado.lastIndexOf(']');
    if (fecha < 1)
        return false;
    nome = AparaBrancos(aparado.sliced(1, fecha - 1));
    return true;
}

// One pass over the lines. Only the first section with the name counts, and in it
// the first line of the key, as with the Windows profile functions.
Posicao Localiza(const QByteArray& bytes, QByteArrayView secao, QByteArrayView chave)
{
    Posicao p;
    const QByteArrayView secaoProcurada = AparaBrancos(secao);
    const QByteArrayView chaveProcurada = AparaBrancos(chave);
    const QByteArrayView todos(bytes);

    qsizetype pos = InicioDasLinhas(todos);
    while (pos < todos.size()) {
        const Linha l = LinhaEm(todos, pos);
        pos = l.fim;

        const QByteArrayView conteudo = todos.sliced(l.inicio, l.fimConteudo - l.inicio);
        QByteArrayView nome;
        if (NomeDeSecao(conteudo, nome)) {
            if (p.secaoAchada)
                break;
            if (IgualSemCaixa(nome, secaoProcurada)) {
                p.secaoAchada = true;
                p.ultimaDaSecao = l;
            }
            continue;
        }
        if (!p.secaoAchada)
            continue;
        if (!AparaBrancos(conteudo).isEmpty())
            p.ultimaDaSecao = l;
        const qsizetype igual = conteudo.indexOf('=');
        if (igual >= 0 && IgualSemCaixa(AparaBrancos(conteudo.first(igual)), chaveProcurada)) {
            p.chaveAchada = true;
            p.linhaChave = l;
            p.valorBruto = conteudo.sliced(igual + 1);
            return p;
        }
    }
    return p;
}

bool EhAspa(char c) { return c == '"' || c == '\''; }

bool EntreAspas(QByteArrayView texto)
{
    return texto.size() >= 2 && EhAspa(texto.front()) && texto.back() == texto.front();
}

// A file that cannot be read is, for a reader, a file without the key.
QByteArray LeTudo(const QString& nome, bool* falhou = nullptr)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly)) {
        // A name that exists but cannot be read must not be taken for an empty
        // file by the writer: rewriting it would drop every other setting.
        if (falhou)
            *falhou = QFileInfo::exists(nome);
        return {};
    }
    QByteArray bytes = f.readAll();
    if (falhou)
        *falhou = f.error() != QFileDevice::NoError;
    return bytes;
}

// The line a writer stores for a value. CR, LF and NUL cannot live inside a line
// of a profile file, so the value stops at the first of them. A value the reader
// would change (blanks at an end, or already enclosed in quotes) is stored inside
// double quotes, which the reader removes, so it reads back as written.
QByteArray LinhaDeChave(QByteArrayView chave, QByteArrayView valor)
{
    const auto corta = [](QByteArrayView t) {
        qsizetype n = 0;
        while (n < t.size() && t[n] != '\r' && t[n] != '\n' && t[n] != '\0')
            ++n;
        return t.first(n);
    };
    const QByteArrayView k = AparaBrancos(corta(chave));
    const QByteArrayView v = corta(valor);

    QByteArray linha;
    linha.reserve(k.size() + v.size() + 3);
    linha.append(k).append('=');
    const bool protege = !v.isEmpty() && (EhBrancoDoPerfil(v.front()) || EhBrancoDoPerfil(v.back()) || EntreAspas(v));
    if (protege)
        linha.append('"').append(v).append('"');
    else
        linha.append(v);
    return linha;
}

// Inserts or replaces the line of one key in the file's bytes.
void TrocaChave(QByteArray& bytes, QByteArrayView secao, QByteArrayView chave, QByteArrayView valor)
{
    const QByteArray linha = LinhaDeChave(chave, valor);
    const Posicao p = Localiza(bytes, secao, chave);
    if (p.chaveAchada) {
        // Only the line's text: its own line end stays, so a LF-only file keeps LF.
        bytes.replace(p.linhaChave.inicio, p.linhaChave.fimConteudo - p.linhaChave.inicio, linha);
    } else if (p.secaoAchada) {
        const Linha& u = p.ultimaDaSecao;
        QByteArray inserir;
        if (u.fim == u.fimConteudo) // the section ends on an unterminated last line
            inserir += "\r\n";
        inserir += linha + "\r\n";
        bytes.insert(u.fim, inserir);
    } else {
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
        bytes += '[' + AparaBrancos(secao).toByteArray() + "]\r\n" + linha + "\r\n";
    }
}

// A hidden name of its own beside the file: the run lock in the same folder
// (".Vaultrun.lock") says something else and lasts a whole run.
QString NomeDaTrava(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock"));
}

bool Adquire(QLockFile& trava, std::chrono::milliseconds espera)
{
    // Held for milliseconds, yet never counted stale by age: a writer slowed by a
    // busy disk still owns it. Only one whose process is gone is taken over
    // (tryLock does that on each try).
    trava.setStaleLockTime(0);
    const QDeadlineTimer prazo(espera);
    for (;;) {
        if (trava.tryLock(0))
            return true;
        // A folder that refuses the lock file refuses the write too: no use waiting.
        if (trava.error() != QLockFile::LockFailedError || prazo.hasExpired())
            return false;
        // Short naps of uneven length instead of QLockFile's doubling ones: the
        // holder is done within milliseconds, and two waiters that woke together
        // would meet again.
        QThread::msleep(QRandomGenerator::global()->bounded(5, 25));
    }
}

// A value as the readers hand it back: blanks at either end dropped, an enclosing
// pair of quotes removed, cut to the longest value.
QByteArray ValorLido(QByteArrayView bruto)
{
    QByteArrayView valor = AparaBrancos(bruto);
    if (EntreAspas(valor))
        valor = valor.sliced(1, valor.size() - 2);
    return valor.first(std::min(valor.size(), TamanhoMaximoValor)).toByteArray();
}

// The value of a key in the file's bytes, by the reading rules above.
QByteArray ValorDaChave(const QByteArray& bytes, const QByteArray& secao, const QByteArray& chave, const QByteArray& padrao)
{
    const Posicao p = Localiza(bytes, secao, chave);
    if (!p.chaveAchada)
        return padrao;
    return ValorLido(p.valorBruto);
}

// Where one section lies: its header line and the offset where the next section's
// header (or the file's end) begins.
struct Secao {
    bool achada = false;
    Linha cabecalho;
    qsizetype fim = 0;
};

// Calls `cada(header line, name)` for each section header, in file order,
// until it returns false.
template <class Cada>
void PercorreSecoes(QByteArrayView todos, Cada&& cada)
{
    qsizetype pos = InicioDasLinhas(todos);
    while (pos < todos.size()) {
        const Linha l = LinhaEm(todos, pos);
        pos = l.fim;
        QByteArrayView nome;
        if (NomeDeSecao(todos.sliced(l.inicio, l.fimConteudo - l.inicio), nome) && !cada(l, nome))
            return;
    }
}

// The first section with the name, as the readers take it.
Secao LocalizaSecao(const QByteArray& bytes, QByteArrayView secao)
{
    Secao s;
    const QByteArrayView procurada = AparaBrancos(secao);
    s.fim = bytes.size();
    PercorreSecoes(QByteArrayView(bytes), [&](const Linha& l, QByteArrayView nome) {
        if (s.achada) {
            s.fim = l.inicio;
            return false;
        }
        if (IgualSemCaixa(nome, procurada)) {
            s.achada = true;
            s.cabecalho = l;
        }
        return true;
    });
    return s;
}

// The key lines of a section, by the reading rules.
QList<std::pair<QByteArray, QByteArray>> ValoresDaSecao(const QByteArray& bytes, const QByteArray& secao)
{
    QList<std::pair<QByteArray, QByteArray>> valores;
    const Secao s = LocalizaSecao(bytes, secao);
    if (!s.achada)
        return valores;
    const QByteArrayView todos(bytes);
    for (qsizetype pos = s.cabecalho.fim; pos < s.fim;) {
        const Linha l = LinhaEm(todos, pos);
        pos = l.fim;
        const QByteArrayView conteudo = todos.sliced(l.inicio, l.fimConteudo - l.inicio);
        const qsizetype igual = conteudo.indexOf('=');
        if (igual >= 0)
            valores.append({AparaBrancos(conteudo.first(igual)).toByteArray(), ValorLido(conteudo.sliced(igual + 1))});
    }
    return valores;
}

// The section's body replaced by the lines of `valores`; none removes the section.
// False when there was nothing to do (no section to remove).
bool TrocaSecao(QByteArray& bytes, QByteArrayView secao, const QList<std::pair<QByteArray, QByteArray>>& valores)
{
    QByteArray corpo;
    for (const auto& [chave, valor] : valores)
        corpo += LinhaDeChave(chave, valor) + "\r\n";
    const Secao s = LocalizaSecao(bytes, secao);
    if (!s.achada) {
        if (valores.isEmpty())
            return false;
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
        bytes += '[' + AparaBrancos(secao).toByteArray() + "]\r\n" + corpo;
        return true;
    }
    if (valores.isEmpty()) {
        bytes.remove(s.cabecalho.inicio, s.fim - s.cabecalho.inicio);
        return true;
    }
    // A header on an unterminated last line gets its line end first.
    if (s.cabecalho.fim == s.cabecalho.fimConteudo)
        corpo.prepend("\r\n");
    bytes.replace(s.cabecalho.fim, s.fim - s.cabecalho.fim, corpo);
    return true;
}

} // namespace

TIniFile::TIniFile(QString nomeArquivo) : nomeArquivo_(std::move(nomeArquivo)) {}

QByteArray TIniFile::ReadString(const QByteArray& secao, const QByteArray& chave, const QByteArray& padrao) const
{
    return ValorDaChave(LeTudo(nomeArquivo_), secao, chave, padrao);
}

TIniLido::TIniLido(const QString& nomeArquivo) : bytes_(LeTudo(nomeArquivo)) {}

QByteArray TIniLido::ReadString(const QByteArray& secao, const QByteArray& chave, const QByteArray& padrao) const
{
    return ValorDaChave(bytes_, secao, chave, padrao);
}

bool TIniLido::SectionExists(const QByteArray& secao) const { return LocalizaSecao(bytes_, secao).achada; }

QList<QByteArray> TIniLido::ReadSections() const
{
    QList<QByteArray> secoes;
    PercorreSecoes(QByteArrayView(bytes_), [&](const Linha&, QByteArrayView nome) {
        secoes << nome.toByteArray();
        return true;
    });
    return secoes;
}

QList<std::pair<QByteArray, QByteArray>> TIniLido::ReadSectionValues(const QByteArray& secao) const
{
    return ValoresDaSecao(bytes_, secao);
}

int TIniFile::ReadInteger(const QByteArray& secao, const QByteArray& chave, int padrao) const
{
    return LeInteiro(ReadString(secao, chave, QByteArray()), padrao);
}

Resultado<> TIniFile::WriteString(const QByteArray& secao, const QByteArray& chave, const QByteArray& valor)
{
    return WriteStrings(secao, {{chave, valor}});
}

Resultado<> TIniFile::WriteStrings(const QByteArray& secao, const QList<std::pair<QByteArray, QByteArray>>& valores)
{
    if (valores.isEmpty())
        return {};
    return Substitui([&](QByteArray& bytes) {
        for (const auto& [chave, valor] : valores)
            TrocaChave(bytes, secao, chave, valor);
        return true;
    });
}

Resultado<> TIniFile::ReplaceSection(const QByteArray& secao, const QList<std::pair<QByteArray, QByteArray>>& valores)
{
    return Substitui([&](QByteArray& bytes) { return TrocaSecao(bytes, secao, valores); });
}

Resultado<> TIniFile::RenameSection(const QByteArray& antiga, const QByteArray& nova)
{
    // Decided on the bytes read under the writers' lock, so a section another
    // writer added a moment before is seen.
    std::optional<Falha> recusa;
    const Resultado<> gravou = Substitui([&](QByteArray& bytes) {
        const Secao s = LocalizaSecao(bytes, antiga);
        if (!s.achada) {
            recusa = Falha{QStringLiteral("Seção [%1] não encontrada em %2").arg(QString::fromLatin1(antiga), nomeArquivo_)};
            return false;
        }
        if (!IgualSemCaixa(AparaBrancos(antiga), AparaBrancos(nova)) && LocalizaSecao(bytes, nova).achada) {
            recusa = Falha{QStringLiteral("Já existe a seção [%1] em %2").arg(QString::fromLatin1(nova), nomeArquivo_)};
            return false;
        }
        bytes.replace(s.cabecalho.inicio, s.cabecalho.fimConteudo - s.cabecalho.inicio,
                      '[' + AparaBrancos(nova).toByteArray() + ']');
        return true;
    });
    if (recusa)
        return *recusa;
    return gravou;
}

Resultado<> TIniFile::Substitui(const std::function<bool(QByteArray&)>& muda)
{
    const Falha falha{QStringLiteral("Impossível gravar para ") + nomeArquivo_};

    // From the reading to the rename: the file this write replaces is the one it
    // changed, with every other writer's keys as they stand.
    QLockFile trava(NomeDaTrava(nomeArquivo_));
    if (!Adquire(trava, esperaTrava_))
        return falha;

    bool leituraFalhou = false;
    QByteArray bytes = LeTudo(nomeArquivo_, &leituraFalhou);
    if (leituraFalhou)
        return falha;
    if (!muda(bytes))
        return {};

    // It holds scrambled passwords: a new file is owner-only from its first
    // moment (created empty, as a reader takes a missing file, so QSaveFile's
    // temporary copy starts owner-only too), an existing one keeps a stricter mode
    // and loses whatever it gave anyone else.
    ReservaSoDoDono reserva(nomeArquivo_);
    if (!reserva.ok())
        return falha;

    // QSaveFile writes beside the file and renames over it only after everything
    // reached the disk. Unbuffered, so a failed write (disk full) is seen here and
    // not lost in a flush at commit.
    QSaveFile f(nomeArquivo_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return falha;
    // Set before a byte is written. QSaveFile would give a file it may not write
    // (one only root rewrites) the default mode: the replacement takes the old
    // file's own, restricted.
    DefineModo(f.handle(), ModoRestrito(nomeArquivo_));
    // On a refusal the QSaveFile destructor removes the half-written temporary file
    // before the lock goes.
    if (f.write(bytes) != bytes.size() || !f.commit())
        return falha;
    reserva.mantem();
    return {};
}

Resultado<> TIniFile::WriteInteger(const QByteArray& secao, const QByteArray& chave, int valor)
{
    return WriteString(secao, chave, QByteArray::number(valor));
}

QByteArray TextoFlutuante(double valor)
{
    // Whole numbers below 10^15 are exact in a double and print as plain digits;
    // beyond that (and for fractions) the shortest text that reads back the same.
    if (std::isfinite(valor) && valor == std::trunc(valor) && std::fabs(valor) < 1e15)
        return QByteArray::number(static_cast<qlonglong>(valor));
    return QByteArray::number(valor, 'g', QLocale::FloatingPointShortest);
}
