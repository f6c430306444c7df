#pragma once
// The settings window's three test buttons: "Testar email" (Email tab), "Testar
// conexão" (FTP tab) and "Testar banco" (Detalhes tab). Each tests the settings
// as the boxes hold them, saved or not, on a worker thread, and answers in an
// alert.
class TFm_Principal;
class QPushButton;

struct BotoesTeste {
    QPushButton* email = nullptr;     // "BtTestarEmail"
    QPushButton* conexao = nullptr;   // "BtTestarConexao"
    QPushButton* banco = nullptr;     // "BtTestarBanco"
};

// Puts the buttons at the foot of their tabs. While a test runs its button is
// disabled and the cursor waits; the window stays responsive.
BotoesTeste MontaBotoesTeste(TFm_Principal* janela);
