#pragma once
// Where a run tells how it is going. Output only: nothing the run does depends on
// what a display shows, and a printer never answers back. The run calls it on
// its own (worker) thread; a printer that touches widgets gets the calls queued
// onto the window thread (see the runner's window).
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class SaidaProgresso {
public:
    virtual ~SaidaProgresso() = default;

    // A new stage, with its text as shown ("Cópia segurança - ", "Aguardando
    // retorno cópia...", "Enviando FTP").
    virtual void etapa(const QString& texto) = 0;
    // A stage whose text is only the words the countdown that follows at once is
    // shown after ("Cópia segurança - "): a display that shows the countdown's
    // line need not show this one alone. A stage like any other by default.
    virtual void etapaDaContagem(const QString& prefixo) { etapa(prefixo); }
    // gbak at work in the current stage: whole seconds since it started and the
    // seconds the last run of the same kind took (0: nothing to count down from).
    virtual void tempo(int decorridos, int esperados) = 0;
    // A transfer: bytes done of the total. The first call of a transfer marks its
    // start (the estimate counts from there).
    virtual void bytes(qint64 feito, qint64 total) = 0;
};

// A run nobody watches.
class SemProgresso : public SaidaProgresso {
public:
    void etapa(const QString&) override {}
    void tempo(int, int) override {}
    void bytes(qint64, qint64) override {}
};

// The byte counts of a download of `total` bytes (0: not known) told to
// `progresso` as they arrive: a call for each further hundredth of the total (or
// MiB, when the total is not known), not one per network packet, which would
// flood a window.
std::function<void(qint64 recebidos)> BytesRecebidos(SaidaProgresso& progresso, qint64 total);

// Which words the countdown shows: the time left of the expected duration, or,
// once that is used up (or was 0), the time since gbak started.
enum class Contagem { Restando, Medindo };
Contagem ContagemDe(int decorridos, int esperados);

// The status text while gbak works: the stage, then "Restando: " and the time
// left of the expected duration, or, once that is used up (or was 0),
// "Medindo: " and the time since gbak started.
QString TextoContagem(const QString& etapa, int decorridos, int esperados);

// Hands every call to each of several printers, in order.
class SaidasProgresso : public SaidaProgresso {
public:
    void acrescenta(SaidaProgresso* saida) { saidas_.push_back(saida); }
    void etapa(const QString& texto) override
    {
        for (SaidaProgresso* s : saidas_)
            s->etapa(texto);
    }
    void etapaDaContagem(const QString& prefixo) override
    {
        for (SaidaProgresso* s : saidas_)
            s->etapaDaContagem(prefixo);
    }
    void tempo(int decorridos, int esperados) override
    {
        for (SaidaProgresso* s : saidas_)
            s->tempo(decorridos, esperados);
    }
    void bytes(qint64 feito, qint64 total) override
    {
        for (SaidaProgresso* s : saidas_)
            s->bytes(feito, total);
    }

private:
    std::vector<SaidaProgresso*> saidas_;
};
