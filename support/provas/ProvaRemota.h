#pragma once
// The proof of one off-site copy: the archive a destination's listing named (its
// version, where the store keeps versions) is fetched back into the folder the
// test restore works in,
// every entry is read to its end (each CRC checked, and the AES authentication
// code of an encrypted one), and, when the test restore is on, the backup it
// holds is restored by gbak into a scratch database exactly as the test restore
// does it (TesteRestauracao, judged by the same verdict). What it fetched,
// unpacked and restored is removed whatever the outcome. It takes one download
// of the archive plus one test restore.
#include "nucleo/Resultado.h"

#include <QByteArray>
#include <QString>

class Destino;
class SaidaProgresso;
struct ArquivoNoDestino;
struct PapeisPastas;
struct ServidorGbak;

struct PedidoProva {
    Destino& destino;
    const ArquivoNoDestino& copia;  // which copy, as the destination's listing gave it
    const PapeisPastas& papeis;    // the run's folders: the test restore's scratch folder among them
    const ServidorGbak& servidor;  // gbak and the server, as the run's test restore uses them
    QByteArray senhaZip;           // the archive's password, in clear; empty: none
    bool restaura = true;          // restore the fetched backup too
    SaidaProgresso& progresso;
};

// Fails with why the copy is not what it should be, naming it (its version
// too, where it has one).
Resultado<> ProvaCopiaRemota(const PedidoProva& pedido);

// The text before the names of the files a proof of `destino` leaves in the
// scratch folder while it works ("prova-remota-FTP-").
QString PrefixoProva(const QString& destino);
