#pragma once
// The FTP account's test (FTP, FTPS or SFTP as FTPProt says): a small file goes
// to the folder, is checked and is deleted.
#include "verificacoes/RespostaTeste.h"
#include "transferencias/SessaoCurl.h"

#include <QString>

struct Configuracao;

// Logs in with the account as `cfg` holds it, enters FTPDir (a missing folder is
// a failure: the test makes none), uploads a small file under a unique name
// starting ".vaultrun-teste-", checks its size and deletes it; nothing stays on
// the server. Nothing is written anywhere either: an SFTP host key is checked
// against the FTPHostKey shown or, without one, against the key the runner
// pinned in the state beside `arquivoConfig` (FixacoesFtp), and when none is
// pinned the server's key is told in the answer; an FTPS certificate no
// authority vouches for likewise, against FTPCertificado.
RespostaTeste TestaConexao(const Configuracao& cfg, const TemposLimite& tempos = {30, 30}, const QString& arquivoConfig = {});
