#pragma once

// Gives every export window's run its pre-generation steps: the fix-ups, the configuration checks
// and the monthly inconsistency analysis (shown in the analysis window when it finds anything).
// Called once at start-up.
void InstalaEtapasGeracao();
