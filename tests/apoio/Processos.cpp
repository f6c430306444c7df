/*
 * Runs programs and watches processes through Linux's /proc. Executa starts a program, feeds it
 * standard input, and waits for it with no time limit. ProcessoAcabou, Descendentes and
 * ProgramaDoProcesso each read /proc entries, and Aguarda polls any such condition until a limit.
 */
#include "apoio/Processos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QThread>

int Executa(const QString& programa, const QStringList& argumentos, QByteArray* saida, const QByteArray& entrada,
            const QProcessEnvironment& ambiente)
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    // Both streams are merged, so `saida` holds them interleaved in the order they were written.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    // -1 means no time limit, here and in waitForFinished: a program that never ends blocks the
    // test.
    if (!p.waitForStarted(-1))
        return -1;
    if (!entrada.isEmpty())
        p.write(entrada);
    // Closing standard input gives the child end-of-file, so a program that reads its input does
    // not wait forever.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (saida)
        *saida = p.readAll();
    // A crash yields -1, the same as a failed start.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool ProcessoAcabou(qint64 pid)
{
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file means no process has that PID any more.
    if (!estado.open(QIODevice::ReadOnly))
        return true;
    const QByteArray linha = estado.readAll();
    // The command name sits in parentheses and may itself hold spaces or ')', so the last ')' is
    // used. The state letter follows ") ": "123 (sh) Z 1 …" gives 'Z'.
    const qsizetype fim = linha.lastIndexOf(')');
    return fim >= 0 && linha.mid(fim + 2, 1) == "Z";
}

bool Aguarda(const std::function<bool()>& condicao, int limiteMs)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > limiteMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QList<qint64> Descendentes(qint64 pid)
{
    QList<qint64> todos;
    const QString tarefas = QStringLiteral("/proc/%1/task").arg(pid);
    // Each thread's children file lists only the children that thread started, so every thread is
    // read.
    for (const QString& tarefa : QDir(tarefas).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile filhos(tarefas + QLatin1Char('/') + tarefa + QStringLiteral("/children"));
        if (!filhos.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& filho : filhos.readAll().split(' ')) {
            bool ok = false;
            const qint64 numero = filho.trimmed().toLongLong(&ok);
            if (ok) {
                todos << numero;
                // Depth first: each child is followed by all of its own descendants.
                todos << Descendentes(numero);
            }
        }
    }
    return todos;
}

QString ProgramaDoProcesso(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}
