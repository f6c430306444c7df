#pragma once
// The 1-second polls for a file gbak should leave go through here so that tests
// can run them instantly; the programs keep the real durations.
#include <functional>

void Pausa(int milissegundos);

// Replaces the pause for the rest of the process (tests only). An empty function
// restores the real one.
void DefinePausa(std::function<void(int)> pausa);
