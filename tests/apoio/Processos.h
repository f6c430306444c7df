#pragma once
// Running other programs from a test.
#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// Runs a program directly; returns its exit code (-1 when it did not start) and
// fills its standard output and error.
int Executa(const QString& programa, const QStringList& argumentos, QByteArray* saida = nullptr,
            const QByteArray& entrada = {}, const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment());

// True once the process `pid` is gone, or only a zombie nobody has reaped yet.
bool ProcessoAcabou(qint64 pid);

// The processes `pid` started, and theirs, in turn (from /proc: the children of
// each of its threads); empty when it has none or is gone.
QList<qint64> Descendentes(qint64 pid);

// The program file a process runs (/proc/<pid>/exe); empty when it is gone.
QString ProgramaDoProcesso(qint64 pid);

// Polls `condicao` every 50 ms until it holds, at most `limiteMs`; true when it
// did. For things outside the test's hands (a process at a stage, one gone).
bool Aguarda(const std::function<bool()>& condicao, int limiteMs = 120000);

// An environment variable set (or, without a value, removed) for one scope, for
// the programs a test starts; the value it had before comes back at the end,
// also when an assertion leaves the scope early.
class Variavel {
public:
    Variavel(const char* nome, const QByteArray& valor) : Variavel(nome) { qputenv(nome, valor); }
    explicit Variavel(const char* nome) : nome_(nome), antes_(qgetenv(nome)), tinha_(qEnvironmentVariableIsSet(nome))
    {
        qunsetenv(nome);
    }
    ~Variavel()
    {
        if (tinha_)
            qputenv(nome_, antes_);
        else
            qunsetenv(nome_);
    }
    Variavel(const Variavel&) = delete;
    Variavel& operator=(const Variavel&) = delete;

private:
    const char* nome_;
    QByteArray antes_;
    bool tinha_;
};
