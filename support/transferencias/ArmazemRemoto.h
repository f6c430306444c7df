#pragma once
// A folder on a server that files can be listed in, fetched from and deleted
// from: what keeping a database's archives there (retention) and bringing one
// back need of a transport.
#include "transferencias/ResultadoTransferencia.h"

#include <QList>
#include <QString>

#include <functional>

struct ArquivoRemoto {
    QString nome;         // the bare file name, as the server spells it
    qint64 tamanho = -1;  // -1 when the listing does not say
};

// Told the bytes of a fetch written so far, as they arrive (may be empty).
using AoReceber = std::function<void(qint64 recebidos)>;

struct ListagemRemota {
    ResultadoTransferencia resultado;
    QList<ArquivoRemoto> arquivos;  // every file of the folder, in the server's order
};

class ArmazemRemoto {
public:
    virtual ~ArmazemRemoto() = default;
    virtual ListagemRemota lista() = 0;
    // Copies `nome` into the local file `destino`, which is only replaced by a
    // whole copy; `aoReceber` hears the bytes written as they arrive.
    virtual ResultadoTransferencia busca(const QString& nome, const QString& destino, const AoReceber& aoReceber) = 0;
    virtual ResultadoTransferencia apaga(const QString& nome) = 0;
};
