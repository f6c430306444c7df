#pragma once
// The settings window's test buttons, one for each row of Verificacoes() ("Testar
// email" on the Email tab, "Testar conexão" on FTP, "Testar banco" on Detalhes,
// "Testar avisos" on Avisos).
// Each tests the settings as the boxes hold them, saved or not, on a worker
// thread, and answers in an alert.

class TFm_Principal;

// Puts the buttons at the foot of their tabs, in the table's order. While a test
// runs its button is disabled and the cursor waits; the window stays responsive.
void MontaBotoesTeste(TFm_Principal* janela);
