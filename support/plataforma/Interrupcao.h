#pragma once
// The signals that ask a program to end (SIGTERM from kill or a service manager,
// SIGINT from Ctrl-C, SIGHUP from a terminal or an SSH session that went away),
// caught while work that must not stop half way runs, so that the work ends
// cleanly instead of in the middle: a restore with the database shut down must
// bring it back on line before the program goes.
//
// The handler only records which signal came, in a flag that is safe to set
// from a signal handler (a lock-free atomic); the work looks at it between its
// steps, and RodaProcesso looks at it while it waits for a child, when the
// caller marked that wait as one that may be cut short (EsperaInterrompivel).
// Nothing else happens in the handler.
//
// The handlers are installed without SA_RESTART: a read from the terminal (a
// restore's question) returns at once, unanswered, and the safe answer is taken.
// Where the platform has no such signals (Windows) nothing is caught and the
// program ends as it always did.
#include <QString>

// While one lives, SIGTERM, SIGINT and SIGHUP are recorded instead of ending the
// program; the dispositions the program had come back when the last one goes.
// Captures may nest (and live on different threads): the record is cleared when
// the first begins and kept until the next first one.
class CapturaInterrupcao {
public:
    CapturaInterrupcao();
    ~CapturaInterrupcao();
    CapturaInterrupcao(const CapturaInterrupcao&) = delete;
    CapturaInterrupcao& operator=(const CapturaInterrupcao&) = delete;
};

// The signal recorded since the outermost capture began; 0 when none came.
int SinalRecebido();

// "SIGTERM", "SIGINT", "SIGHUP"; the number for another one.
QString NomeDoSinal(int sinal);

// While one lives on this thread, the child RodaProcesso waits for on this
// thread is stopped (with its whole process group) as soon as a signal is
// recorded, and none is started once one is. For the steps that may be
// abandoned (a proof, a copy, a shutdown that is undone anyway), never for the
// ones that undo.
class EsperaInterrompivel {
public:
    EsperaInterrompivel();
    ~EsperaInterrompivel();
    EsperaInterrompivel(const EsperaInterrompivel&) = delete;
    EsperaInterrompivel& operator=(const EsperaInterrompivel&) = delete;
};

// True on a thread inside an EsperaInterrompivel once a signal is recorded.
bool EsperaDeveParar();

// True while a capture lives: a child started now gets a process group of its
// own, so that a Ctrl-C or a dropped terminal reaches this program only, which
// decides, and never the tool it runs to undo.
bool InterrupcaoCapturada();
